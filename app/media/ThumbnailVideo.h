#pragma once
// A video's picture from libffmpegthumbnailer: the frame at 10 % of the running time, fitted
// into the small picture's box. Thread-safe: every call uses a thumbnailer of its own.

#include <QImage>
#include <QString>

// The picture as 24-bit RGB, or a null image when the file gives none (no video stream,
// unknown codec, unreadable file).
QImage ExtractVideoThumbnail(const QString& strPath);
