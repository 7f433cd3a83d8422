// Discs whose sessions carry recovery data, checked and restored on an emulated writer that cannot
// read some of their blocks: what the recovery data rebuilds comes back as it was, and only what
// lies beyond it is named lost.

#include "EngineTestSupport.h"

#include "CHeldDisc.h"
#include "CRecoveryEncoder.h"
#include "DiscCheck.h"
#include "DiscRestore.h"
#include "morvane/LumarchFolder.h"

#include <QDirIterator>

#include <set>

using namespace enginetest;

namespace
{

struct SessionLayout
{
    DWORD nFirst = 0; // the protected range
    DWORD nCount = 0;
    DWORD nRecoveryBlock = 0; // where the recovery file lies
    DWORD nRecoverySectors = 0;
};

// A disc image written session by session with xorriso (MD5s recorded), each session with a
// recovery file in /.lumarch that protects the session's blocks before it (the file lies last).
class RecoveryDiscTest : public ::testing::Test
{
protected:
    void TearDown() override { Stop(); }

    QString Image() const { return m_dir.filePath(QStringLiteral("disc.iso")); }
    QString Source(const QString& strRel) const
    {
        return m_dir.filePath(QStringLiteral("src/") + strRel);
    }

    // The emulated writer on the image, its blocks in ranges unreadable.
    void Start(const std::vector<std::pair<DWORD, DWORD>>& unreadable = {})
    {
        Stop();
        QString strSpec =
            QStringLiteral("dvd=%1,profile=0x1a,capacity=%2").arg(Image()).arg(64ULL * 1024 * 1024);
        for (const auto& [nFirst, nLast] : unreadable)
            strSpec += QStringLiteral(",unreadable=%1-%2").arg(nFirst).arg(nLast);
        ASSERT_EQ(Init(BX_INIT_EMULATED_ONLY, strSpec.toUtf8().constData()), BX_OK);
        m_bStarted = true;
    }
    void Stop()
    {
        if (m_bStarted)
            Deinit();
        m_bStarted = false;
    }
    BX_DEVICE_TYPE Dvd() const { return GetDevice(0); }

