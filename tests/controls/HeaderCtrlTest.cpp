// The list header as painted: the sort arrow and the on-disc icon where the layout puts them.
#include "controls/CHeaderCtrlEx.h"
#include "controls/HeaderLayout.h"
#include "controls/ProgramFolder.h"
#include "WidgetPixels.h"

#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace
{

class HeaderCtrlTest : public ::testing::Test
{
protected:
    HeaderCtrlTest()
    {
        SetProgramFolder(QStringLiteral(LUMARCH_PROGRAM_DIR));
        m_pHeader = std::make_unique<CHeaderCtrlEx>();
        m_pHeader->SetColumns({"", "", "Type", "", "Name", "Date"}, {0, 24, 50, 24, 200, 120});
        m_pHeader->resize(440, 31);
        m_pHeader->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_pHeader.get()));
    }
    QImage Shot(int nSortKey, bool bDriveMode)
    {
        m_pHeader->SetSortKey(nSortKey);
        m_pHeader->SetDriveMode(bDriveMode);
        return pixels::Grab(m_pHeader->viewport());
    }
    QRect DateRect() const
    {
        return {m_pHeader->sectionViewportPosition(5), 0, m_pHeader->sectionSize(5), 31};
    }

    std::unique_ptr<CHeaderCtrlEx> m_pHeader;
};

TEST_F(HeaderCtrlTest, IsAlways31PixelsHigh)
{
    EXPECT_EQ(m_pHeader->height(), kHeaderHeight);
    EXPECT_EQ(m_pHeader->sizeHint().height(), kHeaderHeight);
}

TEST_F(HeaderCtrlTest, DateDescendingDrawsTheDownArrowAtItsPlaceOnly)
{
    const QImage withArrow = Shot(-5, false);
    const QImage without = Shot(2, false);
    const QRect rcArrow = LayoutHeaderCell(5, DateRect(), false, -5, {}).rcArrow;
    // Everything outside the arrow and the title beside it is the same.
    QImage a = withArrow, b = without;
    for (QImage* p : {&a, &b})
    {
        QPainter dc(p);
        dc.fillRect(DateRect(), Qt::black);
    }
    EXPECT_TRUE(pixels::SameImage(a, b));
    const QImage down = withArrow.copy(rcArrow);
    const QImage up = Shot(5, false).copy(rcArrow);
    EXPECT_FALSE(pixels::SameImage(down, without.copy(rcArrow)));
    EXPECT_FALSE(pixels::SameImage(down, up));
    // A down arrow has its wide side on top, an up arrow at the bottom: count the pixels each
    // changes over the plain strip in the upper and the lower half of the box.
    const QImage plain = without.copy(rcArrow);
    auto changed = [&plain](const QImage& arrow, bool bUpper)
    {
        int n = 0;
        for (int y = bUpper ? 0 : plain.height() / 2;
             y < (bUpper ? plain.height() / 2 : plain.height()); ++y)
            for (int x = 0; x < plain.width(); ++x)
                n += !pixels::Near(arrow.pixelColor(x, y), plain.pixelColor(x, y), 8);
        return n;
    };
    EXPECT_GT(changed(down, true), changed(down, false));
    EXPECT_GT(changed(up, false), changed(up, true));
}

TEST_F(HeaderCtrlTest, DriveModeHasNoArrowAndNoDiscIcon)
{
    const QRect rcArrow = LayoutHeaderCell(5, DateRect(), false, -5, {}).rcArrow;
    const QImage drive = Shot(-5, true);
    const QImage normal = Shot(-5, false);
    EXPECT_FALSE(pixels::SameImage(drive.copy(rcArrow), normal.copy(rcArrow)));
    const QRect rcDisc(m_pHeader->sectionViewportPosition(3), 0, m_pHeader->sectionSize(3), 31);
    EXPECT_FALSE(pixels::SameImage(drive.copy(rcDisc), normal.copy(rcDisc)));
}

} // namespace
