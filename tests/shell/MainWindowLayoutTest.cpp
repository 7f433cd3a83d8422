#include "CSkinImageSet.h"
#include "MainWindowLayout.h"

#include <gtest/gtest.h>

namespace
{

const QSize s_szDesigned(900, 590);

TEST(MainWindowLayoutTest, EdgesFollowTheirShareOfTheGrowth)
{
    const QRect rc(100, 100, 200, 50);
    const struct
    {
        const char* pszName;
        EDGE_SHARES shares;
        QSize szWindow;
        QRect rcExpected;
    } cases[] = {
        {"designed size: as designed", {0.5, 1.0, 1.0, 1.0}, s_szDesigned, rc},
        {"keeps to the left and top", {}, {1300, 790}, rc},
        {"follows the right and bottom", {1.0, 1.0, 1.0, 1.0}, {1300, 790}, {500, 300, 200, 50}},
        {"stretches to the right", {0.0, 0.0, 1.0, 1.0}, {1300, 790}, {100, 100, 600, 250}},
        {"half the growth, where the panes meet",
         {0.5, 0.5, 0.5, 0.5},
         {1301, 791},
         {301, 201, 200, 50}},
        {"a smaller window moves it back", {1.0, 1.0, 1.0, 1.0}, {800, 500}, {0, 10, 200, 50}},
        {"shrunk to nothing, never turned over",
         {0.0, 0.0, 1.0, 1.0},
         {600, 500},
         {100, 100, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(MainWindowLayout::Place(rc, c.shares, s_szDesigned, c.szWindow), c.rcExpected);
    }
}

TEST(MainWindowLayoutTest, TheDesignedSizeIsTheLeastUnlessTheScreenIsSmaller)
{
    EXPECT_EQ(MainWindowLayout::MinimumSize(s_szDesigned, {1920, 1050}), s_szDesigned);
    EXPECT_EQ(MainWindowLayout::MinimumSize(s_szDesigned, {1024, 570}), QSize(900, 570));
    EXPECT_EQ(MainWindowLayout::MinimumSize(s_szDesigned, {512, 300}), QSize(512, 300));
    EXPECT_EQ(MainWindowLayout::MinimumSize(s_szDesigned, {}), s_szDesigned);
}

TEST(MainWindowLayoutTest, OpensWhereItWasWhenThatIsOnTheScreen)
{
    const QRect rcScreen(0, 0, 1920, 1080);
    const int nCaption = 36;
    const struct
    {
        const char* pszName;
        QRect rcSaved;
        QRect rcAvailable;
        QRect rcExpected;
    } cases[] = {
        {"nothing saved: designed and centred", {}, rcScreen, {510, 245, 900, 590}},
        {"as saved", {100, 50, 1200, 800}, rcScreen, {100, 50, 1200, 800}},
        {"smaller than the least size: the designed one",
         {100, 50, 400, 300},
         rcScreen,
         {510, 245, 900, 590}},
        {"off every screen: centred", {5000, 3000, 1000, 700}, rcScreen, {460, 190, 1000, 700}},
        {"hanging over the edge: moved onto the screen",
         {1500, 900, 1000, 700},
         rcScreen,
         {920, 380, 1000, 700}},
        {"bigger than a smaller screen now: fitted",
         {0, 0, 1600, 1000},
         {0, 0, 1024, 600},
         {0, 0, 1024, 600}},
        {"a screen smaller than designed", {}, {0, 24, 512, 300}, {0, 24, 512, 300}},
        {"a second screen to the right",
         {2000, 100, 1000, 700},
         {1920, 0, 1280, 1024},
         {2000, 100, 1000, 700}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(MainWindowLayout::StartGeometry(c.rcSaved, s_szDesigned, c.rcAvailable, nCaption),
                  c.rcExpected);
    }
}

// The background's columns: margins, the two panes, the separator between them.
const SLICE_AXIS s_columns{{40, 400, 500, 860}, {0.0, 0.5, 0.0, 0.5, 0.0}};
const SLICE_AXIS s_rows{{160, 500}, {0.0, 1.0, 0.0}};

TEST(SkinSliceTest, CornersAndTheSeparatorKeepTheirSizeAndThePanesTakeTheGrowth)
{
    const auto pieces =
        CSkinImageSet::SlicePieces({900, 590}, {900, 590}, {1300, 790}, s_columns, s_rows);
    ASSERT_EQ(pieces.size(), 15U);
    // Top row: the corner, the left pane, the separator, the right pane, the corner.
    const QRect rcTargets[] = {{0, 0, 40, 160},
                               {40, 0, 560, 160},
                               {600, 0, 100, 160},
                               {700, 0, 560, 160},
                               {1260, 0, 40, 160}};
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(pieces[i].second, rcTargets[i]);
    }
    EXPECT_EQ(pieces[0].first, QRect(0, 0, 40, 160));
    EXPECT_EQ(pieces[2].first, QRect(400, 0, 100, 160));
    // The middle row takes the height; the bottom row keeps its own at the foot.
    EXPECT_EQ(pieces[5].second, QRect(0, 160, 40, 540));
    EXPECT_EQ(pieces[14].second, QRect(1260, 700, 40, 90));
    EXPECT_EQ(pieces[14].first, QRect(860, 500, 40, 90));
}

TEST(SkinSliceTest, ScaledAndShrunk)
{
    // At scale 2 the pieces are twice as large before any growth.
    auto scaled =
        CSkinImageSet::SlicePieces({900, 590}, {1800, 1180}, {1800, 1180}, s_columns, s_rows);
    ASSERT_EQ(scaled.size(), 15U);
    EXPECT_EQ(scaled[2].second, QRect(800, 0, 200, 320));
    EXPECT_EQ(scaled[14].second, QRect(1720, 1000, 80, 180));
    // A window narrower than designed (a small screen): the panes give the room up, the
    // corners and the separator stay whole and the last piece still ends at the edge.
    auto shrunk = CSkinImageSet::SlicePieces({900, 590}, {900, 590}, {512, 300}, s_columns, s_rows);
    ASSERT_EQ(shrunk.size(), 15U);
    EXPECT_EQ(shrunk[0].second, QRect(0, 0, 40, 160));
    EXPECT_EQ(shrunk[2].second, QRect(206, 0, 100, 160));
    EXPECT_EQ(shrunk[14].second.bottomRight(), QPoint(511, 299));
    EXPECT_EQ(shrunk[14].second.height(), 90);
}

} // namespace
