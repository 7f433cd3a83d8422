#include "framework/GdiFont.h"

#include <QApplication>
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

TEST(GdiFontTest, TheDesktopFontScalesTheDesignedSizes)
{
    const struct
    {
        double dPoints;
        double dFactor;
    } factors[] = {{9.0, 1.0}, {12.0, 12.0 / 9.0}, {18.0, 2.0},
                   {7.0, 1.0}, {0.0, 1.0},         {-1.0, 1.0}};
    for (const auto& c : factors)
        EXPECT_DOUBLE_EQ(DesktopFontFactor(c.dPoints), c.dFactor) << c.dPoints;

    const struct
    {
        double dDesigned;
        double dFactor;
        int nPixels;
    } pixels[] = {
        {14, 1.0, 14}, {19, 1.0, 19}, {11, 1.0, 12}, // the smallest reads at 12 pixels
        {9, 1.0, 12},  {14, 2.0, 28}, {11, 2.0, 24}, {12, 12.0 / 9.0, 16},
    };
    for (const auto& c : pixels)
        EXPECT_EQ(DesktopPixels(c.dDesigned, c.dFactor), c.nPixels)
            << c.dDesigned << " x " << c.dFactor;
}

TEST(GdiFontTest, FontsGrowWithALargerDesktopFont)
{
    // The toolkit's default is what the sizes were designed at.
    ASSERT_DOUBLE_EQ(DesktopFontFactor(), 1.0);
    const QFont saved = QApplication::font();
    QFont desktop = saved;
    desktop.setPointSizeF(13.5); // half as large again
    QApplication::setFont(desktop);
    EXPECT_DOUBLE_EQ(DesktopFontFactor(), 1.5);
    EXPECT_EQ(CreatePixelFont(QStringLiteral("Segoe UI"), 14).pixelSize(), 21);
    const QFont cell = CreateCellHeightFont(QStringLiteral("DejaVu Sans"), 18);
    const QFontMetrics fm(cell);
    EXPECT_LE(fm.ascent() + fm.descent(), 27);
    EXPECT_GT(fm.ascent() + fm.descent(), 24);
    QApplication::setFont(saved);
    EXPECT_EQ(CreatePixelFont(QStringLiteral("Segoe UI"), 14).pixelSize(), 14);
}

} // namespace
