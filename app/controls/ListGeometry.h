#pragma once
// Where things are in the thumbnail view: the grid of cells, each item's bounds, tile, check box
// and caption rectangles, the hit test of the second caption line, the keyboard's target item
// and the rectangle of the in-place name editor. Content coordinates: (0, 0) is the top-left of
// the first cell, before scrolling. The grid holds as many cells a row as the view's width takes
// (nColumns, from ColumnsFor). Plain functions.

#include <QRect>

#include <functional>
#include <utility>

namespace listgeo
{

// Icon spacing 130 x 133.
constexpr int kCellWidth = 130;
constexpr int kCellHeight = 133;
constexpr int kTileWidth = 118;
constexpr int kTileHeight = 95;
constexpr int kCheckSize = 14;
// The tile's place in its cell, and the one caption line the bounds hold below it.
constexpr int kTileLeft = (kCellWidth - kTileWidth) / 2;
constexpr int kTileTop = 2;
constexpr int kBoundsLabel = 16;
// Report view rows.
constexpr int kRowHeight = 24;

// The cells a row of a view nWidth wide holds: the first starts at the left edge, and the last
// keeps its cell's margin right of its tile; at least one, cut off in a view narrower than it.
int ColumnsFor(int nWidth);

int RowOf(int nIndex, int nColumns);
// The content height of nCount cells.
int ContentHeight(int nCount, int nColumns);
// The item's bounds as the list reports them: the tile and one caption line below it.
QRect ItemBounds(int nIndex, int nColumns);
QRect TileRect(int nIndex, int nColumns);
// 14 x 14, 10 pixels right of the bounds' left edge, its bottom on the bounds' bottom edge.
QRect CheckBoxRect(const QRect& rcBounds);
// From 28 to 117 pixels right of the bounds' left edge (14 fewer on the left without a check
// box), from 14 pixels above the bounds' bottom edge to 14 below it, or only to the bottom edge
// for a one-line name.
QRect CaptionRect(const QRect& rcBounds, bool bTwoLines, bool bCheckBox = true);

// The item whose bounds hold pt; -1 for none.
int HitTestBounds(const QPoint& pt, int nCount, int nColumns);
// The hit test of the view: a point that hits no item is tried again 14 pixels higher, and the
// item found there counts only when the point lies in its caption rectangle. captionOf gives an
// item's caption rectangle.
int HitTest(const QPoint& pt, int nCount, int nColumns, const std::function<QRect(int)>& captionOf);

// The items whose cells meet the band of content rows [nTop, nTop + nHeight): first and one
// past the last.
std::pair<int, int> VisibleRange(int nTop, int nHeight, int nCount, int nColumns);

// Keys that move the selection in the thumbnail view.
enum class NavKey
{
    Home,
    End,
    Left,
    Right,
    Up,
    Down
};
// The item the key selects; -1 when it selects nothing. nFirstSelected is -1 with nothing
// selected. Up and Down move by a row.
int KeyTarget(NavKey nKey, int nFirstSelected, int nCount, int nColumns);

// The name editor's rectangle over a caption: in a list of ten or more items the last row's
// items get one 14 pixels shorter when it is taller than 14.
QRect RenameRect(int nIndex, int nCount, int nColumns, const QRect& rcCaption);

} // namespace listgeo
