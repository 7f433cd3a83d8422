// Bringing files back from a disc into a local folder, on an emulated writer: whole and dated,
// never over an existing file without asking, and as much as can be read from a damaged disc.

#include "DiscRestore.h"
#include "EngineTestSupport.h"

#include <QDirIterator>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace enginetest;

namespace
{

using Outcome = RESTORE_FILE_RESULT::Outcome;

class DiscRestoreTest : public TwoSessionFixture
{
protected:
    // Without an asker the run has nobody to ask about an existing file, so tests with such files
    // pass one.
    int Restore(const std::vector<RESTORE_ITEM>& items, CDiscRestore::Asker ask = nullptr)
    {
        const std::atomic_bool bCancel = false;
        return m_restore.Run(Dvd(), items, Target(), bCancel, nullptr, std::move(ask));
    }

    // Disc path to outcome.
    std::map<QString, Outcome> Outcomes() const
    {
        std::map<QString, Outcome> outcomes;
        for (const RESTORE_FILE_RESULT& result : m_restore.GetResults())
            outcomes[result.strDiscPath] = result.nOutcome;
        return outcomes;
    }

    // The first session came back whole, c.jpg in part: nLostBytes of it lost, all past the
    // medium's readable end.
    void ExpectOnlyCPartial(ULONGLONG nLostBytes) const
    {
        const std::map<QString, Outcome> expected = {
            {QStringLiteral("/first/a.jpg"), Outcome::Restored},
            {QStringLiteral("/first/b.jpg"), Outcome::Restored},
            {QStringLiteral("/second/c.jpg"), Outcome::Partial}};
        EXPECT_EQ(Outcomes(), expected);
        for (const RESTORE_FILE_RESULT& result : m_restore.GetResults())
        {
            if (result.nOutcome == Outcome::Partial)
            {
                EXPECT_EQ(result.nLostBytes, nLostBytes);
                EXPECT_EQ(result.nPastEndBytes, result.nLostBytes);
            }
        }
    }

    static time_t ModifiedOf(const QString& strPath)
    {
        // Zeroed first, so a failed stat returns 0 and not a random time.
        struct stat st = {};
        EXPECT_EQ(::stat(QFile::encodeName(strPath).constData(), &st), 0) << strPath.toStdString();
        return st.st_mtime;
    }

    // Sources get dates of their own, which the disc records.
    void DateSources()
    {
        const char* files[] = {"first/a.jpg", "first/b.jpg", "second/c.jpg"};
        time_t t = 1300000000;
        for (const char* pszFile : files)
        {
            const QByteArray path = QFile::encodeName(SourcePath(QString::fromLatin1(pszFile)));
            const timespec times[2] = {{t, 0}, {t, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);
            t += 86400 * 40;
        }
    }

    void PatchImage(qint64 nAt, const QByteArray& bytes)
    {
        QFile image(Image());
        ASSERT_TRUE(image.open(QIODevice::ReadWrite));
        ASSERT_TRUE(image.seek(nAt));
        ASSERT_EQ(image.write(bytes), bytes.size());
    }

    CDiscRestore m_restore;
};

TEST_F(DiscRestoreTest, FolderIsRestoredByteIdenticalWithItsDates)
{
    WriteFile(SourcePath(QStringLiteral("first/a.jpg")), Noise(120000, 51));
    WriteFile(SourcePath(QStringLiteral("first/deeper/d.jpg")), Noise(1500000, 58));
    const QByteArray path = QFile::encodeName(SourcePath(QStringLiteral("first/deeper/d.jpg")));
    // The date is set after the file is written, because writing would change it again, and before
    // the burn, which records it. Both the access and the modification time are given.
    const timespec times[2] = {{1200000000, 0}, {1200000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);
    auto pRoot = MakeRoot();
    AddLocal(pRoot.get(), SourcePath(QStringLiteral("first")));
    ASSERT_EQ(Burn(Dvd(), pRoot.get(), QStringLiteral("disc")), BX_OK);

    // The true marks a folder. It is restored under its own name, so its files land in
    // restored/first and not directly in restored.
    ASSERT_EQ(Restore({RESTORE_ITEM{QStringLiteral("/first"), true}}), BX_OK);
    const std::map<QString, Outcome> expected = {
        {QStringLiteral("/first/a.jpg"), Outcome::Restored},
        {QStringLiteral("/first/deeper/d.jpg"), Outcome::Restored}};
    EXPECT_EQ(Outcomes(), expected);
    EXPECT_EQ(ReadAll(Target(QStringLiteral("first/a.jpg"))),
              ReadAll(SourcePath(QStringLiteral("first/a.jpg"))));
    EXPECT_EQ(ReadAll(Target(QStringLiteral("first/deeper/d.jpg"))),
              ReadAll(SourcePath(QStringLiteral("first/deeper/d.jpg"))));
    EXPECT_EQ(ModifiedOf(Target(QStringLiteral("first/deeper/d.jpg"))), 1200000000);
    // An ordinary new file under the umask, not the temporary file's private mode.
    const mode_t nMask = ::umask(022);
    ::umask(nMask);
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(Target(QStringLiteral("first/a.jpg"))).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~nMask);
    EXPECT_EQ(ModifiedOf(Target(QStringLiteral("first/a.jpg"))),
              ModifiedOf(SourcePath(QStringLiteral("first/a.jpg"))));
    // Nothing else is left in the target: no temporary files.
    EXPECT_EQ(QDir(Target(QStringLiteral("first")))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("a.jpg"), QStringLiteral("deeper")}));
}