    // Appends a session of files (disc path -> bytes) with its recovery data at nPercent (none
    // at 0).
    SessionLayout AddSession(const std::map<QString, QByteArray>& files, int nPercent = 10)
    {
        const int nSession = ++m_nSessions;
        QStringList args = {QStringLiteral("-md5"), QStringLiteral("on"),
                            m_nSessions == 1 ? QStringLiteral("-outdev") : QStringLiteral("-dev"),
                            QStringLiteral("stdio:") + Image()};
        ULONGLONG nBytes = 0;
        for (const auto& [strPath, data] : files)
        {
            const QString strSource = Source(QStringLiteral("s%1%2").arg(nSession).arg(strPath));
            WriteFile(strSource, data);
            args << QStringLiteral("-map") << strSource << strPath;
            nBytes += static_cast<ULONGLONG>(data.size());
            m_files[strPath] = data;
        }
        // Reserved for the sectors the session may take: its files and its tree.
        const DWORD nCapacity = static_cast<DWORD>(nBytes / 2048 + files.size() + 200);
        const QString strRecovery =
            QStringLiteral("/.lumarch/recovery-%1.bin").arg(nSession, 3, 10, QLatin1Char('0'));
        if (nPercent > 0)
        {
            const QString strSource =
                Source(QStringLiteral("s%1%2").arg(nSession).arg(strRecovery));
            WriteFile(strSource, QByteArray(static_cast<qsizetype>(
                                                recovery::RecoveryFileBytes(nCapacity, nPercent)),
                                            '\0'));
            args << QStringLiteral("-map") << strSource << strRecovery;
        }
        args << QStringLiteral("-commit");
        const ToolRun run = RunXorriso(args);
        EXPECT_EQ(run.nExit, 0) << run.err.toStdString();

        Start();
        morvane::DiscSessionsContent content;
        {
            CHeldDisc disc(Dvd());
            EXPECT_EQ(disc.ReadSessions(&content), BX_OK);
        }
        Stop();
        SessionLayout layout;
        if (content.sessions.size() != static_cast<size_t>(nSession))
        {
            ADD_FAILURE() << "sessions: " << content.sessions.size();
            return layout;
        }
        layout.nFirst = content.sessions.back().dwStart;
        if (nPercent == 0)
            return layout;
        const auto it = std::find_if(content.files.begin(), content.files.end(),
                                     [&](const morvane::DiscSessionFile& f)
                                     { return f.strPath == strRecovery; });
        if (it == content.files.end())
        {
            ADD_FAILURE() << "no recovery file";
            return layout;
        }
        layout.nRecoveryBlock = it->FirstBlock();
        layout.nRecoverySectors = static_cast<DWORD>(it->nSize / 2048);
        layout.nCount = layout.nRecoveryBlock - layout.nFirst;
        for (const morvane::DiscSessionFile& file : content.files)
        {
            if (file.nSession == nSession && file.strPath != strRecovery)
            {
                EXPECT_LT(file.FirstBlock(), layout.nRecoveryBlock) << file.strPath.toStdString();
            }
        }
        EXPECT_LE(layout.nCount, nCapacity);

        // The recovery data of the blocks as written, in place of the reserved file.
        QFile image(Image());
        EXPECT_TRUE(image.open(QIODevice::ReadWrite));
        image.seek(qint64(layout.nFirst) * 2048);
        const QByteArray range = image.read(qint64(layout.nCount) * 2048);
        recovery::CRecoveryEncoder encoder(layout.nFirst, nCapacity, nPercent);
        EXPECT_TRUE(encoder.Add(range.constData(), static_cast<size_t>(range.size())));
        const QByteArray data = encoder.Finish();
        EXPECT_EQ(static_cast<ULONGLONG>(data.size()), it->nSize);
        image.seek(qint64(layout.nRecoveryBlock) * 2048);
        EXPECT_EQ(image.write(data), data.size());
        return layout;
    }

    // Photos of the given sizes as /pN/photo-i.jpg.
    static std::map<QString, QByteArray> Photos(int nSession, const std::vector<int>& sizes)
    {
        std::map<QString, QByteArray> files;
        for (size_t i = 0; i < sizes.size(); ++i)
            files[QStringLiteral("/p%1/photo-%2.jpg").arg(nSession).arg(i)] =
                Noise(sizes[i], static_cast<quint32>(nSession * 100 + i));
        return files;
    }

    void Overwrite(DWORD nFirst, DWORD nBlocks, quint32 nSeed)
    {
        QFile image(Image());
        ASSERT_TRUE(image.open(QIODevice::ReadWrite));
        ASSERT_TRUE(image.seek(qint64(nFirst) * 2048));
        image.write(Noise(qint64(nBlocks) * 2048, nSeed));
    }

    DISC_CHECK_RESULT Check()
    {
        CDiscCheck check;
        const std::atomic_bool bCancel = false;
        EXPECT_EQ(check.Run(Dvd(), bCancel, {}), BX_OK);
        return check.GetResult();
    }
    static std::map<QString, DiscFileState> States(const DISC_CHECK_RESULT& result)
    {
        std::map<QString, DiscFileState> states;
        for (const DISC_CHECK_FILE& file : result.files)
            states[file.strPath] = file.nState;
        return states;
    }

