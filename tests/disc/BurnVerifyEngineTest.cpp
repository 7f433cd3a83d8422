// The burn worker and the read-back verification over the real engine on emulated writers:
// the burn with its callbacks' context, appending, a damaged disc never written, and the comparison
// catching what differs, byte for byte and against the disc's recorded MD5s.

#include "BurnWorker.h"
#include "CBurnJob.h"
#include "CBurnPhase.h"
#include "CDiscVerifier.h"
#include "engine/EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace
{

class BurnVerifyTest : public EngineFixture
{
protected:
    void SetUp() override { StartEngine({Writer{QStringLiteral("dvd")}}); }

    BX_DEVICE_TYPE Dvd() const { return Device(QStringLiteral("dvd")); }
    QString Image() const { return ImagePath(QStringLiteral("dvd")); }

    int RunBurn(CFileNode* pRoot, bool bAppend, int* pResult = nullptr)
    {
        BURN_ORDER order;
        order.writer = Dvd();
        order.pCompilation = pRoot;
        order.strLabel = QStringLiteral("Photos");
        order.bDiscLoaded = bAppend;
        AddBurnGroup(0);
        return RunBurnWorker(order, &BurnLog::OnStatus, &BurnLog::OnError, &m_log, pResult);
    }

    int Verify(CFileNode* pRoot, CDiscVerifier& verifier)
    {
        m_progress.clear();
        m_job.Apply(CBurnPhase::Event::VerifyStarted);
        return verifier.Run(Dvd(), pRoot, ZEL_FS_ISO_JOLIET_RR, m_job,
                            [this](DWORD nDone, DWORD nTotal)
                            { m_progress.emplace_back(nDone, nTotal); });
    }

    // Flipping the lowest bit changes the byte whatever its value, and the length stays the same.
    // The file is closed, and so written out, on return.
    void FlipByte(qint64 nAt, const QString& strFile)
    {
        QFile file(strFile);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(nAt));
        char ch = 0;
        ASSERT_TRUE(file.getChar(&ch));
        // getChar moved the position on by one; without going back, the next byte would be
        // overwritten.
        ASSERT_TRUE(file.seek(nAt));
        ASSERT_TRUE(file.putChar(static_cast<char>(ch ^ 0x01)));
    }

    // a.jpg (3 pieces and a bit), b.jpg (small), an empty file and an empty folder.
    std::unique_ptr<CFileNode> MakeAlbum()
    {
        WriteFile(SourcePath(QStringLiteral("album/a.jpg")), Noise(200000, 1));
        WriteFile(SourcePath(QStringLiteral("album/b.jpg")), Noise(3000, 2));
        WriteFile(SourcePath(QStringLiteral("album/empty.jpg")), QByteArray());
        QDir().mkpath(SourcePath(QStringLiteral("album/nothing")));
        auto pRoot = MakeRoot();
        AddLocal(pRoot.get(), SourcePath(QStringLiteral("album")));
        return pRoot;
    }

    // The disc node of a path in the newest session.
    qint64 DiscByteOf(const QString& strPath, qint64 nAt)
    {
        const DiscRead read = Explore(Dvd());
        const auto it = read.files.find(strPath);
        if (it == read.files.end())
        {
            // ASSERT macros need a void function, so the failure is recorded here and a value is
            // still returned.
            ADD_FAILURE() << "not on the disc: " << strPath.toStdString();
            return 0;
        }
        // Locations count blocks of 2048 bytes, so byte 10 of a file at block 300 is at 614410 in
        // the image. The cast comes before the multiplication, because a signed 32-bit product
        // would overflow from block 1048576 on.
        return static_cast<qint64>(it->second->m_nLocation) * 2048 + nAt;
    }

    BurnLog m_log;
    CBurnPhase m_job;
    std::vector<std::pair<DWORD, DWORD>> m_progress;
};

