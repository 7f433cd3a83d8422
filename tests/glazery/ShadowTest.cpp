/*
 * Checks the shadow's settings and pixel arithmetic without opening a window. A probe subclass
 * reads the settings and has MakeShadow draw into a plain vector, which the tests index row by row
 * from the top, with alpha in the highest byte. Size and offset decide where the shadow lies
 * around its parent, sharpness how wide the fade is, and darkness the highest alpha. Settings must
 * be made before rendering, since the buffer's dimensions come from the size.
 */
#include "CSoftShadow.h"
#include "GlazeryTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Exposes the settings so that rejected values can be seen to change nothing.
class CShadowProbe : public CSoftShadow
{
public:
    int Size() const { return m_size; }
    int Sharpness() const { return m_sharpness; }
    int Darkness() const { return m_darkness; }
    int OffsetX() const { return m_offsetX; }
    int OffsetY() const { return m_offsetY; }

    // The shadow of a parent of w x h with shape rgn, rows from the top.
    std::vector<quint32> Render(int w, int h, const QRegion& rgn = QRegion()) const
    {
        // The size is added on both sides: a parent 100 wide with size 5 needs 110 columns, and
        // one 40 wide with size -3 needs 34. The sums must not be negative, because the cast would
        // turn them into a huge count.
        std::vector<quint32> bits(static_cast<size_t>(w + 2 * m_size) * (h + 2 * m_size), 0);
        // The region is relative to the parent's top left corner, while the rectangle is placed
        // away from the origin.
        MakeShadow(bits.data(), rgn, CRect(100, 100, 100 + w, 100 + h));
        return bits;
    }
};

// The skinned dialog's setting.
CShadowProbe DialogShadow()
{
    // EXPECT is used because ASSERT macros can't be used in a function that returns a value.
    CShadowProbe shadow;
    EXPECT_TRUE(shadow.SetSize(5));
    EXPECT_TRUE(shadow.SetSharpness(6));
    EXPECT_TRUE(shadow.SetDarkness(45));
    EXPECT_TRUE(shadow.SetPosition(0, 0));
    EXPECT_TRUE(shadow.SetColor(RGB(0, 0, 0)));
    return shadow;
}

TEST(Shadow, SettersRejectValuesOutsideTheirRanges)
{
    CShadowProbe shadow;
    EXPECT_EQ(shadow.Size(), 0);
    EXPECT_EQ(shadow.Sharpness(), 5);
    EXPECT_EQ(shadow.Darkness(), 150);
    EXPECT_EQ(shadow.OffsetX(), 5);

    // Both ends of the range are included: 20 and -20 are accepted, 21 and -21 refused, and a
    // refused call leaves the previous value in place.
    EXPECT_FALSE(shadow.SetSize(21));
    EXPECT_FALSE(shadow.SetSize(-21));
    EXPECT_EQ(shadow.Size(), 0);
    EXPECT_TRUE(shadow.SetSize(-20));
    EXPECT_EQ(shadow.Size(), -20);
    EXPECT_TRUE(shadow.SetSize(20));
    EXPECT_EQ(shadow.Size(), 20);

    EXPECT_FALSE(shadow.SetSharpness(21));
    EXPECT_EQ(shadow.Sharpness(), 5);
    EXPECT_TRUE(shadow.SetSharpness(20));
    EXPECT_TRUE(shadow.SetSharpness(0));
    EXPECT_EQ(shadow.Sharpness(), 0);

    EXPECT_FALSE(shadow.SetDarkness(256));
    EXPECT_EQ(shadow.Darkness(), 150);
    EXPECT_TRUE(shadow.SetDarkness(255));
    EXPECT_EQ(shadow.Darkness(), 255);

    // One bad coordinate rejects the whole pair. Here 0 would be valid for y, yet the y offset
    // stays at 5.
    EXPECT_FALSE(shadow.SetPosition(21, 0));
    EXPECT_FALSE(shadow.SetPosition(0, -21));
    EXPECT_EQ(shadow.OffsetX(), 5);
    EXPECT_EQ(shadow.OffsetY(), 5);
    EXPECT_TRUE(shadow.SetPosition(-20, 20));
    EXPECT_EQ(shadow.OffsetX(), -20);
    EXPECT_EQ(shadow.OffsetY(), 20);

    EXPECT_TRUE(shadow.SetColor(0xFFFFFFFF));
}

TEST(Shadow, PreMultiplyScalesEachChannel)
{
    // Each channel becomes channel * alpha / 255, so 128 * 128 / 255 = 64.25 gives 0x40. RGB keeps
    // red in the low byte while the result has it in bits 16 to 23, and the alpha byte is left at
    // zero.
    EXPECT_EQ(CSoftShadow::PreMultiply(RGB(255, 128, 0), 128), 0x00804000u);
    EXPECT_EQ(CSoftShadow::PreMultiply(RGB(10, 20, 30), 255), 0x000A141Eu);
    EXPECT_EQ(CSoftShadow::PreMultiply(RGB(255, 255, 255), 0), 0u);
}

