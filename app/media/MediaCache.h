#pragma once
// The media cache: one MediaItem per path, kept for the whole run so that the list control, the
// timeline, the thumbnail loader and the compilation's view links share pointers safely. Used
// from the window thread and loader workers at once: every method is thread-safe.
//
// Lock order: an item's m_csPicture may be held while calling into the cache (Rekey itself takes
// it before the cache lock); the cache never locks an item while holding its own lock.

#include "FolderListingCache.h"
#include "MediaItem.h"
#include "os/FindData.h"

#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class MediaCache
{
public:
    // now: the clock of the folder listings (FolderListingCache), the system's when not given.
    explicit MediaCache(FolderListingCache::Clock now = {});
    ~MediaCache();
    MediaCache(const MediaCache&) = delete;
    MediaCache& operator=(const MediaCache&) = delete;

    // The process-wide cache, made on first use and destroyed with every item at exit.
    static MediaCache& Instance();

    // The item of the path, or a new full item: file times and size read at once, format code
    // of videos and audio from the name. Null only when no item could be allocated.
    MediaItem* GetOrCreate(const QString& strPath, INT nType);
    // The same with the entry's find data already at hand (no second stat).
    MediaItem* GetOrCreate(const QString& strPath, INT nType, const os::FindData& fd);
    // The same with the find data read by readFindData, called only when the item is new; when
    // it returns false (the file is gone) no item is made and the result is null.
    MediaItem* GetOrCreate(const QString& strPath, INT nType,
                           const std::function<bool(os::FindData&)>& readFindData);
    // The item of the path, or a new one made without touching the file.
    MediaItem* GetOrCreateLight(const QString& strPath, INT nType);

    // Lookups that never create.
    MediaItem* Find(const QString& strPath) const;
    MediaItem* FindById(INT nId) const;
    size_t Count() const;

    // Moves the item of strOldPath under strNewPath (a rename) and updates its path and name.
    // False when there is no item at strOldPath or strNewPath already has one.
    bool Rekey(const QString& strOldPath, const QString& strNewPath);

    // The folder listings the scan keeps beside the items.
    FolderListingCache& Folders() { return m_folders; }

private:
    std::unique_ptr<MediaItem> MakeItem(const QString& strPath, INT nType) const;
    MediaItem* Publish(std::unique_ptr<MediaItem> pItem);

    mutable std::mutex m_mutex;
    std::map<QString, std::unique_ptr<MediaItem>> m_items;
    std::vector<MediaItem*> m_byId; // index id - 1: ids are dense, items never leave
    std::atomic<INT> m_nLastId{0};
    FolderListingCache m_folders;
};

// The process-wide cache's operations.
inline MediaItem* GetOrCreate(const QString& strPath, INT nType)
{
    return MediaCache::Instance().GetOrCreate(strPath, nType);
}
inline MediaItem* GetOrCreateLight(const QString& strPath, INT nType)
{
    return MediaCache::Instance().GetOrCreateLight(strPath, nType);
}
inline MediaItem* FindById(INT nId)
{
    return MediaCache::Instance().FindById(nId);
}
