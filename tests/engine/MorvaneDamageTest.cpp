// Discs that are not what they should be: images cut short, a damaged directory record, discs
// other programs wrote without MD5s. What can be read is read, what is missing fails, and a
// damaged disc is never written to.

#include "EngineTestSupport.h"

#include <algorithm>

using namespace enginetest;

namespace
{

using DamageTest = TwoSessionFixture;

// Reads every file of the tree and compares it with its local copy: what verification does.
void ExpectFilesReadBack(BX_DEVICE_TYPE dev, std::map<QString, CFileNode*>& files,
                         const std::map<QString, QString>& locals)
{
    CParseDisc parser(nullptr);
    ASSERT_EQ(parser.Init(dev, -1), BX_OK);
    for (const auto& [strPath, strLocal] : locals)
    {
        SCOPED_TRACE(strPath.toStdString());
        CFileNode* pNode = files[strPath];
        ASSERT_NE(pNode, nullptr);
        int nResult = -1;
        EXPECT_EQ(ReadBack(parser, pNode, &nResult), ReadAll(strLocal));
        EXPECT_EQ(nResult, BX_OK);
    }
}

struct Cut
{
    const char* pszName;
    const char* pszFile; // the cut lies inside this file's data
    qint64 nAt;          // byte of that file where the image ends
    // Readable sessions that remain: start and blocks.
    std::vector<std::pair<DWORD, DWORD>> sessions;
};

void PrintTo(const Cut& cut, std::ostream* pOut)
{
    *pOut << cut.pszName;
}

class ShortImageTest : public DamageTest, public ::testing::WithParamInterface<Cut>
{
};

TEST_P(ShortImageTest, ReadsFailWhereTheImageEndsAndOnlyReadableSessionsAreReported)
{
    const Cut& cut = GetParam();
    BurnTwoSessions();
    DiscRead before = Explore(Dvd());
    ASSERT_EQ(before.nResult, BX_OK);
    CFileNode* pCut = before.files[QString::fromLatin1(cut.pszFile)];
    ASSERT_NE(pCut, nullptr);
    const QByteArray local = ReadAll(SourcePath(QString::fromLatin1(cut.pszFile)));
    ASSERT_TRUE(QFile::resize(Image(), DiscOffset(pCut, cut.nAt)));

    // The tree was read before the disc went short, as verification reads it.
    CParseDisc parser(nullptr);
    ASSERT_EQ(parser.Init(Dvd(), -1), BX_OK);
    int nResult = -1;
    const QByteArray back = ReadBack(parser, pCut, &nResult);
    EXPECT_EQ(nResult, BX_ERR_READ);
    EXPECT_LE(back.size(), cut.nAt);
    EXPECT_EQ(back, local.left(back.size()));
    // A single piece that runs over the end fails too and reports what came before it.
    const ULONGLONG nPiece = static_cast<ULONGLONG>(cut.nAt) / 65536 * 65536;
    std::vector<char> buffer(65536);
    DWORD nGot = 99;
    EXPECT_EQ(parser.Read(pCut, buffer.data(), 65536, nPiece, &nGot), BX_ERR_READ);
    EXPECT_EQ(nGot, 0u);
    QString strKey = QStringLiteral("stale");
    EXPECT_EQ(PHOTO_MANAGER::ComputeFileKey(Dvd(), pCut, &strKey, nullptr, nullptr), BX_ERR_READ);
    EXPECT_TRUE(strKey.isEmpty());

    DISC_FULL_INFO info;
    ASSERT_EQ(GetDiscInfo(Dvd(), info), BX_OK);
    std::vector<std::pair<DWORD, DWORD>> sessions;
    for (const SESSION_INFO& session : info.sessions)
        sessions.emplace_back(session.dwStart, session.dwBlocks);
    EXPECT_EQ(sessions, cut.sessions);
    EXPECT_EQ(+info.dwSessionCount, cut.sessions.size());
    ASSERT_EQ(info.tracks.size(), cut.sessions.size());
    for (size_t i = 0; i < info.tracks.size(); ++i)
    {
        EXPECT_EQ(info.tracks[i].dwStart, cut.sessions[i].first);
        EXPECT_EQ(info.tracks[i].dwBlocks, cut.sessions[i].second);
        EXPECT_EQ(info.tracks[i].dwSession, i + 1);
    }
    EXPECT_EQ(+info.dwLastSessionStart, cut.sessions.back().first);
    MMC_DISC_INFO mmc;
    ASSERT_EQ(GetDiscInfo(Dvd(), mmc), BX_OK);
    EXPECT_EQ(mmc.byData[4], cut.sessions.size());
}

// Session 1 lies in blocks 32-127, session 2 (with c.jpg) from block 128 on.
INSTANTIATE_TEST_SUITE_P(
    Cuts, ShortImageTest,
    ::testing::Values(Cut{"InsideTheNewestSession", "second/c.jpg", 100000, {{32, 96}, {128, 82}}},
                      // Only the file's last byte is missing, inside its last block.
                      Cut{"BeforeTheLastByte", "second/c.jpg", 299999, {{32, 96}, {128, 180}}},
                      Cut{"InsideTheFirstSession", "first/a.jpg", 50000, {{32, 56}}}),
    [](const ::testing::TestParamInfo<Cut>& info) { return std::string(info.param.pszName); });

TEST_F(DamageTest, ShortImageStillGivesItsTreeAndTheFilesItHolds)
{
    ASSERT_NO_FATAL_FAILURE(BurnTwoSessionsCutInsideC());

    DiscRead read = Explore(Dvd());
    ASSERT_EQ(read.nResult, BX_OK);
    EXPECT_TRUE(read.info.bDamaged);
    EXPECT_EQ(read.nValue1, 128);
    EXPECT_EQ(read.nValue2, 2);
    ASSERT_EQ(read.files.size(), 3u);
    ExpectFilesReadBack(
        Dvd(), read.files,
        {{QStringLiteral("first/a.jpg"), SourcePath(QStringLiteral("first/a.jpg"))},
         {QStringLiteral("first/b.jpg"), SourcePath(QStringLiteral("first/b.jpg"))}});
    CParseDisc parser(nullptr);
    ASSERT_EQ(parser.Init(Dvd(), -1), BX_OK);
    int nResult = -1;
    ReadBack(parser, read.files[QStringLiteral("second/c.jpg")], &nResult);
    EXPECT_EQ(nResult, BX_ERR_READ);

    // Nothing is appended after a gap of missing blocks.
    const QByteArray imageBefore = ReadAll(Image());
    WriteFile(SourcePath(QStringLiteral("third/d.jpg")), Noise(1000, 54));
    auto pRoot = MakeRoot();
    AddLocal(pRoot.get(), SourcePath(QStringLiteral("third")));
    EXPECT_EQ(Burn(Dvd(), pRoot.get(), QStringLiteral("third")), BX_ERR_DISC_DAMAGED);
    EXPECT_EQ(ReadAll(Image()), imageBefore);
}

TEST_F(DamageTest, DamagedDirectoryRecordIsReadButNeverWritten)
{
    BurnTwoSessions();
    const std::map<QString, QString> locals = {
        {QStringLiteral("first/a.jpg"), SourcePath(QStringLiteral("first/a.jpg"))},
        {QStringLiteral("first/b.jpg"), SourcePath(QStringLiteral("first/b.jpg"))},
        {QStringLiteral("second/c.jpg"), SourcePath(QStringLiteral("second/c.jpg"))}};
    {
        const DiscRead intact = Explore(Dvd());
        ASSERT_EQ(intact.nResult, BX_OK);
        EXPECT_FALSE(intact.info.bDamaged);
        EXPECT_EQ(intact.info.nFilesWithoutKey, 0);
        // The seconds of the recording time: the tree's checksum no longer matches, and
        // nothing else changes.
        FlipByte(DirectoryRecordOfC(intact.nValue1) + 23);
    }

    DiscRead read = Explore(Dvd());
    ASSERT_EQ(read.nResult, BX_OK);
    EXPECT_TRUE(read.info.bDamaged);
    EXPECT_EQ(read.strLabel, QStringLiteral("second"));
    ASSERT_EQ(read.files.size(), locals.size());
    // Each file still carries its own recorded MD5, and its bytes match it.
    for (const auto& [strPath, strLocal] : locals)
        EXPECT_EQ(read.files[strPath]->m_strOriginKey, FileMd5(strLocal)) << strPath.toStdString();
    ExpectFilesReadBack(Dvd(), read.files, locals);

    CParseDisc parser(nullptr);
    ASSERT_EQ(parser.Init(Dvd(), -1), BX_OK);
    EXPECT_FALSE(parser.IsDamaged());
    auto pParsed = MakeRoot();
    ASSERT_EQ(parser.Parse(pParsed.get()), BX_OK);
    EXPECT_TRUE(parser.IsDamaged());

    const QByteArray imageBefore = ReadAll(Image());
    WriteFile(SourcePath(QStringLiteral("third/d.jpg")), Noise(1000, 55));
    AddLocal(read.pRoot.get(), SourcePath(QStringLiteral("third")));
    BurnLog log;
    EXPECT_EQ(Burn(Dvd(), read.pRoot.get(), QStringLiteral("third"), &log), BX_ERR_DISC_DAMAGED);
    EXPECT_EQ(log.errors, std::vector<int>{BX_ERR_DISC_DAMAGED});
    EXPECT_EQ(std::count(log.statuses.begin(), log.statuses.end(), BX_STATUS_WRITING), 0);
    EXPECT_EQ(GetErrorCode(Dvd()), BX_ERR_DISC_DAMAGED);
    EXPECT_EQ(ReadAll(Image()), imageBefore);
}

// What the key callbacks saw.
struct KeyProgress
{
    std::vector<std::pair<ULONGLONG, ULONGLONG>> calls;
    int nAnswer = 0;

