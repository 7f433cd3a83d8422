#pragma once
// Pixel work on pictures that may be large, done on the calling thread. Qt spreads conversions
// and smooth scaling of pictures from 131072 pixels up over its global thread pool; the loaders
// already run on several workers, and that pool's hand-offs happen where no race detector can
// follow them, so large pictures are handled here in pieces Qt does on the caller's thread.

#include <QImage>
#include <QSize>

// Pictures below this many pixels Qt converts and scales on the calling thread.
constexpr qsizetype kSerialPixels = 131072;

// The picture as RGB32, or premultiplied ARGB32 when it has transparency: the formats Qt
// draws and scales without help. For pictures below kSerialPixels.
QImage To32Bit(const QImage& image);

// The picture as 24-bit RGB (Format_RGB888), transparent parts laid over white.
QImage ToRgb24(const QImage& image);

// The picture scaled to size, ignoring its proportions, smoothly: area averaging when it
// shrinks (every source pixel counted by the part of it each target pixel covers), Qt's
// bilinear filter otherwise. Keeps transparency (premultiplied).
QImage SmoothScale(const QImage& image, const QSize& size);
