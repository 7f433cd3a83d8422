#include "MediaScan.h"

#include "MediaCache.h"
#include "MediaTables.h"
#include "os/Drives.h"
#include "os/FindData.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"

#include <algorithm>
#include <set>
#include <utility>

namespace
{

QString AllFiles(const QString& strFolder)
{
    return os::JoinPath(strFolder, QStringLiteral("*.*"));
}

bool IsListed(const os::FindData& fd)
{
    return (fd.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) == 0;
}

// Classification of a name that is not a readable folder.
INT ClassifyName(const QString& strName)
{
    const qsizetype nDot = strName.lastIndexOf(QLatin1Char('.'));
    if (nDot >= 0 && strName.size() - nDot - 1 <= 4)
    {
        const QString strExtension = strName.mid(nDot + 1);
        if (FindFormatByExtension(PhotoFormats(), strExtension))
            return MEDIA_PHOTO;
        if (FindFormatByExtension(VideoFormats(), strExtension))
            return MEDIA_VIDEO;
        return MEDIA_NOT_SHOWN;
    }
    // POSIX names may hold colons, so only the empty name (My Computer) is a drive here.
    return strName.isEmpty() ? MEDIA_DRIVE : MEDIA_NOT_SHOWN;
}

QString NameOf(const QString& strPath)
{
    return strPath.mid(strPath.lastIndexOf(QLatin1Char('/')) + 1);
}

// Counts the photos and videos below a folder, stopping once nLimit are found (0: no limit).
// Depth first in listing order, each folder's own files before its subfolders. Folders are
// remembered by (device, inode), so a link back up the tree is not walked again.
INT CountMedia(const QString& strFolder, INT nLimit)
{
    os::FindData self;
    if (!os::GetFindData(strFolder, self) || !self.IsDirectory())
        return 0;
    std::set<std::pair<ULONGLONG, ULONGLONG>> visited{{self.nDevice, self.nInode}};
    std::vector<QString> pending{strFolder};
    std::vector<os::FindData> entries;
    INT nCount = 0;
    while (!pending.empty())
    {
        const QString strCurrent = std::move(pending.back());
        pending.pop_back();
        if (!os::FindFiles(AllFiles(strCurrent), entries))
            continue; // unreadable: skipped
        const size_t nFirstChild = pending.size();
        for (const os::FindData& fd : entries)
        {
            if (!IsListed(fd))
                continue;
            if (fd.IsDirectory())
            {
                if (visited.emplace(fd.nDevice, fd.nInode).second)
                    pending.push_back(os::JoinPath(strCurrent, fd.cFileName));
            }
            else if (ClassifyName(fd.cFileName) != MEDIA_NOT_SHOWN && ++nCount == nLimit)
                return nCount;
        }
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(nFirstChild), pending.end());
    }
    return nCount;
}

} // namespace

INT ClassifyPath(const QString& strPath)
{
    os::FindData fd;
    if (os::GetFindData(strPath, fd) && fd.IsDirectory())
        return FolderHasMedia(strPath) ? MEDIA_FOLDER : MEDIA_NOT_SHOWN;
    return ClassifyName(NameOf(strPath));
}

bool FolderHasMedia(const QString& strFolder)
{
    return CountMedia(strFolder, 1) > 0;
}

INT CountMediaFiles(const QString& strFolder)
{
    return CountMedia(strFolder, 0);
}

bool IsSmallMediaFolder(const QStringList& paths)
{
    if (paths.size() > 1)
        return false;
    for (const QString& strPath : paths)
    {
        const DWORD dwAttributes = os::GetFileAttributes(strPath);
        if (dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY))
            return CountMedia(strPath, 2) < 2; // two are enough to know
    }
    return true;
}

bool HasVisibleSubfolders(const QString& strPath)
{
    if (strPath.isEmpty())
        return true;
    std::vector<os::FindData> entries;
    if (!os::FindFiles(AllFiles(strPath), entries))
        return false;
    return std::any_of(entries.begin(), entries.end(),
                       [](const os::FindData& fd) {
                           return fd.IsDirectory() &&
                                  !(fd.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN);
                       });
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
    QString strText = drives.GetVolumeLabel(strDrive);
    if (strText.isEmpty())
    {
        const UINT nType = drives.GetDriveType(strDrive);
        if (nType == DRIVE_REMOVABLE)
            strText = os::LoadResString(IDS_REMOVABLE_DISK);
        else if (nType == DRIVE_FIXED)
            strText = os::LoadResString(IDS_LOCAL_DISK);
    }
    return strText + QStringLiteral(" (") + strDrive + QLatin1Char(')');
}

void ScanFolder(const QString& strFolder, std::vector<MediaItem*>& items)
{
    ScanFolder(MediaCache::Instance(), strFolder, items);
}

void ScanFolder(MediaCache& cache, const QString& strFolder, std::vector<MediaItem*>& items)
{
    items.clear();
    std::vector<os::FindData> entries;
    if (!os::FindFiles(AllFiles(strFolder), entries))
        return;
    for (const os::FindData& fd : entries)
    {
        if (!IsListed(fd))
            continue;
        const QString strPath = os::JoinPath(strFolder, fd.cFileName);
        // The listing already tells folders from files, so no second stat per entry.
        const INT nType = fd.IsDirectory()
                              ? (FolderHasMedia(strPath) ? MEDIA_FOLDER : MEDIA_NOT_SHOWN)
                              : ClassifyName(fd.cFileName);
        if (nType == MEDIA_NOT_SHOWN)
            continue;
        if (MediaItem* pItem = cache.GetOrCreate(strPath, nType, fd))
            items.push_back(pItem);
    }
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
    if (!pFormat || pFormat->nCode != item.m_nFormat)
    {
        const auto it =
            std::find_if(table.begin(), table.end(),
                         [&](const MediaFormat& format) { return format.nCode == item.m_nFormat; });
        pFormat = it == table.end() ? nullptr : &*it;
    }
    if (!pFormat)
        return QStringLiteral("Unknown File Type");
    return QStringLiteral("%1 %2").arg(QLatin1String(pFormat->pszTypeName), QStringLiteral("File"));
}
