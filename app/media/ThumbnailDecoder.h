#pragma once
// Decoding photos for the thumbnail loader: the image library path (full decode by photo
// format code: Qt's readers, LibRaw for camera RAW) and the platform path (Qt's reader decoding
// straight to the small picture's size; libjpeg-turbo scales JPEG in the DCT). Thread-safe: a
// decode uses only objects of its own.

#include "os/WinTypes.h"

#include <QImage>
#include <QSize>
#include <QString>

// The format code of a photo file: the code it was read with, or the one its content showed
// when the path gave none.
struct DecodedPhoto
{
    QImage image;
    INT nFormat = 0;
};

// Decodes the whole picture. nFormat is a code of the photo table (MediaTables.h): 8 goes to
// LibRaw (the embedded preview when there is one, else a half-size decode), the others to Qt's
// reader of that format; 0 lets the content decide. A null image when it cannot be decoded.
DecodedPhoto DecodePhoto(const QString& strPath, INT nFormat);

// Reads the picture's size from its header, fits it into the small picture's box and decodes at
// that size. pOriginal receives the full size. A null image when the reader cannot decode it
// (RAW files among them: the loader falls back to DecodePhoto).
QImage DecodePhotoScaled(const QString& strPath, QSize* pOriginal);

// Camera RAW through LibRaw: the embedded preview, else a half-size decode.
QImage DecodeRaw(const QString& strPath);

// The image library's thumbnail operation: a picture larger than the box in either direction is
// scaled to the box (proportions are the caller's: FitSize gives the box); a smaller one is
// centred, unscaled, on a white box. The result is 24-bit RGB.
QImage MakeThumbnailImage(const QImage& source, const QSize& box);
