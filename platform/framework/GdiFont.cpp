/*
 * Builds QFonts from Windows-style sizes and finds installed faces to stand in for Windows ones.
 * The two Create functions only name the requested face; Qt resolves it through the substitutions
 * that InstallFontSubstitutions registered, so that call belongs before the first font is used.
 * FontSubstitutesFor makes the choice from a family list passed in and reads no font database
 * itself.
 */
#include "GdiFont.h"

#include <QFontDatabase>
#include <QFontMetrics>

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

bool Has(const QStringList& families, const QString& strFace)
{
    return families.contains(strFace, Qt::CaseInsensitive);
}

} // namespace

QFont CreateCellHeightFont(const QString& strFace, int nCellHeight, int nWeight)
{
    QFont font(strFace);
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(static_cast<QFont::Weight>(nWeight));
    // Ascent plus descent usually exceeds the pixel size, so the search starts at the cell height
    // and counts down; the first size that fits is then the largest.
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
    // QFont refuses a pixel size of 0 or less, so 0.4 pixels, which rounds to 0, becomes 1.
    font.setPixelSize(qMax(1, qRound(dPixels)));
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
