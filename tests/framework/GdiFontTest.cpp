/*
 * Checks how fonts are sized, by cell height or by em size, and how Windows face names are
 * replaced by installed faces. The substitution lists are tested against a fixed set of families,
 * while the last test depends on the fonts of the machine it runs on.
 */
#include "framework/GdiFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace
{

TEST(GdiFontTest, CellHeightIsAscentPlusDescent)
{
    for (const int nCell : {16, 18, 22, 23, 28})
    {
        const QFont font = CreateCellHeightFont(QStringLiteral("DejaVu Sans"), nCell);
        const QFontMetrics fm(font);
        // An upper bound, not equality: metrics are whole pixels, so one step in pixel size can
        // skip a cell height.
        EXPECT_LE(fm.ascent() + fm.descent(), nCell) << nCell;
        // The next pixel size would be too tall: the largest size that fits was taken.
        QFont bigger = font;
        bigger.setPixelSize(font.pixelSize() + 1);
        const QFontMetrics fmBigger(bigger);
        EXPECT_GT(fmBigger.ascent() + fmBigger.descent(), nCell) << nCell;
    }
    EXPECT_EQ(CreateCellHeightFont(QStringLiteral("DejaVu Sans"), 18, 600).weight(),
              QFont::DemiBold);
}

TEST(GdiFontTest, PixelFontHasItsEmSize)
{
    const QFont font = CreatePixelFont(QStringLiteral("Segoe UI"), 14);
    EXPECT_EQ(font.pixelSize(), 14);
    EXPECT_EQ(font.weight(), QFont::Normal);
}

TEST(GdiFontTest, SubstitutesAreInstalledFacesOfTheSameScript)
{
    const QStringList installed = {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                                   QStringLiteral("Noto Sans CJK SC")};
    // The order is one of preference, not that of the installed list, which has DejaVu Sans first.
    // The CJK face is left out for a Latin one.
    EXPECT_EQ(FontSubstitutesFor(QStringLiteral("Segoe UI"), installed),
              QStringList({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")}));
    // Here the face that covers the script leads, and the sans faces follow.
    EXPECT_EQ(FontSubstitutesFor(QStringLiteral("Microsoft YaHei"), installed),
              QStringList({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Liberation Sans"),
                           QStringLiteral("DejaVu Sans")}));
    // No traditional Chinese face: the sans faces, with fontconfig's per-glyph fallback.
    EXPECT_EQ(FontSubstitutesFor(QStringLiteral("Microsoft JhengHei"), installed).first(),
              QStringLiteral("Liberation Sans"));
    // An installed face needs no substitute.
    EXPECT_TRUE(FontSubstitutesFor(QStringLiteral("DejaVu Sans"), installed).isEmpty());
}

TEST(GdiFontTest, WindowsFacesResolveToAnInstalledSansFace)
{
    // Has to come before the lookups below, which rely on the substitutions.
    InstallFontSubstitutions();
    const QStringList families = QFontDatabase::families();
    for (const char* pszFace : {"Segoe UI", "Tahoma"})
    {
        // QFontInfo reports the family actually matched, whereas QFont::family() would just repeat
        // the requested name.
        const QString strResolved = QFontInfo(QFont(QLatin1String(pszFace))).family();
        EXPECT_TRUE(families.contains(strResolved)) << pszFace;
        // The exact result is checked only where the requested face is absent and Liberation Sans
        // is present; elsewhere another installed family is a valid answer.
        if (!families.contains(QLatin1String(pszFace)) &&
            families.contains(QStringLiteral("Liberation Sans")))
        {
            EXPECT_EQ(strResolved, QStringLiteral("Liberation Sans")) << pszFace;
        }
    }
}

} // namespace
