#include "MediaScan.h"

#include "MediaCache.h"
#include "MediaTables.h"
#include "os/Drives.h"
#include "os/FindData.h"

#include <QElapsedTimer>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <set>
#include <utility>

namespace
{

QString NameOf(const QString& strPath)
{
    return strPath.mid(strPath.lastIndexOf(QLatin1Char('/')) + 1);
}

// Counts the photos and videos below a folder, stopping once nLimit are found (0: no limit) or
// once *pCancel is set.
// Depth first in listing order, each folder's own files before its subfolders. A folder is
// walked once, by the (device, inode) of its listing, so a link back up the tree ends there.
// Unchanged folders are not listed again (FolderListingCache).
INT CountMedia(FolderListingCache& folders, const QString& strFolder, INT nLimit,
               const std::atomic_bool* pCancel = nullptr)
{
    std::set<std::pair<ULONGLONG, ULONGLONG>> visited;
    std::vector<QString> pending{strFolder};
    INT nCount = 0;
    // The flag is looked at once per folder, so a cancelled walk still finishes the folder it is
    // in and returns the count so far.
    while (!pending.empty() && !(pCancel && *pCancel))
    {
        const QString strCurrent = std::move(pending.back());
        pending.pop_back();
        const std::shared_ptr<const FolderListing> pListing = folders.Get(strCurrent);
        // The null test must come first, since the stamp is read through pListing. The insertion
        // reports false for a folder already walked, even under another path.
        if (!pListing || !visited.emplace(pListing->stamp.nDevice, pListing->stamp.nInode).second)
            continue; // unreadable, or reached before
        const size_t nFirstChild = pending.size();
        // The count is at least 1 when compared, so a limit of 0 never matches and the walk goes
        // on to the end.
        for (const FolderListing::Entry& entry : pListing->entries)
        {
            if (entry.nType == MEDIA_FOLDER)
                pending.push_back(os::JoinPath(strCurrent, entry.strName));
            else if (++nCount == nLimit)
                return nCount;
        }
        // The stack is popped from its end, so only the children just added are turned round.
        // Subfolders a and b become b, a: a is popped next, and its own children go on top, ahead
        // of b.
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(nFirstChild), pending.end());
    }
    return nCount;
}

bool FolderHasMedia(FolderListingCache& folders, const QString& strFolder,
                    const std::atomic_bool* pCancel = nullptr)
{
    // A walk cancelled before the first find also gives false, so with a cancel flag false does
    // not prove that the folder is without media.
    return CountMedia(folders, strFolder, 1, pCancel) > 0;
}

} // namespace

INT ClassifyPath(const QString& strPath)
{
    os::FindData fd;
    // A path that cannot be read is not rejected: it falls through and is classified by its name,
    // as a file is.
    if (os::GetFindData(strPath, fd) && fd.IsDirectory())
        return FolderHasMedia(strPath) ? MEDIA_FOLDER : MEDIA_NOT_SHOWN;
    return ClassifyFileName(NameOf(strPath));
}

bool FolderHasMedia(const QString& strFolder)
{
    return FolderHasMedia(MediaCache::Instance().Folders(), strFolder);
}

INT CountMediaFiles(const QString& strFolder)
{
    return CountMedia(MediaCache::Instance().Folders(), strFolder, 0);
}

bool IsSmallMediaFolder(const QStringList& paths)
{
    // An empty list passes and gives true, as does a single file; the loop below therefore runs at
    // most once.
    if (paths.size() > 1)
        return false;
    for (const QString& strPath : paths)
    {
        const DWORD dwAttributes = os::GetFileAttributes(strPath);
        // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so without the
        // first test a missing path would be walked as a folder.
        if (dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY))
            return CountMedia(MediaCache::Instance().Folders(), strPath, 2) < 2; // two will do
    }
    return true;
}

namespace
{
// The listing keeps exactly the subfolders that are neither hidden nor system.
bool ListsSubfolder(const FolderListing* pListing)
{
    return pListing && std::any_of(pListing->entries.begin(), pListing->entries.end(),
                                   [](const FolderListing::Entry& entry)
                                   { return entry.nType == MEDIA_FOLDER; });
}
} // namespace

bool HasVisibleSubfolders(const QString& strPath)
{
    // An empty path names no folder to list, so it is answered before the cache is asked.
    if (strPath.isEmpty())
        return true;
    return ListsSubfolder(MediaCache::Instance().Folders().Get(strPath).get());
}

void EnumerateDrives(std::vector<MediaItem*>& items)
{
    EnumerateDrives(os::CDrives::System(), MediaCache::Instance(), items);
}

void EnumerateDrives(const os::CDrives& drives, MediaCache& cache, std::vector<MediaItem*>& items)
{
    items.clear();
    for (const os::DriveInfo& drive : drives.List())
    {
        if (drive.nType != DRIVE_FIXED && drive.nType != DRIVE_REMOVABLE)
            continue;
        os::FindData fd;
        // A drive whose mount point cannot be read, or is no directory, is left out.
        if (!os::GetFindData(drive.strName, fd) || !fd.IsDirectory())
            continue;
        if (MediaItem* pItem = cache.GetOrCreate(drive.strName, MEDIA_DRIVE, fd))
            items.push_back(pItem);
    }
}

