#include "GdiFont.h"

#include "framework/GdiFont.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QStringList>

namespace glazery
{

QFont FaceFont(const QString& strFace)
{
    QFont font;
    font.setFamilies({strFace, QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont CellHeightFont(const QString& strFace, int nCellHeight, int nWeight)
{
    QFont font = FaceFont(strFace);
    font.setWeight(static_cast<QFont::Weight>(nWeight));
    // The designed height grows with the desktop's font.
    nCellHeight = qRound(nCellHeight * ::DesktopFontFactor());
    for (int nPixels = nCellHeight; nPixels > 1; --nPixels)
    {
        font.setPixelSize(nPixels);
        const QFontMetrics fm(font);
        if (fm.ascent() + fm.descent() <= nCellHeight)
            break;
    }
    return font;
}

qreal GdipPadding(const QFont& font)
{
    return QFontInfo(font).pixelSize() / 6.0;
}

} // namespace glazery
