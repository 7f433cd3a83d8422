/*
 * Makes at most one shared item per path and hands out raw pointers that stay good as long as the
 * cache lives, since no item is ever removed. Creation runs from Find through MakeItem and the
 * file reads to Publish, and the lock is held only for the lookup and the publishing. Two threads
 * may therefore build the same item at once; Publish keeps the first and drops the other.
 */
#include "MediaCache.h"

#include "MediaTables.h"
#include "PhotoMetadata.h"
#include "os/FileTime.h"

#include <algorithm>
#include <new>

namespace
{

void FillFileInfo(MediaItem& item, const os::FindData& fd)
{
    os::FileTimeToLocalSystemTime(fd.ftCreationTime, item.m_stCreated);
    os::FileTimeToLocalSystemTime(fd.ftLastWriteTime, item.m_stModified);
    item.m_nFileSize = fd.nFileSizeLow;
}

} // namespace

MediaCache::MediaCache(FolderListingCache::Clock now) : m_folders(std::move(now)) {}
MediaCache::~MediaCache() = default;

MediaCache& MediaCache::Instance()
{
    static MediaCache s_cache;
    return s_cache;
}

std::unique_ptr<MediaItem> MediaCache::MakeItem(const QString& strPath, INT nType) const
{
    std::unique_ptr<MediaItem> pItem;
    try
    {
        // The id is given when the item is published, so a lost race costs no id.
        pItem = std::make_unique<MediaItem>(0, strPath, QString(), nType);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
    if (nType == MEDIA_VIDEO)
        pItem->m_nFormat = GetVideoFormat(strPath);
    else if (nType == MEDIA_AUDIO)
        pItem->m_nFormat = GetAudioFormat(strPath);
    return pItem;
}

MediaItem* MediaCache::Publish(std::unique_ptr<MediaItem> pItem)
{
    const std::lock_guard lock(m_mutex);
    // One descent of the map finds both an item another thread made first and the place of a
    // new one.
    const auto it = m_items.lower_bound(pItem->m_strPath);
    // The loser of a race gets the winner's item; its own is destroyed with pItem on return.
    if (it != m_items.end() && it->first == pItem->m_strPath)
        return it->second.get();
    try
    {
        // Room for the id before the map takes the item, so that a failure changes neither; the
        // room grows geometrically, as push_back would, so each item costs amortised O(1).
        if (m_byId.size() == m_byId.capacity())
            m_byId.reserve(std::max<size_t>(64, m_byId.capacity() * 2));
        // Fetched before the move below empties pItem.
        MediaItem* pRaw = pItem.get();
        m_items.emplace_hint(it, pRaw->m_strPath, std::move(pItem));
        // Nothing from here on can throw, as the room is reserved. The first item gets id 1 and
        // lands at index 0, which FindById relies on.
        pRaw->m_nId = ++m_nLastId;
        m_byId.push_back(pRaw);
        return pRaw;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

MediaItem* MediaCache::GetOrCreate(const QString& strPath, INT nType)
{
    if (MediaItem* pItem = Find(strPath))
        return pItem;
    std::unique_ptr<MediaItem> pItem = MakeItem(strPath, nType);
    if (!pItem)
        return nullptr;
    os::FindData fd;
    // A failed read still yields an item, with size 0 and its times unset; the overload taking
    // readFindData returns null instead.
    if (os::GetFindData(strPath, fd))
        FillFileInfo(*pItem, fd);
    ReadPhotoMetadata(*pItem);
    return Publish(std::move(pItem));
}

MediaItem* MediaCache::GetOrCreate(const QString& strPath, INT nType, const os::FindData& fd)
{
    return GetOrCreate(strPath, nType,
                       [&](os::FindData& out)
                       {
                           out = fd;
                           return true;
                       });
}

MediaItem* MediaCache::GetOrCreate(const QString& strPath, INT nType,
                                   const std::function<bool(os::FindData&)>& readFindData)
{
    if (MediaItem* pItem = Find(strPath))
        return pItem;
    os::FindData fd;
    if (!readFindData(fd))
        return nullptr;
    std::unique_ptr<MediaItem> pItem = MakeItem(strPath, nType);
    if (!pItem)
        return nullptr;
    FillFileInfo(*pItem, fd);
    ReadPhotoMetadata(*pItem);
    return Publish(std::move(pItem));
}

MediaItem* MediaCache::GetOrCreateLight(const QString& strPath, INT nType)
{
    if (MediaItem* pItem = Find(strPath))
        return pItem;
    std::unique_ptr<MediaItem> pItem = MakeItem(strPath, nType);
    return pItem ? Publish(std::move(pItem)) : nullptr;
}

MediaItem* MediaCache::Find(const QString& strPath) const
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_items.find(strPath);
    return it == m_items.end() ? nullptr : it->second.get();
}

MediaItem* MediaCache::FindById(INT nId) const
{
    const std::lock_guard lock(m_mutex);
    if (nId < 1 || static_cast<size_t>(nId) > m_byId.size())
        return nullptr;
    return m_byId[static_cast<size_t>(nId) - 1];
}

size_t MediaCache::Count() const
{
    const std::lock_guard lock(m_mutex);
    return m_items.size();
}

bool MediaCache::Rekey(const QString& strOldPath, const QString& strNewPath)
{
    // Find locks and releases the cache mutex, because the item's own lock must be taken before
    // it. Another thread may rename the item in between, so the lookup is repeated and compared
    // with pItem once both locks are held.
    MediaItem* pItem = Find(strOldPath);
    if (!pItem)
        return false;
    if (strOldPath == strNewPath)
        return true;
    const std::lock_guard itemLock(pItem->m_csPicture);
    const std::lock_guard lock(m_mutex);
    const auto it = m_items.find(strOldPath);
    if (it == m_items.end() || it->second.get() != pItem || m_items.contains(strNewPath))
        return false;
    // Moving the map node changes the key without moving the item, so pointers held elsewhere stay
    // good. The new path was checked to be free above: an insert refused for a duplicate key would
    // leave the item in the returned node handle and destroy it.
    auto node = m_items.extract(it);
    node.key() = strNewPath;
    m_items.insert(std::move(node));
    pItem->m_strPath = strNewPath;
    pItem->m_strName = MediaItem::NameFromPath(strNewPath, pItem->m_nType);
    return true;
}
