#include "PaneSort.h"

#include "controls/ListEntry.h"
#include "media/MediaItem.h"

#include <QString>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <numeric>

bool ApplyColumnClick(PANE_SORT& sort, int nColumn)
{
    switch (nColumn)
    {
    case 2:
        sort.nKey = 2;
        // The order advances even when another column was the key before. A fresh sort has order
        // 1, so its first click on this column gives order 2.
        sort.nTypeOrder = sort.nTypeOrder % 3 + 1;
        return true;
    case 3:
    case 4:
    case 5:
        // Repeated clicks on column 4 give 4, -4, 4. A key of -4 does not equal 4, so the third
        // click is ascending again.
        sort.nKey = sort.nKey == nColumn ? -nColumn : nColumn;
        return true;
    default:
        return false;
    }
}

int TypeWeight(INT nType, int nTypeOrder)
{
    // Columns: photo, video, audio, folder.
    static constexpr int s_weights[3][4] = {{3, 2, 1, 4}, {4, 3, 1, 2}, {2, 4, 1, 3}};
    // Values outside the table weigh 0, less than any entry in it, so such types sort last. The
    // indexing relies on the media types running from 1 to 4 in column order.
    if (nType < MEDIA_PHOTO || nType > MEDIA_FOLDER || nTypeOrder < 1 || nTypeOrder > 3)
        return 0;
    return s_weights[nTypeOrder - 1][nType - 1];
}

namespace
{

bool IsFolderLike(const ListEntry& entry)
{
    return entry.m_nType == MEDIA_FOLDER || entry.m_nType == MEDIA_GROUP;
}

int CompareNames(const ListEntry& a, const ListEntry& b)
{
    return QString::compare(a.m_strName.toLower(), b.m_strName.toLower(), Qt::CaseSensitive);
}

QString DayText(const ListEntry& entry)
{
    // Padding to fixed width makes text order equal date order: "2024- 3- 5" sorts before
    // "2024-12- 1" because a space comes before a digit.
    return QString::asprintf("%4d-%2d-%2d", entry.m_wYear, entry.m_wMonth, entry.m_wDay);
}

int CompareDays(const ListEntry& a, const ListEntry& b)
{
    return QString::compare(DayText(a), DayText(b), Qt::CaseSensitive);
}

// Folder-like rows first; within a group by fnSame.
template <class F>
int CompareGrouped(const ListEntry& a, const ListEntry& b, F fnSame)
{
    const bool bA = IsFolderLike(a);
    const bool bB = IsFolderLike(b);
    if (bA != bB)
        return bA ? -1 : 1;
    return fnSame(a, b);
}

} // namespace

int ComparePaneRows(const ListEntry& a, const ListEntry& b, int nKey, int nTypeOrder)
{
    int nResult = 0;
    switch (std::abs(nKey))
    {
    case 2:
        // Subtracting a's weight from b's puts the heavier type first: under order 1 a folder (4)
        // against a photo (3) gives 3 - 4 = -1.
        nResult = a.m_nType == b.m_nType
                      ? CompareNames(a, b)
                      : TypeWeight(b.m_nType, nTypeOrder) - TypeWeight(a.m_nType, nTypeOrder);
        break;
    case 3:
        if (a.IsOnDisc() != b.IsOnDisc())
        {
            const int nMarkedFirst = a.IsOnDisc() ? -1 : 1;
            return nKey > 0 ? nMarkedFirst : -nMarkedFirst;
        }
        // Rows of the same mark stay ascending whichever way the mark goes.
        return CompareGrouped(a, b, CompareNames);
    case 4:
        nResult = CompareGrouped(a, b, CompareNames);
        break;
    case 5:
        nResult = CompareGrouped(a, b, CompareDays);
        break;
    default:
        return 0;
    }
    // The grouping is reversed along with the rest, so keys -4 and -5 list folder-like rows last.
    return nKey < 0 ? -nResult : nResult;
}

PANE_SORT InitialSourceSort(bool bFolder)
{
    PANE_SORT sort;
    sort.nKey = bFolder ? 4 : 0;
    return sort;
}

int KindRank(INT nType)
{
    switch (nType)
    {
    case MEDIA_FOLDER:
    case MEDIA_GROUP:
    case MEDIA_DRIVE:
        return 0;
    case MEDIA_PHOTO:
        return 1;
    case MEDIA_VIDEO:
        return 2;
    default:
        return 3;
    }
}

namespace
{
// Puts items into the order ComparePaneRows gives their rows (stable), the rows made by fnRow.
template <class T, class F>
void SortByRows(std::vector<T>& items, const PANE_SORT& sort, F fnRow)
{
    if (std::abs(sort.nKey) < 2 || std::abs(sort.nKey) > 4)
        return;
    std::vector<ListEntry> rows(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        fnRow(items[i], rows[i]);
    std::vector<size_t> order(items.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b)
                     { return ComparePaneRows(rows[a], rows[b], sort.nKey, sort.nTypeOrder) < 0; });
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (const size_t i : order)
        sorted.push_back(items[i]);
    items = std::move(sorted);
}
} // namespace

void SortSourceItems(std::vector<MediaItem*>& items, const PANE_SORT& sort)
{
    SortByRows(items, sort,
               [](MediaItem* pItem, ListEntry& row)
               {
                   row.m_nType = pItem->m_nType;
                   // A rename changes the name under the picture lock. Lowered once here, the
                   // comparison's own lowering finds nothing to change and copies nothing.
                   const std::lock_guard lock(pItem->m_csPicture);
                   row.m_strName = pItem->m_strName.toLower();
               });
}

void SortScanEntries(std::vector<SCAN_ENTRY>& entries, const PANE_SORT& sort)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const SCAN_ENTRY& a, const SCAN_ENTRY& b)
                     { return KindRank(a.nType) < KindRank(b.nType); });
    SortByRows(entries, sort,
               [](const SCAN_ENTRY& entry, ListEntry& row)
               {
                   row.m_nType = entry.nType;
                   row.m_strName = entry.pName->toLower();
               });
}