    static int OnProgress(void* pContext, ULONGLONG nDone, ULONGLONG nTotal)
    {
        auto* pProgress = static_cast<KeyProgress*>(pContext);
        pProgress->calls.emplace_back(nDone, nTotal);
        return pProgress->nAnswer;
    }
};

class OtherProgramTest : public DamageTest
{
protected:
    // The disc as another program writes it: Rock Ridge, no MD5s.
    void WriteWithXorriso()
    {
        WriteFile(SourcePath(QStringLiteral("old/photos/x.jpg")), Noise(1500000, 56));
        WriteFile(SourcePath(QStringLiteral("old/y.jpg")), Noise(3000, 57));
        const ToolRun run = RunXorriso(
            {QStringLiteral("-md5"), QStringLiteral("off"), QStringLiteral("-outdev"),
             QStringLiteral("stdio:") + Image(), QStringLiteral("-volid"), QStringLiteral("OLD"),
             QStringLiteral("-map"), SourcePath(QStringLiteral("old")), QStringLiteral("/")});
        ASSERT_EQ(run.nExit, 0) << run.err.toStdString();
    }

    const std::map<QString, QString> m_old = {
        {QStringLiteral("photos/x.jpg"), SourcePath(QStringLiteral("old/photos/x.jpg"))},
        {QStringLiteral("y.jpg"), SourcePath(QStringLiteral("old/y.jpg"))}};
};

TEST_F(OtherProgramTest, KeysOfFilesWithoutMd5AreReadFromTheDisc)
{
    WriteWithXorriso();
    DiscRead read = Explore(Dvd());
    ASSERT_EQ(read.nResult, BX_OK);
    ASSERT_EQ(read.files.size(), 2u);
    EXPECT_FALSE(read.info.bDamaged);
    EXPECT_EQ(read.info.nFilesWithoutKey, 2);
    EXPECT_EQ(read.strLabel, QStringLiteral("OLD"));
    for (const auto& [strPath, pNode] : read.files)
        EXPECT_TRUE(pNode->m_strOriginKey.isEmpty()) << strPath.toStdString();
    // No key is no key: it matches nothing, least of all the root.
    EXPECT_TRUE(read.pRoot->FindAllByOriginKey(QString()).empty());

    // One file's key, whatever it has recorded.
    CFileNode* pX = read.files[QStringLiteral("photos/x.jpg")];
    KeyProgress one;
    QString strKey;
    ASSERT_EQ(PHOTO_MANAGER::ComputeFileKey(Dvd(), pX, &strKey, &KeyProgress::OnProgress, &one),
              BX_OK);
    EXPECT_EQ(strKey, FileMd5(m_old.at(QStringLiteral("photos/x.jpg"))));
    EXPECT_TRUE(pX->m_strOriginKey.isEmpty());
    ASSERT_FALSE(one.calls.empty());
    EXPECT_EQ(one.calls.back(), std::make_pair(pX->m_nSize, pX->m_nSize));

    // Cancelled at once: no file gets a key.
    KeyProgress cancelled;
    cancelled.nAnswer = BX_ABORTED;
    EXPECT_EQ(PHOTO_MANAGER::ComputeMissingKeys(Dvd(), read.pRoot.get(), &KeyProgress::OnProgress,
                                                &cancelled),
              BX_ABORTED);
    EXPECT_EQ(cancelled.calls.size(), 1u);
    for (const auto& [strPath, pNode] : read.files)
        EXPECT_TRUE(pNode->m_strOriginKey.isEmpty()) << strPath.toStdString();

    KeyProgress all;
    ASSERT_EQ(
        PHOTO_MANAGER::ComputeMissingKeys(Dvd(), read.pRoot.get(), &KeyProgress::OnProgress, &all),
        BX_OK);
    for (const auto& [strPath, strLocal] : m_old)
        EXPECT_EQ(read.files[strPath]->m_strOriginKey, FileMd5(strLocal)) << strPath.toStdString();
    const ULONGLONG nTotal = 1500000 + 3000;
    ASSERT_FALSE(all.calls.empty());
    EXPECT_EQ(all.calls.back(), std::make_pair(nTotal, nTotal));
    EXPECT_TRUE(std::is_sorted(all.calls.begin(), all.calls.end()));
    // More than one step for a file of more than one piece.
    EXPECT_GT(all.calls.size(), 3u);
    EXPECT_EQ(read.pRoot->FindAllByOriginKey(FileMd5(m_old.at(QStringLiteral("y.jpg")))),
              std::vector<CFileNode*>{read.files[QStringLiteral("y.jpg")]});
    // The drive is free again.
    EXPECT_EQ(OpenTray(Dvd(), true), BX_OK);
}

TEST_F(OtherProgramTest, AppendingRecordsTheMd5sOfTheOldFiles)
{
    WriteWithXorriso();
    DiscRead read = Explore(Dvd());
    ASSERT_EQ(read.nResult, BX_OK);
    WriteFile(SourcePath(QStringLiteral("new/z.jpg")), Noise(20000, 58));
    AddLocal(read.pRoot.get(), SourcePath(QStringLiteral("new")));

    // The user may cancel while the old files are read, before anything is written.
    const QByteArray imageBefore = ReadAll(Image());
    BurnLog cancelled;
    int nCalls = 0;
    cancelled.answer = [&nCalls](const STATUS_CALLBACK_PARAM&)
    { return ++nCalls == 2 ? BX_ABORTED : 0; };
    EXPECT_EQ(Burn(Dvd(), read.pRoot.get(), QStringLiteral("next"), &cancelled), BX_ABORTED);
    EXPECT_EQ(cancelled.statuses, (std::vector<DWORD>{BX_STATUS_PHASE, BX_STATUS_PHASE}));
    EXPECT_EQ(ReadAll(Image()), imageBefore);

    ASSERT_EQ(Burn(Dvd(), read.pRoot.get(), QStringLiteral("next")), BX_OK);

    DiscRead again = Explore(Dvd());
    ASSERT_EQ(again.nResult, BX_OK);
    EXPECT_EQ(again.info.nFilesWithoutKey, 0);
    std::map<QString, QString> expected = m_old;
    expected[QStringLiteral("new/z.jpg")] = SourcePath(QStringLiteral("new/z.jpg"));
    ASSERT_EQ(again.files.size(), expected.size());
    for (const auto& [strPath, strLocal] : expected)
        EXPECT_EQ(again.files[strPath]->m_strOriginKey, FileMd5(strLocal)) << strPath.toStdString();
    ExpectFilesReadBack(Dvd(), again.files, expected);
    const std::map<QString, QString> md5s = XorrisoMd5s(Image());
    for (const auto& [strPath, strLocal] : expected)
        EXPECT_EQ(md5s.count(strPath) ? md5s.at(strPath) : QString(), FileMd5(strLocal))
            << strPath.toStdString();
    QByteArray report;
    EXPECT_TRUE(XorrisoCheckMd5(Image(), &report)) << report.toStdString();
}

} // namespace
