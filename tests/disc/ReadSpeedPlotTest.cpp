#include "CReadSpeedPlot.h"

#include <QImage>

#include <gtest/gtest.h>

#include <vector>

namespace
{

DISC_READ_STRETCH Stretch(double dSpeed, bool bSlow = false, bool bMeasured = true)
{
    DISC_READ_STRETCH stretch;
    stretch.dMiBPerSecond = dSpeed;
    stretch.bSlow = bSlow;
    stretch.bMeasured = bMeasured;
    return stretch;
}

const DISC_READ_STRETCH kEmpty = Stretch(0, false, false);

TEST(ReadSpeedPlotTest, TheAxisTopIsARoundNumberAtOrAboveTheFastest)
{
    const std::pair<double, double> cases[] = {{0, 0},     {-1, 0},   {1, 1},       {10, 10},
                                               {10.5, 20}, {3, 5},    {2.2, 2.5},   {0.7, 1},
                                               {24, 25},   {51, 100}, {0.03, 0.05}, {8000, 10000}};
    for (const auto& [dMax, dTop] : cases)
        EXPECT_DOUBLE_EQ(CReadSpeedPlot::AxisTop(dMax), dTop) << dMax;
}

TEST(ReadSpeedPlotTest, TheBarsSpanTheStretchesFromTheFirstToTheLastWithData)
{
    using Span = std::pair<int, int>;
    EXPECT_EQ(CReadSpeedPlot::MeasuredSpan({}), Span(0, 0));
    EXPECT_EQ(CReadSpeedPlot::MeasuredSpan({kEmpty, kEmpty}), Span(0, 0));
    EXPECT_EQ(CReadSpeedPlot::MeasuredSpan({Stretch(4)}), Span(0, 1));
    // The tree before the files and the room after them drop; a gap between files stays.
    EXPECT_EQ(CReadSpeedPlot::MeasuredSpan(
                  {kEmpty, kEmpty, Stretch(4), kEmpty, Stretch(0, true), kEmpty, kEmpty}),
              Span(2, 5));
}

// The plot as the check dialog shows it: the tree, then a fast, a half-speed, a slow and an
// unreadable stretch, then room not used yet.
class ReadSpeedPlotPixels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_plot.resize(468, 50);
        m_plot.SetStretches({kEmpty, kEmpty, kEmpty, Stretch(10), Stretch(5), Stretch(2, true),
                             Stretch(0, true), kEmpty, kEmpty});
        m_img = m_plot.grab().toImage();
        m_rcArea = m_plot.BarArea(m_plot.rect());
    }
    QRect Bar(int i, double dSpeed) const
    {
        return CReadSpeedPlot::BarRect(m_rcArea, i, 4, dSpeed, 10);
    }
    int Count(const QRect& rc, const QColor& clr) const
    {
        int n = 0;
        for (int y = rc.top(); y <= rc.bottom(); ++y)
            for (int x = rc.left(); x <= rc.right(); ++x)
                n += m_img.pixelColor(x, y) == clr ? 1 : 0;
        return n;
    }

    CReadSpeedPlot m_plot;
    QImage m_img;
    QRect m_rcArea;
};

TEST_F(ReadSpeedPlotPixels, BarsStandOnTheAxisAndFillTheWidth)
{
    // Four bars share the width: the first starts at the axis, the last ends at the right.
    EXPECT_EQ(Bar(0, 10).left(), m_rcArea.left());
    EXPECT_GE(Bar(3, 0).right(), m_rcArea.right() - 1);
    EXPECT_EQ(Bar(0, 10).height(), m_rcArea.height());
    EXPECT_NEAR(Bar(1, 5).height(), m_rcArea.height() / 2, 1);
    EXPECT_EQ(m_img.pixelColor(Bar(0, 10).center()), CReadSpeedPlot::s_clrNormal);
    EXPECT_EQ(m_img.pixelColor(Bar(1, 5).center()), CReadSpeedPlot::s_clrNormal);
    EXPECT_EQ(m_img.pixelColor(Bar(2, 2).center()), CReadSpeedPlot::s_clrSlow);
    EXPECT_NE(m_img.pixelColor(Bar(1, 5).center().x(), m_rcArea.top() + 1),
              CReadSpeedPlot::s_clrNormal);
    // The axis's labels (0, 5, 10) are dark ink left of the bars.
    int nInk = 0;
    for (int y = 0; y < m_img.height(); ++y)
        for (int x = 1; x < m_rcArea.left() - 5; ++x)
            nInk += qGray(m_img.pixel(x, y)) < 200 ? 1 : 0;
    EXPECT_GT(nInk, 20);
}

TEST_F(ReadSpeedPlotPixels, AnUnreadableStretchIsARedFootWithACrossNeverATallBar)
{
    const QRect rcFoot = Bar(3, 0);
    EXPECT_EQ(rcFoot.height(), CReadSpeedPlot::kFootHeight);
    EXPECT_EQ(rcFoot.bottom(), m_rcArea.bottom());
    EXPECT_EQ(Count(rcFoot, CReadSpeedPlot::s_clrUnreadable), rcFoot.width() * rcFoot.height());
    // The cross: red ink just above the foot ...
    const QRect rcMark(rcFoot.left(), rcFoot.top() - 2 - CReadSpeedPlot::kMarkSize, rcFoot.width(),
                       CReadSpeedPlot::kMarkSize);
    int nRed = 0;
    for (int y = rcMark.top(); y <= rcMark.bottom(); ++y)
        for (int x = rcMark.left(); x <= rcMark.right(); ++x)
        {
            const QColor clr = m_img.pixelColor(x, y);
            nRed += clr.red() > 150 && clr.green() < 150 ? 1 : 0;
        }
    EXPECT_GE(nRed, 6);
    // ... and nothing red in the upper half, where a fast bar would reach.
    const QRect rcUpper(rcFoot.left(), m_rcArea.top(), rcFoot.width(), m_rcArea.height() / 2);
    EXPECT_EQ(Count(rcUpper, CReadSpeedPlot::s_clrUnreadable), 0);
}

} // namespace
