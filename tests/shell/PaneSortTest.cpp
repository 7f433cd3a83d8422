#include "PaneSort.h"
#include "SourceRename.h"
#include "DriveTexts.h"
#include "controls/ListEntry.h"
#include "media/MediaCache.h"
#include "media/MediaItem.h"
#include "os/Drives.h"
#include "res/ResourceIds.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{

// The defaults give rows the same date and leave them off the disc, so a test that passes only a
// name and a type compares on those two.
ListEntry Row(const char* pszName, INT nType, WORD wYear = 2020, WORD wMonth = 1, WORD wDay = 1,
              bool bOnDisc = false)
{
    ListEntry entry;
    entry.m_strName = QString::fromUtf8(pszName);
    entry.m_nType = nType;
    entry.m_wYear = wYear;
    entry.m_wMonth = wMonth;
    entry.m_wDay = wDay;
    entry.m_nFlags = bOnDisc ? LISTENTRY_ON_DISC : 0;
    return entry;
}

// The names of rows after sorting them as the list does (stable).
QStringList Sorted(std::vector<ListEntry> rows, const PANE_SORT& sort)
{
    // Rows that compare equal keep their input order. The test must stay "< 0": with "<= 0" equal
    // rows would each come before the other, which std::stable_sort does not allow.
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const ListEntry& a, const ListEntry& b)
                     { return ComparePaneRows(a, b, sort.nKey, sort.nTypeOrder) < 0; });
    QStringList names;
    for (const ListEntry& row : rows)
        names << row.m_strName;
    return names;
}

TEST(PaneSortTest, ClicksOnDateReverseAndClicksOnTypeCycle)
{
    PANE_SORT sort;
    EXPECT_FALSE(ApplyColumnClick(sort, 0));
    EXPECT_FALSE(ApplyColumnClick(sort, 1));
    EXPECT_EQ(sort.nKey, 4);
    ASSERT_TRUE(ApplyColumnClick(sort, 5));
    EXPECT_EQ(sort.nKey, 5);
    ApplyColumnClick(sort, 5);
    EXPECT_EQ(sort.nKey, -5);
    ApplyColumnClick(sort, 4);
    EXPECT_EQ(sort.nKey, 4);
    std::vector<int> orders;
    for (int i = 0; i < 3; ++i)
    {
        ApplyColumnClick(sort, 2);
        EXPECT_EQ(sort.nKey, 2);
        orders.push_back(sort.nTypeOrder);
    }
    EXPECT_EQ(orders, (std::vector<int>{2, 3, 1}));
}

TEST(PaneSortTest, TheFirstTypeClickAfterARefillPutsFoldersAfterPhotosAndVideos)
{
    PANE_SORT sort;
    sort.nKey = -4;
    sort.nTypeOrder = 3;
    // Reset has to drop the type order as well as the key: had the 3 survived, the next type click
    // would wrap to 1 instead of giving 2.
    sort.Reset();
    ApplyColumnClick(sort, 2);
    ASSERT_EQ(sort.nTypeOrder, 2);
    const std::vector<ListEntry> rows = {Row("song", MEDIA_AUDIO), Row("dir", MEDIA_FOLDER),
                                         Row("clip", MEDIA_VIDEO), Row("b", MEDIA_PHOTO),
                                         Row("A", MEDIA_PHOTO)};
    // The three type orders move photos, videos and folders around, while audio stays last in
    // each. Within a type the names ascend.
    EXPECT_EQ(Sorted(rows, sort), (QStringList{"A", "b", "clip", "dir", "song"}));
    sort.nTypeOrder = 1;
    EXPECT_EQ(Sorted(rows, sort), (QStringList{"dir", "A", "b", "clip", "song"}));
    sort.nTypeOrder = 3;
    EXPECT_EQ(Sorted(rows, sort), (QStringList{"clip", "dir", "A", "b", "song"}));
}

