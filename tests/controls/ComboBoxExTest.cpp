// The combo box with images: a chosen entry too long for the box is drawn elided in the middle,
// with the whole text as the box's tooltip.
#include "controls/CComboBoxEx.h"

#include <QTest>

#include <gtest/gtest.h>

namespace
{

const QString kWriter = QStringLiteral("Lumarch Emulated DVD+RW (1.0) (dvd)");

TEST(ComboBoxExTest, ALongEntryKeepsItsStartAndEndAndShowsTheWholeTextAsTooltip)
{
    CComboBoxEx combo;
    combo.addItem(kWriter);
    combo.addItem(QStringLiteral("CD (cd)"));
    combo.resize(combo.fontMetrics().horizontalAdvance(kWriter) + 80, 24);
    combo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
    EXPECT_EQ(combo.DisplayedText(), kWriter);
    EXPECT_TRUE(combo.toolTip().isEmpty());

    combo.resize(combo.fontMetrics().horizontalAdvance(kWriter) / 2 + 40, 24);
    const QString strShown = combo.DisplayedText();
    EXPECT_TRUE(strShown.contains(QChar(0x2026))) << strShown.toStdString();
    EXPECT_TRUE(strShown.startsWith(QStringLiteral("Lum"))) << strShown.toStdString();
    EXPECT_TRUE(strShown.endsWith(QStringLiteral("(dvd)"))) << strShown.toStdString();
    EXPECT_EQ(combo.toolTip(), kWriter);

    // A short entry chosen with the keyboard fits: no tooltip.
    QTest::keyClick(&combo, Qt::Key_Down);
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(combo.DisplayedText(), QStringLiteral("CD (cd)"));
    EXPECT_TRUE(combo.toolTip().isEmpty());
}

} // namespace
