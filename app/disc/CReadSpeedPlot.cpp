#include "CReadSpeedPlot.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace
{

QString AxisLabel(double dValue)
{
    // 2.5 keeps its decimal; whole numbers show none.
    return QString::number(dValue, 'f', dValue == std::floor(dValue) ? 0 : 1);
}

QFont AxisFont(const QFont& base)
{
    QFont font = base;
    font.setPixelSize(9);
    return font;
}

} // namespace

CReadSpeedPlot::CReadSpeedPlot(QWidget* pParent) : QWidget(pParent) {}

CReadSpeedPlot::~CReadSpeedPlot() = default;

void CReadSpeedPlot::SetStretches(std::vector<DISC_READ_STRETCH> stretches)
{
    m_stretches = std::move(stretches);
    update();
}

double CReadSpeedPlot::GetMaxSpeed() const
{
    double dMax = 0;
    for (const DISC_READ_STRETCH& stretch : m_stretches)
        dMax = std::max(dMax, stretch.dMiBPerSecond);
    return dMax;
}

double CReadSpeedPlot::AxisTop(double dMax)
{
    if (!(dMax > 0) || !std::isfinite(dMax))
        return 0;
    const double dPower = std::pow(10.0, std::floor(std::log10(dMax)));
    for (const double dStep : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (dStep * dPower >= dMax * (1 - 1e-9))
            return dStep * dPower;
    return 10 * dPower;
}

std::pair<int, int> CReadSpeedPlot::MeasuredSpan(const std::vector<DISC_READ_STRETCH>& stretches)
{
    const auto measured = [](const DISC_READ_STRETCH& s) { return s.bMeasured; };
    const auto first = std::find_if(stretches.begin(), stretches.end(), measured);
    if (first == stretches.end())
        return {0, 0};
    const auto last = std::find_if(stretches.rbegin(), stretches.rend(), measured);
    return {static_cast<int>(first - stretches.begin()), static_cast<int>(stretches.rend() - last)};
}

QRect CReadSpeedPlot::BarRect(const QRect& rcArea, int nIndex, int nCount, double dSpeed,
                              double dTop)
{
    if (nCount <= 0 || nIndex < 0 || nIndex >= nCount || rcArea.isEmpty())
        return {};
    // Integer edges shared by neighbours, so the bars tile the width without gaps piling up.
    const int nLeft = rcArea.left() + rcArea.width() * nIndex / nCount;
    const int nRight = rcArea.left() + rcArea.width() * (nIndex + 1) / nCount;
    const int nGap = nRight - nLeft > 3 ? 1 : 0;
    int nHeight = std::min(kFootHeight, rcArea.height());
    if (dSpeed > 0 && dTop > 0)
        nHeight = std::clamp(
            static_cast<int>(std::lround(rcArea.height() * std::min(dSpeed / dTop, 1.0))), 2,
            rcArea.height());
    return QRect(nLeft, rcArea.bottom() + 1 - nHeight, std::max(1, nRight - nLeft - nGap), nHeight);
}

QColor CReadSpeedPlot::BarColour(const DISC_READ_STRETCH& stretch)
{
    // Tested before bSlow, so an unreadable stretch gets the error colour even if it is flagged
    // slow too.
    if (stretch.dMiBPerSecond <= 0)
        return s_clrUnreadable;
    return stretch.bSlow ? s_clrSlow : s_clrNormal;
}

QRect CReadSpeedPlot::BarArea(const QRect& rcClient) const
{
    const QFontMetrics metrics(AxisFont(font()));
    const double dTop = AxisTop(GetMaxSpeed());
    const int nLabels =
        std::max({metrics.horizontalAdvance(AxisLabel(dTop)),
                  metrics.horizontalAdvance(AxisLabel(dTop / 2)), metrics.horizontalAdvance("0")});
    // Half a line of room above and below, so the top and foot labels are not cut.
    const int nHalfLine = (metrics.height() + 1) / 2;
    return rcClient.adjusted(nLabels + 8, std::max(3, nHalfLine), -3, -std::max(3, nHalfLine));
}

void CReadSpeedPlot::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    const QRect rc = rect();
    dc.fillRect(rc, Qt::white);
    dc.setPen(QColor(180, 180, 180));
    dc.drawRect(rc.adjusted(0, 0, -1, -1));
    const QRect rcArea = BarArea(rc);
    const double dTop = AxisTop(GetMaxSpeed());

    // The speed axis: a line at the bars' left, ticks and labels at 0, half and the top, and
    // quarter lines across to read a bar's height.
    const QFont axisFont = AxisFont(font());
    dc.setFont(axisFont);
    const QFontMetrics metrics(axisFont);
    for (int i = 0; i <= 4; ++i)
    {
        const int y = rcArea.bottom() - (rcArea.height() - 1) * i / 4;
        if (i > 0)
        {
            dc.setPen(QColor(232, 232, 232));
            dc.drawLine(rcArea.left(), y, rcArea.right(), y);
        }
        if (i % 2 != 0 || (dTop <= 0 && i > 0))
            continue;
        dc.setPen(QColor(100, 100, 100));
        dc.drawLine(rcArea.left() - 4, y, rcArea.left() - 2, y);
        const QRect rcLabel(rc.left() + 2, y - metrics.height() / 2, rcArea.left() - rc.left() - 7,
                            metrics.height());
        dc.drawText(rcLabel, Qt::AlignRight | Qt::AlignVCenter, AxisLabel(dTop * i / 4));
    }
    dc.setPen(QColor(150, 150, 150));
    dc.drawLine(rcArea.left() - 1, rcArea.top(), rcArea.left() - 1, rcArea.bottom());

    const auto [nFirst, nEnd] = MeasuredSpan(m_stretches);
    const int nCount = nEnd - nFirst;
    for (int i = 0; i < nCount; ++i)
    {
        const DISC_READ_STRETCH& stretch = m_stretches[static_cast<size_t>(nFirst + i)];
        // No file data lie there (the tree, or room not used yet): nothing was read to plot.
        if (!stretch.bMeasured)
            continue;
        const QRect rcBar = BarRect(rcArea, i, nCount, stretch.dMiBPerSecond, dTop);
        dc.fillRect(rcBar, BarColour(stretch));
        if (stretch.dMiBPerSecond > 0)
            continue;
        // The cross above an unreadable foot, as wide as the bar allows.
        const int nSize = std::max(3, std::min(kMarkSize, rcBar.width()));
        const QRect rcMark(rcBar.center().x() - nSize / 2, rcBar.top() - 2 - nSize, nSize, nSize);
        dc.setPen(QPen(s_clrUnreadable, 1.5));
        dc.setRenderHint(QPainter::Antialiasing);
        dc.drawLine(rcMark.topLeft(), rcMark.bottomRight());
        dc.drawLine(rcMark.topRight(), rcMark.bottomLeft());
        dc.setRenderHint(QPainter::Antialiasing, false);
    }
}
