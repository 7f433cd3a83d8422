// The source pane's backups looked up in a real library on its own thread: a photo on two discs
// with their names, a renamed copy found by its content, a file of the same size but other
// content, the folder's share; only files whose size some disc holds are read for their key.
// And the choice of Fill the next disc over a table of candidates.

#include "LibraryFixture.h"
#include "SourceBackups.h"
#include "framework/CResourceModule.h"
#include "library/CDiscLibrary.h"
#include "media/ContentKey.h"
#include "media/ContentKeyCache.h"
#include "media/DiscEstimate.h"
#include "media/MediaItem.h"
#include "support/EnglishResources.h"
#include "support/EventWait.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

class SourceBackupsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_NO_FATAL_FAILURE(LoadEnglishResources(m_module));
    }
    void TearDown() override { UnloadEnglishResources(); }

    QString Write(const QString& strName, const QByteArray& data)
    {
        const QString strPath = m_dir.filePath(QStringLiteral("Pictures/") + strName);
        QFile file(strPath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << strPath.toStdString();
        file.write(data);
        return strPath;
    }
    // A disc file with the content of the local file strPath.
    static LIB_FILE DiscFile(const QString& strDiscPath, const QString& strPath)
    {
        LIB_FILE file = TestFile(strDiscPath, 1);
        file.nSize = ULONGLONG(QFileInfo(strPath).size());
        file.strKey = ContentKey(strPath);
        return file;
    }
    void Record(CDiscLibrary& library, LIB_DISC_CONTENT content)
    {
        bool bDone = false;
        library.RecordDisc(std::move(content), &m_context,
                           [&](bool bOk, const QString&)
                           {
                               EXPECT_TRUE(bOk);
                               bDone = true;
                           });
        ASSERT_EVENTUALLY(bDone);
    }

    QTemporaryDir m_dir;
    CResourceModule m_module;
    QObject m_context;
};

const BACKUP_MARK* Find(const std::vector<BACKUP_MARK>& marks, const QString& strPath)
{
    for (const BACKUP_MARK& mark : marks)
        if (mark.strPath == strPath)
            return &mark;
    return nullptr;
}

TEST_F(SourceBackupsTest, CountsDiscsByContentAndTheFolderShare)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("Pictures")));
    const QString strA = Write(QStringLiteral("a.jpg"), QByteArray(3000, 'a'));
    const QString strB = Write(QStringLiteral("b.jpg"), QByteArray(4000, 'b'));
    const QString strCopy = Write(QStringLiteral("renamed.jpg"), QByteArray(3000, 'a'));
    const QString strSameSize = Write(QStringLiteral("same-size.jpg"), QByteArray(3000, 'x'));
    const QString strNew = Write(QStringLiteral("new.mp4"), QByteArray(5000, 'n'));

    CDiscLibrary library(m_dir.filePath(QStringLiteral("library.sqlite")));
    ASSERT_NO_FATAL_FAILURE(
        Record(library, TestDisc(QStringLiteral("d1"), QStringLiteral("Holidays 2024"),
                                 {DiscFile(QStringLiteral("/a.jpg"), strA),
                                  DiscFile(QStringLiteral("/b.jpg"), strB)})));
    ASSERT_NO_FATAL_FAILURE(
        Record(library, TestDisc(QStringLiteral("d2"), QStringLiteral("Backup 7"),
                                 {DiscFile(QStringLiteral("/x/a.jpg"), strA)})));

    ContentKeyCache keys;
    std::vector<std::vector<BACKUP_MARK>> rounds;
    CSourceBackups backups(library, keys,
                           [&](const std::vector<BACKUP_MARK>& marks) { rounds.push_back(marks); });
    const QString strFolder = m_dir.filePath(QStringLiteral("Pictures"));
    backups.Start({{0, strA, MEDIA_PHOTO, {}},
                   {1, strB, MEDIA_PHOTO, {}},
                   {2, strCopy, MEDIA_PHOTO, {}},
                   {3, strSameSize, MEDIA_PHOTO, {}},
                   {4, strNew, MEDIA_VIDEO, {}},
                   {5, strFolder, MEDIA_FOLDER, {}},
                   {6, QStringLiteral("2024"), MEDIA_GROUP, {strA, strNew}}});
    ASSERT_EVENTUALLY(!backups.IsRunning());
    ASSERT_FALSE(rounds.empty());
    const std::vector<BACKUP_MARK>& marks = rounds.back();
    EXPECT_TRUE(marks.front().bFinal);

    struct
    {
        QString strPath;
        int nDiscs;
        QString strTip;
    } const files[] = {
        {strA, 2, QStringLiteral("On 2 discs: Holidays 2024, Backup 7")},
        {strB, 1, QStringLiteral("On 1 disc: Holidays 2024")},
        {strCopy, 2, QStringLiteral("On 2 discs: Holidays 2024, Backup 7")},
        {strSameSize, 0, QString()},
        {strNew, 0, QString()},
    };
    for (const auto& file : files)
    {
        const BACKUP_MARK* pMark = Find(marks, file.strPath);
        ASSERT_NE(pMark, nullptr) << file.strPath.toStdString();
        EXPECT_EQ(pMark->nDiscs, file.nDiscs) << file.strPath.toStdString();
        EXPECT_EQ(BackupDiscsText(pMark->labels), file.strTip) << file.strPath.toStdString();
    }
    const BACKUP_MARK* pFolder = Find(marks, strFolder);
    ASSERT_NE(pFolder, nullptr);
    EXPECT_EQ(pFolder->nOnDisc, 3);
    EXPECT_EQ(pFolder->nFiles, 5);
    EXPECT_EQ(BackupCountText(pFolder->nOnDisc, pFolder->nFiles), QStringLiteral("3 of 5 on disc"));
    const BACKUP_MARK* pGroup = Find(marks, QStringLiteral("2024"));
    ASSERT_NE(pGroup, nullptr);
    EXPECT_EQ(pGroup->nOnDisc, 1);
    EXPECT_EQ(pGroup->nFiles, 2);
    // The video's size is on no disc: it is never read. The others are, once each, though the
    // folder and the group name them again.
    EXPECT_EQ(keys.GetComputedCount(), 4);
    EXPECT_TRUE(keys.Peek(strNew).isEmpty());

    const std::vector<BACKUP_FILE> known = backups.Files();
    ASSERT_EQ(known.size(), 5u);
    EXPECT_EQ(known[0].nSize, 3000u);
    EXPECT_EQ(known[0].nDiscs, 2);
    EXPECT_FALSE(known[4].bInFolder);
}