TEST_F(DiscRestoreTest, FilesOfEverySessionAndSingleFilesAreRestored)
{
    BurnTwoSessions();
    DateSources();
    // c.jpg is asked for twice: alone it goes straight into the target, and through the root
    // folder it goes into second/. The root itself adds no folder of its own.
    ASSERT_EQ(Restore({RESTORE_ITEM{QStringLiteral("/second/c.jpg"), false},
                       RESTORE_ITEM{QStringLiteral("/"), true}}),
              BX_OK);
    EXPECT_EQ(ReadAll(Target(QStringLiteral("c.jpg"))),
              ReadAll(SourcePath(QStringLiteral("second/c.jpg"))));
    EXPECT_EQ(ReadAll(Target(QStringLiteral("first/b.jpg"))),
              ReadAll(SourcePath(QStringLiteral("first/b.jpg"))));
    EXPECT_EQ(ReadAll(Target(QStringLiteral("second/c.jpg"))),
              ReadAll(SourcePath(QStringLiteral("second/c.jpg"))));
    // One single file plus the three of the whole disc.
    EXPECT_EQ(m_restore.GetResults().size(), 4u);
}

TEST_F(DiscRestoreTest, FolderGivesWhatTheDiscShowsNowAndARemovedFileComesBackByName)
{
    WriteThreeSessionsWithXorriso();
    // Restoring the folder follows the newest session: a.jpg has the replaced content, which comes
    // from a2.jpg, and the removed b.jpg is left out.
    ASSERT_EQ(Restore({RESTORE_ITEM{QStringLiteral("/"), true}}), BX_OK);
    EXPECT_EQ(ReadAll(Target(QStringLiteral("a.jpg"))), ReadAll(SourcePath("a2.jpg")));
    EXPECT_EQ(ReadAll(Target(QStringLiteral("c.jpg"))), ReadAll(SourcePath("c.jpg")));
    EXPECT_FALSE(QFile::exists(Target(QStringLiteral("b.jpg"))));
    // Asked for by its path, b.jpg is found in the earlier session that still holds it.
    ASSERT_EQ(Restore({RESTORE_ITEM{QStringLiteral("/b.jpg"), false}}), BX_OK);
    EXPECT_EQ(ReadAll(Target(QStringLiteral("b.jpg"))), ReadAll(SourcePath("b.jpg")));
}

// One answer to the question about an existing file, with what should follow from it: where the
// disc's file went, whether the user's file survived and what the run returned.
struct ConflictCase
{
    const char* pszName;
    RestoreConflict nAnswer;
    Outcome nOutcome;
    const char* pszLocalName; // where the disc's file went; null: nowhere
    bool bExistingKept;
    int nResult;
};

// Found by the test framework through the argument's namespace, so it has to stay next to
// ConflictCase. Failure messages then show the name of the case and not its raw bytes.
void PrintTo(const ConflictCase& c, std::ostream* pOut)
{
    *pOut << c.pszName;
}

// Joins the restore helpers with the framework's parameter, so one test body runs once for each
// answer.
class RestoreConflictTest : public DiscRestoreTest,
                            public ::testing::WithParamInterface<ConflictCase>
{
};

