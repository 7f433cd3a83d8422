#pragma once
// Reading a skin image for the screen it is shown on. The skin folder holds every image twice:
// NAME.png at its catalogue size and NAME@2x.png drawn at twice that size. On a screen of more
// than one device pixel per logical pixel the larger drawing is read and given a device pixel
// ratio of 2, so it is drawn at the same logical size with every device pixel its own; code that
// lays out by an image's size takes SkinImageSize, which is the same at both ratios.

#include <QImage>
#include <QSize>
#include <QString>

// The device pixel ratio of the densest screen (1 without a GUI application).
qreal SkinDeviceRatio();

// The image at strPath for dRatio: the @2x file when dRatio is above 1 and that file reads,
// else strPath itself. A file that cannot be read gives a null image.
QImage LoadSkinImage(const QString& strPath, qreal dRatio = SkinDeviceRatio());

// The image's size in logical pixels.
QSize SkinImageSize(const QImage& img);

// rc, a rectangle in img's logical pixels, in its device pixels: the source rectangle for
// QPainter::drawImage.
QRectF SkinSourceRect(const QImage& img, const QRectF& rc);
