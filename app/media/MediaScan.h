#pragma once
// What a path is (photo, video, folder worth showing, drive, or nothing), the drives of My
// Computer and the shown entries of a folder. Classification and enumeration hold no locks;
// the items they hand out come from the media cache.

#include "MediaItem.h"
#include "os/WinTypes.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <vector>

class MediaCache;
namespace os
{
class CDrives;
}

// The item type of a path: a readable folder is 4 when it has media below it, else 0; anything
// else goes by its name: 1 or 2 for a photo or video extension of at most 4 characters, 5 for an
// empty name (My Computer), else 0.
INT ClassifyPath(const QString& strPath);

// True when a photo or video lies anywhere below the folder. Hidden and system entries are
// skipped, unreadable folders too, and no folder is walked twice (symbolic-link loops). Folders
// unchanged since they were last listed are not listed again: the media cache keeps listings.
bool FolderHasMedia(const QString& strFolder);

// Photos and videos below the folder, counted as FolderHasMedia walks; 0 for a non-folder.
INT CountMediaFiles(const QString& strFolder);

// For at most one path: a folder holding fewer than 2 media files, or a path that is no folder.
// False for selections of more than one path.
bool IsSmallMediaFolder(const QStringList& paths);

// True when the folder has a subfolder that is not hidden; an empty path (My Computer) too.
bool HasVisibleSubfolders(const QString& strPath);

// Replaces items with the drive items (type 5, the mount point as path), in mount point order.
void EnumerateDrives(std::vector<MediaItem*>& items);
void EnumerateDrives(const os::CDrives& drives, MediaCache& cache, std::vector<MediaItem*>& items);

// "LABEL (DRIVE)", or "NAME (DRIVE)" with the mount point's last name without a label; "/" for
// the root.
QString GetDriveDisplayName(const QString& strDrive);
QString GetDriveDisplayName(const os::CDrives& drives, const QString& strDrive);

// Replaces items with the shown entries of the folder, in the order the file system lists them.
// Once *pCancel is set the walk of the subfolders ends soon and items holds only a part. With
// pSubfolders, also tells HasVisibleSubfolders of the folder from the same listing.
void ScanFolder(const QString& strFolder, std::vector<MediaItem*>& items,
                const std::atomic_bool* pCancel = nullptr, bool* pSubfolders = nullptr);
void ScanFolder(MediaCache& cache, const QString& strFolder, std::vector<MediaItem*>& items,
                const std::atomic_bool* pCancel = nullptr, bool* pSubfolders = nullptr);

// One entry of a folder's listing as the scan sees it before it makes the entry's item: its name
// and its type by name (MEDIA_PHOTO, MEDIA_VIDEO, or MEDIA_FOLDER for a subfolder).
struct SCAN_ENTRY
{
    const QString* pName = nullptr;
    INT nType = 0;
};
// Puts the listing's entries into the order their items are to be made in.
using ScanOrder = std::function<void(std::vector<SCAN_ENTRY>& entries)>;
// Receives the next items made, in order.
using ScanBatch = std::function<void(std::vector<MediaItem*>&& items)>;

// ScanFolder, with the items made in the order fnOrder puts the listing in and handed to fnBatch
// as they are made: the first nFirst at once, then a batch at least every nBatchMs (the last one
// may be empty), so that a big folder can be shown before its last item is made. fnOrder may be
// empty (the listing's order).
void ScanFolderInBatches(MediaCache& cache, const QString& strFolder, const ScanOrder& fnOrder,
                         const ScanBatch& fnBatch, size_t nFirst, int nBatchMs,
                         const std::atomic_bool* pCancel = nullptr, bool* pSubfolders = nullptr);

// The report view's type column: "Jpeg File", "Album", "Drive", "Unknown File Type" ...
QString GetTypeText(const MediaItem& item);
