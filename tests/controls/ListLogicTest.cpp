// The list's plain logic: check propagation, the cell geometry and its hit test, the keyboard's
// targets, the editor's rectangle, the tile captions' line breaks and the header's arrow
// positions.
#include "controls/HeaderLayout.h"
#include "controls/ListEntryTable.h"
#include "controls/ListGeometry.h"
#include "controls/TileCaption.h"

#include <gtest/gtest.h>

namespace
{

// Checks the list's pure calculations by calling them with fixed input and comparing exact
// results, without showing a window. The check tests build a small folder tree in a fresh table
// for each test, set one entry's state and read the neighbours' states back, so they cover the way
// down to children and up to parents. The geometry and header tests use plain rectangles, with
// tiles running three to a row. Captions and keyboard targets run from tables of cases whose
// labels become the test names.
class CheckPropagationTest : public ::testing::Test
{
protected:
    // Builds /p/album with three photos and an inner folder holding one more photo. No parent is
    // set here: the table has to derive the links from the paths. The types are set by hand
    // because MakeEntry is given only a path.
    CheckPropagationTest()
    {
        m_pFolder = m_table.MakeEntry("/p/album", nullptr);
        m_pFolder->m_nType = 4;
        for (int i = 0; i < 3; ++i)
        {
            m_pPhotos[i] = m_table.MakeEntry(QStringLiteral("/p/album/%1.jpg").arg(i), nullptr);
            m_pPhotos[i]->m_nType = 1;
        }
        m_pInner = m_table.MakeEntry("/p/album/inner", nullptr);
        m_pInner->m_nType = 4;
        m_pDeep = m_table.MakeEntry("/p/album/inner/deep.jpg", nullptr);
        m_pDeep->m_nType = 1;
    }