TEST_F(SourceBackupsTest, AnUnusableLibraryMarksNothingAndEnds)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("Pictures")));
    const QString strA = Write(QStringLiteral("a.jpg"), QByteArray(3000, 'a'));
    const QString strNotLibrary = Write(QStringLiteral("library.sqlite"), QByteArray(8192, 'z'));
    CDiscLibrary library(strNotLibrary);
    ContentKeyCache keys;
    int nRounds = 0;
    CSourceBackups backups(library, keys, [&](const std::vector<BACKUP_MARK>&) { ++nRounds; });
    backups.Start({{0, strA, MEDIA_PHOTO, {}}});
    ASSERT_EVENTUALLY(!backups.IsRunning());
    EXPECT_EQ(nRounds, 0);
    EXPECT_EQ(keys.GetComputedCount(), 0);
}

TEST(ChooseNextDiscFillTest, OldestUnsavedFirstWhileTheyFit)
{
    const ULONGLONG kBlock = disc::kSectorBytes;
    // Ten blocks each; dates out of order, one undated, two already on a disc.
    const std::vector<FILL_CANDIDATE> candidates = {
        {QStringLiteral("/p/c.jpg"), 10 * kBlock, MEDIA_PHOTO, 20230301, 0},
        {QStringLiteral("/p/a.jpg"), 10 * kBlock, MEDIA_PHOTO, 20210101, 0},
        {QStringLiteral("/p/undated.jpg"), 10 * kBlock, MEDIA_PHOTO, 0, 0},
        {QStringLiteral("/p/saved.jpg"), 10 * kBlock, MEDIA_PHOTO, 20200101, 1},
        {QStringLiteral("/p/twice.jpg"), 10 * kBlock, MEDIA_PHOTO, 20200102, 2},
        {QStringLiteral("/p/b2.mp4"), 10 * kBlock, MEDIA_VIDEO, 20220101, 0},
        {QStringLiteral("/p/b1.jpg"), 10 * kBlock, MEDIA_PHOTO, 20220101, 0},
    };
    const auto fnNeed = [](int nFiles, qsizetype nNames)
    { return FillBlocks(DWORD(10 * nFiles), nFiles, nNames); };
    struct
    {
        DWORD nFree;
        int nMinDiscs;
        QStringList chosen;
        int nLeft;
    } const cases[] = {
        {0, 1, {}, 5},
        {fnNeed(1, 5) - 1, 1, {}, 5},
        {fnNeed(1, 5), 1, {QStringLiteral("/p/a.jpg")}, 4},
        // Same day: by path. Ends at the first that does not fit, though a later one would.
        {fnNeed(3, 17),
         1,
         {QStringLiteral("/p/a.jpg"), QStringLiteral("/p/b1.jpg"), QStringLiteral("/p/b2.mp4")},
         2},
        {100000,
         1,
         {QStringLiteral("/p/a.jpg"), QStringLiteral("/p/b1.jpg"), QStringLiteral("/p/b2.mp4"),
          QStringLiteral("/p/c.jpg"), QStringLiteral("/p/undated.jpg")},
         0},
        // Fewer than two discs: the photo on one disc comes first, being the oldest.
        {fnNeed(2, 14), 2, {QStringLiteral("/p/saved.jpg"), QStringLiteral("/p/a.jpg")}, 4},
    };
    for (const auto& c : cases)
    {
        const FILL_CHOICE choice = ChooseNextDiscFill(candidates, c.nFree, c.nMinDiscs);
        EXPECT_EQ(choice.paths, c.chosen) << c.nFree;
        EXPECT_EQ(choice.nLeftFiles, c.nLeft) << c.nFree;
        EXPECT_EQ(choice.nLeftBytes, ULONGLONG(c.nLeft) * 10 * kBlock) << c.nFree;
        EXPECT_EQ(choice.nBytes, ULONGLONG(c.chosen.size()) * 10 * kBlock) << c.nFree;
        EXPECT_LE(choice.nBlocks, c.nFree);
    }
}

TEST(ChooseNextDiscFillTest, DirectoriesGrowWithTheFilesAndTheirNames)
{
    EXPECT_EQ(FillBlocks(0, 0, 0), 0u);
    // A thousand files need more than their data: two trees of records, names in UCS-2.
    const DWORD nFew = FillBlocks(1000, 10, 100);
    const DWORD nMany = FillBlocks(1000, 1000, 10000);
    EXPECT_GT(nFew, 1000u);
    EXPECT_GT(nMany, nFew + 40);
}

} // namespace
