#pragma once
// What the source pane lists for a place, collected off the window thread: the drives for My
// Computer, else the shown entries of the folder, folders first, then photos, then videos.
// Pane filling takes the collection from here.

#include "PaneSort.h"
#include "media/MediaItem.h"
#include "media/MediaScan.h"

#include <QString>

#include <atomic>
#include <vector>

class TimelineIndex;
struct ADD_GROUP;

// Replaces items with the place's entries in the source pane's order; stops early, leaving what
// was collected, once bCancel is set. With pSubfolders, also tells whether the place has a
// visible subfolder (HasVisibleSubfolders) from the same listing.
void CollectSourceItems(const QString& strPlace, std::vector<MediaItem*>& items,
                        const std::atomic_bool& bCancel, bool* pSubfolders = nullptr);

// CollectSourceItems in the order of sort (SortSourceItems), the items handed to fnBatch as they
// are made, so that the pane can list the first of a big folder at once: the first batch small,
// then one at least every few tens of milliseconds, the last one possibly empty. *pListed (may be
// null) is set before the first batch goes out: the entries listed, as many as the collection
// can hold.
void StreamSourceItems(const QString& strPlace, const PANE_SORT& sort,
                       const std::atomic_bool& bCancel, bool* pSubfolders, const ScanBatch& fnBatch,
                       size_t* pListed = nullptr);

// Orders a collection by kind: folders and timeline groups, then photos, then videos, then the
// rest; the order within a kind is kept.
void OrderByKind(std::vector<MediaItem*>& items);

// Adds the date of every photo and video of items to the index.
void AddTimelineDates(const std::vector<MediaItem*>& items, TimelineIndex& index);

// What a ticked timeline tile adds: the photos and videos of items taken in nYear, or in month
// nMonth of it when nMonth is not 0, as a group named strName. A year's files are grouped again
// by month, each month named as its tile is, so that the disc mirrors the timeline.
ADD_GROUP TimelineGroup(const std::vector<MediaItem*>& items, const QString& strName, INT nYear,
                        INT nMonth);
