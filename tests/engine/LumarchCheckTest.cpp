// lumarch-check, the disc check as a command: its output and exit codes for good and bad
// images, run as the built program.

#include "EngineTestSupport.h"

#include <QFileDevice>

#include <functional>

using namespace enginetest;

namespace
{

// Adds only the launcher to the two-session fixture: images are made in-process by the engine,
// then judged by the separate program through its exit code and output.
class LumarchCheckTest : public TwoSessionFixture
{
protected:
    static ToolRun RunCheck(const QStringList& args)
    {
        return RunProgram(QStringLiteral(LUMARCH_CHECK_PROGRAM), args);
    }
};

TEST_F(LumarchCheckTest, GoodImageExitsZeroAndIsNotTouched)
{
    BurnTwoSessions();
    const QByteArray before = ReadAll(Image());
    // Taken before the permissions change, which leaves the modification time alone, so a
    // difference at the end means that the content was written.
    const QDateTime modified = QFileInfo(Image()).lastModified();
    // A file the user may not write is checked just the same.
    ASSERT_TRUE(QFile::setPermissions(Image(), QFileDevice::ReadOwner));
    const ToolRun run = RunCheck({Image()});
    EXPECT_EQ(run.nExit, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("Disc check: 2 session(s), 3 file(s)")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("Good: 3  Changed: 0  Unreadable: 0  Without MD5: 0"));
    EXPECT_TRUE(run.out.contains("Result: every file with a recorded MD5 is good."));
    EXPECT_EQ(ReadAll(Image()), before);
    EXPECT_EQ(QFileInfo(Image()).lastModified(), modified);
}

TEST_F(LumarchCheckTest, ChangedOrUnreadableFilesExitOneWithTheirNames)
{
    BurnTwoSessions();
    // Both damage positions come from this one listing, read while the image is still whole.
    DiscRead read = Explore(Dvd());
    ASSERT_EQ(read.nResult, BX_OK);
    // One altered byte leaves the file readable but breaks its MD5, which gives CHANGED rather
    // than UNREADABLE.
    FlipByte(DiscOffset(read.files[QStringLiteral("first/b.jpg")], 10));
    // Cuts the image 4096 bytes into c.jpg, so 300000 - 4096 = 295904 bytes of it can no longer be
    // read. The first session's b.jpg must still be readable to be reported as changed.
    ASSERT_TRUE(
        QFile::resize(Image(), DiscOffset(read.files[QStringLiteral("second/c.jpg")], 4096)));
    const ToolRun run = RunCheck({Image()});
    EXPECT_EQ(run.nExit, 1) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("CHANGED     session 1  /first/b.jpg\n")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(
        "UNREADABLE  session 2  /second/c.jpg  (295904 of 300000 bytes unreadable)\n"));
    EXPECT_TRUE(run.out.contains("Result: 2 file(s) changed or unreadable."));
}