TEST_F(BurnVerifyTest, BurnVerifyAppendAndCheckWithXorriso)
{
    auto pRoot = MakeAlbum();
    ASSERT_EQ(RunBurn(pRoot.get(), false), 0);
    EXPECT_EQ(GetWriterCount(0), 0) << "the group is emptied after the burn";

    CDiscVerifier verifier(nullptr);
    EXPECT_EQ(Verify(pRoot.get(), verifier), 0);
    EXPECT_EQ(verifier.GetFailure(), CDiscVerifier::Failure::None);
    // 200000 bytes in 4 pieces, 3000 in 1, the empty file in none.
    EXPECT_EQ(verifier.GetReadCount(), 5);
    ASSERT_FALSE(m_progress.empty());
    EXPECT_EQ(m_progress.back(),
              std::make_pair(verifier.GetVerifyTotal(), verifier.GetVerifyTotal()));
    EXPECT_TRUE(XorrisoCheckMd5(Image()));

    // The second burn appends after the disc's session.
    pRoot->SetOnDisc(true, true);
    WriteFile(SourcePath(QStringLiteral("more/c.jpg")), Noise(70000, 3));
    AddLocal(pRoot.get(), SourcePath(QStringLiteral("more")));
    int nNumber = 0;
    int nAddress = 0;
    ASSERT_EQ(GetNextWritableAddress(Dvd(), nullptr, &nNumber, &nAddress, true), BX_OK);
    EXPECT_EQ(nNumber, 2);
    EXPECT_GT(nAddress, 0);
    ASSERT_EQ(RunBurn(pRoot.get(), true), 0);
    EXPECT_EQ(Verify(pRoot.get(), verifier), 0);
    // Only the new file was read back.
    EXPECT_EQ(verifier.GetReadCount(), 2);
    const DiscRead read = Explore(Dvd());
    EXPECT_EQ(read.nValue2, 2);
    EXPECT_EQ(read.files.count(QStringLiteral("album/a.jpg")), 1u);
    EXPECT_EQ(read.files.count(QStringLiteral("more/c.jpg")), 1u);
    EXPECT_TRUE(XorrisoCheckMd5(Image()));
}

TEST_F(BurnVerifyTest, FileOf65537BytesIsComparedInTwoPieces)
{
    WriteFile(SourcePath(QStringLiteral("one/x.jpg")), Noise(65537, 9));
    auto pRoot = MakeRoot();
    AddLocal(pRoot.get(), SourcePath(QStringLiteral("one")));
    ASSERT_EQ(RunBurn(pRoot.get(), false), 0);
    CDiscVerifier verifier(nullptr);
    EXPECT_EQ(Verify(pRoot.get(), verifier), 0);
    EXPECT_EQ(verifier.GetReadCount(), 2);
    // 32 blocks, then 1 block; progress shows 100 % at the file's end.
    EXPECT_EQ(verifier.GetVerifyBlocks(), 33u);
    std::vector<DWORD> done;
    for (const auto& [nDone, nTotal] : m_progress)
        done.push_back(nDone);
    const DWORD nTotal = verifier.GetVerifyTotal();
    // The reports are 0 before anything is read, 32 after the full piece, 33 after the block
    // holding the single byte left over, and a closing one with the total.
    EXPECT_EQ(done, (std::vector<DWORD>{0, 32, 33, nTotal}));
}

TEST_F(BurnVerifyTest, FlippedByteOnTheDiscIsCaughtAndNamed)
{
    auto pRoot = MakeAlbum();
    ASSERT_EQ(RunBurn(pRoot.get(), false), 0);
    // Byte 150000 lies in the third piece (131072 to 196607), so two pieces match before the
    // difference is met.
    FlipByte(DiscByteOf(QStringLiteral("album/a.jpg"), 150000), Image());
    CDiscVerifier verifier(nullptr);
    const int nResult = Verify(pRoot.get(), verifier);
    EXPECT_EQ(nResult, CDiscVerifier::RESULT_DIFFERENT);
    EXPECT_EQ(CBurnJob::VerifyOutcome(nResult), CBurnJob::OUTCOME_VERIFY_FAILED);
    EXPECT_EQ(verifier.GetFailure(), CDiscVerifier::Failure::Different);
    EXPECT_EQ(verifier.GetFailedPath(), QStringLiteral("\\album\\a.jpg"));
    EXPECT_FALSE(XorrisoCheckMd5(Image())) << "xorriso sees the same damage";
}

