#include "controls/SkinImageFile.h"

#include "controls/SkinCatalog.h"

#include <QGuiApplication>
#include <QRectF>

qreal SkinDeviceRatio()
{
    const auto* pApp = qobject_cast<const QGuiApplication*>(QCoreApplication::instance());
    return pApp ? pApp->devicePixelRatio() : 1.0;
}

QImage LoadSkinImage(const QString& strPath, qreal dRatio)
{
    if (strPath.isEmpty())
        return {};
    if (dRatio > 1.0)
    {
        QImage img(SkinDoubleName(strPath));
        if (!img.isNull())
        {
            img.setDevicePixelRatio(2.0);
            return img;
        }
    }
    return QImage(strPath);
}

QSize SkinImageSize(const QImage& img)
{
    return img.deviceIndependentSize().toSize();
}

QRectF SkinSourceRect(const QImage& img, const QRectF& rc)
{
    const qreal r = img.devicePixelRatio();
    return {rc.x() * r, rc.y() * r, rc.width() * r, rc.height() * r};
}
