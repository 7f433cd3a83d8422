/*
 * Tests the navigation history by itself: a list of places, each with an optional folder pointer,
 * and a current index. Push, Back, Forward and Remove are checked for the entries they leave, the
 * index and the folder paired with each place.
 */
#include "NavHistory.h"

#include <gtest/gtest.h>

namespace
{

// Stand-ins for compilation folders: only their addresses matter to the history.
CFileNode* Folder(int n)
{
    // The pointers are compared and never dereferenced. Folder(1) is 0x1000 and Folder(2) is
    // 0x2000; n starts at 1 so that none equals the null that means no folder.
    return reinterpret_cast<CFileNode*>(static_cast<uintptr_t>(0x1000 * n));
}

TEST(NavHistoryTest, BackAndForwardWalkTheEntriesAndStopAtTheEnds)
{
    NavHistory history;
    QString strPlace = QStringLiteral("x");
    // A failed step returns false and empties the output. The text set beforehand proves that it
    // was written.
    EXPECT_FALSE(history.Back(&strPlace));
    EXPECT_TRUE(strPlace.isEmpty());
    EXPECT_EQ(history.CurrentIndex(), -1);

    history.Push(QStringLiteral("/a"));
    history.Push(QString()); // My Computer
    history.Push(QStringLiteral("/b"));
    EXPECT_TRUE(history.CanBack());
    EXPECT_FALSE(history.CanForward());

    // An empty text is a valid place, so callers have to go by the return value, not by the
    // string, to tell success from failure.
    ASSERT_TRUE(history.Back(&strPlace));
    EXPECT_TRUE(strPlace.isEmpty());
    EXPECT_EQ(history.CurrentIndex(), 1);
    ASSERT_TRUE(history.Back(&strPlace));
    EXPECT_EQ(strPlace, "/a");
    strPlace = QStringLiteral("x");
    EXPECT_FALSE(history.Back(&strPlace));
    EXPECT_TRUE(strPlace.isEmpty());
    EXPECT_EQ(history.CurrentIndex(), 0);

    ASSERT_TRUE(history.Forward(&strPlace));
    ASSERT_TRUE(history.Forward(&strPlace));
    EXPECT_EQ(strPlace, "/b");
    EXPECT_FALSE(history.Forward(&strPlace));
    EXPECT_TRUE(strPlace.isEmpty());
    EXPECT_EQ(history.Current(), "/b");
}

TEST(NavHistoryTest, PushAfterBackDropsTheForwardEntriesAndTheirFolders)
{
    NavHistory history;
    history.Push(QStringLiteral("D:/"), Folder(1));
    history.Push(QStringLiteral("D:/x"), Folder(2));
    history.Push(QStringLiteral("D:/x/y"), Folder(3));
    // A null output is allowed when just the step matters. Two steps take the index from 2 to 0,
    // so the next Push replaces both later entries.
    history.Back(nullptr);
    history.Back(nullptr);
    history.Push(QStringLiteral("D:/z"));
    EXPECT_EQ(history.Entries(), QStringList({"D:/", "D:/z"}));
    EXPECT_FALSE(history.CanForward());

    // The entry that took index 1 has no folder, not the dropped one's.
    CFileNode* pFolder = Folder(9);
    QString strPlace;
    ASSERT_TRUE(history.Back(&strPlace, &pFolder));
    EXPECT_EQ(pFolder, Folder(1));
    // pFolder still holds Folder(1) from the step before, so the null expected below must be
    // written by Forward.
    ASSERT_TRUE(history.Forward(&strPlace, &pFolder));
    EXPECT_EQ(strPlace, "D:/z");
    EXPECT_EQ(pFolder, nullptr);
}

struct RemoveCase
{
    const char* pszName;
    QStringList entries;
    int nCurrent; // made current by stepping back from the end
    QString strRemoved;
    QStringList expected;
    int nExpectedCurrent;
};

class NavHistoryRemoveTest : public testing::TestWithParam<RemoveCase>
{
};

TEST_P(NavHistoryRemoveTest, KeepsTheOtherEntriesWithTheirFolders)
{
    const RemoveCase& c = GetParam();
    NavHistory history;
    for (int i = 0; i < c.entries.size(); ++i)
        history.Push(c.entries[i], Folder(i + 1));
    while (history.CurrentIndex() > c.nCurrent)
        history.Back(nullptr);
    history.Remove(c.strRemoved);
    EXPECT_EQ(history.Entries(), c.expected);
    EXPECT_EQ(history.CurrentIndex(), c.nExpectedCurrent);
    if (c.nExpectedCurrent < 0)
        return;
    // Every kept entry still carries its own folder: step to the end, then back to the start.
    while (history.Forward(nullptr))
    {
    }
    QString strPlace;
    CFileNode* pFolder = nullptr;
    // Texts that survive are unique in these cases, so the original position identifies the
    // folder: "b" at index 1 was pushed with Folder(2).
    while (history.Back(&strPlace, &pFolder))
        EXPECT_EQ(pFolder, Folder(static_cast<int>(c.entries.lastIndexOf(strPlace)) + 1))
            << strPlace.toStdString();
}

// The index falls by the number of removed entries at or before it, but not below 0 while entries
// remain. In EveryCopy, index 3 has two copies of "a" before it and becomes 1; in
// TheFirstWhileCurrent it stays 0, now on "b"; an emptied history gives -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, NavHistoryRemoveTest,
    testing::Values(RemoveCase{"AfterTheCurrent", {"a", "b", "c"}, 0, "c", {"a", "b"}, 0},
                    RemoveCase{"BeforeTheCurrent", {"a", "b", "c"}, 2, "a", {"b", "c"}, 1},
                    RemoveCase{"TheCurrent", {"a", "b", "c"}, 1, "b", {"a", "c"}, 0},
                    RemoveCase{"EveryCopy", {"a", "b", "a", "c"}, 3, "a", {"b", "c"}, 1},
                    RemoveCase{"TheFirstWhileCurrent", {"a", "b"}, 0, "a", {"b"}, 0},
                    RemoveCase{"All", {"a", "a"}, 1, "a", {}, -1},
                    RemoveCase{"Absent", {"a", "b"}, 1, "z", {"a", "b"}, 1}),
    [](const testing::TestParamInfo<RemoveCase>& info) { return info.param.pszName; });

} // namespace