TEST(Shadow, DialogShadowIsCentredTenPixelsLargerAndClearUnderTheDialog)
{
    const CShadowProbe shadow = DialogShadow();
    const int pw = 100, ph = 60, sw = pw + 10, sh = ph + 10;
    const std::vector<quint32> bits = shadow.Render(pw, ph);
    ASSERT_EQ(bits.size(), static_cast<size_t>(sw * sh));
    auto px = [&](int x, int y) { return bits[static_cast<size_t>(y) * sw + x]; };

    for (int y = 5; y < 5 + ph; ++y)
        for (int x = 5; x < 5 + pw; ++x)
            ASSERT_EQ(px(x, y), 0u) << x << "," << y;
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x)
        {
            // With a zero offset the shadow must mirror both left to right and top to bottom.
            ASSERT_EQ(px(x, y), px(sw - 1 - x, y)) << x << "," << y;
            ASSERT_EQ(px(x, y), px(x, sh - 1 - y)) << x << "," << y;
            ASSERT_LE(px(x, y) >> 24, 45u);
            ASSERT_EQ(px(x, y) & 0xFFFFFF, 0u); // black, premultiplied
        }
    // Beside the middle of the left edge: the nearest anchor pixel is at x = 6, kernel radius 6,
    // so alpha = trunc((1 - d / 7) * 45).
    EXPECT_EQ(px(0, 35), 6u << 24);
    // At x = 4 the distance is 2, so 5/7 of 45 is 32.14 and truncates to 32. At x = 0 it is 6, and
    // 1/7 of 45 truncates to 6.
    EXPECT_EQ(px(4, 35), 32u << 24);
    EXPECT_EQ(px(35, 0), 6u << 24);
}

TEST(Shadow, ZeroDarknessGivesAnEmptyShadow)
{
    CShadowProbe shadow = DialogShadow();
    ASSERT_TRUE(shadow.SetDarkness(0));
    for (const quint32 px : shadow.Render(80, 40))
        ASSERT_EQ(px, 0u);
}

TEST(Shadow, CutCornersGetAMatchingCutOut)
{
    const CShadowProbe shadow = DialogShadow();
    const int pw = 60, ph = 40, sw = pw + 10;
    // The dialog's window region: three-step staircases at all four corners.
    QRegion rgn(0, 0, pw, ph);
    for (int step = 0; step < 3; ++step)
    {
        // The cut is 3 pixels wide in the outermost row, then 2, then 1.
        const int n = 3 - step;
        rgn -= QRegion(0, step, n, 1);
        rgn -= QRegion(pw - n, step, n, 1);
        rgn -= QRegion(0, ph - 1 - step, n, 1);
        rgn -= QRegion(pw - n, ph - 1 - step, n, 1);
    }
    const std::vector<quint32> bits = shadow.Render(pw, ph, rgn);
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x)
        {
            // Adding 5 turns parent coordinates into shadow coordinates: the parent's (0, 0) is
            // index 5 * 70 + 5 = 355.
            const quint32 px = bits[static_cast<size_t>(y + 5) * sw + x + 5];
            if (rgn.contains(QPoint(x, y)))
                ASSERT_EQ(px, 0u) << x << "," << y;
            else
                ASSERT_GT(px >> 24, 0u) << x << "," << y; // the shadow shows through the cut
        }
}

TEST(Shadow, OffsetMovesTheClearPartWithTheParent)
{
    CShadowProbe shadow;
    ASSERT_TRUE(shadow.SetSize(0));
    ASSERT_TRUE(shadow.SetSharpness(4));
    ASSERT_TRUE(shadow.SetDarkness(100));
    ASSERT_TRUE(shadow.SetPosition(4, 4));
    const int pw = 40, ph = 30;
    const std::vector<quint32> bits = shadow.Render(pw, ph);
    auto px = [&](int x, int y) { return bits[static_cast<size_t>(y) * pw + x]; };
    // The shadow window sits 4 px right and down: the parent covers x < 36, y < 26 of it.
    for (int y = 0; y < 26; ++y)
        for (int x = 0; x < 36; ++x)
            ASSERT_EQ(px(x, y), 0u) << x << "," << y;
    // These three points lie in the strips the parent leaves free: the corner, the bottom and the
    // right side.
    EXPECT_GT(px(37, 27) >> 24, 0u);
    EXPECT_GT(px(20, 28) >> 24, 0u);
    EXPECT_GT(px(38, 15) >> 24, 0u);
}

TEST(Shadow, NegativeSizeShrinksTheShadow)
{
    CShadowProbe shadow;
    ASSERT_TRUE(shadow.SetSize(-3));
    ASSERT_TRUE(shadow.SetSharpness(2));
    ASSERT_TRUE(shadow.SetDarkness(200));
    // Shrunk by 3 and moved by 6, the shadow spans columns 9 to 42 of a parent that ends at column
    // 39, so a part of it must stay visible.
    ASSERT_TRUE(shadow.SetPosition(6, 6));
    const std::vector<quint32> bits = shadow.Render(40, 30);
    ASSERT_EQ(bits.size(), static_cast<size_t>(34 * 24));
    bool bAny = false;
    for (const quint32 px : bits)
    {
        ASSERT_LE(px >> 24, 200u);
        bAny = bAny || px != 0;
    }
    EXPECT_TRUE(bAny);
    // A parent smaller than the shrink leaves no shadow and writes nothing.
    std::vector<quint32> sentinel(16, 0xDEADBEEF);
    // The width would be 4 - 6 = -2. Render can't size a buffer for that, so MakeShadow is called
    // directly and must return without touching the sentinel.
    shadow.MakeShadow(sentinel.data(), QRegion(), CRect(0, 0, 4, 4));
    for (const quint32 px : sentinel)
        ASSERT_EQ(px, 0xDEADBEEFu);
}

} // namespace
