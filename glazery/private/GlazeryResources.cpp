/*
 * Loads images from Qt resources by number. A missing bitmap yields a null QImage, a missing PNG a
 * null pointer; only PNGs keep their alpha.
 */
#include "GlazeryResources.h"

namespace glazery
{

QImage LoadBitmapResource(UINT nId)
{
    QImage img(QStringLiteral(":/glazery/BITMAP/%1").arg(nId));
    return img.isNull() ? img : img.convertToFormat(QImage::Format_RGB32);
}

std::unique_ptr<QImage> LoadPngResource(UINT nId)
{
    QImage img(QStringLiteral(":/glazery/PNG/%1").arg(nId));
    if (img.isNull())
        return nullptr;
    return std::make_unique<QImage>(img.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

} // namespace glazery
