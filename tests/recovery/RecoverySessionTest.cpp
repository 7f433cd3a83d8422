// Recovery data written into every session: burned to an emulated writer, read back from the
// image, the recovery file's header must name exactly the session's file data and its parity
// must rebuild sectors blanked or flipped in a copy of the image.

#include "EngineTestSupport.h"

#include "CRecoveryRepairer.h"
#include "brenix/CDriveSession.h"
#include "morvane/DiscSessions.h"
#include "morvane/LumarchFolder.h"

using namespace enginetest;
using recovery::CRecoveryRepairer;

namespace
{

constexpr qsizetype kBlock = 2048;

class RecoverySessionTest : public EngineFixture
{
protected:
    void SetUp() override { StartEngine({Writer{QStringLiteral("dvd")}}); }

    BX_DEVICE_TYPE Dvd() const { return Device(QStringLiteral("dvd")); }

    // One burn as the burn worker runs it, with the recovery data and own files given.
    int BurnWith(CFileNode* pRoot, int nPercent,
                 std::vector<std::pair<QByteArray, QByteArray>> ownFiles = {},
                 DWORD dwFreeBlocks = 0, BurnLog* pLog = nullptr)
    {
        BurnLog local;
        AddBurnGroup(0);
        RemoveAllWriter(0);
        int nResult = AddWriter(0, Dvd());
        DWORD dwFree = 0;
        if (nResult == BX_OK)
            nResult = GetFreeDiscSpace(Dvd(), &dwFree, true);
        if (nResult == BX_OK)
            nResult = PHOTO_MANAGER::PrepareSession(MakeVolumeInfo(QStringLiteral("rec")),
                                                    ZEL_FS_ISO_JOLIET_RR, -1);
        SESSION_WRITE write;
        write.group = 0;
        write.pRoot = pRoot;
        write.dwFreeBlocks = dwFreeBlocks ? dwFreeBlocks : dwFree;
        write.pfnStatus = &BurnLog::OnStatus;
        write.pfnError = &BurnLog::OnError;
        write.pContext = pLog ? pLog : &local;
        write.nRecoveryPercent = nPercent;
        write.ownFiles = std::move(ownFiles);
        if (nResult == BX_OK)
            nResult = PHOTO_MANAGER::WriteSession(write);
        PHOTO_MANAGER::Deinit();
        RemoveAllWriter(0);
        return nResult;
    }

    // Adds fresh photos below strFolder and returns a compilation with the disc's tree plus them.
    std::unique_ptr<CFileNode> Compilation(const QString& strFolder, quint32 nSeed,
                                           std::unique_ptr<CFileNode> pRoot = nullptr)
    {
        const qsizetype sizes[] = {300000, 2048, 70001, 1};
        for (int i = 0; i < 4; ++i)
            WriteFile(SourcePath(strFolder + QStringLiteral("/p%1.jpg").arg(i)),
                      Noise(sizes[i], nSeed + i));
        if (!pRoot)
            pRoot = MakeRoot();
        AddLocal(pRoot.get(), SourcePath(strFolder));
        return pRoot;
    }

    morvane::DiscSessionsContent Content()
    {
        morvane::DiscSessionsContent content;
        CDriveSession session(Dvd(), CDriveSession::Mode::Read);
        EXPECT_EQ(session.Result(), BX_OK);
        EXPECT_EQ(morvane::ReadDiscSessions(session, &content), BX_OK);
        return content;
    }

    // Reads n sectors from nFirst of bytes, blocks in unreadable flagged.
    static bool ReadFrom(const QByteArray& bytes, const std::set<ULONGLONG>& unreadable,
                         ULONGLONG nFirst, DWORD nCount, unsigned char* pBuffer, bool* pUnreadable)
    {
        for (DWORD i = 0; i < nCount; ++i)
        {
            const ULONGLONG nBlock = nFirst + i;
            pUnreadable[i] =
                unreadable.count(nBlock) != 0 || qsizetype((nBlock + 1) * kBlock) > bytes.size();
            if (!pUnreadable[i])
                std::memcpy(pBuffer + i * kBlock, bytes.constData() + nBlock * kBlock, kBlock);
        }
        return true;
    }

