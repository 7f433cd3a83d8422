#pragma once
// Sorting a pane by a column click: the pane's signed sort key (positive ascending; 2 type, 3
// on-disc mark, 4 name, 5 date; 0 the order the records came in) and type order (which of the
// three type weightings column 2 uses), and the comparison of two rows. Plain logic.

#include "media/MediaItem.h"
#include "media/MediaScan.h"
#include "os/WinTypes.h"

#include <vector>

struct ListEntry;

struct PANE_SORT
{
    // Both panes list by name, folders first, as the compilation keeps its children.
    int nKey = 4;
    int nTypeOrder = 1;

    // What a fresh set of records starts with.
    void Reset() { *this = PANE_SORT(); }
};

// The sort a freshly listed source place starts with: a folder by name; My Computer and the
// timeline keep the order of their drives and dates (key 0, no column marked).
PANE_SORT InitialSourceSort(bool bFolder);

// The rank of a kind in a source listing: folders (and timeline groups and drives) 0, photos
// 1, videos 2, the rest 3.
int KindRank(INT nType);

// Orders a place's media items as ComparePaneRows orders their rows (stable), by name and type;
// key 0 keeps their order. The list shows the collection in its order.
void SortSourceItems(std::vector<MediaItem*>& items, const PANE_SORT& sort);

// The same order for a folder's listing before its items are made: folders, photos, videos (as
// OrderByKind), then as SortSourceItems orders them. Items made in this order come out as the
// collection sorted afterwards would.
void SortScanEntries(std::vector<SCAN_ENTRY>& entries, const PANE_SORT& sort);

// Applies a click on column nColumn: 2 sets the key to 2 and advances the type order 1, 2, 3,
// 1; 3 to 5 take the column ascending, or reverse it when it is the key already. False for a
// click that changes nothing (columns 0 and 1, unknown columns).
bool ApplyColumnClick(PANE_SORT& sort, int nColumn);

// The weight of an item type under a type order; the heavier type comes first.
int TypeWeight(INT nType, int nTypeOrder);

// Negative when a comes before b, 0 when they compare equal. Key 2 types by weight (equal types
// by name); 3 on-disc rows first (last when negative), rows of equal mark by key 4 ascending; 4
// folder-like rows (folders, timeline groups) first, then names; 5 as 4 with dates (day
// precision) in place of names. A negative key other than -3 reverses the result; keys outside
// 2 to 5 compare everything equal.
int ComparePaneRows(const ListEntry& a, const ListEntry& b, int nKey, int nTypeOrder);
