// Checking an old disc: every file of every session read back against its recorded MD5, on an
// emulated writer, with the faults an ageing disc shows.

#include "DiscCheck.h"
#include "EngineTestSupport.h"

#include <set>

#include <fcntl.h>
#include <unistd.h>

using namespace enginetest;

namespace
{

// Fixture for checking discs whose files carry a recorded MD5. A typical test burns two sessions,
// damages the image file directly so that the engine knows nothing of it, runs Check and compares
// the state and session of each path. Damage shows in the result and not in the return code: Check
// expects BX_OK even for changed or unreadable files.
class DiscCheckTest : public TwoSessionFixture
{
protected:
    DISC_CHECK_RESULT Check(int nExpected = BX_OK)
    {
        CDiscCheck check;
        // Constant false: this helper cannot cancel, so the cancel test calls Run itself.
        const std::atomic_bool bCancel = false;
        std::vector<std::pair<ULONGLONG, ULONGLONG>> progress;
        EXPECT_EQ(check.Run(Dvd(), bCancel,
                            [&](ULONGLONG nDone, ULONGLONG nTotal)
                            { progress.emplace_back(nDone, nTotal); }),
                  nExpected);
        if (nExpected == BX_OK)
        {
            EXPECT_FALSE(progress.empty());
            // Pairs are ordered by the bytes done first, so a sorted list means progress did not
            // step back. The last report has to have done equal to total. A failed run need not
            // get that far, which is why these checks depend on nExpected.
            EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
            // EXPECT does not stop the function, so back() has to be guarded against an empty
            // list.
            if (!progress.empty())
            {
                EXPECT_EQ(progress.back().first, progress.back().second);
            }
        }
        return check.GetResult();
    }

    // Path to (state, session).
    static std::map<QString, std::pair<DiscFileState, int>> States(const DISC_CHECK_RESULT& r)
    {
        std::map<QString, std::pair<DiscFileState, int>> states;
        for (const DISC_CHECK_FILE& file : r.files)
            states[file.strPath] = {file.nState, file.nSession};
        return states;
    }