TEST_F(BurnVerifyTest, BytesMatchingTheSourceButNotTheRecordedMd5AreCaught)
{
    auto pRoot = MakeAlbum();
    ASSERT_EQ(RunBurn(pRoot.get(), false), 0);
    // The local file and the disc changed alike: only the disc's own MD5 tells.
    FlipByte(DiscByteOf(QStringLiteral("album/b.jpg"), 10), Image());
    // With the same bit flipped on both sides the byte comparison passes, and the failure has to
    // come from the MD5 recorded at the burn.
    FlipByte(10, SourcePath(QStringLiteral("album/b.jpg")));
    CDiscVerifier verifier(nullptr);
    EXPECT_EQ(Verify(pRoot.get(), verifier), CDiscVerifier::RESULT_DIFFERENT);
    EXPECT_EQ(verifier.GetFailure(), CDiscVerifier::Failure::KeyMismatch);
    EXPECT_EQ(verifier.GetFailedPath(), QStringLiteral("\\album\\b.jpg"));
}

TEST_F(BurnVerifyTest, MissingSourceAndMissingDiscFileFail)
{
    auto pRoot = MakeAlbum();
    ASSERT_EQ(RunBurn(pRoot.get(), false), 0);
    CDiscVerifier verifier(nullptr);
    // The source is removed after the burn: the disc is intact, but there is nothing left to
    // compare it with.
    ASSERT_TRUE(QFile::remove(SourcePath(QStringLiteral("album/b.jpg"))));
    EXPECT_EQ(Verify(pRoot.get(), verifier), CDiscVerifier::RESULT_SOURCE_UNREADABLE);
    EXPECT_EQ(verifier.GetFailure(), CDiscVerifier::Failure::SourceUnreadable);

    // An entry that never reached the disc.
    WriteFile(SourcePath(QStringLiteral("late.jpg")), Noise(100, 4));
    auto pLate = MakeRoot();
    AddLocal(pLate.get(), SourcePath(QStringLiteral("late.jpg")));
    // The same verifier is used again, and its failure and path must describe this run instead of
    // the previous one.
    EXPECT_EQ(Verify(pLate.get(), verifier), CDiscVerifier::RESULT_DIFFERENT);
    EXPECT_EQ(verifier.GetFailure(), CDiscVerifier::Failure::MissingOnDisc);
    EXPECT_EQ(verifier.GetFailedPath(), QStringLiteral("\\late.jpg"));

    // A folder entry without a contents record.
    auto pBare = MakeRoot();
    auto pFolder = std::make_unique<CFileNode>(1);
    pFolder->m_strName = QStringLiteral("album");
    pFolder->m_dwAttributes = FILE_ATTRIBUTE_DIRECTORY;
    // release() gives up the node, which belongs to the tree from here on.
    pBare->GetFolder(true)->m_children.AddTail(pFolder.release());
    EXPECT_EQ(Verify(pBare.get(), verifier), CDiscVerifier::RESULT_NO_CONTENTS);
}

