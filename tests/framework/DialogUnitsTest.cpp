/*
 * Pins the conversion of dialog units to pixels, 6/4 across and 13/8 down, and the rounding that
 * it shares with MulDiv.
 */
#include "framework/DialogUnits.h"

#include <gtest/gtest.h>

namespace
{

TEST(DialogUnitsTest, MainWindowTemplate)
{
    EXPECT_EQ(MapDialogRect(CRect(0, 0, 600, 363)), CRect(0, 0, 900, 590));
    // The source list: x 8, y 76, 281 x 247 units.
    EXPECT_EQ(MapDialogRect(CRect(8, 76, 8 + 281, 76 + 247)), CRect(12, 124, 434, 525));
}

TEST(DialogUnitsTest, RoundsLikeMulDiv)
{
    EXPECT_EQ(DluToPixelX(1), 2); // 1.5
    EXPECT_EQ(DluToPixelX(3), 5); // 4.5
    EXPECT_EQ(DluToPixelY(3), 5); // 4.875
    EXPECT_EQ(DluToPixelY(5), 8); // 8.125
    // Halves round away from zero: -1.5 becomes -2, and -3.5 below becomes -4.
    EXPECT_EQ(DluToPixelX(-1), -2);
    EXPECT_EQ(MulDiv(-7, 1, 2), -4);
    EXPECT_EQ(MulDiv(7, 1, -2), -4);
    EXPECT_EQ(MulDiv(5, 1, 0), -1);
    // A result that does not fit answers -1, as MulDiv does.
    EXPECT_EQ(MulDiv(1 << 30, 8, 4), -1);
}

TEST(DialogUnitsTest, ScaleMultipliesThePixels)
{
    EXPECT_EQ(MapDialogRect(CRect(0, 0, 600, 363), 1.5, 1.5), CRect(0, 0, 1350, 885));
    // The scale applies to rounded pixels: 76 units are 123.5, rounded to 124, and 124 * 1.25 is
    // 155; scaling 123.5 directly would give 154.
    EXPECT_EQ(MapDialogRect(CRect(8, 76, 289, 323), 1.25, 1.25), CRect(15, 155, 543, 656));
    EXPECT_EQ(DluToPixelY(363, 1.0), 590);
}

} // namespace
