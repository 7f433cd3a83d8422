#include "MediaItem.h"

#include "PhotoMetadata.h"

#include <QImage>

// A folder of 100,000 photos has as many records; what is rare or large is read when asked for.
static_assert(sizeof(MediaItem) <= 600, "a media record must stay small");

MediaItem::MediaItem(INT nId, QString strPath, QString strName, INT nType)
    : m_nId(nId), m_strPath(std::move(strPath)), m_strName(std::move(strName)), m_nType(nType)
{
    if (m_strName.isEmpty())
        m_strName = NameFromPath(m_strPath, nType);
}

MediaItem::~MediaItem() = default;

QString MediaItem::NameFromPath(const QString& strPath, INT nType)
{
    if (nType == MEDIA_DRIVE)
        return strPath;
    // Without a '/', lastIndexOf gives -1 and mid(0) returns the whole path.
    return strPath.mid(strPath.lastIndexOf(QLatin1Char('/')) + 1);
}

qint64 MediaItem::ShownPictureBytes()
{
    const std::lock_guard lock(m_csPicture);
    qint64 nBytes = 0;
    if (m_pSmallPicture)
        nBytes += m_pSmallPicture->sizeInBytes();
    if (m_pPlatformPicture)
        nBytes += m_pPlatformPicture->sizeInBytes();
    return nBytes ? nBytes + static_cast<qint64>(sizeof(QImage)) : 0;
}

void MediaItem::ReleaseShownPictures()
{
    const std::lock_guard lock(m_csPicture);
    ReleaseShownLocked();
}

bool MediaItem::TryReleaseShownPictures()
{
    const std::unique_lock lock(m_csPicture, std::try_to_lock);
    if (!lock.owns_lock())
        return false;
    ReleaseShownLocked();
    return true;
}

// The caller must hold m_csPicture; locking it again here would deadlock, as the mutex is not
// recursive. The large picture is left alone.
void MediaItem::ReleaseShownLocked()
{
    m_pSmallPicture.reset();
    m_pPlatformPicture.reset();
    m_pPlatformTemp.reset();
}

QString MediaItem::LockedPath()
{
    const std::lock_guard lock(m_csPicture);
    return m_strPath;
}

ExifInfo MediaItem::GetExif()
{
    ExifInfo exif;
    if (m_nType == MEDIA_PHOTO)
        ReadPhotoDetails(LockedPath(), &exif, nullptr);
    return exif;
}

IptcRecord MediaItem::GetIptc()
{
    IptcRecord iptc;
    if (m_nType == MEDIA_PHOTO)
        ReadPhotoDetails(LockedPath(), nullptr, &iptc);
    return iptc;
}