TEST_F(BurnVerifyTest, CancelStopsTheComparison)
{
    auto pRoot = MakeAlbum();
    ASSERT_EQ(RunBurn(pRoot.get(), false), 0);
    CDiscVerifier verifier(nullptr);
    // The user cancels after the first piece has been compared.
    int nCalls = 0;
    m_job.Apply(CBurnPhase::Event::VerifyStarted);
    const int nResult = verifier.Run(Dvd(), pRoot.get(), ZEL_FS_ISO_JOLIET_RR, m_job,
                                     [&](DWORD, DWORD)
                                     {
                                         if (++nCalls == 2)
                                         {
                                             m_job.Apply(CBurnPhase::Event::CancelConfirmed);
                                             m_job.Apply(CBurnPhase::Event::CancelDelivered);
                                         }
                                     });
    EXPECT_EQ(nResult, BX_ABORTED);
    EXPECT_EQ(CBurnJob::VerifyOutcome(nResult), CBurnJob::OUTCOME_VERIFY_ABORTED);
    EXPECT_EQ(verifier.GetReadCount(), 1);
}

TEST_F(BurnVerifyTest, StatusAnswerOfAbortStopsTheBurnAndKeepsTheDisc)
{
    auto pRoot = MakeAlbum();
    ASSERT_EQ(RunBurn(pRoot.get(), false), 0);
    pRoot->SetOnDisc(true, true);
    WriteFile(SourcePath(QStringLiteral("more/big.jpg")), Noise(4 * 1024 * 1024, 5));
    AddLocal(pRoot.get(), SourcePath(QStringLiteral("more")));
    // Once writing started, the user cancels: every later status answers 0x61.
    m_job.Apply(CBurnPhase::Event::BurnStarted);
    m_log.answer = [this](const STATUS_CALLBACK_PARAM& param)
    {
        if (param.dwStatus == BX_STATUS_WRITING && m_job.CanCancel())
        {
            m_job.Apply(CBurnPhase::Event::CancelConfirmed);
            m_job.Apply(CBurnPhase::Event::CancelDelivered);
        }
        return m_job.StatusAnswer();
    };
    int nResult = 0;
    EXPECT_EQ(RunBurn(pRoot.get(), true, &nResult), CBurnJob::OUTCOME_BURN_ABORTED);
    EXPECT_EQ(nResult, BX_ABORTED);
    // The earlier session stays readable and the new entries stay new.
    const DiscRead read = Explore(Dvd());
    EXPECT_EQ(read.nValue2, 1);
    EXPECT_EQ(read.files.count(QStringLiteral("album/a.jpg")), 1u);
    EXPECT_EQ(read.files.count(QStringLiteral("more/big.jpg")), 0u);
    EXPECT_TRUE(XorrisoCheckMd5(Image()));
}

TEST_F(BurnVerifyTest, DamagedDiscIsNeverWritten)
{
    auto pRoot = MakeAlbum();
    ASSERT_EQ(RunBurn(pRoot.get(), false), 0);
    // The recording time of a directory record: the tree's checksum no longer matches.
    const QByteArray image = ReadAll(Image());
    const DiscRead intact = Explore(Dvd());
    const qsizetype nName = image.indexOf("B.JPG;1", qsizetype(intact.nValue1) * 2048);
    ASSERT_GT(nName, 33);
    FlipByte(nName - 33 + 23, Image());
    const QByteArray damaged = ReadAll(Image());

    CDiscVerifier verifier(nullptr);
    EXPECT_EQ(Verify(pRoot.get(), verifier), CDiscVerifier::RESULT_DIFFERENT);
    EXPECT_EQ(verifier.GetFailure(), CDiscVerifier::Failure::DiscDamaged);

    pRoot->SetOnDisc(true, true);
    WriteFile(SourcePath(QStringLiteral("more/d.jpg")), Noise(1000, 6));
    AddLocal(pRoot.get(), SourcePath(QStringLiteral("more")));
    int nResult = 0;
    EXPECT_EQ(RunBurn(pRoot.get(), true, &nResult), CBurnJob::OUTCOME_BURN_FAILED);
    EXPECT_EQ(nResult, BX_ERR_DISC_DAMAGED);
    EXPECT_EQ(ReadAll(Image()), damaged);
}

} // namespace
