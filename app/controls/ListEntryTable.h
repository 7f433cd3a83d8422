#pragma once
// The entries of one list and its items: entries by key, list items by index (each names its
// entry), and the tri-state check propagation between folders and their content. Plain logic,
// used on the window thread; fill workers that add entries hold Lock() meanwhile.

#include "ListEntry.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

class MediaItem;

class ListEntryTable
{
public:
    ListEntryTable();
    ~ListEntryTable();
    ListEntryTable(const ListEntryTable&) = delete;
    ListEntryTable& operator=(const ListEntryTable&) = delete;

    // The folder part of a path: up to the last '/', without it ("/" for a top-level path);
    // empty when the path has none.
    static QString FolderOf(const QString& strPath);

    // Finds or makes the entry under strKey and fills it from the item (type, name, media id,
    // date): the entry of the folder part of strKey is found or made first and holds the new
    // entry as a child. pItem may be null for an entry without a media item.
    ListEntry* MakeEntry(const QString& strKey, MediaItem* pItem);
    // Makes the entry and inserts a list item for it at nIndex (appended when out of range);
    // the item's index.
    int InsertEntry(int nIndex, const QString& strKey, MediaItem* pItem);
    // Points list item nIndex at the (found or made) entry of strKey. False when out of range.
    bool SetEntry(int nIndex, const QString& strKey, MediaItem* pItem);
    // Adds pChild to a folder or group entry's children (no effect when it is there already).
    static void LinkChild(ListEntry* pParent, ListEntry* pChild);

    ListEntry* FindEntry(const QString& strKey) const;
    ListEntry* GetEntry(int nIndex) const;
    // The list index of an entry; -1 when it has no list item.
    int IndexOf(const ListEntry* pEntry) const;
    int GetItemCount() const { return static_cast<int>(m_items.size()); }

    // Removes every item and entry.
    void Clear();
    // Makes room for nItems items and their entries at once, so that a fill of a big folder does
    // not grow the tables (a rehash of every entry) while the window waits.
    void Reserve(size_t nItems);
    // Removes list item nIndex (its entry stays, for its children and checks). False when out of
    // range.
    bool RemoveItem(int nIndex);
    // Puts the items in the order of fnLess (stable: equal items keep their order).
    void SortItems(const std::function<bool(const ListEntry&, const ListEntry&)>& fnLess);

    // Stores the state; a folder or group takes it into all its children (checked when the
    // state is 2, else unchecked), recursively; then the parents above recompute their partly
    // checked state. Returns the entries whose state changed.
    std::vector<ListEntry*> SetCheckState(ListEntry* pEntry, INT nState);

    std::recursive_mutex& Lock() { return m_csList; }

private:
    void SetSubtree(ListEntry* pEntry, INT nState, std::vector<ListEntry*>& changed);
    static INT CombinedState(const ListEntry& folder);

    mutable std::recursive_mutex m_csList;
    std::unordered_map<QString, std::unique_ptr<ListEntry>> m_entries;
    std::vector<ListEntry*> m_items;
    mutable std::unordered_map<const ListEntry*, int> m_indexOf; // rebuilt when stale
};
