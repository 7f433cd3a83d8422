#include "SourceCollect.h"

#include "disc/CCompilationAdder.h"
#include "media/MediaCache.h"
#include "media/MediaScan.h"
#include "media/TimelineDate.h"
#include "media/TimelineIndex.h"
#include "media/TimelineKeys.h"

#include <algorithm>
#include <map>
#include <mutex>

void CollectSourceItems(const QString& strPlace, std::vector<MediaItem*>& items,
                        const std::atomic_bool& bCancel, bool* pSubfolders)
{
    items.clear();
    // Preset before any exit, so a cancelled call and the drives list, neither of which hands the
    // pointer on, both report subfolders.
    if (pSubfolders)
        *pSubfolders = true;
    if (bCancel)
        return;
    if (strPlace.isEmpty())
        EnumerateDrives(items);
    else
        ScanFolder(strPlace, items, &bCancel, pSubfolders);
    OrderByKind(items);
}

void StreamSourceItems(const QString& strPlace, const PANE_SORT& sort,
                       const std::atomic_bool& bCancel, bool* pSubfolders, const ScanBatch& fnBatch,
                       size_t* pListed)
{
    if (pSubfolders)
        *pSubfolders = true;
    if (bCancel)
        return;
    if (strPlace.isEmpty())
    {
        std::vector<MediaItem*> items;
        CollectSourceItems(strPlace, items, bCancel, pSubfolders);
        SortSourceItems(items, sort);
        if (pListed)
            *pListed = items.size();
        fnBatch(std::move(items));
        return;
    }
    // A screenful first, then what a slice of the window's fill takes in comfortably.
    constexpr size_t kFirst = 64;
    constexpr int kBatchMs = 40;
    ScanFolderInBatches(
        MediaCache::Instance(), strPlace,
        [&](std::vector<SCAN_ENTRY>& entries)
        {
            if (pListed)
                *pListed = entries.size();
            SortScanEntries(entries, sort);
        },
        fnBatch, kFirst, kBatchMs, &bCancel, pSubfolders);
}

void OrderByKind(std::vector<MediaItem*>& items)
{
    std::stable_sort(items.begin(), items.end(),
                     [](const MediaItem* a, const MediaItem* b)
                     { return KindRank(a->m_nType) < KindRank(b->m_nType); });
}

void AddTimelineDates(const std::vector<MediaItem*>& items, TimelineIndex& index)
{
    for (MediaItem* pItem : items)
    {
        if (pItem->m_nType != MEDIA_PHOTO && pItem->m_nType != MEDIA_VIDEO)
            continue;
        SYSTEMTIME st{};
        // Zero counts as success; a date with year 0 is left out too.
        if (GetDate(*pItem, &st) == 0 && st.wYear != 0)
            index.AddDate(st.wYear, st.wMonth);
    }
}

ADD_GROUP TimelineGroup(const std::vector<MediaItem*>& items, const QString& strName, INT nYear,
                        INT nMonth)
{
    ADD_GROUP group;
    group.strName = strName;
    std::map<INT, QStringList> months;
    for (MediaItem* pItem : items)
    {
        if (pItem->m_nType != MEDIA_PHOTO && pItem->m_nType != MEDIA_VIDEO)
            continue;
        SYSTEMTIME st{};
        if (GetDate(*pItem, &st) != 0 || st.wYear != nYear || (nMonth > 0 && st.wMonth != nMonth))
            continue;
        QString strPath;
        {
            const std::lock_guard lock(pItem->m_csPicture);
            strPath = pItem->m_strPath;
        }
        (nMonth > 0 ? group.files : months[st.wMonth]).append(strPath);
    }
    for (auto& [nNumber, files] : months)
        group.groups.push_back(
            ADD_GROUP{GetMonthName(TimelineIndex::MonthKey(nNumber)), std::move(files), {}});
    return group;
}
