/*
 * Lists a folder again only when no kept listing matches its present stamp. Get finds the kept
 * listing and compares stamps; on a miss or mismatch it turns to Read, which lists, filters,
 * classifies and decides whether to keep the result. The mutex guards the map alone and is free
 * during disk work, so two threads may list one folder at once and the later store stands.
 */
#include "FolderListingCache.h"

#include "MediaItem.h"
#include "MediaTables.h"

#include <ctime>

namespace
{

LONGLONG RealTimeNs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<LONGLONG>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

} // namespace

FolderListingCache::FolderListingCache(Clock now) : m_now(now ? std::move(now) : Clock(RealTimeNs))
{
}

FolderListingCache::~FolderListingCache() = default;

std::shared_ptr<const FolderListing> FolderListingCache::Get(const QString& strFolder)
{
    std::shared_ptr<const FolderListing> pKept;
    {
        const std::lock_guard lock(m_mutex);
        if (const auto it = m_listings.find(strFolder); it != m_listings.end())
            pKept = it->second;
    }
    if (pKept)
    {
        os::FolderStamp stamp;
        if (os::GetFolderStamp(strFolder, stamp) && stamp == pKept->stamp)
            return pKept;
    }
    return Read(strFolder);
}

std::shared_ptr<const FolderListing> FolderListingCache::Read(const QString& strFolder)
{
    // Taken before the listing, so that a slow listing cannot make a fresh change look settled. At
    // a clock of 10 s, a change at 6.9 s counts as settled and one at 7 s does not.
    const LONGLONG nNow = m_now();
    std::vector<os::FolderEntry> entries;
    auto pListing = std::make_shared<FolderListing>();
    ++m_nListingsRead;
    if (!os::ListFolder(strFolder, entries, &pListing->stamp))
    {
        const std::lock_guard lock(m_mutex);
        m_listings.erase(strFolder);
        return nullptr;
    }
    bool bKeep =
        pListing->stamp.nModified < nNow - kSettleNs && pListing->stamp.nChanged < nNow - kSettleNs;
    for (os::FolderEntry& entry : entries)
    {
        // Tested before hidden and system entries are skipped, so a hidden link also keeps the
        // listing out of the map.
        bKeep = bKeep && !entry.bLink;
        if (entry.dwAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))
            continue;
        const INT nType = entry.IsDirectory() ? MEDIA_FOLDER : ClassifyFileName(entry.strName);
        if (nType != MEDIA_PHOTO && nType != MEDIA_VIDEO && nType != MEDIA_FOLDER)
            continue;
        pListing->bOwnMedia = pListing->bOwnMedia || nType != MEDIA_FOLDER;
        pListing->entries.push_back(FolderListing::Entry{std::move(entry.strName), nType});
    }

    std::shared_ptr<const FolderListing> pResult = std::move(pListing);
    const std::lock_guard lock(m_mutex);
    if (bKeep)
        m_listings.insert_or_assign(strFolder, pResult);
    else
        m_listings.erase(strFolder);
    return pResult;
}
