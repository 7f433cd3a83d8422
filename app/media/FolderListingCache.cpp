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

FolderListingCache::FolderListingCache(Clock now, size_t nMaxBytes)
    : m_now(now ? std::move(now) : Clock(RealTimeNs)), m_nMaxBytes(nMaxBytes)
{
}

FolderListingCache::~FolderListingCache() = default;

std::shared_ptr<const FolderListing> FolderListingCache::Get(const QString& strFolder)
{
    std::shared_ptr<const FolderListing> pKept;
    {
        const std::lock_guard lock(m_mutex);
        if (const auto it = m_listings.find(strFolder); it != m_listings.end())
            pKept = it->second.pListing;
    }
    if (pKept)
    {
        os::FolderStamp stamp;
        if (os::GetFolderStamp(strFolder, stamp) && stamp == pKept->stamp)
        {
            const std::lock_guard lock(m_mutex);
            // Another thread may have replaced or dropped it meanwhile.
            if (const auto it = m_listings.find(strFolder);
                it != m_listings.end() && it->second.pListing == pKept)
                m_uses.splice(m_uses.begin(), m_uses, it->second.itUse);
            return pKept;
        }
    }
    return Read(strFolder);
}

size_t FolderListingCache::KeptCount() const
{
    const std::lock_guard lock(m_mutex);
    return m_listings.size();
}

size_t FolderListingCache::KeptBytes() const
{
    const std::lock_guard lock(m_mutex);
    return m_nBytes;
}

size_t FolderListingCache::ListingBytes(const QString& strFolder, const FolderListing& listing)
{
    // A map node and a list node, each with a copy of the path; the listing with its control
    // block; every entry with its name's buffer and the buffer's header.
    constexpr size_t kNodeBytes = 64;
    constexpr size_t kStringHeaderBytes = 24;
    size_t nBytes = 2 * (kNodeBytes + kStringHeaderBytes + strFolder.size() * sizeof(QChar)) +
                    sizeof(FolderListing) + kNodeBytes +
                    listing.entries.capacity() * sizeof(FolderListing::Entry);
    for (const FolderListing::Entry& entry : listing.entries)
        nBytes += kStringHeaderBytes + entry.strName.capacity() * sizeof(QChar);
    return nBytes;
}

void FolderListingCache::Keep(const QString& strFolder,
                              std::shared_ptr<const FolderListing> pListing)
{
    Forget(strFolder);
    const size_t nBytes = ListingBytes(strFolder, *pListing);
    if (nBytes > m_nMaxBytes)
        return;
    while (m_nBytes + nBytes > m_nMaxBytes && !m_uses.empty())
    {
        const QString strOldest = m_uses.back();
        Forget(strOldest);
    }
    m_uses.push_front(strFolder);
    m_listings.emplace(strFolder, Kept{std::move(pListing), m_uses.begin(), nBytes});
    m_nBytes += nBytes;
}

void FolderListingCache::Forget(const QString& strFolder)
{
    const auto it = m_listings.find(strFolder);
    if (it == m_listings.end())
        return;
    m_nBytes -= it->second.nBytes;
    m_uses.erase(it->second.itUse);
    m_listings.erase(it);
}

std::shared_ptr<const FolderListing> FolderListingCache::Read(const QString& strFolder)
{
    const LONGLONG nNow = m_now();
    std::vector<os::FolderEntry> entries;
    auto pListing = std::make_shared<FolderListing>();
    ++m_nListingsRead;
    if (!os::ListFolder(strFolder, entries, &pListing->stamp))
    {
        const std::lock_guard lock(m_mutex);
        Forget(strFolder);
        return nullptr;
    }
    bool bKeep =
        pListing->stamp.nModified < nNow - kSettleNs && pListing->stamp.nChanged < nNow - kSettleNs;
    for (os::FolderEntry& entry : entries)
    {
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
        Keep(strFolder, pResult);
    else
        Forget(strFolder);
    return pResult;
}