QString GetDriveDisplayName(const QString& strDrive)
{
    return GetDriveDisplayName(os::CDrives::System(), strDrive);
}

QString GetDriveDisplayName(const os::CDrives& drives, const QString& strDrive)
{
    // Named as the desktop names a mounted file system: by its label, else by the mount point's
    // own name; the mount point follows. The root has no name of its own and stands alone.
    QString strName = drives.GetVolumeLabel(strDrive);
    if (strName.isEmpty())
        strName = strDrive.section(QLatin1Char('/'), -1);
    if (strName.isEmpty())
        return strDrive;
    return strName + QStringLiteral(" (") + strDrive + QLatin1Char(')');
}

void ScanFolder(const QString& strFolder, std::vector<MediaItem*>& items,
                const std::atomic_bool* pCancel, bool* pSubfolders)
{
    ScanFolder(MediaCache::Instance(), strFolder, items, pCancel, pSubfolders);
}

void ScanFolder(MediaCache& cache, const QString& strFolder, std::vector<MediaItem*>& items,
                const std::atomic_bool* pCancel, bool* pSubfolders)
{
    items.clear();
    ScanFolderInBatches(
        cache, strFolder, nullptr,
        [&](std::vector<MediaItem*>&& batch)
        { items.insert(items.end(), batch.begin(), batch.end()); },
        SIZE_MAX, INT_MAX, pCancel, pSubfolders);
}

void ScanFolderInBatches(MediaCache& cache, const QString& strFolder, const ScanOrder& fnOrder,
                         const ScanBatch& fnBatch, size_t nFirst, int nBatchMs,
                         const std::atomic_bool* pCancel, bool* pSubfolders)
{
    const std::shared_ptr<const FolderListing> pListing = cache.Folders().Get(strFolder);
    if (pSubfolders)
        *pSubfolders = ListsSubfolder(pListing.get());
    if (!pListing)
        return;
    std::vector<SCAN_ENTRY> entries;
    entries.reserve(pListing->entries.size());
    for (const FolderListing::Entry& entry : pListing->entries)
        entries.push_back({&entry.strName, entry.nType});
    if (fnOrder)
        fnOrder(entries);
    std::optional<os::COpenFolder> folder; // opened for the first new item
    std::vector<MediaItem*> batch;
    bool bFirstSent = false;
    QElapsedTimer sinceBatch;
    sinceBatch.start();
    const auto send = [&]
    {
        fnBatch(std::move(batch));
        batch.clear();
        bFirstSent = true;
        sinceBatch.restart();
    };
    for (const SCAN_ENTRY& entry : entries)
    {
        // Cancelled: what was made so far is handed over.
        if (pCancel && *pCancel)
            break;
        const QString& strName = *entry.pName;
        const QString strPath = os::JoinPath(strFolder, strName);
        if (entry.nType == MEDIA_FOLDER && !FolderHasMedia(cache.Folders(), strPath, pCancel))
            continue;
        // Only new items need the entry's times and size; one that vanished is left out.
        MediaItem* pItem = cache.GetOrCreate(strPath, entry.nType,
                                             [&](os::FindData& fd)
                                             {
                                                 if (!folder)
                                                     folder.emplace(strFolder);
                                                 return folder->GetFindData(strName, fd);
                                             });
        if (pItem)
            batch.push_back(pItem);
        if (bFirstSent ? sinceBatch.elapsed() >= nBatchMs : batch.size() >= nFirst)
            send();
    }
    send();
}

QString GetTypeText(const MediaItem& item)
{
    std::span<const MediaFormat> table;
    switch (item.m_nType)
    {
    case MEDIA_PHOTO:
        table = PhotoFormats();
        break;
    case MEDIA_VIDEO:
        table = VideoFormats();
        break;
    case MEDIA_AUDIO:
        table = AudioFormats();
        break;
    case MEDIA_FOLDER:
    case MEDIA_GROUP:
        return QStringLiteral("Album");
    case MEDIA_DRIVE:
        return QStringLiteral("Drive");
    default:
        return QStringLiteral("Unknown File Type");
    }
    // Several extensions share a code (every camera RAW is 8): the entry of the item's own
    // extension names it when it carries that code, else the first entry with the code.
    const MediaFormat* pFormat = FindFormatByExtension(table, GetExtension(item.m_strPath));
    // The extension's entry counts only when the codes agree. If the item carries code 3 and its
    // extension's entry code 5, the search below takes the first entry with code 3.
    if (!pFormat || pFormat->nCode != item.m_nFormat)
    {
        const auto it =
            std::find_if(table.begin(), table.end(),
                         [&](const MediaFormat& format) { return format.nCode == item.m_nFormat; });
        pFormat = it == table.end() ? nullptr : &*it;
    }
    if (!pFormat)
        return QStringLiteral("Unknown File Type");
    // Both texts go into one arg call, so a percent sign in the type name is not taken for a
    // placeholder.
    return QStringLiteral("%1 %2").arg(QLatin1String(pFormat->pszTypeName), QStringLiteral("File"));
}
