/*
 * Fills a media item's pictures, sizes, file times and metadata from its file, and hands out the
 * picture to show. PrepareItem is the combined path: it loads a photo in mode 4 or makes a video's
 * thumbnail if the item has none, then reports whether a picture exists and may add the item's
 * date to the timeline. The item's m_csPicture guards all picture fields; functions ending in
 * Locked expect the caller to hold it, and the public ones take it themselves.
 */
#include "PictureLoader.h"

#include "MediaTables.h"
#include "PhotoMetadata.h"
#include "ThumbnailDecoder.h"
#include "ThumbnailGeometry.h"
#include "ThumbnailScale.h"
#include "ThumbnailVideo.h"
#include "TimelineDate.h"
#include "TimelineIndex.h"
#include "os/FileTime.h"
#include "os/FindData.h"

#include <memory>
#include <mutex>

namespace
{

void ReleaseLarge(MediaItem& item)
{
    item.m_pLargePicture.reset();
}

void SetSmall(MediaItem& item, QImage image)
{
    // The size is read before the image is moved away.
    item.m_nSmallWidth = image.width();
    item.m_nSmallHeight = image.height();
    item.m_pSmallPicture = std::make_unique<QImage>(std::move(image));
}

// The file's size and local times; a file that cannot be read leaves them alone.
void ReadFileInfo(MediaItem& item)
{
    os::FindData fd;
    if (!os::GetFindData(item.m_strPath, fd))
        return;
    os::FileTimeToLocalSystemTime(fd.ftCreationTime, item.m_stCreated);
    os::FileTimeToLocalSystemTime(fd.ftLastWriteTime, item.m_stModified);
    item.m_nFileSize = fd.nFileSizeLow;
}

// The platform path: straight to the small picture's size.
bool LoadPlatformPicture(MediaItem& item)
{
    QSize original;
    // The original size comes back separately, so the large dimensions are known although no large
    // picture is kept.
    QImage small = DecodePhotoScaled(item.m_strPath, &original);
    if (small.isNull())
        return false;
    small = ToRgb24(small);
    item.m_nLargeWidth = original.width();
    item.m_nLargeHeight = original.height();
    item.m_nFormat = GetPhotoFormat(item.m_strPath);
    item.m_nSmallWidth = small.width();
    item.m_nSmallHeight = small.height();
    item.m_pPlatformPicture = std::make_unique<QImage>(std::move(small));
    return true;
}

// Takes the given source first, then the kept large picture, and decodes the file only when it has
// neither. The old small picture is replaced only once the new one is complete.
INT MakeSmallLocked(MediaItem& item, const QImage* pSource)
{
    if (item.m_nType != MEDIA_PHOTO)
        return kNotAPhoto;
    QImage source;
    if (pSource)
        source = *pSource;
    else if (item.m_pLargePicture)
        source = *item.m_pLargePicture;
    else
        source = DecodePhoto(item.m_strPath, GetPhotoFormat(item.m_strPath)).image;
    if (source.isNull())
        return kLoadFailed;
    // The box goes in as the limits of the small picture and is then used as the target size; a
    // side of 0 or less counts as a failed load.
    CSize box(kSmallPictureWidth, kSmallPictureHeight);
    if (FitSize(source.width(), source.height(), box) != 0 || box.cx <= 0 || box.cy <= 0)
        return kLoadFailed;
    QImage small = MakeThumbnailImage(source, box.ToQSize());
    if (small.isNull())
        return kLoadFailed;
    SetSmall(item, std::move(small));
    return kLoadOk;
}

// Modes 1, 7 and 8 read only file information and metadata. Mode 4 makes a platform picture, 2 a
// small one, 0 and 3 a small one plus the kept large one. Any other mode decodes just to record
// size and format.
INT LoadLocked(MediaItem& item, INT nMode)
{
    ReleaseLarge(item);
    item.m_pSmallPicture.reset();
    // -1 marks a size as unknown until a decode succeeds.
    item.m_nLargeWidth = item.m_nLargeHeight = -1;
    item.m_nSmallWidth = item.m_nSmallHeight = -1;
    ReadFileInfo(item);
    if (item.m_strName.isEmpty())
        item.m_strName = MediaItem::NameFromPath(item.m_strPath, item.m_nType);
    // The result only tells whether a capture date was found, so the load goes on either way.
    ReadPhotoMetadata(item);
    item.m_nFormat = 0;
    item.m_nLoadMode = nMode;
    if (nMode == 1 || nMode == 7 || nMode == 8)
        return kLoadOk;

    item.m_nLoadFailed = 0;
    if (nMode == 4)
    {
        // A new platform picture replaces the old one; when none can be made the image
        // library's small picture stands in.
        item.m_pPlatformTemp.reset();
        item.m_pPlatformPicture.reset();
        if (LoadPlatformPicture(item))
            return kLoadOk;
        // The mode is stored again, so after this fallback m_nLoadMode reads 2, not 4.
        nMode = 2;
        item.m_nLoadMode = nMode;
    }

    DecodedPhoto decoded = DecodePhoto(item.m_strPath, GetPhotoFormat(item.m_strPath));
    if (decoded.image.isNull())
    {
        item.m_nLoadFailed = 1;
        return kLoadFailed;
    }
    item.m_nLargeWidth = decoded.image.width();
    item.m_nLargeHeight = decoded.image.height();
    item.m_nFormat = decoded.nFormat;
    if (nMode == 0 || nMode == 2 || nMode == 3)
    {
        // Passing the decoded image spares a second decode, since the kept large picture was
        // released above.
        if (MakeSmallLocked(item, &decoded.image) != kLoadOk)
        {
            item.m_nLoadFailed = 1;
            return kLoadFailed;
        }
    }
    // Only a picture that is kept is converted: the others would pay for a second copy.
    if (nMode == 0 || nMode == 3)
        item.m_pLargePicture = std::make_unique<QImage>(ToRgb24(decoded.image));
    return kLoadOk;
}

// A large picture alone does not count, so PrepareItem would still load such an item.
bool HasPictureLocked(const MediaItem& item)
{
    return item.m_pSmallPicture || item.m_pPlatformPicture;
}

} // namespace

