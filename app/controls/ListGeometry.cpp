#include "ListGeometry.h"

namespace listgeo
{

int ColumnsFor(int nWidth)
{
    return qMax(1, nWidth / kCellWidth);
}

int RowOf(int nIndex, int nColumns)
{
    return nIndex / nColumns;
}

int ContentHeight(int nCount, int nColumns)
{
    return nCount <= 0 ? 0 : (RowOf(nCount - 1, nColumns) + 1) * kCellHeight;
}

QRect ItemBounds(int nIndex, int nColumns)
{
    const int nLeft = (nIndex % nColumns) * kCellWidth + kTileLeft;
    const int nTop = RowOf(nIndex, nColumns) * kCellHeight + kTileTop;
    return {nLeft, nTop, kTileWidth, kTileHeight + kBoundsLabel};
}

QRect TileRect(int nIndex, int nColumns)
{
    const QRect rcBounds = ItemBounds(nIndex, nColumns);
    return {rcBounds.left(), rcBounds.top(), kTileWidth, kTileHeight};
}

QRect CheckBoxRect(const QRect& rcBounds)
{
    // Top plus height is the edge just past the last pixel row; QRect::bottom() would be one less.
    const int nBottom = rcBounds.top() + rcBounds.height();
    return {rcBounds.left() + 10, nBottom - kCheckSize, kCheckSize, kCheckSize};
}

QRect CaptionRect(const QRect& rcBounds, bool bTwoLines, bool bCheckBox)
{
    const int nBottom = rcBounds.top() + rcBounds.height();
    const int nLeft = rcBounds.left() + (bCheckBox ? 28 : 14);
    const int nRight = rcBounds.left() + 117;
    const int nTop = nBottom - 14;
    // QRect built from two points includes both corners, hence the - 1 on the right and bottom
    // edges.
    return QRect(QPoint(nLeft, nTop), QPoint(nRight - 1, (bTwoLines ? nBottom + 14 : nBottom) - 1));
}

int HitTestBounds(const QPoint& pt, int nCount, int nColumns)
{
    if (pt.x() < 0 || pt.y() < 0)
        return -1;
    const int nColumn = pt.x() / kCellWidth;
    if (nColumn >= nColumns)
        return -1;
    const int nIndex = (pt.y() / kCellHeight) * nColumns + nColumn;
    if (nIndex >= nCount || !ItemBounds(nIndex, nColumns).contains(pt))
        return -1;
    return nIndex;
}

int HitTest(const QPoint& pt, int nCount, int nColumns, const std::function<QRect(int)>& captionOf)
{
    const int nItem = HitTestBounds(pt, nCount, nColumns);
    if (nItem >= 0)
        return nItem;
    const int nAbove = HitTestBounds(pt - QPoint(0, 14), nCount, nColumns);
    if (nAbove >= 0 && captionOf(nAbove).contains(pt))
        return nAbove;
    return -1;
}

std::pair<int, int> VisibleRange(int nTop, int nHeight, int nCount, int nColumns)
{
    if (nCount <= 0 || nHeight <= 0)
        return {0, 0};
    const int nFirstRow = qMax(0, nTop / kCellHeight);
    const int nLastRow = qMax(0, (nTop + nHeight - 1) / kCellHeight);
    const int nFirst = qMin(nCount, nFirstRow * nColumns);
    const int nEnd = qMin(nCount, (nLastRow + 1) * nColumns);
    return {nFirst, nEnd};
}

int KeyTarget(NavKey nKey, int nFirstSelected, int nCount, int nColumns)
{
    if (nCount <= 0)
        return -1;
    int nTarget = -1;
    switch (nKey)
    {
    case NavKey::Home:
        return 0;
    case NavKey::End:
        return nCount - 1;
    case NavKey::Left:
        nTarget = nFirstSelected < 0 ? (nCount == 1 ? 0 : -1) : nFirstSelected - 1;
        break;
    case NavKey::Right:
        nTarget = nFirstSelected < 0 ? (nCount == 1 ? 0 : 1) : nFirstSelected + 1;
        break;
    case NavKey::Up:
        nTarget = nFirstSelected < 0 ? (nCount == 1 ? 0 : -1) : nFirstSelected - nColumns;
        break;
    case NavKey::Down:
        nTarget = nFirstSelected < 0 ? (nCount == 1 ? 0 : nColumns) : nFirstSelected + nColumns;
        break;
    }
    return nTarget >= 0 && nTarget < nCount ? nTarget : -1;
}

QRect RenameRect(int nIndex, int nCount, int nColumns, const QRect& rcCaption)
{
    QRect rc = rcCaption;
    if (nCount >= 10)
    {
        const int nLastRow = nCount % nColumns == 0 ? nColumns : nCount % nColumns;
        if (nIndex >= nCount - nLastRow && rc.height() > 14)
            rc.setHeight(rc.height() - 14);
    }
    return rc;
}

} // namespace listgeo
