#include "ThumbnailDecoder.h"

#include "MediaTables.h"
#include "ThumbnailGeometry.h"
#include "ThumbnailScale.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <libraw/libraw.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace
{

constexpr INT kFormatRaw = 8;

// Photo format codes and the names of Qt's readers for them.
struct ReaderFormat
{
    INT nCode;
    const char* pszName;
};
constexpr ReaderFormat kReaderFormats[] = {
    {1, "bmp"}, {2, "gif"}, {3, "jpeg"}, {4, "png"}, {6, "tiff"}, {7, "psd"},
};

QByteArray ReaderName(INT nFormat)
{
    for (const ReaderFormat& format : kReaderFormats)
    {
        if (format.nCode == nFormat)
            return format.pszName;
    }
    return {};
}

INT CodeOfReader(const QByteArray& name)
{
    if (name == "jpg")
        return 3;
    for (const ReaderFormat& format : kReaderFormats)
    {
        if (name == format.pszName)
            return format.nCode;
    }
    return 0;
}

// Qt refuses pictures above 128 MB by default, which a 35-megapixel photo already passes when
// decoded whole. The bound stays, at 256 megapixels of 32 bits.
void RaiseAllocationLimit()
{
    static std::once_flag s_once;
    std::call_once(s_once,
                   []
                   {
                       if (QImageReader::allocationLimit() != 0 &&
                           QImageReader::allocationLimit() < kPictureLimitMb)
                           QImageReader::setAllocationLimit(kPictureLimitMb);
                   });
}

// Qt's limit covers the decoded picture only, not the decoder's own buffers: libjpeg keeps the
// coefficients of a whole progressive picture (6 bytes a pixel in colour) even when it decodes
// at an eighth of its size. A header is small and cheap to forge, so the size it declares is
// checked before anything is decoded. Formats whose reader gives no size are left to Qt's limit.
bool HeaderSizeAllowed(QImageReader& reader)
{
    const QSize size = reader.size();
    return !size.isValid() || IsPictureSizeAllowed(size.width(), size.height());
}

QImage ReadWhole(QImageReader& reader)
{
    return HeaderSizeAllowed(reader) ? reader.read() : QImage();
}

struct RawImageFree
{
    void operator()(libraw_processed_image_t* p) const { LibRaw::dcraw_clear_mem(p); }
};
using RawImagePtr = std::unique_ptr<libraw_processed_image_t, RawImageFree>;

// LibRaw reports damaged data on stderr by default; a damaged file is just not shown here.
void IgnoreDataError(void* /*pData*/, const char* /*pszFile*/, const int /*nOffset*/) {}

std::unique_ptr<LibRaw> OpenRaw(const QString& strPath)
{
    auto pRaw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    pRaw->set_dataerror_handler(IgnoreDataError, nullptr);
    if (pRaw->open_file(QFile::encodeName(strPath).constData()) != LIBRAW_SUCCESS)
        return nullptr;
    return pRaw;
}

QImage FromRawBitmap(const libraw_processed_image_t& image)
{
    if (image.type != LIBRAW_IMAGE_BITMAP || image.colors != 3 || image.bits != 8 ||
        image.width == 0 || image.height == 0 ||
        static_cast<unsigned long long>(image.width) * image.height * 3 > image.data_size)
        return {};
    const qsizetype nStride = static_cast<qsizetype>(image.width) * 3;
    // The rows are packed; QImage copies them into its own aligned rows.
    return QImage(image.data, image.width, image.height, nStride, QImage::Format_RGB888).copy();
}

// The embedded preview: JPEG bytes in *pJpeg, or a decoded bitmap.
QImage RawPreview(LibRaw& raw, QByteArray* pJpeg)
{
    // A bitmap preview is made at the size the file declares.
    const libraw_thumbnail_t& thumbnail = raw.imgdata.thumbnail;
    if ((thumbnail.tformat == LIBRAW_THUMBNAIL_BITMAP ||
         thumbnail.tformat == LIBRAW_THUMBNAIL_BITMAP16) &&
        !IsPictureSizeAllowed(thumbnail.twidth, thumbnail.theight))
        return {};
    if (raw.unpack_thumb() != LIBRAW_SUCCESS)
        return {};
    int nError = 0;
    const RawImagePtr pThumb(raw.dcraw_make_mem_thumb(&nError));
    if (!pThumb)
        return {};
    if (pThumb->type == LIBRAW_IMAGE_JPEG)
    {
        *pJpeg = QByteArray(reinterpret_cast<const char*>(pThumb->data),
                            static_cast<qsizetype>(pThumb->data_size));
        return {};
    }
    return FromRawBitmap(*pThumb);
}

QImage RawHalfSize(LibRaw& raw)
{
    // The raw buffer follows the sensor size the file declares.
    const libraw_image_sizes_t& sizes = raw.imgdata.sizes;
    if (!IsPictureSizeAllowed(sizes.raw_width, sizes.raw_height))
        return {};
    raw.imgdata.params.half_size = 1;
    raw.imgdata.params.use_camera_wb = 1;
    if (raw.unpack() != LIBRAW_SUCCESS || raw.dcraw_process() != LIBRAW_SUCCESS)
        return {};
    int nError = 0;
    const RawImagePtr pImage(raw.dcraw_make_mem_image(&nError));
    return pImage ? FromRawBitmap(*pImage) : QImage();
}

// The size libjpeg decodes a picture of the given size to on its way to the box: the smallest
// of its M/8 scalings (M from 1 to 8) that still covers the box, as Qt's reader picks it. Asked
// for exactly that size, the reader does no scaling of its own (Qt would do it on its thread
// pool). When M/8 of a side is no whole number the size is rounded down, and the reader's own
// last step is a pixel at most.
QSize DctScaledSize(const QSize& original, const QSize& box)
{
    const double dFactor = std::min(static_cast<double>(original.width()) / box.width(),
                                    static_cast<double>(original.height()) / box.height());
    const int nEighths = std::clamp(static_cast<int>(std::ceil(8 / dFactor)), 1, 8);
    return {std::max(1, original.width() * nEighths / 8),
            std::max(1, original.height() * nEighths / 8)};
}

// Reads with the reader at the small picture's box; the full size goes to *pOriginal.
QImage ReadScaled(QImageReader& reader, QSize* pOriginal)
{
    const QSize original = reader.size();
    if (!original.isValid() || original.isEmpty() ||
        !IsPictureSizeAllowed(original.width(), original.height()))
        return {};
    CSize box(kSmallPictureWidth, kSmallPictureHeight);
    if (FitSize(original.width(), original.height(), box) != 0 || box.cx <= 0 || box.cy <= 0)
        return {};
    QImage image;
    if (reader.supportsOption(QImageIOHandler::ScaledSize))
    {
        // JPEG: decoded at the size the DCT scaling gives, which the reader then hands over as
        // it is; the last step to the box is ours.
        reader.setScaledSize(DctScaledSize(original, box.ToQSize()));
        image = reader.read();
    }
    else
    {
        image = reader.read();
    }
    if (!image.isNull() && image.size() != box.ToQSize())
        image = SmoothScale(image, box.ToQSize());
    if (!image.isNull() && pOriginal)
        *pOriginal = original;
    return image;
}

} // namespace