    // Paths here have no leading slash, unlike those in the check's result. A missing path gives
    // null and fails the test; the callers keep read in scope while they use the node.
    CFileNode* OnDisc(DiscRead& read, const char* pszPath)
    {
        CFileNode* pNode = read.files[QString::fromLatin1(pszPath)];
        EXPECT_NE(pNode, nullptr) << pszPath;
        return pNode;
    }
};

using State = std::pair<DiscFileState, int>;

TEST_F(DiscCheckTest, DiscOfTwoSessionsChecksGoodWithEachFilesSession)
{
    BurnTwoSessions();
    const DISC_CHECK_RESULT result = Check();
    EXPECT_EQ(result.nSessions, 2);
    EXPECT_FALSE(result.bDamaged);
    EXPECT_FALSE(result.bCancelled);
    EXPECT_TRUE(result.AllGood());
    const std::map<QString, State> expected = {
        {QStringLiteral("/first/a.jpg"), {DiscFileState::Good, 1}},
        {QStringLiteral("/first/b.jpg"), {DiscFileState::Good, 1}},
        {QStringLiteral("/second/c.jpg"), {DiscFileState::Good, 2}}};
    EXPECT_EQ(States(result), expected);
    // Each file's data is read once: 120000 + 7000 + 300000 = 427000 bytes.
    EXPECT_EQ(result.nBytesRead, 120000u + 7000u + 300000u);
    ASSERT_FALSE(result.stretches.empty());
    EXPECT_LE(result.stretches.size(), size_t(kDiscCheckStretches));
    // Stretches have to join without a gap or overlap from block 0 on, so each one starts where
    // the sum of the earlier ones ends.
    DWORD nNext = 0;
    for (const DISC_READ_STRETCH& stretch : result.stretches)
    {
        EXPECT_EQ(stretch.nFirstBlock, nNext);
        nNext += stretch.nBlocks;
        // A stretch may be called slow at a real speed only if that speed was measured. Slow with
        // speed 0 is a different case, a stretch that could not be read.
        EXPECT_FALSE(stretch.bSlow && stretch.dMiBPerSecond > 0 && !stretch.bMeasured);
    }
    // The last session's data lie in the last stretch.
    EXPECT_TRUE(result.stretches.back().bMeasured);
    const QString strReport = FormatDiscCheckReport(result);
    EXPECT_TRUE(strReport.contains(QStringLiteral("Good: 3  Changed: 0  Unreadable: 0")))
        << strReport.toStdString();
    EXPECT_TRUE(
        strReport.contains(QStringLiteral("Result: every file with a recorded MD5 is good.")));
}

TEST_F(DiscCheckTest, FlippedByteInAFilesDataIsReportedAsChangedByName)
{
    BurnTwoSessions();
    DiscRead read = Explore(Dvd());
    ASSERT_EQ(read.nResult, BX_OK);
    // Byte 4321 lies well inside this file of 7000 bytes, so its neighbours stay intact. The MD5
    // was recorded at the burn and no longer fits the data.
    FlipByte(DiscOffset(OnDisc(read, "first/b.jpg"), 4321));

    const DISC_CHECK_RESULT result = Check();
    EXPECT_FALSE(result.AllGood());
    const std::map<QString, State> expected = {
        {QStringLiteral("/first/a.jpg"), {DiscFileState::Good, 1}},
        {QStringLiteral("/first/b.jpg"), {DiscFileState::Changed, 1}},
        {QStringLiteral("/second/c.jpg"), {DiscFileState::Good, 2}}};
    EXPECT_EQ(States(result), expected);
    EXPECT_TRUE(FormatDiscCheckReport(result).contains(
        QStringLiteral("CHANGED     session 1  /first/b.jpg")))
        << FormatDiscCheckReport(result).toStdString();
}

TEST_F(DiscCheckTest, TruncatedImageReportsTheCutOffFileAsUnreadableAndTheOthersAsGood)
{
    ASSERT_NO_FATAL_FAILURE(BurnTwoSessionsCutInsideC());

    const DISC_CHECK_RESULT result = Check();
    EXPECT_TRUE(result.bDamaged);
    const std::map<QString, State> states = States(result);
    EXPECT_EQ(states.at(QStringLiteral("/first/a.jpg")), State(DiscFileState::Good, 1));
    EXPECT_EQ(states.at(QStringLiteral("/first/b.jpg")), State(DiscFileState::Good, 1));
    EXPECT_EQ(states.at(QStringLiteral("/second/c.jpg")), State(DiscFileState::Unreadable, 2));
    for (const DISC_CHECK_FILE& file : result.files)
    {
        if (file.strPath == QStringLiteral("/second/c.jpg"))
        {
            // From the block the image ends in.
            EXPECT_EQ(file.nUnreadableBytes, 300000u - 100000u / 2048 * 2048);
        }
    }
    // The stretch where the image ends could not be read.
    EXPECT_TRUE(std::any_of(result.stretches.begin(), result.stretches.end(),
                            [](const DISC_READ_STRETCH& s)
                            { return s.bSlow && s.dMiBPerSecond == 0; }));
    EXPECT_TRUE(FormatDiscCheckReport(result).contains(QStringLiteral(
        "UNREADABLE  session 2  /second/c.jpg  (201696 of 300000 bytes unreadable)")))
        << FormatDiscCheckReport(result).toStdString();
}

TEST_F(DiscCheckTest, DamagedTreeIsCheckedAnywayButIsNotGood)
{
    BurnTwoSessions();
    {
        const DiscRead intact = Explore(Dvd());
        ASSERT_EQ(intact.nResult, BX_OK);
        FlipByte(DirectoryRecordOfC(intact.nValue1) + 23);
    }
    const DISC_CHECK_RESULT result = Check();
    EXPECT_TRUE(result.bDamaged);
    EXPECT_EQ(result.Count(DiscFileState::Good), 3);
    // A damaged tree may have dropped files or their MD5s.
    EXPECT_FALSE(result.AllGood());
    EXPECT_TRUE(FormatDiscCheckReport(result).contains(
        QStringLiteral("Result: The disc's file system is damaged")))
        << FormatDiscCheckReport(result).toStdString();
}

struct LostCase
{
    const char* pszName;
    bool bCut; // the image ends where session 3 starts; else the lost session's head is broken
    int nLost; // the lost session
    DISC_LOST_SESSION::Why nWhy;
};

void PrintTo(const LostCase& c, std::ostream* pOut)
{
    *pOut << c.pszName;
}

class LostSessionTest : public DiscCheckTest, public ::testing::WithParamInterface<LostCase>
{
};

TEST_P(LostSessionTest, SessionThatCannotBeReadIsLostWithItsBlocksAndTheResultIsNotGood)
{
    const LostCase& c = GetParam();
    WriteThreeSessionsWithXorriso();
    DISC_FULL_INFO info;
    ASSERT_EQ(GetDiscInfo(Dvd(), info), BX_OK);
    ASSERT_EQ(info.sessions.size(), 3u);
    const DWORD nStart3 = info.sessions[2].dwStart;
    const DWORD nLostStart = info.sessions[static_cast<size_t>(c.nLost - 1)].dwStart;
    DiscRead read = Explore(Dvd());
    ASSERT_EQ(read.nResult, BX_OK);
    // The replaced a.jpg's data lie in session 2, listed only by session 3's tree.
    FlipByte(DiscOffset(OnDisc(read, "a.jpg"), 777));
    if (c.bCut)
    {
        ASSERT_TRUE(QFile::resize(Image(), qint64(nStart3) * 2048));
    }
    else
    {
        QFile image(Image());
        ASSERT_TRUE(image.open(QIODevice::ReadWrite));
        ASSERT_TRUE(image.seek((qint64(nLostStart) + 16) * 2048 + 2)); // "CD001" -> "C\xC4001"
        ASSERT_TRUE(image.putChar('\xC4'));
    }

    const DISC_CHECK_RESULT result = Check();
    EXPECT_EQ(result.nSessions, 3);
    EXPECT_TRUE(result.bDamaged);
    EXPECT_FALSE(result.AllGood());
    ASSERT_EQ(result.lostSessions.size(), 1u);
    const DISC_LOST_SESSION& lost = result.lostSessions.front();
    EXPECT_EQ(lost.nSession, c.nLost);
    EXPECT_EQ(lost.nWhy, c.nWhy);
    // From the end of the session before it (the alignment of session starts apart).
    EXPECT_LE(lost.nFirstBlock, nLostStart);
    EXPECT_GT(lost.nFirstBlock + 32, nLostStart);
    if (!c.bCut)
    {
        EXPECT_EQ(lost.nFirstBlock + lost.nBlocks,
                  info.sessions[static_cast<size_t>(c.nLost)].dwStart);
        // The newest tree still lists the files of the lost session.
        const std::map<QString, State> states = States(result);
        EXPECT_EQ(states.at(QStringLiteral("/a.jpg")), State(DiscFileState::Changed, 2));
        EXPECT_EQ(states.at(QStringLiteral("/c.jpg")), State(DiscFileState::Good, 1));
    }
    const QString strReport = FormatDiscCheckReport(result);
    EXPECT_TRUE(strReport.contains(
        QStringLiteral("LOST        session %1  blocks %2-").arg(c.nLost).arg(lost.nFirstBlock)))
        << strReport.toStdString();
    EXPECT_TRUE(strReport.contains(QStringLiteral("1 session(s) lost.")))
        << strReport.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LostSessionTest,
    ::testing::Values(LostCase{"BrokenHead", false, 2, DISC_LOST_SESSION::Why::NoHead},
                      // The table of contents then shows one session over the whole disc.
                      LostCase{"BrokenFirstHead", false, 1, DISC_LOST_SESSION::Why::NoHead},
                      LostCase{"CutImage", true, 3, DISC_LOST_SESSION::Why::PastEnd}),
    [](const ::testing::TestParamInfo<LostCase>& info) { return std::string(info.param.pszName); });

TEST_F(DiscCheckTest, FilesReplacedOrRemovedLaterAreStillCheckedAndUnchangedOnesListedOnce)
{
    WriteThreeSessionsWithXorriso();

    const DISC_CHECK_RESULT result = Check();
    EXPECT_EQ(result.nSessions, 3);
    // A multimap, because a.jpg occurs twice: 70000 bytes in session 1 and 90000 in session 2.
    // Entries with equal keys keep the order they were added in, so the comparison also requires
    // the older version to be listed first.
    std::multimap<QString, std::pair<int, ULONGLONG>> files;
    for (const DISC_CHECK_FILE& file : result.files)
    {
        EXPECT_EQ(file.nState, DiscFileState::Good) << file.strPath.toStdString();
        files.emplace(file.strPath, std::make_pair(file.nSession, file.nSize));
    }
    const std::multimap<QString, std::pair<int, ULONGLONG>> expected = {
        {QStringLiteral("/a.jpg"), {1, 70000}},
        {QStringLiteral("/a.jpg"), {2, 90000}},
        {QStringLiteral("/b.jpg"), {1, 5000}},
        {QStringLiteral("/c.jpg"), {1, 40000}}};
    EXPECT_EQ(files, expected);
}

TEST_F(DiscCheckTest, LatinOneNamesOfOtherBurnersStayApart)
{
    // Two names that differ in a byte that is not UTF-8, written without MD5s as another burner
    // would.
    const QByteArray folder = QFile::encodeName(SourcePath(QStringLiteral("latin")));
    ASSERT_TRUE(QDir().mkpath(SourcePath(QStringLiteral("latin"))));
    for (const char* pszName : {"/Bild_\xe4.jpg", "/Bild_\xf6.jpg"})
    {
        const int fd = ::open((folder + pszName).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        const QByteArray data = Noise(3000, static_cast<quint32>(pszName[6]));
        ASSERT_EQ(::write(fd, data.constData(), size_t(data.size())), data.size());
        ::close(fd);
    }
    ASSERT_EQ(RunXorriso({QStringLiteral("-outdev"), QStringLiteral("stdio:") + Image(),
                          QStringLiteral("-map"), SourcePath(QStringLiteral("latin")),
                          QStringLiteral("/"), QStringLiteral("-commit")})
                  .nExit,
              0);
    const std::set<QString> expected = {QStringLiteral("Bild_\u00e4.jpg"),
                                        QStringLiteral("Bild_\u00f6.jpg")};

    const DiscRead read = Explore(Dvd());
    ASSERT_EQ(read.nResult, BX_OK);
    std::set<QString> listed;
    for (const auto& entry : read.files)
        listed.insert(entry.first);
    EXPECT_EQ(listed, expected);

    std::set<QString> checked;
    for (const DISC_CHECK_FILE& file : Check().files)
        checked.insert(file.strPath.mid(1));
    EXPECT_EQ(checked, expected);
}

TEST_F(DiscCheckTest, CancelStopsWithWhatWasChecked)
{
    BurnTwoSessions();
    CDiscCheck check;
    std::atomic_bool bCancel = false;
    // The first progress report sets the flag, so the run stops early. The result stays readable
    // after BX_ABORTED and holds fewer than the three files on the disc.
    EXPECT_EQ(check.Run(Dvd(), bCancel, [&](ULONGLONG, ULONGLONG) { bCancel = true; }), BX_ABORTED);
    EXPECT_TRUE(check.GetResult().bCancelled);
    EXPECT_LT(check.GetResult().files.size(), 3u);
}

TEST_F(DiscCheckTest, BlankDiscAndMissingDiscAreTold)
{
    CDiscCheck check;
    const std::atomic_bool bCancel = false;
    // A blank disc is a successful check of 0 sessions, while an empty drive is an error. Progress
    // may be null, and the same object can run again.
    EXPECT_EQ(check.Run(Dvd(), bCancel, nullptr), BX_OK);
    EXPECT_EQ(check.GetResult().nSessions, 0);
    EXPECT_TRUE(check.GetResult().files.empty());
    ASSERT_EQ(OpenTray(Dvd(), true), BX_OK);
    EXPECT_EQ(check.Run(Dvd(), bCancel, nullptr), BX_NO_MEDIUM);
}

} // namespace
