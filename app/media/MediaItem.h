#pragma once
// One photo, video, folder, drive or timeline group shown anywhere: a single shared record per
// path, owned by the media cache for the whole run. A folder of 100,000 photos holds as many
// records, so a record keeps only what lists, sorting and the timeline use; the full EXIF and
// the IPTC texts are read from the file when asked for (GetExif, GetIptc).

#include "ExifInfo.h"
#include "IptcInfo.h"
#include "os/WinTypes.h"

#include <QString>

#include <memory>
#include <mutex>

class QImage;

// Item types (m_nType).
constexpr INT MEDIA_NOT_SHOWN = 0;
constexpr INT MEDIA_PHOTO = 1;
constexpr INT MEDIA_VIDEO = 2;
constexpr INT MEDIA_AUDIO = 3; // only ever set by callers
constexpr INT MEDIA_FOLDER = 4;
constexpr INT MEDIA_DRIVE = 5;
constexpr INT MEDIA_GROUP = 6; // timeline group

class MediaItem
{
public:
    // An empty strName takes the default name of the path (NameFromPath).
    MediaItem(INT nId, QString strPath, QString strName, INT nType);
    ~MediaItem();
    MediaItem(const MediaItem&) = delete;
    MediaItem& operator=(const MediaItem&) = delete;

    // The part after the last '/', or the whole path when it has none. A drive's name is its
    // mount point, as a drive letter with its colon is its own name.
    static QString NameFromPath(const QString& strPath, INT nType);

    // The memory of the pictures a list cell shows (small and platform picture, with their
    // image headers), measured under m_csPicture; 0 without them. The picture budget counts it.
    qint64 ShownPictureBytes();
    // The photo's EXIF record and IPTC texts, read from its file now (as ReadPhotoDetails does);
    // empty for other items and for a file without them. Takes m_csPicture for the path only,
    // so the caller must not hold it.
    ExifInfo GetExif();
    IptcRecord GetIptc();

    // Releases those pictures under m_csPicture, so that the next preparation makes them again.
    void ReleaseShownPictures();
    // The same when m_csPicture is free now; false, releasing nothing, while another holds it.
    bool TryReleaseShownPictures();

    INT m_nId = 0;
    QString m_strPath;
    QString m_strName;
    INT m_nLargeWidth = -1;
    INT m_nLargeHeight = -1;
    INT m_nSmallWidth = -1;
    INT m_nSmallHeight = -1;
    INT m_nFormat = 0;
    INT m_nReserved = 0;
    INT m_nLoadMode = 1;
    // Pictures, guarded by m_csPicture.
    std::unique_ptr<QImage> m_pLargePicture;
    std::unique_ptr<QImage> m_pSmallPicture;
    std::unique_ptr<QImage> m_pPlatformTemp;
    std::unique_ptr<QImage> m_pPlatformPicture;
    SYSTEMTIME m_stCreated;  // local time
    SYSTEMTIME m_stModified; // local time
    SYSTEMTIME m_stExifDate; // year, month and day only
    SYSTEMTIME m_stDate;     // the date last returned for the timeline
    DWORD m_nFileSize = 0;   // low 32 bits
    INT m_nType = MEDIA_NOT_SHOWN;
    INT m_nReserved1 = 0;
    INT m_nLoadFailed = 0;
    INT m_nReserved2 = 0;
    // Guards the pictures and their sizes; also held while m_strPath or m_strName change after
    // the item was published in the cache.
    std::mutex m_csPicture;
    bool m_bExifDate = false; // m_stExifDate holds the EXIF capture date

private:
    void ReleaseShownLocked();
    QString LockedPath();
};