TEST_P(RestoreConflictTest, ExistingFileIsAskedAboutFirst)
{
    const ConflictCase& c = GetParam();
    BurnTwoSessions();
    // The user's own file has to be in place before the restore starts, or there would be no
    // conflict to ask about.
    WriteFile(Target(QStringLiteral("b.jpg")), QByteArray("mine"));
    std::vector<QString> asked;
    const int nResult = Restore({RESTORE_ITEM{QStringLiteral("/first/b.jpg"), false}},
                                [&](const QString& strLocal, const QString& strDisc, bool*)
                                {
                                    asked.push_back(strLocal);
                                    EXPECT_EQ(strDisc, QStringLiteral("/first/b.jpg"));
                                    return c.nAnswer;
                                });
    EXPECT_EQ(nResult, c.nResult);
    // A one-element list, so the question has to come exactly once and name the local file in the
    // way.
    EXPECT_EQ(asked, std::vector<QString>{Target(QStringLiteral("b.jpg"))});
    const QByteArray disc = ReadAll(SourcePath(QStringLiteral("first/b.jpg")));
    // With Skip and Cancel the disc's file goes nowhere, so there is no local copy to compare.
    // With KeepBoth the disc's file gets the new name b(1).jpg and the existing one keeps its own.
    if (c.pszLocalName)
    {
        EXPECT_EQ(ReadAll(Target(QString::fromLatin1(c.pszLocalName))), disc);
        ASSERT_EQ(m_restore.GetResults().size(), 1u);
        EXPECT_EQ(m_restore.GetResults()[0].strLocalPath,
                  Target(QString::fromLatin1(c.pszLocalName)));
    }
    EXPECT_EQ(ReadAll(Target(QStringLiteral("b.jpg"))) == "mine", c.bExistingKept);
    // A cancelled run is judged by its return code, so nOutcome does not count for that row.
    if (nResult != BX_ABORTED)
    {
        EXPECT_EQ(Outcomes().at(QStringLiteral("/first/b.jpg")), c.nOutcome);
    }
    // Files being written carry .lumarch in their names; whatever the answer, none of them may
    // stay behind.
    const QStringList left = QDir(Target()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left.filter(QStringLiteral(".lumarch")).size(), 0) << left.join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Answers, RestoreConflictTest,
                         ::testing::Values(ConflictCase{"Replace", RestoreConflict::Replace,
                                                        Outcome::Restored, "b.jpg", false, BX_OK},
                                           ConflictCase{"KeepBoth", RestoreConflict::KeepBoth,
                                                        Outcome::Restored, "b(1).jpg", true, BX_OK},
                                           ConflictCase{"Skip", RestoreConflict::Skip,
                                                        Outcome::Skipped, nullptr, true, BX_OK},
                                           ConflictCase{"Cancel", RestoreConflict::Cancel,
                                                        Outcome::Skipped, nullptr, true,
                                                        BX_ABORTED}),
                         [](const ::testing::TestParamInfo<ConflictCase>& info)
                         { return std::string(info.param.pszName); });

TEST_F(DiscRestoreTest, AnswerForAllIsNotAskedAgain)
{
    BurnTwoSessions();
    WriteFile(Target(QStringLiteral("first/a.jpg")), QByteArray("mine a"));
    WriteFile(Target(QStringLiteral("first/b.jpg")), QByteArray("mine b"));
    int nAsked = 0;
    EXPECT_EQ(Restore({RESTORE_ITEM{QStringLiteral("/first"), true}},
                      [&](const QString&, const QString&, bool* pbForAll)
                      {
                          // Two files are in the way, so without the flag the count would reach 2.
                          ++nAsked;
                          *pbForAll = true;
                          return RestoreConflict::Skip;
                      }),
              BX_OK);
    EXPECT_EQ(nAsked, 1);
    EXPECT_EQ(ReadAll(Target(QStringLiteral("first/a.jpg"))), QByteArray("mine a"));
    EXPECT_EQ(ReadAll(Target(QStringLiteral("first/b.jpg"))), QByteArray("mine b"));
}

TEST_F(DiscRestoreTest, DamagedTreeStillRestoresItsReadableFiles)
{
    BurnTwoSessions();
    {
        const DiscRead intact = Explore(Dvd());
        ASSERT_EQ(intact.nResult, BX_OK);
        FlipByte(DirectoryRecordOfC(intact.nValue1) + 23);
    }
    // The damaged record does not turn the result into an error, because the contents of the three
    // files can still be brought back whole.
    ASSERT_EQ(Restore({RESTORE_ITEM{QStringLiteral("/"), true}}), BX_OK);
    for (const char* pszFile : {"first/a.jpg", "first/b.jpg", "second/c.jpg"})
        EXPECT_EQ(ReadAll(Target(QString::fromLatin1(pszFile))),
                  ReadAll(SourcePath(QString::fromLatin1(pszFile))))
            << pszFile;
}

