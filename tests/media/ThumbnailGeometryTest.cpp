#include "media/ThumbnailGeometry.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{

struct FitCase
{
    const char* name;
    LONG nSrcWidth;
    LONG nSrcHeight;
    CSize box;
    INT nResult;
    CSize expected;
};

void PrintTo(const FitCase& c, std::ostream* pOut)
{
    *pOut << c.name;
}

class FitSizeTest : public ::testing::TestWithParam<FitCase>
{
};

TEST_P(FitSizeTest, FitsIntoTheBox)
{
    const FitCase& c = GetParam();
    CSize box = c.box;
    EXPECT_EQ(FitSize(c.nSrcWidth, c.nSrcHeight, box), c.nResult);
    EXPECT_EQ(box, c.expected);
}

constexpr CSize kBox(kSmallPictureWidth, kSmallPictureHeight);

INSTANTIATE_TEST_SUITE_P(
    Sizes, FitSizeTest,
    ::testing::Values(FitCase{"Landscape4000x3000", 4000, 3000, kBox, 0, {320, 240}},
                      FitCase{"Portrait3000x4000", 3000, 4000, kBox, 0, {180, 240}},
                      FitCase{"Panorama1000x200", 1000, 200, kBox, 0, {320, 64}},
                      FitCase{"SmallerThanTheBoxIsEnlarged", 90, 60, kBox, 0, {320, 213}},
                      FitCase{"Square", 500, 500, kBox, 0, {240, 240}},
                      FitCase{"ZeroHeightFails", 100, 0, kBox, -1, kBox},
                      FitCase{"ZeroBoxHeightCountsAsOne", 100, 100, {320, 0}, 0, {1, 1}}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return info.param.name; });

struct LayoutCase
{
    const char* name;
    LONG w;
    LONG h;
    bool bPortrait;
    bool bOwnSize;
    CRect rcPicture; // tile coordinates
    CSize szScaled;
    CPoint ptSource;
};

void PrintTo(const LayoutCase& c, std::ostream* pOut)
{
    *pOut << c.name;
}

class LayoutPictureTest : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(LayoutPictureTest, PlacesThePictureInTheTile)
{
    const LayoutCase& c = GetParam();
    const PictureLayout layout = LayoutPicture(c.w, c.h, 118, 95);
    EXPECT_EQ(layout.bPortrait, c.bPortrait);
    EXPECT_EQ(layout.rcWindow, c.bPortrait ? kPortraitWindow : kLandscapeWindow);
    EXPECT_EQ(layout.bOwnSize, c.bOwnSize);
    EXPECT_EQ(layout.rcPicture, c.rcPicture);
    if (!c.bOwnSize)
    {
        EXPECT_EQ(layout.szScaled, c.szScaled);
        EXPECT_EQ(layout.ptSource, c.ptSource);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tiles, LayoutPictureTest,
    ::testing::Values(
        // The small pictures of 4000 x 3000 and 3000 x 4000 photos fill their windows exactly.
        LayoutCase{"Landscape320x240", 320, 240, false, false, kLandscapeWindow, {98, 73}, {0, 0}},
        LayoutCase{"Portrait180x240", 180, 240, true, false, kPortraitWindow, {62, 83}, {0, 0}},
        // The panorama's copy is 365 x 73 and the window shows its middle from 134 pixels in.
        LayoutCase{"Panorama320x64", 320, 64, false, false, kLandscapeWindow, {365, 73}, {134, 0}},
        // Too narrow at a height of 73: scaled to the width instead, the middle rows shown.
        LayoutCase{"Square240", 240, 240, false, false, kLandscapeWindow, {98, 98}, {0, 13}},
        // Portrait too short at a width of 62: scaled to the height, the middle columns shown.
        LayoutCase{"WidePortrait100x125", 100, 125, true, false, kPortraitWindow, {67, 83}, {3, 0}},
        LayoutCase{"TallPortrait100x150", 100, 150, true, false, kPortraitWindow, {62, 93}, {0, 5}},
        LayoutCase{"OwnSizeLandscape90x60", 90, 60, false, true, {14, 17, 104, 77}, {}, {}},
        LayoutCase{"OwnSizePortrait50x80", 50, 80, true, true, {34, 7, 84, 87}, {}, {}},
        // 90 x 80 is smaller than the tile but not than either window: it covers the window.
        LayoutCase{"BetweenTheWindows", 90, 80, false, false, kLandscapeWindow, {98, 88}, {0, 8}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

} // namespace
