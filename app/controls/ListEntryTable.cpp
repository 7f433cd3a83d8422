#include "ListEntryTable.h"

#include "media/MediaItem.h"
#include "media/TimelineDate.h"
#include "media/TimelineKeys.h"

#include <algorithm>

ListEntryTable::ListEntryTable() = default;
ListEntryTable::~ListEntryTable() = default;

// "/a/b.jpg" gives "/a" and "/b.jpg" gives "/". A key without a slash has no folder and gives an
// empty string; "/" gives itself, which callers must guard against.
QString ListEntryTable::FolderOf(const QString& strPath)
{
    const qsizetype nSlash = strPath.lastIndexOf(QLatin1Char('/'));
    if (nSlash < 0)
        return {};
    return nSlash == 0 ? QStringLiteral("/") : strPath.left(nSlash);
}

namespace
{
void FillFromItem(ListEntry& entry, MediaItem& item)
{
    entry.m_nType = item.m_nType;
    entry.m_nMediaId = item.m_nId;
    {
        // Name and path are copied under the item's own lock so that they belong together; it is
        // released before the date is fetched.
        const std::lock_guard lock(item.m_csPicture);
        entry.m_strName = item.m_strName;
        entry.m_strPath = item.m_strPath;
    }
    if (item.m_nType == MEDIA_GROUP)
    {
        // A group's dates are its year (and month); the key tells which kind it is.
        const bool bMonth = entry.m_strKey.startsWith(QLatin1String(kszMonthGroupKey));
        entry.m_wYear = item.m_stCreated.wYear;
        entry.m_wMonth = bMonth ? item.m_stCreated.wMonth : 0;
        entry.m_wDay = 0;
        return;
    }
    if (item.m_nType == MEDIA_DRIVE)
        return;
    SYSTEMTIME st{};
    // Zero means a date was found. Otherwise the entry keeps the date it had.
    if (GetDate(item, &st) == 0)
    {
        entry.m_wYear = st.wYear;
        entry.m_wMonth = st.wMonth;
        entry.m_wDay = st.wDay;
    }
}
} // namespace

ListEntry* ListEntryTable::MakeEntry(const QString& strKey, MediaItem* pItem)
{
    const std::lock_guard lock(m_csList);
    auto it = m_entries.find(strKey);
    ListEntry* pEntry = nullptr;
    if (it == m_entries.end())
    {
        auto pNew = std::make_unique<ListEntry>();
        pNew->m_strKey = strKey;
        pNew->m_strPath = strKey;
        pNew->m_strName = strKey.mid(strKey.lastIndexOf(QLatin1Char('/')) + 1);
        // The raw pointer stays good after the move and after later insertions, because the map
        // holds the record by unique_ptr.
        pEntry = pNew.get();
        m_entries.emplace(strKey, std::move(pNew));
        // The folder entry that holds it; a folder entry made here has no item yet.
        const QString strFolder = FolderOf(strKey);
        // The second test keeps the root "/" from becoming its own parent. Only the immediate
        // folder is made: for "/a/b/c.jpg" that is "/a/b", which gets no parent link here.
        if (!strFolder.isEmpty() && strFolder != strKey)
        {
            ListEntry* pFolder = FindEntry(strFolder);
            if (!pFolder)
            {
                auto pFolderNew = std::make_unique<ListEntry>();
                pFolderNew->m_strKey = strFolder;
                pFolderNew->m_strPath = strFolder;
                pFolderNew->m_strName = strFolder.mid(strFolder.lastIndexOf(QLatin1Char('/')) + 1);
                pFolderNew->m_nType = MEDIA_FOLDER;
                pFolder = pFolderNew.get();
                m_entries.emplace(strFolder, std::move(pFolderNew));
            }
            LinkChild(pFolder, pEntry);
        }
    }
    else
    {
        pEntry = it->second.get();
    }
    // Without an item, a new entry keeps the name and path taken from its key, and an existing one
    // stays unchanged.
    if (pItem)
        FillFromItem(*pEntry, *pItem);
    return pEntry;
}

int ListEntryTable::InsertEntry(int nIndex, const QString& strKey, MediaItem* pItem)
{
    const std::lock_guard lock(m_csList);
    ListEntry* pEntry = MakeEntry(strKey, pItem);
    // Any index outside the rows appends, so the return value, not nIndex, tells where the entry
    // went. Appending shifts no row, so the cache can be extended rather than dropped.
    if (nIndex < 0 || nIndex >= GetItemCount())
    {
        m_items.push_back(pEntry);
        m_indexOf[pEntry] = GetItemCount() - 1;
        return GetItemCount() - 1;
    }
    m_items.insert(m_items.begin() + nIndex, pEntry);
    m_indexOf.clear(); // rebuilt on the next IndexOf
    return nIndex;
}

// Replaces the row only; the former entry stays in m_entries and can still be found by key.
bool ListEntryTable::SetEntry(int nIndex, const QString& strKey, MediaItem* pItem)
{
    const std::lock_guard lock(m_csList);
    if (nIndex < 0 || nIndex >= GetItemCount())
        return false;
    ListEntry* pEntry = MakeEntry(strKey, pItem);
    m_indexOf.erase(m_items[nIndex]);
    m_items[nIndex] = pEntry;
    m_indexOf.clear();
    return true;
}