    // Session nSession's recovery file checked against the session: its range starts at the
    // session's first file data and ends where the recovery file begins, every file the session
    // wrote lies in it, and blanking nLost sectors from nLostAt (an index into the range) and
    // flipping a byte elsewhere repairs to the image's bytes.
    void ExpectRepairs(const morvane::DiscSessionsContent& content, int nSession, DWORD nLostAt,
                       DWORD nLost)
    {
        SCOPED_TRACE("session " + std::to_string(nSession));
        const morvane::DiscSessionFile* pRecovery =
            morvane::FindSessionFile(content, morvane::RecoveryFilePath(nSession));
        ASSERT_NE(pRecovery, nullptr);
        ASSERT_EQ(pRecovery->extents.size(), 1u);
        EXPECT_EQ(pRecovery->nSession, nSession);
        DWORD nFirstData = ~0u;
        DWORD nEndData = 0;
        for (const morvane::DiscSessionFile& file : content.files)
        {
            if (file.nSession != nSession || &file == pRecovery || file.extents.empty())
                continue;
            nFirstData = std::min(nFirstData, file.FirstBlock());
            for (const DiscExtent& extent : file.extents)
                nEndData = std::max<DWORD>(
                    nEndData, extent.nBlock + DWORD((extent.nBytes + kBlock - 1) / kBlock));
        }
        const QByteArray image = ReadAll(ImagePath(QStringLiteral("dvd")));
        const DWORD nFileBlock = pRecovery->FirstBlock();
        const auto nFileSectors = DWORD(pRecovery->nSize / kBlock);
        ASSERT_EQ(pRecovery->nSize % kBlock, 0u);

        recovery::RecoveryGeometry header;
        ASSERT_TRUE(recovery::ReadRecoveryHeader(
            reinterpret_cast<const unsigned char*>(image.constData()) + nFileBlock * kBlock,
            &header));
        EXPECT_EQ(header.nFirstBlock, nFirstData);
        EXPECT_EQ(header.nFirstBlock + header.nCount, nFileBlock);
        EXPECT_LE(nEndData, nFileBlock);
        EXPECT_EQ(header.nPercent, 10u);

        QByteArray damaged = image;
        std::set<ULONGLONG> unreadable;
        for (DWORD i = 0; i < nLost; ++i)
            unreadable.insert(header.nFirstBlock + nLostAt + i);
        const DWORD nFlipped = header.nFirstBlock + (nLostAt + nLost + 3) % header.nCount;
        damaged[qsizetype(nFlipped) * kBlock + 100] ^= 0x5A;

        CRecoveryRepairer repairer(2);
        const auto readFile =
            [&](ULONGLONG nFirst, DWORD nCount, unsigned char* pBuffer, bool* pUnreadable)
        { return ReadFrom(image, {}, nFileBlock + nFirst, nCount, pBuffer, pUnreadable); };
        const auto readDisc =
            [&](ULONGLONG nFirst, DWORD nCount, unsigned char* pBuffer, bool* pUnreadable)
        { return ReadFrom(damaged, unreadable, nFirst, nCount, pBuffer, pUnreadable); };
        ASSERT_EQ(repairer.Run(readFile, nFileSectors, readDisc), CRecoveryRepairer::Result::Done);
        EXPECT_EQ(repairer.LostCount(), 0u);
        EXPECT_EQ(repairer.RepairedCount(), nLost + 1);
        unreadable.insert(nFlipped);
        for (const ULONGLONG nBlock : unreadable)
        {
            const auto nIndex = DWORD(nBlock - header.nFirstBlock);
            ASSERT_EQ(repairer.SectorState(nIndex), CRecoveryRepairer::State::Repaired) << nBlock;
            EXPECT_EQ(
                QByteArray(reinterpret_cast<const char*>(repairer.RepairedSector(nIndex)), kBlock),
                image.mid(qsizetype(nBlock) * kBlock, kBlock))
                << nBlock;
        }
    }
};

TEST_F(RecoverySessionTest, SessionCarriesRecoveryDataThatRepairsItsFileData)
{
    auto pRoot = Compilation(QStringLiteral("2024"), 10);
    const QByteArray record = Noise(5000, 99);
    ASSERT_EQ(BurnWith(pRoot.get(), 10, {{"session-001.json", record}}), BX_OK);

    const morvane::DiscSessionsContent content = Content();
    // The own file is in the folder with its bytes; the recovery data covers it.
    const morvane::DiscSessionFile* pRecord =
        morvane::FindSessionFile(content, QStringLiteral("/.lumarch/session-001.json"));
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(pRecord->strKey, Md5Hex(record));
    // 5% of the range, contiguous.
    const recovery::RecoveryGeometry geometry = [&]
    {
        recovery::RecoveryGeometry g;
        const QByteArray image = ReadAll(ImagePath(QStringLiteral("dvd")));
        const auto* pFile = morvane::FindSessionFile(content, morvane::RecoveryFilePath(1));
        if (pFile)
            recovery::ReadRecoveryHeader(reinterpret_cast<const unsigned char*>(image.constData()) +
                                             pFile->FirstBlock() * kBlock,
                                         &g);
        return g;
    }();
    ASSERT_GT(geometry.nCount, 100u);
    ExpectRepairs(content, 1, geometry.nCount / 3, geometry.nCount / 20);

    // Not an entry of the disc's tree, not in the Joliet tree; the photos read as they were.
    DiscRead read = Explore(Dvd());
    ASSERT_EQ(read.nResult, BX_OK);
    EXPECT_EQ(read.files.size(), 4u);
    for (const auto& [strPath, pNode] : read.files)
        EXPECT_FALSE(strPath.startsWith(QLatin1String(".lumarch"))) << strPath.toStdString();
    for (const QString& strPath : XorrisoJolietPaths(ImagePath(QStringLiteral("dvd"))))
        EXPECT_FALSE(strPath.contains(QLatin1String(".lumarch"))) << strPath.toStdString();
    QByteArray report;
    EXPECT_TRUE(XorrisoCheckMd5(ImagePath(QStringLiteral("dvd")), &report)) << report.toStdString();
}

TEST_F(RecoverySessionTest, EverySessionHasItsOwnRecoveryData)
{
    std::unique_ptr<CFileNode> pRoot;
    for (int nSession = 1; nSession <= 3; ++nSession)
    {
        if (pRoot)
            pRoot->SetOnDisc(true, true);
        pRoot = Compilation(QStringLiteral("s%1").arg(nSession), 20 * nSession, std::move(pRoot));
        ASSERT_EQ(BurnWith(pRoot.get(), 10), BX_OK) << nSession;
    }
    const morvane::DiscSessionsContent content = Content();
    ASSERT_EQ(content.sessions.size(), 3u);
    for (int nSession = 1; nSession <= 3; ++nSession)
        ExpectRepairs(content, nSession, 2, 4);
    EXPECT_EQ(Explore(Dvd()).files.size(), 12u);
}

// No recovery data: no file, no folder; with it the session is larger by the file (and its
// folder), and the engine's room check counts it.
TEST_F(RecoverySessionTest, RoomCheckCountsTheRecoveryFile)
{
    auto pRoot = Compilation(QStringLiteral("a"), 40);
    BurnLog log;
    std::vector<DWORD> totals;
    log.answer = [&](const STATUS_CALLBACK_PARAM& param)
    {
        if (param.dwStatus != BX_STATUS_WRITING)
            return 0;
        totals.push_back(param.dwTotal);
        return BX_ABORTED; // measured only
    };
    EXPECT_EQ(BurnWith(pRoot.get(), 0, {}, 0, &log), BX_ABORTED);
    EXPECT_EQ(BurnWith(pRoot.get(), 10, {}, 0, &log), BX_ABORTED);
    ASSERT_EQ(totals.size(), 2u);
    const DWORD nProtected = 147 + 1 + 35 + 1; // the four photos' sectors
    const auto nFile = DWORD(recovery::RecoveryFileBytes(nProtected, 10) / kBlock);
    // The file, and the folder's own directory blocks.
    EXPECT_GE(totals[1], totals[0] + nFile);
    EXPECT_LE(totals[1], totals[0] + nFile + 2);

    log.answer = nullptr;
    EXPECT_EQ(BurnWith(pRoot.get(), 10, {}, totals[1] - 1, &log), BX_ERR_NO_SPACE);
    ASSERT_EQ(BurnWith(pRoot.get(), 0, {}, totals[0]), BX_OK);
    const morvane::DiscSessionsContent content = Content();
    for (const morvane::DiscSessionFile& file : content.files)
        EXPECT_FALSE(file.strPath.startsWith(QLatin1String("/.lumarch")))
            << file.strPath.toStdString();
    EXPECT_TRUE(content.folders.empty() ||
                std::none_of(content.folders.begin(), content.folders.end(),
                             [](const morvane::DiscSessionFolder& folder)
                             { return folder.strPath.startsWith(QLatin1String("/.lumarch")); }));
}

// A cancel while libisofs is held before the range is known, or while the tapped files stream,
// ends the burn and leaves the disc blank; the next burn with recovery data works.
TEST_F(RecoverySessionTest, CancelledBurnEndsCleanly)
{
    WriteFile(SourcePath(QStringLiteral("big/a.jpg")), Noise(12 << 20, 3));
    auto pRoot = MakeRoot();
    AddLocal(pRoot.get(), SourcePath(QStringLiteral("big")));
    for (const DWORD dwStopAt : {BX_STATUS_WRITING, BX_STATUS_PROGRESS})
    {
        SCOPED_TRACE(dwStopAt);
        BurnLog log;
        log.answer = [&](const STATUS_CALLBACK_PARAM& param)
        { return param.dwStatus == dwStopAt ? BX_ABORTED : 0; };
        EXPECT_EQ(BurnWith(pRoot.get(), 10, {}, 0, &log), BX_ABORTED);
        EXPECT_EQ(Explore(Dvd()).files.size(), 0u);
    }
    ASSERT_EQ(BurnWith(pRoot.get(), 10), BX_OK);
    const morvane::DiscSessionsContent content = Content();
    ExpectRepairs(content, 1, 100, 200);
}

} // namespace
