#pragma once
// The shown entries of every folder the scan listed, kept while the folder is unchanged, so that
// classifying a subfolder and then scanning it, or coming back to a folder, lists nothing again.
//
// A kept listing is used while the folder's stamp (device, inode, modification and status change
// times) is what it was when the folder was listed: adding, removing or renaming an entry, or
// replacing an entry by one of another kind, changes both times. Two listings are never kept:
// those of folders changed within the last few seconds, since a change in the same clock tick
// as the listing would leave the stamp as it was; and those of folders holding symbolic links,
// whose targets change without the folder. The kept listings are bounded by their size: past
// the bound the one used longest ago goes first. Thread-safe.

#include "os/FindData.h"
#include "os/WinTypes.h"

#include <QString>

#include <atomic>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

struct FolderListing
{
    struct Entry
    {
        QString strName;
        // MEDIA_PHOTO or MEDIA_VIDEO by name, or MEDIA_FOLDER for a subfolder (whether it is
        // shown depends on what lies below it).
        INT nType = 0;
    };

    // Its device and inode tell walks a folder they reached before (through a link).
    os::FolderStamp stamp;
    // Photos, videos and subfolders that are neither hidden nor system, in listing order.
    std::vector<Entry> entries;
    bool bOwnMedia = false; // a photo or video among the entries
};

class FolderListingCache
{
public:
    // Nanoseconds since 1970 on the clock file times come from.
    using Clock = std::function<LONGLONG()>;
    // A listing is kept only when the folder's times lie this far before the listing.
    static constexpr LONGLONG kSettleNs = 3'000'000'000LL;
    // What the kept listings may take: a library of 200,000 photos in folders of ten takes some
    // 19 MiB and is walked again without listing anything; a whole disk no longer grows the
    // cache without end.
    static constexpr size_t kDefaultMaxBytes = 32 * 1024 * 1024;

    // The system's real-time clock unless another is given. nMaxBytes bounds the kept listings
    // as ListingBytes counts them.
    explicit FolderListingCache(Clock now = {}, size_t nMaxBytes = kDefaultMaxBytes);
    ~FolderListingCache();
    FolderListingCache(const FolderListingCache&) = delete;
    FolderListingCache& operator=(const FolderListingCache&) = delete;

    // The listing of the folder (links followed): the kept one while the folder is unchanged,
    // else a new one. Null when the folder cannot be read (nothing is kept for it then).
    std::shared_ptr<const FolderListing> Get(const QString& strFolder);

    // How many folders were listed so far (the kept listings reused are not counted).
    size_t ListingsRead() const { return m_nListingsRead; }
    // The listings kept now and what they take.
    size_t KeptCount() const;
    size_t KeptBytes() const;

    // The memory a kept listing of the folder takes, its path and the cache's own records
    // included (an estimate from the string lengths and the containers' sizes).
    static size_t ListingBytes(const QString& strFolder, const FolderListing& listing);

private:
    struct Kept
    {
        std::shared_ptr<const FolderListing> pListing;
        std::list<QString>::iterator itUse; // its place in m_uses
        size_t nBytes = 0;
    };

    std::shared_ptr<const FolderListing> Read(const QString& strFolder);
    void Keep(const QString& strFolder, std::shared_ptr<const FolderListing> pListing);
    void Forget(const QString& strFolder);

    Clock m_now;
    const size_t m_nMaxBytes;
    mutable std::mutex m_mutex;
    std::map<QString, Kept> m_listings;
    std::list<QString> m_uses; // the kept folders, the one used last first
    size_t m_nBytes = 0;
    std::atomic<size_t> m_nListingsRead{0};
};