bool IsPictureSizeAllowed(qint64 nWidth, qint64 nHeight)
{
    // Sides beyond 32 bits are refused first, so the product cannot overflow.
    return nWidth > 0 && nHeight > 0 && nWidth <= 0xFFFFFFFFll && nHeight <= 0xFFFFFFFFll &&
           nWidth * nHeight <= kMaxPicturePixels;
}

DecodedPhoto DecodePhoto(const QString& strPath, INT nFormat)
{
    RaiseAllocationLimit();
    DecodedPhoto decoded;
    if (nFormat == kFormatRaw)
    {
        decoded.image = DecodeRaw(strPath);
        decoded.nFormat = decoded.image.isNull() ? 0 : kFormatRaw;
        return decoded;
    }
    QImageReader reader(strPath, ReaderName(nFormat));
    decoded.image = ReadWhole(reader);
    if (decoded.image.isNull())
        return decoded;
    decoded.nFormat = nFormat != 0 ? nFormat : CodeOfReader(reader.format());
    return decoded;
}

QImage DecodePhotoScaled(const QString& strPath, QSize* pOriginal)
{
    RaiseAllocationLimit();
    if (GetPhotoFormat(strPath) == kFormatRaw)
    {
        // The platform reads camera RAW through its embedded JPEG preview.
        const std::unique_ptr<LibRaw> pRaw = OpenRaw(strPath);
        QByteArray jpeg;
        if (!pRaw || !RawPreview(*pRaw, &jpeg).isNull() || jpeg.isEmpty())
            return {};
        QBuffer buffer(&jpeg);
        QImageReader reader(&buffer, "jpeg");
        return ReadScaled(reader, pOriginal);
    }
    QImageReader reader(strPath);
    return ReadScaled(reader, pOriginal);
}

QImage DecodeRaw(const QString& strPath)
{
    RaiseAllocationLimit();
    const std::unique_ptr<LibRaw> pRaw = OpenRaw(strPath);
    if (!pRaw)
        return {};
    QByteArray jpeg;
    QImage image = RawPreview(*pRaw, &jpeg);
    if (image.isNull() && !jpeg.isEmpty())
    {
        QBuffer buffer(&jpeg);
        QImageReader reader(&buffer, "jpeg");
        image = ReadWhole(reader);
    }
    if (!image.isNull())
        return image;
    return RawHalfSize(*pRaw);
}

QImage MakeThumbnailImage(const QImage& source, const QSize& box)
{
    if (source.isNull() || box.isEmpty())
        return {};
    if (source.width() > box.width() || source.height() > box.height())
    {
        return ToRgb24(SmoothScale(source, box));
    }
    if (source.size() == box)
        return ToRgb24(source);
    QImage canvas(box, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        painter.drawImage((box.width() - source.width()) / 2, (box.height() - source.height()) / 2,
                          To32Bit(source));
    }
    return canvas.convertToFormat(QImage::Format_RGB888);
}
