#pragma once
// Decoding photos for the thumbnail loader: the image library path (full decode by photo
// format code: Qt's readers, LibRaw for camera RAW) and the platform path (Qt's reader decoding
// straight to the small picture's size; libjpeg-turbo scales JPEG in the DCT). Thread-safe: a
// decode uses only objects of its own.

#include "os/WinTypes.h"

#include <QImage>
#include <QSize>
#include <QString>

// The bound of a decoded picture (Qt's allocation limit, raised from its default): 1 GiB, which
// is 256 megapixels of 32 bits.
constexpr int kPictureLimitMb = 1024;
constexpr qint64 kMaxPicturePixels = qint64{kPictureLimitMb} * 1024 * 1024 / 4;

// A picture whose header declares more than kMaxPicturePixels (or no pixels) is not decoded in
// any path: the decoders' own buffers grow with the declared size, not with the file's.
bool IsPictureSizeAllowed(qint64 nWidth, qint64 nHeight);

// The format code of a photo file: the code it was read with, or the one its content showed
// when the path gave none.
struct DecodedPhoto
{
    QImage image;
    INT nFormat = 0;
};

// Decodes the whole picture. nFormat is a code of the photo table (MediaTables.h): 8 goes to
// LibRaw (the embedded preview when there is one, else a half-size decode), the others to Qt's
// reader of that format; 0 lets the content decide. A null image when it cannot be decoded or
// declares too many pixels.
DecodedPhoto DecodePhoto(const QString& strPath, INT nFormat);

// Reads the picture's size from its header, fits it into the small picture's box and decodes at
// that size. pOriginal receives the full size. A null image when the reader cannot decode it
// (RAW files among them: the loader falls back to DecodePhoto) or its size is not allowed.
QImage DecodePhotoScaled(const QString& strPath, QSize* pOriginal);

// Camera RAW through LibRaw: the embedded preview, else a half-size decode.
QImage DecodeRaw(const QString& strPath);

// The image library's thumbnail operation: a picture larger than the box in either direction is
// scaled to the box (proportions are the caller's: FitSize gives the box); a smaller one is
// centred, unscaled, on a white box. The result is 24-bit RGB.
QImage MakeThumbnailImage(const QImage& source, const QSize& box);