TEST(PaneSortTest, TheOnDiscColumnGroupsAndKeepsEachGroupAscending)
{
    const std::vector<ListEntry> rows = {
        Row("z new", MEDIA_PHOTO), Row("b burned", MEDIA_PHOTO, 2020, 1, 1, true),
        Row("a new dir", MEDIA_FOLDER), Row("a burned", MEDIA_PHOTO, 2020, 1, 1, true),
        Row("k burned dir", MEDIA_FOLDER, 2020, 1, 1, true)};
    PANE_SORT sort;
    ApplyColumnClick(sort, 3);
    // The burned group comes first, and inside each group folders precede files.
    EXPECT_EQ(Sorted(rows, sort),
              (QStringList{"k burned dir", "a burned", "b burned", "a new dir", "z new"}));
    ApplyColumnClick(sort, 3);
    EXPECT_EQ(sort.nKey, -3);
    // The negative key swaps the two groups only. A full reversal would have started with "z new"
    // and ended with "k burned dir".
    EXPECT_EQ(Sorted(rows, sort),
              (QStringList{"a new dir", "z new", "k burned dir", "a burned", "b burned"}));
}

TEST(PaneSortTest, NameDescendingPutsFoldersLastAndDatesCompareByDay)
{
    const std::vector<ListEntry> rows = {Row("b", MEDIA_PHOTO), Row("Folder", MEDIA_FOLDER),
                                         Row("C", MEDIA_VIDEO), Row("a", MEDIA_PHOTO)};
    // A pane starts by name ascending, so the first click on Name reverses it.
    PANE_SORT sort;
    EXPECT_EQ(Sorted(rows, sort), (QStringList{"Folder", "a", "b", "C"}));
    ApplyColumnClick(sort, 4);
    EXPECT_EQ(Sorted(rows, sort), (QStringList{"C", "b", "a", "Folder"}));
    ApplyColumnClick(sort, 4);
    EXPECT_EQ(Sorted(rows, sort), (QStringList{"Folder", "a", "b", "C"}));

    // Same day, whatever the time: equal. Day 9 before day 10 (space-padded, not "10" < "9").
    EXPECT_EQ(
        ComparePaneRows(Row("x", MEDIA_PHOTO, 2021, 3, 9), Row("y", MEDIA_PHOTO, 2021, 3, 9), 5, 1),
        0);
    EXPECT_LT(ComparePaneRows(Row("x", MEDIA_PHOTO, 2021, 3, 9), Row("y", MEDIA_PHOTO, 2021, 3, 10),
                              5, 1),
              0);
    EXPECT_GT(ComparePaneRows(Row("x", MEDIA_PHOTO, 2021, 3, 9), Row("y", MEDIA_PHOTO, 2021, 3, 10),
                              -5, 1),
              0);
    EXPECT_LT(ComparePaneRows(Row("x", MEDIA_FOLDER, 2025), Row("y", MEDIA_PHOTO, 2001), 5, 1), 0);
    EXPECT_EQ(ComparePaneRows(Row("x", MEDIA_PHOTO), Row("y", MEDIA_FOLDER), 6, 1), 0);
}

TEST(PaneSortTest, AFolderIsListedByNameWithFoldersFirstWhileDrivesAndDatesKeepTheirOrder)
{
    auto item = [](const char* pszName, INT nType)
    {
        MediaItem* pItem =
            GetOrCreateLight(QStringLiteral("/pane-sort/") + QLatin1String(pszName), nType);
        pItem->m_strName = QString::fromUtf8(pszName);
        return pItem;
    };
    MediaItem* pFolderZ = item("Z trip", MEDIA_FOLDER);
    MediaItem* pPhotoB = item("b.jpg", MEDIA_PHOTO);
    MediaItem* pPhotoRenamed = item("zz.jpg", MEDIA_PHOTO);
    MediaItem* pVideoA = item("A.mp4", MEDIA_VIDEO);
    // As a scan hands them over: folders first, then photos, then videos.
    const std::vector<MediaItem*> scanned = {pFolderZ, pPhotoB, pPhotoRenamed, pVideoA};
    pPhotoRenamed->m_strName = QStringLiteral("a renamed.jpg");
    auto names = [](const std::vector<MediaItem*>& items)
    {
        QStringList shown;
        for (const MediaItem* pItem : items)
            shown << pItem->m_strName;
        return shown;
    };

    const PANE_SORT folder = InitialSourceSort(true);
    EXPECT_EQ(folder.nKey, 4);
    std::vector<MediaItem*> items = scanned;
    SortSourceItems(items, folder);
    EXPECT_EQ(names(items), (QStringList{"Z trip", "a renamed.jpg", "A.mp4", "b.jpg"}));

    // My Computer and the timeline: no column marked, the order kept.
    const PANE_SORT other = InitialSourceSort(false);
    EXPECT_EQ(other.nKey, 0);
    items = scanned;
    SortSourceItems(items, other);
    EXPECT_EQ(names(items), (QStringList{"Z trip", "b.jpg", "a renamed.jpg", "A.mp4"}));
}