// Moves the child from its old parent, so an entry is in at most one child list, and repeating a
// link adds no duplicate. Only a direct self-link is refused: callers must avoid longer cycles, as
// SetSubtree recurses until it runs out of children.
void ListEntryTable::LinkChild(ListEntry* pParent, ListEntry* pChild)
{
    if (!pParent || !pChild || pParent == pChild || pChild->m_pParent == pParent)
        return;
    if (pChild->m_pParent)
        std::erase(pChild->m_pParent->m_children, pChild);
    pChild->m_pParent = pParent;
    pParent->m_children.push_back(pChild);
}

ListEntry* ListEntryTable::FindEntry(const QString& strKey) const
{
    const std::lock_guard lock(m_csList);
    const auto it = m_entries.find(strKey);
    return it == m_entries.end() ? nullptr : it->second.get();
}

ListEntry* ListEntryTable::GetEntry(int nIndex) const
{
    const std::lock_guard lock(m_csList);
    if (nIndex < 0 || nIndex >= GetItemCount())
        return nullptr;
    return m_items[nIndex];
}

int ListEntryTable::IndexOf(const ListEntry* pEntry) const
{
    const std::lock_guard lock(m_csList);
    // A size difference marks the cache as stale. If an entry occupies several rows the sizes
    // never match, so each call rebuilds, and emplace keeps the first row.
    if (m_indexOf.size() != m_items.size())
    {
        m_indexOf.clear();
        for (int i = 0; i < GetItemCount(); ++i)
            m_indexOf.emplace(m_items[i], i);
    }
    const auto it = m_indexOf.find(pEntry);
    return it == m_indexOf.end() ? -1 : it->second;
}

// Destroys every record, so entry pointers obtained earlier must not be used afterwards.
void ListEntryTable::Clear()
{
    const std::lock_guard lock(m_csList);
    m_items.clear();
    m_indexOf.clear();
    m_entries.clear();
}

void ListEntryTable::Reserve(size_t nItems)
{
    const std::lock_guard lock(m_csList);
    // Each item's entry and the folder entry above them.
    m_entries.reserve(nItems + 1);
    m_items.reserve(nItems);
    m_indexOf.reserve(nItems);
}

// Takes away the row but not the record, which still counts towards its folder's combined state.
bool ListEntryTable::RemoveItem(int nIndex)
{
    const std::lock_guard lock(m_csList);
    if (nIndex < 0 || nIndex >= GetItemCount())
        return false;
    m_items.erase(m_items.begin() + nIndex);
    m_indexOf.clear();
    return true;
}

void ListEntryTable::SortItems(
    const std::function<bool(const ListEntry&, const ListEntry&)>& fnLess)
{
    const std::lock_guard lock(m_csList);
    // A stable sort leaves entries that compare equal in their present order. fnLess runs with the
    // list locked.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [&](const ListEntry* a, const ListEntry* b) { return fnLess(*a, *b); });
    m_indexOf.clear();
}

// Sets the entry, then its subtree, then its ancestors, and returns the entries whose state really
// changed, so the caller can limit its repainting. The order matters: an ancestor's state is
// computed from children that must already be final.
std::vector<ListEntry*> ListEntryTable::SetCheckState(ListEntry* pEntry, INT nState)
{
    std::vector<ListEntry*> changed;
    if (!pEntry)
        return changed;
    const std::lock_guard lock(m_csList);
    if (pEntry->m_nCheck != nState)
        changed.push_back(pEntry);
    pEntry->m_nCheck = nState;
    // Children are only ever fully ticked or cleared from above; a partly state on the folder
    // clears them.
    if (pEntry->HasChildren())
        for (ListEntry* pChild : pEntry->m_children)
            SetSubtree(pChild, nState == CHECK_FULL ? CHECK_FULL : CHECK_NONE, changed);
    // With two unticked files in a folder, ticking one makes the folder partly checked and ticking
    // the other makes it full. The climb ends at the first folder whose state stays the same,
    // since nothing above it can be affected.
    for (ListEntry* pFolder = pEntry->m_pParent; pFolder; pFolder = pFolder->m_pParent)
    {
        const INT nCombined = CombinedState(*pFolder);
        if (nCombined == pFolder->m_nCheck)
            break;
        pFolder->m_nCheck = nCombined;
        changed.push_back(pFolder);
    }
    return changed;
}

void ListEntryTable::SetSubtree(ListEntry* pEntry, INT nState, std::vector<ListEntry*>& changed)
{
    if (pEntry->m_nCheck != nState)
    {
        pEntry->m_nCheck = nState;
        changed.push_back(pEntry);
    }
    if (pEntry->HasChildren())
        for (ListEntry* pChild : pEntry->m_children)
            SetSubtree(pChild, nState, changed);
}

INT ListEntryTable::CombinedState(const ListEntry& folder)
{
    // With no children to judge by, the folder keeps its own state; all_of on an empty list would
    // report it as full.
    if (folder.m_children.empty())
        return folder.m_nCheck;
    const bool bAll = std::all_of(folder.m_children.begin(), folder.m_children.end(),
                                  [](const ListEntry* p) { return p->m_nCheck == CHECK_FULL; });
    if (bAll)
        return CHECK_FULL;
    const bool bNone = std::all_of(folder.m_children.begin(), folder.m_children.end(),
                                   [](const ListEntry* p) { return p->m_nCheck == CHECK_NONE; });
    // A mixture gives partly, and so does a single child that is itself only partly checked.
    return bNone ? CHECK_NONE : CHECK_PARTLY;
}
