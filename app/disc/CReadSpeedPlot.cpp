/*
 * Draws read speeds as a bar chart. SetStretches replaces the data and asks for a repaint;
 * paintEvent scales the bars to the fastest stretch and takes each one's place from BarRect and
 * its colour from BarColour, both static and free of widget state.
 */
#include "CReadSpeedPlot.h"

#include <QPainter>

#include <algorithm>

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

QRect CReadSpeedPlot::BarRect(const QRect& rcArea, int nIndex, int nCount, double dSpeed,
                              double dMax)
{
    if (nCount <= 0 || nIndex < 0 || nIndex >= nCount || rcArea.isEmpty())
        return {};
    // Integer edges shared by neighbours, so the bars tile the width without gaps piling up.
    const int nLeft = rcArea.left() + rcArea.width() * nIndex / nCount;
    // Width 100 and 3 bars give edges 0, 33, 66 and 100; with the gap pixel the bars are 32, 32
    // and 33 wide.
    const int nRight = rcArea.left() + rcArea.width() * (nIndex + 1) / nCount;
    const int nGap = nRight - nLeft > 3 ? 1 : 0;
    int nHeight = rcArea.height();
    // At height 50, speed 5 against 20 gives 12 pixels. A speed of 0 skips this and keeps the full
    // height.
    if (dSpeed > 0 && dMax > 0)
        nHeight = std::clamp(static_cast<int>(rcArea.height() * std::min(dSpeed / dMax, 1.0)), 2,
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

void CReadSpeedPlot::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    const QRect rc = rect();
    dc.fillRect(rc, Qt::white);
    dc.setPen(QColor(180, 180, 180));
    // drawRect with a one-pixel pen reaches one pixel past the given width and height, hence the
    // -1.
    dc.drawRect(rc.adjusted(0, 0, -1, -1));
    const QRect rcArea = rc.adjusted(3, 3, -3, -3);
    // Quarter lines help read a bar's height.
    dc.setPen(QColor(232, 232, 232));
    for (int i = 1; i < 4; ++i)
    {
        const int y = rcArea.top() + rcArea.height() * i / 4;
        dc.drawLine(rcArea.left(), y, rcArea.right(), y);
    }
    const double dMax = GetMaxSpeed();
    const int nCount = static_cast<int>(m_stretches.size());
    for (int i = 0; i < nCount; ++i)
    {
        const DISC_READ_STRETCH& stretch = m_stretches[static_cast<size_t>(i)];
        // No file data lie there (the tree, or room not used yet): nothing was read to plot.
        if (!stretch.bMeasured)
            continue;
        dc.fillRect(BarRect(rcArea, i, nCount, stretch.dMiBPerSecond, dMax), BarColour(stretch));
    }
}