TEST_F(DiscRestoreTest, UnreadablePartIsReportedWithItsLostBytesAndTheRestGoesOn)
{
    ASSERT_NO_FATAL_FAILURE(BurnTwoSessionsCutInsideC());

    EXPECT_EQ(Restore({RESTORE_ITEM{QStringLiteral("/"), true}}), BX_ERR_READ);
    // What lies past the cut is lost and left out, not written as zeros; the partial block at
    // the cut cannot be read as a block.
    const QByteArray local = ReadAll(SourcePath(QStringLiteral("second/c.jpg")));
    const qsizetype nKept = 100000 / 2048 * 2048;
    ExpectOnlyCPartial(static_cast<ULONGLONG>(local.size() - nKept));
    EXPECT_EQ(ReadAll(Target(QStringLiteral("second/c.jpg"))), local.left(nKept));
    EXPECT_EQ(ReadAll(Target(QStringLiteral("first/a.jpg"))),
              ReadAll(SourcePath(QStringLiteral("first/a.jpg"))));
}

// A record that claims 4 GiB of data the medium does not hold (the size field changed to
// 0xFFFFF800): the copy holds what the medium has and the rest counts as lost, never written.
TEST_F(DiscRestoreTest, ASizePastTheEndOfTheMediumIsLostNotWritten)
{
    BurnTwoSessions();
    const DiscRead read = Explore(Dvd());
    ASSERT_EQ(read.nResult, BX_OK);
    const qint64 nStart = DiscOffset(read.files.at(QStringLiteral("second/c.jpg")), 0);
    // The both-endian size field of the directory record.
    PatchImage(DirectoryRecordOfC(read.nValue1) + 10, QByteArray::fromHex("00f8ffff"
                                                                          "fffff800"));
    const qint64 nReadable = QFileInfo(Image()).size() / 2048 * 2048;
    ASSERT_LT(nReadable - nStart, 64 * 1024 * 1024);

    EXPECT_EQ(Restore({RESTORE_ITEM{QStringLiteral("/"), true}}), BX_ERR_READ);
    const QByteArray restored = ReadAll(Target(QStringLiteral("second/c.jpg")));
    ExpectOnlyCPartial(0xFFFFF800ULL - static_cast<ULONGLONG>(restored.size()));
    EXPECT_EQ(restored, ReadAll(Image()).mid(nStart, nReadable - nStart));
    EXPECT_EQ(restored.left(300000), ReadAll(SourcePath(QStringLiteral("second/c.jpg"))));
}

