#include "MainWindowLayout.h"

#include <algorithm>
#include <cmath>

namespace
{

int Moved(int n, double dShare, int nGrowth)
{
    return n + static_cast<int>(std::lround(dShare * nGrowth));
}

} // namespace

QRect MainWindowLayout::Place(const QRect& rcDesigned, const EDGE_SHARES& shares,
                              const QSize& szDesigned, const QSize& szWindow)
{
    const int dx = szWindow.width() - szDesigned.width();
    const int dy = szWindow.height() - szDesigned.height();
    // Edges as QRect's right() + 1, so that a rectangle's width follows the difference.
    const int nLeft = Moved(rcDesigned.left(), shares.dLeft, dx);
    const int nTop = Moved(rcDesigned.top(), shares.dTop, dy);
    const int nRight =
        std::max(nLeft, Moved(rcDesigned.left() + rcDesigned.width(), shares.dRight, dx));
    const int nBottom =
        std::max(nTop, Moved(rcDesigned.top() + rcDesigned.height(), shares.dBottom, dy));
    return {nLeft, nTop, nRight - nLeft, nBottom - nTop};
}

QSize MainWindowLayout::MinimumSize(const QSize& szDesigned, const QSize& szAvailable)
{
    if (szAvailable.isEmpty())
        return szDesigned;
    return szDesigned.boundedTo(szAvailable);
}

QRect MainWindowLayout::StartGeometry(const QRect& rcSaved, const QSize& szDesigned,
                                      const QRect& rcAvailable, int nCaption)
{
    const QSize szMinimum = MinimumSize(szDesigned, rcAvailable.size());
    if (rcAvailable.isEmpty())
        return {QPoint(0, 0), szDesigned};
    const bool bSizeKept =
        rcSaved.width() >= szMinimum.width() && rcSaved.height() >= szMinimum.height();
    QRect rc(QPoint(0, 0), (bSizeKept ? rcSaved.size() : szDesigned).boundedTo(rcAvailable.size()));
    const QRect rcCaption(rcSaved.topLeft(), QSize(rcSaved.width(), std::max(1, nCaption)));
    if (bSizeKept && rcAvailable.intersects(rcCaption))
    {
        // The whole window on the screen, so its caption band can be taken and every control
        // reached.
        rc.moveTopLeft(rcSaved.topLeft());
        rc.moveLeft(
            std::clamp(rc.left(), rcAvailable.left(), rcAvailable.right() + 1 - rc.width()));
        rc.moveTop(std::clamp(rc.top(), rcAvailable.top(), rcAvailable.bottom() + 1 - rc.height()));
        return rc;
    }
    rc.moveCenter(rcAvailable.center());
    return rc;
}