TEST_F(LumarchCheckTest, DamagedFileSystemsExitOneAndSayWhatIsLost)
{
    // Each in turn, on a fresh copy of a good disc of three sessions.
    WriteThreeSessionsWithXorriso();
    const QByteArray good = ReadAll(Image());
    DISC_FULL_INFO info;
    ASSERT_EQ(GetDiscInfo(Dvd(), info), BX_OK);
    ASSERT_EQ(info.sessions.size(), 3u);
    const qint64 nHead2 = (qint64(info.sessions[1].dwStart) + 16) * 2048;
    const qsizetype nRoot = good.lastIndexOf(QByteArray("A.JPG;1"));
    ASSERT_GT(nRoot, 0);
    struct Damage
    {
        const char* pszName;
        std::function<void(QByteArray&)> apply;
        const char* pszLine;
    };
    const Damage damages[] = {
        {"broken head", [&](QByteArray& image) { image[nHead2 + 2] = '\xC4'; },
         "LOST        session 2  blocks "},
        {"cut image", [&](QByteArray& image) { image.truncate(info.sessions[2].dwStart * 2048); },
         "the disc ends before it"},
        // The newest tree's root holds a.jpg; a.jpg's record made a directory whose extent is
        // that root.
        {"directory cycle",
         [&](QByteArray& image)
         {
             const qsizetype nRecord = nRoot - 33;
             const quint32 nBlock = static_cast<quint32>(nRecord / 2048);
             image[nRecord + 25] = 2;
             for (int i = 0; i < 4; ++i)
             {
                 image[nRecord + 2 + i] = static_cast<char>(nBlock >> (8 * i));
                 image[nRecord + 9 - i] = static_cast<char>(nBlock >> (8 * i));
             }
         },
         "its directory tree leads back into itself"},
    };
    for (const Damage& damage : damages)
    {
        SCOPED_TRACE(damage.pszName);
        QByteArray image = good;
        damage.apply(image);
        WriteFile(Image(), image);
        const ToolRun run = RunCheck({Image()});
        EXPECT_EQ(run.nExit, 1) << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(damage.pszLine)) << run.out.toStdString();
        EXPECT_FALSE(run.out.contains("Result: every file")) << run.out.toStdString();
    }
}

TEST_F(LumarchCheckTest, ABrokenHeadOfEitherSessionOfALumarchDiscExitsOne)
{
    // The disc loads through the newest head's copy at block 0 either way.
    BurnTwoSessions();
    const QByteArray good = ReadAll(Image());
    DISC_FULL_INFO info;
    ASSERT_EQ(GetDiscInfo(Dvd(), info), BX_OK);
    ASSERT_EQ(info.sessions.size(), 2u);
    struct Case
    {
        int nBroken;
        bool bLost; // else the newest tree is read through the copy, and every file is good
    };
    for (const Case& c : {Case{1, true}, Case{2, false}})
    {
        SCOPED_TRACE(c.nBroken);
        const DWORD nStart = info.sessions[static_cast<size_t>(c.nBroken - 1)].dwStart;
        QByteArray image = good;
        image[(qint64(nStart) + 16) * 2048 + 2] = '\xC4'; // "CD001" -> "C\xC4001"
        WriteFile(Image(), image);
        const ToolRun run = RunCheck({Image()});
        EXPECT_EQ(run.nExit, 1) << run.err.toStdString();
        EXPECT_TRUE(run.out.contains("Disc check: 2 session(s), 3 file(s)"))
            << run.out.toStdString();
        EXPECT_TRUE(run.out.contains("Good: 3  Changed: 0  Unreadable: 0  Without MD5: 0"));
        EXPECT_TRUE(run.out.contains("The disc's file system is damaged")) << run.out.toStdString();
        EXPECT_EQ(run.out.contains(
                      QStringLiteral("LOST        session 1  blocks %1-").arg(nStart).toUtf8()),
                  c.bLost)
            << run.out.toStdString();
        EXPECT_EQ(run.out.contains("LOST "), c.bLost) << run.out.toStdString();
        EXPECT_FALSE(run.out.contains("Result: every file")) << run.out.toStdString();
    }
}

TEST_F(LumarchCheckTest, ErasedImageIsBlankUnlessItsOldSessionsAreAskedFor)
{
    BurnTwoSessions();
    EraseLog log;
    ERASE_INFO erase;
    erase.pfnFinished = &EraseLog::OnFinished;
    erase.pContext = &log;
    ASSERT_EQ(EraseDisc(Dvd(), ZEL_ERASE_FAST, erase), BX_OK);
    ASSERT_TRUE(log.finished.WaitFor(1));
    ASSERT_EQ(log.nFinishResult, BX_OK);

    const ToolRun blank = RunCheck({Image()});
    EXPECT_EQ(blank.nExit, 2);
    EXPECT_TRUE(blank.err.contains("the disc is blank (erased)")) << blank.err.toStdString();
    EXPECT_TRUE(blank.out.isEmpty()) << blank.out.toStdString();

    const ToolRun salvage = RunCheck({QStringLiteral("--salvage"), Image()});
    EXPECT_EQ(salvage.nExit, 0) << salvage.err.toStdString();
    EXPECT_TRUE(salvage.out.contains("Disc check: 2 session(s), 3 file(s)"))
        << salvage.out.toStdString();
}

