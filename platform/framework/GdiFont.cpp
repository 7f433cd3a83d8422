#include "GdiFont.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace
{

constexpr const char* s_pszSansFaces[] = {"Liberation Sans", "Noto Sans", "DejaVu Sans",
                                          "FreeSans"};

struct CjkFace
{
    const char* pszWindowsFace;
    const char* pszFaces[3];
};

// The CJK faces of the interface table, each with installed faces of the same script.
constexpr CjkFace s_cjkFaces[] = {
    {"Microsoft JhengHei", {"Noto Sans CJK TC", "Noto Sans TC", "AR PL UMing TW"}},
    {"Microsoft YaHei", {"Noto Sans CJK SC", "Noto Sans SC", "WenQuanYi Micro Hei"}},
    {"Meiryo UI", {"Noto Sans CJK JP", "Noto Sans JP", "IPAPGothic"}},
};

// The toolkit's own desktop font, which the sizes were designed at, and its size in pixels.
constexpr double s_dDesignedPoints = 9.0;
constexpr double s_dLeastPixels = 12.0;

bool Has(const QStringList& families, const QString& strFace)
{
    return families.contains(strFace, Qt::CaseInsensitive);
}

} // namespace

double DesktopFontFactor(double dDesktopPoints)
{
    if (!(dDesktopPoints > 0.0))
        return 1.0;
    return std::max(1.0, dDesktopPoints / s_dDesignedPoints);
}

double DesktopFontFactor()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 1.0;
    return DesktopFontFactor(QGuiApplication::font().pointSizeF());
}

int DesktopPixels(double dDesignedPixels, double dFactor)
{
    return static_cast<int>(
        std::lround(std::max(dDesignedPixels * dFactor, s_dLeastPixels * dFactor)));
}

int DesktopPixels(double dDesignedPixels)
{
    return DesktopPixels(dDesignedPixels, DesktopFontFactor());
}

QFont CreateCellHeightFont(const QString& strFace, int nCellHeight, int nWeight)
{
    QFont font(strFace);
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(static_cast<QFont::Weight>(nWeight));
    nCellHeight = static_cast<int>(std::lround(nCellHeight * DesktopFontFactor()));
    for (int nPixels = nCellHeight; nPixels > 1; --nPixels)
    {
        font.setPixelSize(nPixels);
        const QFontMetrics fm(font);
        if (fm.ascent() + fm.descent() <= nCellHeight)
            break;
    }
    return font;
}

QFont CreatePixelFont(const QString& strFace, double dPixels, int nWeight)
{
    QFont font(strFace);
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(static_cast<QFont::Weight>(nWeight));
    font.setPixelSize(qMax(1, DesktopPixels(dPixels)));
    return font;
}

QStringList FontSubstitutesFor(const QString& strWindowsFace, const QStringList& installedFamilies)
{
    if (Has(installedFamilies, strWindowsFace))
        return {};
    QStringList faces;
    for (const CjkFace& cjk : s_cjkFaces)
    {
        // A face outside the CJK table matches no entry and gets only the sans faces. A CJK face
        // gets those of its own script first: "Meiryo UI" with Noto Sans JP and DejaVu Sans
        // installed yields these two in that order.
        if (strWindowsFace.compare(QLatin1String(cjk.pszWindowsFace), Qt::CaseInsensitive) != 0)
            continue;
        for (const char* pszFace : cjk.pszFaces)
        {
            if (Has(installedFamilies, QLatin1String(pszFace)))
                faces << QLatin1String(pszFace);
        }
    }
    for (const char* pszFace : s_pszSansFaces)
    {
        if (Has(installedFamilies, QLatin1String(pszFace)))
            faces << QLatin1String(pszFace);
    }
    return faces;
}

void InstallFontSubstitutions()
{
    const QStringList families = QFontDatabase::families();
    for (const char* pszFace :
         {"Segoe UI", "Tahoma", "Arial", "Microsoft JhengHei", "Microsoft YaHei", "Meiryo UI"})
    {
        const QString strFace = QLatin1String(pszFace);
        QStringList substitutes = FontSubstitutesFor(strFace, families);
        // An empty list can mean that the face itself is installed, so this is checked again
        // before the desktop's general font is taken as the last resort.
        if (substitutes.isEmpty() && !Has(families, strFace))
            substitutes << QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        if (!substitutes.isEmpty())
            QFont::insertSubstitutions(strFace, substitutes);
    }
}