TEST(DriveTextsTest, SizesInMegabytesBelowAGigabyteElseInTenthsOfGigabytes)
{
    EXPECT_EQ(DriveSizeText(1023, 1048576), QStringLiteral("1023 MB"));
    EXPECT_EQ(DriveSizeText(1024, 1048576), QStringLiteral("1.0 GB"));
    // The size is the product of the arguments, cut and not rounded: 122070 * 4096 bytes are 476.8
    // MB, shown as 476.
    EXPECT_EQ(DriveSizeText(122070, 4096), QStringLiteral("476 MB"));
    EXPECT_EQ(DriveSizeText(61035156, 4096), QStringLiteral("232.8 GB"));
    os::DiskSpace space;
    EXPECT_EQ(DriveRowTexts(DRIVE_REMOTE, false, space),
              (QStringList{QString(), QString(), QString()}));
}

// The rename of a source file: directly, and the elevated helper's answers when it is refused.
TEST(SourceRenameTest, RenamesInPlaceAndMapsTheHelpersAnswers)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strOld = dir.filePath(QStringLiteral("a.jpg"));
    // The temporary QFile closes at the end of the statement and leaves an empty file behind.
    QFile(strOld).open(QIODevice::WriteOnly);
    QFile(dir.filePath(QStringLiteral("taken.jpg"))).open(QIODevice::WriteOnly);
    int nElevated = 0;
    // Counts its calls, so that the zero checked below proves that none of the direct outcomes
    // went through the helper.
    auto elevated = [&](const QString&, const QString&)
    {
        ++nElevated;
        return 0;
    };
    EXPECT_FALSE(RenameSourceFile(strOld, QStringLiteral("a.jpg"), elevated).bRenamed);
    SOURCE_RENAME taken = RenameSourceFile(strOld, QStringLiteral("taken.jpg"), elevated);
    EXPECT_FALSE(taken.bRenamed);
    EXPECT_EQ(taken.nMessageId, UINT(IDS_RENAME_NAME_EXISTS));
    EXPECT_EQ(taken.strArgument, QStringLiteral("taken.jpg"));
    const SOURCE_RENAME done = RenameSourceFile(strOld, QStringLiteral("b.jpg"), elevated);
    EXPECT_TRUE(done.bRenamed);
    EXPECT_EQ(done.strNewPath, dir.filePath(QStringLiteral("b.jpg")));
    EXPECT_TRUE(QFile::exists(done.strNewPath));
    // The rename above moved a.jpg to b.jpg, so the source path no longer exists.
    const SOURCE_RENAME gone = RenameSourceFile(strOld, QStringLiteral("c.jpg"), elevated);
    EXPECT_EQ(gone.nMessageId, UINT(IDS_SOURCE_NOT_FOUND));
    EXPECT_EQ(nElevated, 0);

    struct Case
    {
        int nExit;
        bool bRenamed;
        UINT nMessage;
        bool bArgument;
    };
    for (const Case& c :
         {Case{0, true, 0, false}, Case{1, false, IDS_RENAME_NAME_EXISTS, true},
          Case{2, false, IDS_SOURCE_NOT_FOUND, true}, Case{3, false, IDS_RENAME_FAILED, false},
          Case{126, false, IDS_OPERATION_CANCELLED, false},
          Case{kElevationUnavailable, false, IDS_RENAME_FAILED, false}})
    {
        const SOURCE_RENAME r = ElevatedOutcome(c.nExit, QStringLiteral("n.jpg"));
        EXPECT_EQ(r.bRenamed, c.bRenamed) << c.nExit;
        EXPECT_EQ(r.nMessageId, c.nMessage) << c.nExit;
        // Only exits 1 and 2 carry the file name as the message argument; for the others it must
        // be empty.
        EXPECT_EQ(r.strArgument.isEmpty(), !c.bArgument) << c.nExit;
    }
    EXPECT_EQ(RunElevatedRename(QStringLiteral("relative-helper"), strOld, strOld),
              kElevationUnavailable);
}

} // namespace