// One command line with its expected exit code and a fragment of each output stream. An "@" in
// args or pszErr is replaced by the test's folder when the test runs; pszOut is compared as it
// stands.
struct UsageCase
{
    const char* pszName;
    QStringList args;
    int nExit;
    const char* pszOut; // in stdout
    const char* pszErr; // in stderr
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in failure messages
// instead of a dump of the structure.
void PrintTo(const UsageCase& c, std::ostream* pOut)
{
    *pOut << c.pszName;
}

class LumarchCheckUsageTest : public LumarchCheckTest,
                              public ::testing::WithParamInterface<UsageCase>
{
};

TEST_P(LumarchCheckUsageTest, ExitCodeAndMessage)
{
    const UsageCase& c = GetParam();
    // "@" stands for the test's folder.
    QStringList args;
    // The argument is copied first because replace() works in place and the case is const. The
    // folder cannot be written into the table, since each test's m_dir exists only once its
    // fixture does.
    for (const QString& strArg : c.args)
        args << QString(strArg).replace(QLatin1Char('@'), m_dir.path());
    // Written for each case, though only NoDiscImage names it. Its 5000 bytes end well before
    // block 16 at byte 32768, where an ISO 9660 volume descriptor would start.
    WriteFile(m_dir.filePath(QStringLiteral("photo.jpg")), Noise(5000, 1));
    const ToolRun run = RunCheck(args);
    EXPECT_EQ(run.nExit, c.nExit);
    EXPECT_TRUE(run.out.contains(c.pszOut)) << run.out.toStdString();
    // The message quotes the path as it was given, so the expected text needs the same
    // substitution as the arguments.
    EXPECT_TRUE(run.err.contains(
        QString::fromLatin1(c.pszErr).replace(QLatin1Char('@'), m_dir.path()).toUtf8()))
        << run.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LumarchCheckUsageTest,
    ::testing::Values(
        UsageCase{
            "Help", {QStringLiteral("--help")}, 0, "  2  the disc is blank, could not be read", ""},
        UsageCase{"NoArgument",
                  {},
                  2,
                  "",
                  "Usage: lumarch-check [--salvage] [--library] IMAGE-OR-DEVICE"},
        UsageCase{"TwoArguments", {QStringLiteral("a"), QStringLiteral("b")}, 2, "", "Usage:"},
        UsageCase{"Missing",
                  {QStringLiteral("@/none.iso")},
                  2,
                  "",
                  "lumarch-check: @/none.iso: no such file or device"},
        UsageCase{"Folder", {QStringLiteral("@")}, 2, "", "neither a disc image nor a drive"},
        UsageCase{"NoDiscImage",
                  {QStringLiteral("@/photo.jpg")},
                  2,
                  "",
                  "the disc holds no file system that can be read"},
        UsageCase{"BlankImage", {QStringLiteral("@/src")}, 2, "", ""}),
    [](const ::testing::TestParamInfo<UsageCase>& info)
    { return std::string(info.param.pszName); });

TEST_F(LumarchCheckTest, ImageThatLumarchIsUsingIsNotRead)
{
    BurnTwoSessions();
    // The lock is taken in this process while the check runs in another, so the tool meets it as a
    // foreign program's.
    ASSERT_EQ(LockUnit(Dvd(), true), BX_OK);
    const ToolRun run = RunCheck({Image()});
    EXPECT_EQ(run.nExit, 2);
    EXPECT_TRUE(run.err.contains("the disc is in use by another program")) << run.err.toStdString();
    LockUnit(Dvd(), false);
    // The same image passes once unlocked, which shows that the lock alone caused the exit code 2.
    EXPECT_EQ(RunCheck({Image()}).nExit, 0);
}

} // namespace