    // Restores every photo folder; path -> outcome, the files' bytes checked where Restored.
    // (The recovery files are left: the placeholder's MD5 recorded for them is not theirs.)
    std::map<QString, RESTORE_FILE_RESULT::Outcome> RestoreAll(int nExpected)
    {
        const QString strTarget = m_dir.filePath(QStringLiteral("out%1").arg(++m_nRestores));
        EXPECT_TRUE(QDir().mkpath(strTarget));
        std::vector<RESTORE_ITEM> items;
        for (int n = 1; n <= m_nSessions; ++n)
            items.push_back(RESTORE_ITEM{QStringLiteral("/p%1").arg(n), true});
        CDiscRestore restore;
        const std::atomic_bool bCancel = false;
        EXPECT_EQ(restore.Run(Dvd(), items, strTarget, bCancel, {}, {}), nExpected);
        std::map<QString, RESTORE_FILE_RESULT::Outcome> outcomes;
        for (const RESTORE_FILE_RESULT& r : restore.GetResults())
        {
            if (r.strDiscPath.startsWith(QLatin1String("/.lumarch")))
                continue;
            outcomes[r.strDiscPath] = r.nOutcome;
            if (r.nOutcome == RESTORE_FILE_RESULT::Outcome::Restored)
            {
                EXPECT_EQ(ReadAll(r.strLocalPath), m_files[r.strDiscPath])
                    << r.strDiscPath.toStdString();
            }
        }
        return outcomes;
    }