    // The entries are made through this table, and gtest builds a new fixture for each test, so
    // ticks never carry over from one test to the next.
    ListEntryTable m_table;
    ListEntry* m_pFolder;
    ListEntry* m_pPhotos[3];
    ListEntry* m_pInner;
    ListEntry* m_pDeep;
};

TEST_F(CheckPropagationTest, EntriesHangBelowTheirFolders)
{
    EXPECT_EQ(m_pPhotos[0]->m_pParent, m_pFolder);
    EXPECT_EQ(m_pDeep->m_pParent, m_pInner);
    EXPECT_EQ(m_pInner->m_pParent, m_pFolder);
    // Three photos and the inner folder make four; deep.jpg belongs to the inner folder and must
    // not be counted here.
    EXPECT_EQ(m_pFolder->m_children.size(), 4u);
}

TEST_F(CheckPropagationTest, TickingAFolderTicksEveryChildDownTheTree)
{
    m_table.SetCheckState(m_pFolder, CHECK_FULL);
    for (const ListEntry* p : {m_pPhotos[0], m_pPhotos[1], m_pPhotos[2], m_pInner, m_pDeep})
        EXPECT_EQ(p->m_nCheck, CHECK_FULL);
}

TEST_F(CheckPropagationTest, UntickingOneChildLeavesTheFolderPartlyChecked)
{
    m_table.SetCheckState(m_pFolder, CHECK_FULL);
    // Three of the four children are still full, so the folder can be neither full nor empty.
    const auto changed = m_table.SetCheckState(m_pPhotos[1], CHECK_NONE);
    EXPECT_EQ(m_pFolder->m_nCheck, CHECK_PARTLY);
    // Stops the test before the indexing below if the list is too short. The order matters as
    // well: the entry that was set comes first, then its parent.
    ASSERT_GE(changed.size(), 2u);
    EXPECT_EQ(changed[0], m_pPhotos[1]);
    EXPECT_EQ(changed[1], m_pFolder);
    m_table.SetCheckState(m_pPhotos[1], CHECK_FULL);
    EXPECT_EQ(m_pFolder->m_nCheck, CHECK_FULL);
}

// A parent's state is worked out from its direct children at each level. The inner folder's only
// child is ticked, so it becomes full; the album still has three unticked photos, so it becomes
// partly checked. Unticking takes both back to none.
TEST_F(CheckPropagationTest, ADeepTickReachesEveryAncestor)
{
    m_table.SetCheckState(m_pDeep, CHECK_FULL);
    EXPECT_EQ(m_pInner->m_nCheck, CHECK_FULL);
    EXPECT_EQ(m_pFolder->m_nCheck, CHECK_PARTLY);
    m_table.SetCheckState(m_pDeep, CHECK_NONE);
    EXPECT_EQ(m_pInner->m_nCheck, CHECK_NONE);
    EXPECT_EQ(m_pFolder->m_nCheck, CHECK_NONE);
}

TEST_F(CheckPropagationTest, PartlyOnAFolderUnticksItsContent)
{
    m_table.SetCheckState(m_pFolder, CHECK_FULL);
    // Partly, when set from outside, clears what lies below the folder. The album is ticked first
    // so that deep.jpg has a tick to lose.
    m_table.SetCheckState(m_pInner, CHECK_PARTLY);
    EXPECT_EQ(m_pDeep->m_nCheck, CHECK_NONE);
}

TEST(ListEntryTableTest, ItemsFindTheirEntriesAfterInsertsInTheMiddle)
{
    ListEntryTable table;
    // An index of -1 appends, so these two become items 0 and 1.
    table.InsertEntry(-1, "/a/1.jpg", nullptr);
    table.InsertEntry(-1, "/a/3.jpg", nullptr);
    EXPECT_EQ(table.IndexOf(table.FindEntry("/a/3.jpg")), 1);
    // Inserting at 1 pushes 3.jpg from item 1 to item 2. An index remembered from before the
    // insert would now point at 2.jpg.
    table.InsertEntry(1, "/a/2.jpg", nullptr);
    EXPECT_EQ(table.IndexOf(table.FindEntry("/a/3.jpg")), 2);
    EXPECT_EQ(table.GetEntry(1)->m_strName, "2.jpg");
    EXPECT_EQ(table.IndexOf(table.FindEntry("/a")), -1); // the folder entry has no item
    // A file directly under the root has "/" as its folder, not an empty string.
    EXPECT_EQ(ListEntryTable::FolderOf("/top.jpg"), "/");
}

TEST(ListGeometryTest, TheRowHoldsTheCellsTheWidthTakes)
{
    // The last tile keeps its cell's right margin; a view narrower than a cell still has one.
    const std::pair<int, int> cases[] = {{0, 1},   {129, 1}, {259, 1}, {260, 2}, {389, 2}, {390, 3},
                                         {421, 3}, {519, 3}, {520, 4}, {650, 5}, {1000, 7}};
    for (const auto& [nWidth, nColumns] : cases)
        EXPECT_EQ(listgeo::ColumnsFor(nWidth), nColumns) << nWidth;
}

TEST(ListGeometryTest, CellsFillRowsOfTheColumnCount)
{
    struct Case
    {
        int nColumns;
        int nIndex;
        int nColumn;
        int nRow;
    };
    const Case cases[] = {{1, 0, 0, 0}, {1, 4, 0, 4}, {3, 2, 2, 0}, {3, 4, 1, 1},
                          {5, 4, 4, 0}, {5, 5, 0, 1}, {5, 13, 3, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.nColumns << " columns, item " << c.nIndex);
        EXPECT_EQ(listgeo::ItemBounds(c.nIndex, c.nColumns).topLeft(),
                  QPoint(c.nColumn * 130 + listgeo::kTileLeft, c.nRow * 133 + listgeo::kTileTop));
        EXPECT_EQ(listgeo::TileRect(c.nIndex, c.nColumns).topLeft(),
                  listgeo::ItemBounds(c.nIndex, c.nColumns).topLeft());
    }
    EXPECT_EQ(listgeo::ContentHeight(0, 5), 0);
    EXPECT_EQ(listgeo::ContentHeight(5, 1), 5 * 133);
    EXPECT_EQ(listgeo::ContentHeight(7, 3), 3 * 133);
    EXPECT_EQ(listgeo::ContentHeight(10, 5), 2 * 133);
    EXPECT_EQ(listgeo::ContentHeight(11, 5), 3 * 133);
}

TEST(ListGeometryTest, HitTestFollowsTheColumnCount)
{
    auto captionOf = [](int nColumns)
    {
        return [nColumns](int i)
        { return listgeo::CaptionRect(listgeo::ItemBounds(i, nColumns), true); };
    };
    struct Case
    {
        int nColumns;
        QPoint pt;
        int nExpected;
    };
    const Case cases[] = {
        {1, {40, 40}, 0},
        {1, {170, 40}, -1},     // right of the only column
        {1, {40, 133 + 40}, 1}, // the second row is the second item
        {3, {4 * 130 + 40, 40}, -1},
        {3, {130 + 40, 133 + 40}, 4},
        {3, {2 * 130 + 3, 40}, -1}, // the cell's margin left of the tile
        {5, {4 * 130 + 40, 40}, 4},
        {5, {130 + 40, 133 + 40}, 6},
        {5, {3 * 130 + 40, 2 * 133 + 40}, -1}, // past the last of 12 items
        {5, {130 + 40, 2 * 133 + 40}, 11},
        // On the second caption line below item 7's bounds.
        {5, {2 * 130 + 40, 133 + 2 + 111 + 5}, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(listgeo::HitTest(c.pt, 12, c.nColumns, captionOf(c.nColumns)), c.nExpected)
            << c.nColumns << " columns at " << c.pt.x() << "," << c.pt.y();
}

TEST(ListGeometryTest, CheckBoxAndCaptionSitOnTheBoundsBottom)
{
    const QRect rcBounds = listgeo::ItemBounds(4, 3); // second row, middle column
    EXPECT_EQ(rcBounds.left(), 130 + listgeo::kTileLeft);
    EXPECT_EQ(rcBounds.top(), 133 + listgeo::kTileTop);
    const int nBottom = rcBounds.top() + rcBounds.height();
    EXPECT_EQ(listgeo::CheckBoxRect(rcBounds), QRect(rcBounds.left() + 10, nBottom - 14, 14, 14));
    const QRect rcTwo = listgeo::CaptionRect(rcBounds, true);
    EXPECT_EQ(rcTwo, QRect(rcBounds.left() + 28, nBottom - 14, 89, 28));
    EXPECT_EQ(listgeo::CaptionRect(rcBounds, false).height(), 14);
    EXPECT_EQ(listgeo::CaptionRect(rcBounds, true, false).left(), rcBounds.left() + 14);
}

TEST(ListGeometryTest, TheSecondCaptionLineBelowATileCountsOnlyInsideTheCaption)
{
    const QRect rcBounds = listgeo::ItemBounds(0, 3);
    const int nBottom = rcBounds.top() + rcBounds.height();
    auto captionOf = [](int i) { return listgeo::CaptionRect(listgeo::ItemBounds(i, 3), true); };
    // Just below the bounds, on the second line of the caption.
    EXPECT_EQ(listgeo::HitTest(QPoint(rcBounds.left() + 40, nBottom + 5), 3, 3, captionOf), 0);
    // The same height beside the caption: nothing.
    EXPECT_EQ(listgeo::HitTest(QPoint(rcBounds.left() + 5, nBottom + 5), 3, 3, captionOf), -1);
    // A one-line caption has no second line.
    auto oneLine = [](int i) { return listgeo::CaptionRect(listgeo::ItemBounds(i, 3), false); };
    EXPECT_EQ(listgeo::HitTest(QPoint(rcBounds.left() + 40, nBottom + 5), 3, 3, oneLine), -1);
    // Inside a tile, and past the last item.
    EXPECT_EQ(listgeo::HitTest(QPoint(140, 40), 3, 3, captionOf), 1);
    EXPECT_EQ(listgeo::HitTest(QPoint(140, 40), 1, 3, captionOf), -1);
}

// The widths are those of a prefix in the test's font, so each row holds whatever the font.
struct CaptionCase
{
    const char* pszLabel;
    const char* pszName;
    const char* pszWidthOf; // the line is as wide as this text
    const char* pszFirst;
    const char* pszSecond; // nullptr: elided, starting with pszFirst's remainder
};

class TileCaptionTest : public ::testing::TestWithParam<CaptionCase>
{
};

// Both lines must fit the width in every case, elided or not. When the rest fits on the second
// line its exact text is compared; otherwise only the flag and the closing ellipsis are, because
// where the cut falls depends on the font.
TEST_P(TileCaptionTest, BreaksBetweenWordsAndElidesTheRest)
{
    const CaptionCase& c = GetParam();
    const QFontMetrics fm(QFont(QStringLiteral("Sans"), 9));
    const int nWidth = fm.horizontalAdvance(QString::fromUtf8(c.pszWidthOf));
    const TILE_CAPTION caption = SplitTileCaption(QString::fromUtf8(c.pszName), fm, nWidth);
    EXPECT_EQ(caption.strFirst, QString::fromUtf8(c.pszFirst));
    EXPECT_LE(fm.horizontalAdvance(caption.strFirst), nWidth);
    EXPECT_LE(fm.horizontalAdvance(caption.strSecond), nWidth);
    if (c.pszSecond)
    {
        EXPECT_EQ(caption.strSecond, QString::fromUtf8(c.pszSecond));
        EXPECT_FALSE(caption.bElided);
    }
    else
    {
        EXPECT_TRUE(caption.bElided);
        EXPECT_TRUE(caption.strSecond.endsWith(QChar(0x2026))) << caption.strSecond.toStdString();
    }
}

// A space at the break is dropped, while an underscore, hyphen or dot stays at the end of the
// first line. The space may even lie just past the width, since it is not drawn. A name without
// such a place is cut inside the word. In the last case a break after "a_" would leave the first
// line nearly empty without saving the rest from being elided, so the line is filled instead.
const CaptionCase kCaptionCases[] = {
    {"FitsOnOneLine", "beach.jpg", "beach.jpg", "beach.jpg", ""},
    {"AtASpace", "Summer holiday at the lake.jpg", "Summer holiday at t", "Summer holiday at",
     "the lake.jpg"},
    {"AtTheSpaceJustPastTheLine", "Summer holiday at the lake.jpg", "Summer holiday at",
     "Summer holiday at", "the lake.jpg"},
    {"AfterAnUnderscore", "IMG_20190805_beach.jpg", "IMG_20190805_bea", "IMG_20190805_",
     "beach.jpg"},
    {"AfterAHyphen", "family-reunion-2019.mov", "family-reunion-20", "family-reunion-", "2019.mov"},
    {"AfterADot", "scan.2019.08.05.tiff", "scan.2019.08.0", "scan.2019.08.", "05.tiff"},
    {"InsideAWordWithoutBreakChances", "DSC01234567890.JPG", "DSC0123456", "DSC0123456",
     "7890.JPG"},
    {"TheRestElided", "Summer holiday at the lake with the whole family.jpg", "Summer holiday at t",
     "Summer holiday at", nullptr},
    {"AnEarlyChanceLeftWhenTheRestIsElidedAnyway", "a_verylongnamewithoutanybreaksatall.jpg",
     "a_verylongnam", "a_verylongnam", nullptr},
};

INSTANTIATE_TEST_SUITE_P(Names, TileCaptionTest, ::testing::ValuesIn(kCaptionCases),
                         [](const auto& info) { return std::string(info.param.pszLabel); });

struct KeyCase
{
    const char* pszLabel;
    listgeo::NavKey nKey;
    int nFirst;
    int nCount;
    int nColumns;
    int nExpected;
};

class KeyTargetTest : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(KeyTargetTest, SelectsTheTarget)
{
    const KeyCase& c = GetParam();
    EXPECT_EQ(listgeo::KeyTarget(c.nKey, c.nFirst, c.nCount, c.nColumns), c.nExpected);
}

using listgeo::NavKey;
const KeyCase kKeyCases[] = {
    {"HomeFirst", NavKey::Home, 7, 10, 3, 0},
    {"HomeEmptyList", NavKey::Home, -1, 0, 3, -1},
    {"EndLast", NavKey::End, 0, 10, 3, 9},
    {"EndLastInOneColumn", NavKey::End, 0, 10, 1, 9},
    {"LeftOfFirstIsNothing", NavKey::Left, 0, 10, 3, -1},
    {"Right", NavKey::Right, 4, 10, 3, 5},
    {"RightWrapsToTheNextRow", NavKey::Right, 4, 10, 5, 5},
    {"UpARow", NavKey::Up, 4, 10, 3, 1},
    {"UpFromTopRow", NavKey::Up, 2, 10, 3, -1},
    {"DownARow", NavKey::Down, 4, 10, 3, 7},
    {"DownPastTheEnd", NavKey::Down, 8, 10, 3, -1},
    {"RightWithNothingSelected", NavKey::Right, -1, 10, 3, 1},
    {"DownWithNothingSelected", NavKey::Down, -1, 10, 3, 3},
    {"DownWithNothingSelectedOneItem", NavKey::Down, -1, 1, 3, 0},
    {"LeftWithNothingSelected", NavKey::Left, -1, 10, 3, -1},
    {"UpWithNothingSelectedOneItem", NavKey::Up, -1, 1, 3, 0},
    {"UpARowOfOne", NavKey::Up, 4, 10, 1, 3},
    {"DownARowOfOne", NavKey::Down, 4, 10, 1, 5},
    {"DownFromTheLastOfOne", NavKey::Down, 9, 10, 1, -1},
    {"UpARowOfFive", NavKey::Up, 7, 10, 5, 2},
    {"UpFromTheTopRowOfFive", NavKey::Up, 4, 10, 5, -1},
    {"DownARowOfFive", NavKey::Down, 3, 10, 5, 8},
    {"DownPastTheEndOfFive", NavKey::Down, 5, 10, 5, -1},
    {"DownWithNothingSelectedInFive", NavKey::Down, -1, 10, 5, 5},
};

INSTANTIATE_TEST_SUITE_P(Keys, KeyTargetTest, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.pszLabel); });

TEST(ListGeometryTest, TheLastRowsEditorIsShorterInLongLists)
{
    const QRect rcCaption(0, 0, 89, 28);
    EXPECT_EQ(listgeo::RenameRect(9, 10, 3, rcCaption).height(), 14); // 10 mod 3 = 1: item 9
    EXPECT_EQ(listgeo::RenameRect(8, 10, 3, rcCaption).height(), 28);
    EXPECT_EQ(listgeo::RenameRect(9, 12, 3, rcCaption).height(), 14); // 12 mod 3 = 0: last 3
    EXPECT_EQ(listgeo::RenameRect(8, 12, 3, rcCaption).height(), 28);
    EXPECT_EQ(listgeo::RenameRect(4, 5, 3, rcCaption).height(), 28); // fewer than ten
    EXPECT_EQ(listgeo::RenameRect(9, 10, 3, QRect(0, 0, 89, 14)).height(), 14);
    // The last row of the width in use: 12 mod 5 = 2 items, a whole row of 10 in five columns,
    // each of the last item alone in one.
    EXPECT_EQ(listgeo::RenameRect(10, 12, 5, rcCaption).height(), 14);
    EXPECT_EQ(listgeo::RenameRect(9, 12, 5, rcCaption).height(), 28);
    EXPECT_EQ(listgeo::RenameRect(5, 10, 5, rcCaption).height(), 14);
    EXPECT_EQ(listgeo::RenameRect(11, 12, 1, rcCaption).height(), 14);
    EXPECT_EQ(listgeo::RenameRect(10, 12, 1, rcCaption).height(), 28);
}

TEST(ListGeometryTest, VisibleRangeCoversPartlyShownRows)
{
    EXPECT_EQ(listgeo::VisibleRange(0, 133, 20, 3), std::make_pair(0, 3));
    EXPECT_EQ(listgeo::VisibleRange(100, 200, 20, 3), std::make_pair(0, 9));
    EXPECT_EQ(listgeo::VisibleRange(133 * 6, 400, 20, 3), std::make_pair(18, 20));
    EXPECT_EQ(listgeo::VisibleRange(100, 200, 20, 1), std::make_pair(0, 3));
    EXPECT_EQ(listgeo::VisibleRange(100, 200, 20, 5), std::make_pair(0, 15));
    EXPECT_EQ(listgeo::VisibleRange(133 * 3, 133, 20, 5), std::make_pair(15, 20));
}

TEST(HeaderLayoutTest, DateDescendingShowsTheDownArrow15PixelsFromTheRightEdge)
{
    const QRect rcDate(300, 0, 120, 31);
    // The sort value holds the column in its size and the direction in its sign: -5 is column 5,
    // descending.
    const HeaderCell cell = LayoutHeaderCell(5, rcDate, false, -5, QSize(16, 16));
    ASSERT_TRUE(cell.bArrow);
    EXPECT_FALSE(cell.bArrowUp);
    EXPECT_EQ(cell.rcArrow, QRect(300 + 120 - 16 - 15, (31 - 16) / 2, 16, 16));
    // The title gives the arrow its room.
    EXPECT_EQ(cell.rcText, QRect(305, 2, 120 - 5 - 2 - 19, 31 - 4));
}

TEST(HeaderLayoutTest, ArrowsOnlyOverNameAndDate)
{
    EXPECT_TRUE(LayoutHeaderCell(4, QRect(0, 0, 200, 31), false, 4, {}).bArrowUp);
    EXPECT_FALSE(LayoutHeaderCell(2, QRect(0, 0, 200, 31), false, 2, {}).bArrow); // Type
    // A narrow column gets the arrow at its left edge.
    EXPECT_EQ(LayoutHeaderCell(4, QRect(50, 0, 20, 31), false, 4, {}).rcArrow.left(), 50);
}

TEST(HeaderLayoutTest, DriveModeShowsOnlyLeftAlignedTitles)
{
    // The sort value -5 would give column 5 an arrow in the normal mode, so the loop also shows
    // that drive mode suppresses it.
    for (int i = 0; i < 6; ++i)
    {
        const HeaderCell cell = LayoutHeaderCell(i, QRect(100, 0, 80, 31), true, -5, QSize(16, 16));
        EXPECT_FALSE(cell.bArrow);
        EXPECT_FALSE(cell.bOnDisc);
        EXPECT_FALSE(cell.bCentred);
        EXPECT_EQ(cell.rcText.left(), 105);
    }
    const HeaderCell disc = LayoutHeaderCell(3, QRect(100, 0, 40, 31), false, 2, QSize(16, 16));
    EXPECT_TRUE(disc.bOnDisc);
    // The icon is centred both ways: 100 + (40 - 16) / 2 = 112 and (31 - 16) / 2 = 7, rounded
    // down.
    EXPECT_EQ(disc.rcOnDisc, QRect(112, 7, 16, 16));
    EXPECT_TRUE(LayoutHeaderCell(2, QRect(0, 0, 80, 31), false, 4, {}).bCentred);
}

} // namespace
