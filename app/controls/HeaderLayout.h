#pragma once
// What the list header draws in each column: the sort arrow over the sorted Name or Date column,
// the on-disc icon over column 3, and where the title goes. Plain logic.

#include <QRect>
#include <QSize>

constexpr int kHeaderHeight = 31;
constexpr int kSortArrowSize = 16;

struct HeaderCell
{
    bool bArrow = false;
    bool bArrowUp = false; // ascending sort
    QRect rcArrow;
    bool bOnDisc = false;
    QRect rcOnDisc;
    bool bText = false;
    QRect rcText;
    bool bCentred = false;
};

// Column i with rectangle rcItem. Drive mode (the source list on My Computer) shows every title
// left-aligned 5 pixels in and nothing else. nSortKey: the pane's signed sort column, positive
// ascending.
HeaderCell LayoutHeaderCell(int i, const QRect& rcItem, bool bDriveMode, int nSortKey,
                            const QSize& szOnDisc);