    QTemporaryDir m_dir;
    bool m_bStarted = false;
    int m_nSessions = 0;
    int m_nRestores = 0;
    std::map<QString, QByteArray> m_files; // every photo written, by disc path
};

using Outcome = RESTORE_FILE_RESULT::Outcome;

// Sessions burned by the program with their recovery data, a stretch of the newest lost later:
// the check finds every file good or repaired, the restore gives every photo back.
TEST_F(RecoveryDiscTest, BurnedSessionsLoseAStretchAndEveryPhotoComesBack)
{
    Start();
    auto pRoot = MakeRoot();
    for (int nSession = 1; nSession <= 2; ++nSession)
    {
        for (const auto& [strPath, data] : Photos(nSession, {400000, 250000, 90000, 310000}))
        {
            WriteFile(Source(strPath.mid(1)), data);
            m_files[strPath] = data;
        }
        AddLocal(pRoot.get(), Source(QStringLiteral("p%1").arg(nSession)));
        AddBurnGroup(0);
        RemoveAllWriter(0);
        ASSERT_EQ(AddWriter(0, Dvd()), BX_OK);
        DWORD dwFree = 0;
        ASSERT_EQ(GetFreeDiscSpace(Dvd(), &dwFree, true), BX_OK);
        ASSERT_EQ(PHOTO_MANAGER::PrepareSession(MakeVolumeInfo(QStringLiteral("rec")),
                                                ZEL_FS_ISO_JOLIET_RR, -1),
                  BX_OK);
        BurnLog log;
        SESSION_WRITE write;
        write.group = 0;
        write.pRoot = pRoot.get();
        write.dwFreeBlocks = dwFree;
        write.pfnStatus = &BurnLog::OnStatus;
        write.pfnError = &BurnLog::OnError;
        write.pContext = &log;
        write.nRecoveryPercent = 10;
        ASSERT_EQ(PHOTO_MANAGER::WriteSession(write), BX_OK);
        PHOTO_MANAGER::Deinit();
        RemoveAllWriter(0);
        pRoot->SetOnDisc(true, true);
    }
    m_nSessions = 2;
    // The newest session's protected range, from its recovery file's header.
    morvane::DiscSessionsContent content;
    {
        CHeldDisc disc(Dvd());
        ASSERT_EQ(disc.ReadSessions(&content), BX_OK);
    }
    const auto it = std::find_if(content.files.begin(), content.files.end(),
                                 [](const morvane::DiscSessionFile& f)
                                 { return f.strPath == morvane::RecoveryFilePath(2); });
    ASSERT_NE(it, content.files.end());
    const QByteArray image = ReadAll(Image());
    recovery::RecoveryGeometry geometry;
    ASSERT_TRUE(recovery::ReadRecoveryHeader(
        reinterpret_cast<const unsigned char*>(image.constData()) + qint64(it->FirstBlock()) * 2048,
        &geometry));
    const DWORD nFrom = geometry.nFirstBlock + geometry.nCount / 3;
    Start({{nFrom, nFrom + geometry.nCount / 20 - 1}});

    const DISC_CHECK_RESULT result = Check();
    EXPECT_TRUE(result.AllGood()) << FormatDiscCheckReport(result).toStdString();
    ASSERT_EQ(result.recovery.size(), 2u);
    EXPECT_EQ(result.recovery[1].nSession, 2);
    EXPECT_EQ(result.recovery[1].nRepaired, geometry.nCount / 20);
    EXPECT_EQ(result.recovery[0].nRepaired, 0u);
    EXPECT_GT(result.Margin(), 0);
    EXPECT_GE(result.Count(DiscFileState::Repaired), 1);
    for (const DISC_CHECK_FILE& file : result.files)
    {
        EXPECT_TRUE(file.nState == DiscFileState::Good || file.nState == DiscFileState::Repaired)
            << file.strPath.toStdString();
    }
    for (const auto& [strPath, nOutcome] : RestoreAll(BX_OK))
        EXPECT_EQ(nOutcome, Outcome::Restored) << strPath.toStdString();
}

TEST_F(RecoveryDiscTest, ContiguousFivePercentUnreadableChecksRepairedAndRestoresEveryFile)
{
    const SessionLayout layout =
        AddSession(Photos(1, {150000, 90000, 300000, 64000, 210000, 120000, 5000, 180000}));
    ASSERT_GT(layout.nCount, 400u);
    // 5% of the session's sectors, in its middle.
    const DWORD nLost = layout.nCount / 20;
    const DWORD nFrom = layout.nFirst + layout.nCount / 2;
    Start({{nFrom, nFrom + nLost - 1}});

    const DISC_CHECK_RESULT result = Check();
    EXPECT_TRUE(result.AllGood());
    ASSERT_EQ(result.recovery.size(), 1u);
    EXPECT_EQ(result.recovery[0].nSession, 1);
    EXPECT_TRUE(result.recovery[0].bUsable);
    EXPECT_EQ(result.recovery[0].nRepaired, nLost);
    EXPECT_EQ(result.recovery[0].nLost, 0u);
    EXPECT_GT(result.Margin(), 0);
    int nRepaired = 0;
    for (const DISC_CHECK_FILE& file : result.files)
    {
        if (file.bRecoveryFile)
        {
            EXPECT_EQ(file.nState, DiscFileState::Good);
            continue;
        }
        EXPECT_TRUE(file.nState == DiscFileState::Good || file.nState == DiscFileState::Repaired)
            << file.strPath.toStdString();
        nRepaired += file.nState == DiscFileState::Repaired;
    }
    EXPECT_GE(nRepaired, 1);
    const QString strReport = FormatDiscCheckReport(result);
    EXPECT_TRUE(strReport.contains(QStringLiteral("REPAIRED  ")));
    EXPECT_TRUE(strReport.contains(
        QStringLiteral("Margin: the disc can lose %1 more sector(s)").arg(result.Margin())))
        << strReport.toStdString();

    for (const auto& [strPath, nOutcome] : RestoreAll(BX_OK))
        EXPECT_EQ(nOutcome, Outcome::Restored) << strPath.toStdString();
}

TEST_F(RecoveryDiscTest, ScatteredUnreadableAndWrongSectorsAreRepaired)
{
    const SessionLayout layout = AddSession(Photos(1, {250000, 250000, 250000, 100000}));
    // A few unreadable blocks here and there, and a stretch of file data that reads wrong.
    std::vector<std::pair<DWORD, DWORD>> unreadable;
    for (DWORD n = layout.nFirst + 30; n < layout.nFirst + layout.nCount; n += 61)
        unreadable.emplace_back(n, n);
    Overwrite(layout.nFirst + layout.nCount / 3, 4, 9);
    Start(unreadable);

    const DISC_CHECK_RESULT result = Check();
    EXPECT_TRUE(result.AllGood()) << FormatDiscCheckReport(result).toStdString();
    ASSERT_EQ(result.recovery.size(), 1u);
    EXPECT_EQ(result.recovery[0].nRepaired, unreadable.size() + 4);
    for (const auto& [strPath, nState] : States(result))
        EXPECT_NE(nState, DiscFileState::Unreadable) << strPath.toStdString();
    EXPECT_GE(result.Count(DiscFileState::Repaired), 3);

    for (const auto& [strPath, nOutcome] : RestoreAll(BX_OK))
        EXPECT_EQ(nOutcome, Outcome::Restored) << strPath.toStdString();
}

TEST_F(RecoveryDiscTest, DamageBeyondTheDataNamesTheLostFilesAndRestoresTheRest)
{
    // Five photos of 40 blocks each (the tree before them); a quarter of the range unreadable
    // where the first two lie.
    const SessionLayout layout = AddSession(Photos(1, {81920, 81920, 81920, 81920, 81920}));
    Start();
    std::map<QString, DWORD> blocks;
    {
        CHeldDisc disc(Dvd());
        morvane::DiscSessionsContent content;
        ASSERT_EQ(disc.ReadSessions(&content), BX_OK);
        for (const morvane::DiscSessionFile& file : content.files)
            blocks[file.strPath] = file.FirstBlock();
    }
    const DWORD nFrom = blocks[QStringLiteral("/p1/photo-0.jpg")];
    const DWORD nTo = blocks[QStringLiteral("/p1/photo-1.jpg")] + 39;
    ASSERT_GT((nTo - nFrom + 1) * 10, layout.nCount); // more than the parity covers
    Start({{nFrom, nTo}});

    const DISC_CHECK_RESULT result = Check();
    EXPECT_FALSE(result.AllGood());
    ASSERT_EQ(result.recovery.size(), 1u);
    EXPECT_GT(result.recovery[0].nLost, 0u);
    EXPECT_EQ(result.Margin(), 0);
    const std::map<QString, DiscFileState> states = States(result);
    for (const char* psz : {"/p1/photo-0.jpg", "/p1/photo-1.jpg"})
        EXPECT_EQ(states.at(QString::fromLatin1(psz)), DiscFileState::Unreadable) << psz;
    for (const char* psz : {"/p1/photo-2.jpg", "/p1/photo-3.jpg", "/p1/photo-4.jpg"})
        EXPECT_EQ(states.at(QString::fromLatin1(psz)), DiscFileState::Good) << psz;

    const std::map<QString, Outcome> outcomes = RestoreAll(BX_ERR_READ);
    for (const char* psz : {"/p1/photo-0.jpg", "/p1/photo-1.jpg"})
        EXPECT_EQ(outcomes.at(QString::fromLatin1(psz)), Outcome::Partial) << psz;
    for (const char* psz : {"/p1/photo-2.jpg", "/p1/photo-3.jpg", "/p1/photo-4.jpg"})
        EXPECT_EQ(outcomes.at(QString::fromLatin1(psz)), Outcome::Restored) << psz;
}

TEST_F(RecoveryDiscTest, DamagedRecoveryFileStillRepairsWhatItCan)
{
    const SessionLayout layout = AddSession(Photos(1, {200000, 200000, 200000, 200000, 200000}));
    ASSERT_GT(layout.nRecoverySectors, 20u);
    // The file's header and the start of its table, four sectors of its parity, and 2% of
    // the range.
    const DWORD nLost = layout.nCount / 50;
    const DWORD nFrom = layout.nFirst + layout.nCount / 2;
    const DWORD nParity = layout.nRecoveryBlock + layout.nRecoverySectors / 2;
    Start({{layout.nRecoveryBlock, layout.nRecoveryBlock + 6},
           {nParity, nParity + 3},
           {nFrom, nFrom + nLost - 1}});

    const DISC_CHECK_RESULT result = Check();
    ASSERT_EQ(result.recovery.size(), 1u);
    EXPECT_TRUE(result.recovery[0].bUsable);
    EXPECT_EQ(result.recovery[0].nLostFileSectors, 11u);
    EXPECT_EQ(result.recovery[0].nRepaired, nLost);
    for (const DISC_CHECK_FILE& file : result.files)
    {
        if (file.bRecoveryFile)
        {
            EXPECT_EQ(file.nState, DiscFileState::Unreadable);
            EXPECT_EQ(file.nUnreadableBytes, 11u * 2048);
        }
        else
        {
            EXPECT_NE(file.nState, DiscFileState::Unreadable) << file.strPath.toStdString();
        }
    }
    for (const auto& [strPath, nOutcome] : RestoreAll(BX_OK))
        EXPECT_EQ(nOutcome, Outcome::Restored) << strPath.toStdString();
}

TEST_F(RecoveryDiscTest, SessionsRepairIndependentlyAndOnesWithoutDataCheckAsBefore)
{
    // Sessions 1 and 3 damaged within their data's reach, session 2 beyond it, session 4 has
    // none.
    std::vector<SessionLayout> layouts;
    for (int n = 1; n <= 4; ++n)
        layouts.push_back(AddSession(Photos(n, {120000, 120000, 120000}), n == 4 ? 0 : 10));
    const auto middle = [](const SessionLayout& l, DWORD nShare)
    {
        const DWORD nFrom = l.nFirst + l.nCount / 2;
        return std::pair<DWORD, DWORD>(nFrom, nFrom + l.nCount / nShare - 1);
    };
    Start({middle(layouts[0], 20),
           middle(layouts[1], 4),
           middle(layouts[2], 25),
           {layouts[3].nFirst + 60, layouts[3].nFirst + 62}});

    const DISC_CHECK_RESULT result = Check();
    ASSERT_EQ(result.recovery.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(result.recovery[static_cast<size_t>(i)].nSession, i + 1);
    EXPECT_EQ(result.recovery[0].nLost, 0u);
    EXPECT_GT(result.recovery[1].nLost, 0u);
    EXPECT_EQ(result.recovery[2].nLost, 0u);
    EXPECT_GT(result.recovery[0].nMargin, 0u);
    EXPECT_EQ(result.recovery[1].nMargin, 0u);
    EXPECT_EQ(result.Margin(), 0);
    std::map<int, std::set<DiscFileState>> bySession;
    for (const DISC_CHECK_FILE& file : result.files)
    {
        if (!file.bRecoveryFile)
            bySession[file.nSession].insert(file.nState);
    }
    EXPECT_EQ(bySession[1].count(DiscFileState::Unreadable), 0u);
    EXPECT_EQ(bySession[1].count(DiscFileState::Repaired), 1u);
    EXPECT_EQ(bySession[2].count(DiscFileState::Unreadable), 1u);
    EXPECT_EQ(bySession[3].count(DiscFileState::Unreadable), 0u);
    EXPECT_EQ(bySession[3].count(DiscFileState::Repaired), 1u);
    EXPECT_EQ(bySession[4],
              std::set<DiscFileState>({DiscFileState::Good, DiscFileState::Unreadable}));

    for (const auto& [strPath, nOutcome] : RestoreAll(BX_ERR_READ))
    {
        const bool bBeyond =
            strPath.startsWith(QLatin1String("/p2/")) || strPath.startsWith(QLatin1String("/p4/"));
        if (!bBeyond)
        {
            EXPECT_EQ(nOutcome, Outcome::Restored) << strPath.toStdString();
        }
    }
}

TEST_F(RecoveryDiscTest, CancelledCheckAndRestoreStopWhileTheRecoveryDataIsRead)
{
    // One photo, damaged: the restore meets the damage with its first file.
    const SessionLayout layout = AddSession(Photos(1, {900000}));
    const DWORD nFrom = layout.nFirst + layout.nCount / 2;
    Start({{nFrom, nFrom + layout.nCount / 20}});
    // The check stops at its first report, which comes while the recovery file is read.
    std::atomic_bool bCancel = false;
    CDiscCheck check;
    EXPECT_EQ(check.Run(Dvd(), bCancel, [&](ULONGLONG, ULONGLONG) { bCancel = true; }), BX_ABORTED);
    EXPECT_TRUE(check.GetResult().bCancelled);
    EXPECT_TRUE(check.GetResult().recovery.empty());

    // The restore stops when its damaged file sends it to the recovery data, and leaves the
    // file out.
    const QString strTarget = m_dir.filePath(QStringLiteral("cancelled"));
    ASSERT_TRUE(QDir().mkpath(strTarget));
    bCancel = false;
    CDiscRestore restore;
    EXPECT_EQ(restore.Run(Dvd(), {RESTORE_ITEM{QStringLiteral("/p1"), true}}, strTarget, bCancel,
                          [&](ULONGLONG nDone, ULONGLONG, const QString&)
                          {
                              if (nDone > 0)
                                  bCancel = true;
                          },
                          {}),
              BX_ABORTED);
    QDirIterator files(strTarget, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    EXPECT_FALSE(files.hasNext()) << files.next().toStdString();
}

// lumarch-check --repair on an image whose sectors read wrong: the first session's within its
// data's reach, the second's beyond it. The image it writes is the undamaged one but for the
// blocks nothing could rebuild, and the files in them are named.
TEST_F(RecoveryDiscTest, RepairedImageMatchesTheUndamagedOneWhereRepairable)
{
    const SessionLayout first = AddSession(Photos(1, {150000, 150000, 150000, 150000}));
    const SessionLayout second = AddSession(Photos(2, {100000, 100000, 100000}));
    const QByteArray good = ReadAll(Image());
    const DWORD nFrom1 = first.nFirst + first.nCount / 2;
    const DWORD nCount1 = first.nCount / 20;
    const DWORD nFrom2 = second.nFirst + second.nCount / 2;
    const DWORD nCount2 = second.nCount / 4;
    Overwrite(nFrom1, nCount1, 5);
    Overwrite(nFrom2, nCount2, 6);

    const QString strOut = m_dir.filePath(QStringLiteral("repaired.iso"));
    const ToolRun run = RunProgram(QStringLiteral(LUMARCH_CHECK_PROGRAM),
                                   {QStringLiteral("--repair"), strOut, Image()});
    const QString strOutput = QString::fromUtf8(run.out);
    EXPECT_EQ(run.nExit, 1) << run.err.toStdString();
    EXPECT_TRUE(strOutput.contains(
        QStringLiteral("%1 rebuilt from the recovery data of 2 session(s)").arg(nCount1)))
        << run.out.toStdString();
    EXPECT_TRUE(strOutput.contains(QStringLiteral("LOST        /p2/"))) << run.out.toStdString();
    EXPECT_FALSE(strOutput.contains(QStringLiteral("LOST        /p1/")));
    const QByteArray repaired = ReadAll(strOut);
    ASSERT_GE(repaired.size(), qint64(second.nRecoveryBlock + second.nRecoverySectors) * 2048);
    EXPECT_EQ(repaired.left(qint64(nFrom2) * 2048), good.left(qint64(nFrom2) * 2048));
    const qint64 nAfter = qint64(nFrom2 + nCount2) * 2048;
    // (The image file may run on past the last session, with nothing of the disc's in it.)
    EXPECT_EQ(repaired.mid(nAfter), good.mid(nAfter, repaired.size() - nAfter));
    // The image itself is only read.
    EXPECT_NE(ReadAll(Image()), good);

    EXPECT_EQ(RunProgram(QStringLiteral(LUMARCH_CHECK_PROGRAM),
                         {QStringLiteral("--repair"), Image(), Image()})
                  .nExit,
              2);
}

} // namespace