INT Load(MediaItem& item, INT nMode)
{
    if (item.m_nType != MEDIA_PHOTO)
        return kNotAPhoto;
    const std::lock_guard lock(item.m_csPicture);
    return LoadLocked(item, nMode);
}

INT MakeSmallPicture(MediaItem& item, const QImage* pSource)
{
    if (item.m_nType != MEDIA_PHOTO)
        return kNotAPhoto;
    const std::lock_guard lock(item.m_csPicture);
    return MakeSmallLocked(item, pSource);
}

INT MakeVideoPicture(MediaItem& item)
{
    if (item.m_nType != MEDIA_VIDEO)
        return kNotAPhoto;
    const std::lock_guard lock(item.m_csPicture);
    if (HasPictureLocked(item))
        return kLoadOk;
    // A failed video is not tried again while this flag is set, unlike a photo, which PrepareItem
    // loads again whenever it has no picture.
    if (item.m_nLoadFailed)
        return kLoadFailed;
    QImage picture = ExtractVideoThumbnail(item.m_strPath);
    if (picture.isNull())
    {
        item.m_nLoadFailed = 1;
        return kLoadFailed;
    }
    SetSmall(item, std::move(picture));
    return kLoadOk;
}

// The small picture wins, then the large one, which is also reported as kPictureSmall, then the
// platform one. The returned QImage shares its pixels by reference count, so it stays valid after
// the item releases its own.
QImage GetPicture(MediaItem& item, INT* pnKind)
{
    const std::lock_guard lock(item.m_csPicture);
    INT nKind = kPictureNone;
    QImage picture;
    if (item.m_pSmallPicture || item.m_pLargePicture)
    {
        nKind = kPictureSmall;
        picture = item.m_pSmallPicture ? *item.m_pSmallPicture : *item.m_pLargePicture;
    }
    else if (item.m_pPlatformPicture)
    {
        nKind = kPicturePlatform;
        picture = *item.m_pPlatformPicture;
    }
    if (pnKind)
        *pnKind = nKind;
    return picture;
}

bool HasPhotoPicture(MediaItem& item)
{
    if (item.m_nType != MEDIA_PHOTO)
        return false;
    const std::lock_guard lock(item.m_csPicture);
    return HasPictureLocked(item);
}

bool PrepareItem(MediaItem& item, INT nSourceViewMode, TimelineIndex* pTimeline)
{
    if (item.m_nType == MEDIA_PHOTO)
    {
        // Check and load happen under one lock, so two threads preparing the same photo do not
        // both decode it.
        const std::lock_guard lock(item.m_csPicture);
        if (!HasPictureLocked(item))
            LoadLocked(item, 4);
    }
    else
    {
        // Items that are not videos come back from this call unchanged.
        MakeVideoPicture(item);
    }
    INT nKind = kPictureNone;
    // Asks for what the item holds now, so the results of the loads above need no check.
    const bool bPicture = !GetPicture(item, &nKind).isNull();
    if (pTimeline && nSourceViewMode == 0 &&
        (item.m_nType == MEDIA_PHOTO || item.m_nType == MEDIA_VIDEO))
    {
        SYSTEMTIME st{};
        // The date is added even when no picture could be made, but only for source view mode 0
        // and when GetDate returns 0.
        if (GetDate(item, &st) == 0)
            pTimeline->AddDate(st.wYear, st.wMonth);
    }
    return bPicture;
}
