#include "LibraryThumbnail.h"

#include "media/ExifInfo.h"
#include "media/MediaItem.h"
#include "media/MediaTables.h"
#include "media/PhotoMetadata.h"
#include "media/ThumbnailDecoder.h"

#include <QBuffer>

namespace
{

// The longest side first tried, and the qualities tried at each size.
constexpr int kLongestSide = 160;
constexpr int kQualities[] = {75, 55, 35};

QDateTime CaptureDate(const QString& strPath)
{
    ExifInfo exif;
    if (!ReadPhotoDetails(strPath, &exif, nullptr) || !exif.szDateTime[0])
        return {};
    const QDateTime local = QDateTime::fromString(QString::fromLatin1(exif.szDateTime),
                                                  QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    if (!local.isValid())
        return {};
    return QDateTime::fromSecsSinceEpoch(local.toUTC().toSecsSinceEpoch(), Qt::UTC);
}

} // namespace

QByteArray LibraryThumbnail(const QImage& picture)
{
    if (picture.isNull())
        return {};
    for (int nSide = kLongestSide; nSide >= 40; nSide = nSide * 3 / 4)
    {
        const QImage small =
            picture.width() > nSide || picture.height() > nSide
                ? picture.scaled(nSide, nSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                : picture;
        for (const int nQuality : kQualities)
        {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            if (!small.convertToFormat(QImage::Format_RGB888).save(&buffer, "JPEG", nQuality))
                return {};
            if (bytes.size() <= kLibraryThumbnailMaxBytes)
                return bytes;
        }
    }
    return {};
}

void AddLibraryLooks(std::vector<LIB_FILE>& files, const std::vector<QString>& sources,
                     const std::atomic_bool& bCancel)
{
    for (size_t i = 0; i < files.size() && i < sources.size() && !bCancel; ++i)
    {
        if (sources[i].isEmpty() || ClassifyFileName(sources[i]) != MEDIA_PHOTO)
            continue;
        QSize original;
        QImage picture = DecodePhotoScaled(sources[i], &original);
        if (picture.isNull())
            picture = DecodePhoto(sources[i], GetPhotoFormat(sources[i])).image;
        files[i].thumbnail = LibraryThumbnail(picture);
        if (!files[i].captured.isValid())
            files[i].captured = CaptureDate(sources[i]);
    }
}
