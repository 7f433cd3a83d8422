/*
 * Decides what one header column shows and where, returning rectangles and flags for the caller to
 * draw from. Everything starts switched off, and each case turns on only what its column needs,
 * returning early once nothing more can apply.
 */
#include "HeaderLayout.h"

#include <cstdlib>

namespace
{
// The rectangle reduced by l, t, r, b pixels.
QRect Reduced(const QRect& rc, int l, int t, int r, int b)
{
    return rc.adjusted(l, t, -r, -b);
}
} // namespace

HeaderCell LayoutHeaderCell(int i, const QRect& rcItem, bool bDriveMode, int nSortKey,
                            const QSize& szOnDisc)
{
    HeaderCell cell;
    if (bDriveMode)
    {
        cell.bText = true;
        cell.rcText = Reduced(rcItem, 5, 2, 2, 2);
        return cell;
    }
    // The sign only gives the direction: -5 means column 5 with the arrow down. A key of 0 gives
    // no arrow, since only columns 4 and 5 can have one.
    const int nSorted = std::abs(nSortKey);
    if (i == nSorted && (i == 4 || i == 5))
    {
        cell.bArrow = true;
        cell.bArrowUp = nSortKey > 0;
        // For a column 100 wide at left 0 the arrow goes to x = 100 - 16 - 15 = 69. A column of 21
        // pixels or less has it at the left edge.
        const int x = rcItem.width() > kSortArrowSize + 5
                          ? rcItem.left() + rcItem.width() - kSortArrowSize - 15
                          : rcItem.left();
        const int y = rcItem.height() > kSortArrowSize
                          ? rcItem.top() + (rcItem.height() - kSortArrowSize) / 2
                          : rcItem.top();
        cell.rcArrow = QRect(x, y, kSortArrowSize, kSortArrowSize);
    }
    if (i == 3)
    {
        cell.bOnDisc = true;
        cell.rcOnDisc = QRect(rcItem.left() + (rcItem.width() - szOnDisc.width()) / 2,
                              rcItem.top() + (rcItem.height() - szOnDisc.height()) / 2,
                              szOnDisc.width(), szOnDisc.height());
        return cell;
    }
    if (i == 0 || i == 1)
        return cell;
    cell.bText = true;
    // The sorted column's title gives up 2 + 16 + 3 = 21 pixels on the right instead of 2.
    if (i == 4 || i == 5)
        cell.rcText = Reduced(rcItem, 5, 2, 2 + (i == nSorted ? kSortArrowSize + 3 : 0), 2);
    else
        cell.rcText = Reduced(rcItem, 2, 2, 2, 2);
    cell.bCentred = i == 2;
    return cell;
}
