#include "GlazeryResources.h"

#include <QGuiApplication>

namespace glazery
{

QImage LoadBitmapResource(UINT nId)
{
    QImage img(QStringLiteral(":/glazery/BITMAP/%1").arg(nId));
    return img.isNull() ? img : img.convertToFormat(QImage::Format_RGB32);
}

std::unique_ptr<QImage> LoadPngResource(UINT nId)
{
    // The copy drawn at twice the size where a screen has more device pixels than pixels.
    const auto* pApp = qobject_cast<const QGuiApplication*>(QCoreApplication::instance());
    QImage img;
    if (pApp && pApp->devicePixelRatio() > 1.0)
    {
        img = QImage(QStringLiteral(":/glazery/PNG/%1@2x").arg(nId));
        img.setDevicePixelRatio(2.0);
    }
    if (img.isNull())
        img = QImage(QStringLiteral(":/glazery/PNG/%1").arg(nId));
    if (img.isNull())
        return nullptr;
    return std::make_unique<QImage>(img.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

} // namespace glazery