// A target without room for a file: the file is named with what it needs, nothing of it is
// written, and the files that fit still come back.
TEST_F(DiscRestoreTest, AFileTheTargetHasNoRoomForIsNamedAndNothingOfItWritten)
{
    BurnTwoSessions();
    const QString strSmall = m_dir.filePath(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkpath(strSmall));
    const QByteArray small = QFile::encodeName(strSmall);
    if (::mount("tmpfs", small.constData(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "a small file system cannot be mounted here";
    const std::unique_ptr<const char, void (*)(const char*)> unmount(
        small.constData(), [](const char* psz) { ::umount2(psz, MNT_DETACH); });

    const std::atomic_bool bCancel = false;
    EXPECT_EQ(m_restore.Run(Dvd(), {RESTORE_ITEM{QStringLiteral("/"), true}}, strSmall, bCancel,
                            nullptr, nullptr),
              BX_ERR_READ);
    const std::map<QString, Outcome> expected = {
        {QStringLiteral("/first/a.jpg"), Outcome::Restored},
        {QStringLiteral("/first/b.jpg"), Outcome::Restored},
        {QStringLiteral("/second/c.jpg"), Outcome::NoRoom}};
    EXPECT_EQ(Outcomes(), expected);
    for (const RESTORE_FILE_RESULT& result : m_restore.GetResults())
    {
        if (result.nOutcome == Outcome::NoRoom)
        {
            EXPECT_EQ(result.nNeededBytes, 300000u);
            EXPECT_LT(result.nFreeBytes, 300000u);
            EXPECT_EQ(result.strLocalPath, strSmall + QStringLiteral("/second/c.jpg"));
        }
    }
    EXPECT_EQ(ReadAll(strSmall + QStringLiteral("/first/a.jpg")),
              ReadAll(SourcePath(QStringLiteral("first/a.jpg"))));
    EXPECT_EQ(QDir(strSmall + QStringLiteral("/second"))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

struct LinkedTargetCase
{
    const char* pszName;
    const char* pszLink;   // made in the target before the restore
    const char* pszLinkTo; // its target, relative to the link
    const char* pszItem;   // what is restored
    bool bFolder;
    Outcome nOutcome; // of /2024/03/a.jpg
};

void PrintTo(const LinkedTargetCase& c, std::ostream* pOut)
{
    *pOut << c.pszName;
}

class RestoreLinkedTargetTest : public DiscRestoreTest,
                                public ::testing::WithParamInterface<LinkedTargetCase>
{
};

// Links the chosen folder already holds are never followed: nothing of the disc lands beside it.
TEST_P(RestoreLinkedTargetTest, NothingIsWrittenThroughALinkInTheTarget)
{
    const LinkedTargetCase& c = GetParam();
    WriteFile(SourcePath(QStringLiteral("2024/03/a.jpg")), Noise(50000, 71));
    auto pRoot = MakeRoot();
    AddLocal(pRoot.get(), SourcePath(QStringLiteral("2024")));
    ASSERT_EQ(Burn(Dvd(), pRoot.get(), QStringLiteral("disc")), BX_OK);
    const QString strOutside = m_dir.filePath(QStringLiteral("outside"));
    WriteFile(strOutside + QStringLiteral("/keep.txt"), QByteArray("outside's own"));
    const QString strLink = Target(QString::fromLatin1(c.pszLink));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(strLink).path()));
    ASSERT_EQ(::symlink(c.pszLinkTo, QFile::encodeName(strLink).constData()), 0);

    Restore({RESTORE_ITEM{QString::fromLatin1(c.pszItem), c.bFolder}},
            [](const QString&, const QString&, bool*) { return RestoreConflict::Replace; });
    EXPECT_EQ(Outcomes().at(QStringLiteral("/2024/03/a.jpg")), c.nOutcome);
    QStringList outside;
    QDirIterator it(strOutside, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        outside << it.next().mid(strOutside.size() + 1);
    EXPECT_EQ(outside, QStringList{QStringLiteral("keep.txt")});
    EXPECT_EQ(ReadAll(strOutside + QStringLiteral("/keep.txt")), QByteArray("outside's own"));
}

INSTANTIATE_TEST_SUITE_P(
    Links, RestoreLinkedTargetTest,
    ::testing::Values(
        LinkedTargetCase{"TheFolderItself", "2024", "../outside", "/2024", true, Outcome::Failed},
        LinkedTargetCase{"AFolderBelow", "2024/03", "../../outside", "/", true, Outcome::Failed},
        // An existing entry of the final name is replaced itself, its link target left alone.
        LinkedTargetCase{"TheFileName", "a.jpg", "../outside/keep.txt", "/2024/03/a.jpg", false,
                         Outcome::Restored}),
    [](const ::testing::TestParamInfo<LinkedTargetCase>& info)
    { return std::string(info.param.pszName); });

// Symbolic links of the disc's Rock Ridge tree come back as links with their recorded targets,
// never followed, in a folder or on their own.
TEST_F(DiscRestoreTest, LinksOnTheDiscComeBackAsLinks)
{
    WriteFile(SourcePath(QStringLiteral("a.jpg")), Noise(20000, 72));
    ASSERT_EQ(RunXorriso({QStringLiteral("-outdev"), QStringLiteral("stdio:") + Image(),
                          QStringLiteral("-map"), SourcePath(QStringLiteral("a.jpg")),
                          QStringLiteral("/photos/a.jpg"), QStringLiteral("-lns"),
                          QStringLiteral("a.jpg"), QStringLiteral("/photos/latest"),
                          QStringLiteral("-lns"), QStringLiteral("../../outside/keep.txt"),
                          QStringLiteral("/photos/away"), QStringLiteral("-commit")})
                  .nExit,
              0);
    const auto linkOf = [](const QString& strPath)
    {
        struct stat st = {};
        const QByteArray path = QFile::encodeName(strPath);
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return QByteArray("not a link");
        QByteArray to(4096, '\0');
        to.resize(::readlink(path.constData(), to.data(), to.size()));
        return to;
    };

    ASSERT_EQ(Restore({RESTORE_ITEM{QStringLiteral("/photos"), true}}), BX_OK);
    const std::map<QString, Outcome> expected = {
        {QStringLiteral("/photos/a.jpg"), Outcome::Restored},
        {QStringLiteral("/photos/away"), Outcome::Restored},
        {QStringLiteral("/photos/latest"), Outcome::Restored}};
    EXPECT_EQ(Outcomes(), expected);
    EXPECT_EQ(ReadAll(Target(QStringLiteral("photos/a.jpg"))),
              ReadAll(SourcePath(QStringLiteral("a.jpg"))));
    EXPECT_EQ(linkOf(Target(QStringLiteral("photos/latest"))), QByteArray("a.jpg"));
    EXPECT_EQ(linkOf(Target(QStringLiteral("photos/away"))), QByteArray("../../outside/keep.txt"));
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("outside"))));

    ASSERT_EQ(Restore({RESTORE_ITEM{QStringLiteral("/photos/latest"), false}}), BX_OK);
    EXPECT_EQ(linkOf(Target(QStringLiteral("latest"))), QByteArray("a.jpg"));

    // A file that a later session made a link: named on its own, it is the link.
    ASSERT_EQ(RunXorriso({QStringLiteral("-dev"), QStringLiteral("stdio:") + Image(),
                          QStringLiteral("-rm"), QStringLiteral("/photos/a.jpg"),
                          QStringLiteral("--"), QStringLiteral("-lns"), QStringLiteral("latest"),
                          QStringLiteral("/photos/a.jpg"), QStringLiteral("-commit")})
                  .nExit,
              0);
    ASSERT_EQ(Restore({RESTORE_ITEM{QStringLiteral("/photos/a.jpg"), false}}), BX_OK);
    EXPECT_EQ(linkOf(Target(QStringLiteral("a.jpg"))), QByteArray("latest"));
}

TEST_F(DiscRestoreTest, ChangedDataIsReportedAsKeyMismatch)
{
    BurnTwoSessions();
    DiscRead read = Explore(Dvd());
    ASSERT_EQ(read.nResult, BX_OK);
    // The location counts blocks of 2048 bytes. The cast comes before the multiplication because
    // from block 2097152 on the product no longer fits in 32 bits. The 7 just picks a byte inside
    // the file.
    FlipByte(static_cast<qint64>(read.files[QStringLiteral("first/a.jpg")]->m_nLocation) * 2048 +
             7);
    // The second path is not on the disc. It gets an outcome of its own and does not keep the
    // first file from being reported.
    EXPECT_EQ(Restore({RESTORE_ITEM{QStringLiteral("/first/a.jpg"), false},
                       RESTORE_ITEM{QStringLiteral("/nothing/here.jpg"), false}}),
              BX_ERR_READ);
    const std::map<QString, Outcome> expected = {
        {QStringLiteral("/first/a.jpg"), Outcome::KeyMismatch},
        {QStringLiteral("/nothing/here.jpg"), Outcome::Failed}};
    EXPECT_EQ(Outcomes(), expected);
}

TEST_F(DiscRestoreTest, CancelLeavesNoHalfFile)
{
    BurnTwoSessions();
    std::atomic_bool bCancel = false;
    EXPECT_EQ(m_restore.Run(
                  Dvd(), {RESTORE_ITEM{QStringLiteral("/"), true}}, Target(), bCancel,
                  [&](ULONGLONG, ULONGLONG, const QString&) { bCancel = true; }, nullptr),
              BX_ABORTED);
    QStringList files;
    // Searches subfolders and hidden names as well, so a leftover cannot escape by where it lies
    // or what it is called.
    QDirIterator it(Target(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // The file whose piece was read when the cancel came is written whole or not at all.
    for (const QString& strFile : files)
    {
        EXPECT_FALSE(strFile.contains(QStringLiteral(".lumarch"))) << strFile.toStdString();
        // Cuts off the target folder and the slash after it. What remains, such as first/a.jpg, is
        // also the file's path among the sources, so each restored file can be compared with its
        // own original.
        const QString strRel = strFile.mid(Target().size() + 1);
        EXPECT_EQ(ReadAll(strFile), ReadAll(SourcePath(strRel))) << strRel.toStdString();
    }
}

} // namespace
