// The recovery data in the Burn command: its setting, the room check that counts it, and the
// question before writing when the disc has room for the files only; a scripted handler answers.
// the burn order's own files reach the disc's .lumarch folder.

#include "CBurnCommand.h"
#include "CBurnJob.h"
#include "CDiscJobHandler.h"
#include "DiscRestore.h"
#include "RecoverySetting.h"
#include "brenix/CDriveSession.h"
#include "engine/EngineTestSupport.h"
#include "framework/CResourceModule.h"
#include "morvane/DiscSessions.h"
#include "morvane/LumarchFolder.h"
#include "support/EnglishResources.h"

#include <QEventLoop>

#include <gtest/gtest.h>

using namespace enginetest;

namespace
{

TEST(RecoverySetting, PercentFromTheProfileWithinItsRange)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strProfile = dir.filePath(QStringLiteral("burn.ini"));
    EXPECT_EQ(RecoveryPercent(strProfile), kDefaultRecoveryPercent) << "no profile";
    struct Case
    {
        const char* pszValue;
        int nPercent;
    };
    for (const Case& c : {Case{"0", 0}, Case{"15", 15}, Case{"30", 30}, Case{"45", 30},
                          Case{"-5", 0}, Case{" 20 ", 20}})
    {
        WriteFile(strProfile, QByteArray("[recovery]\npercent=") + c.pszValue + "\n");
        EXPECT_EQ(RecoveryPercent(strProfile), c.nPercent) << c.pszValue;
    }
}

TEST(RecoverySetting, FitsCountsTheRecoveryDataOfTheNewSectorsOnly)
{
    constexpr DWORD kMb = 512; // sectors
    struct Case
    {
        DWORD dwUsed;
        DWORD dwCompilation; // used included
        int nPercent;
        bool bFits;
    };
    for (const Case& c : {Case{0, 950 * kMb, 0, true}, Case{0, 950 * kMb, 3, true},
                          Case{0, 950 * kMb, 10, false}, Case{0, 1001 * kMb, 0, false},
                          // 900 MB already on the disc are not protected again.
                          Case{900 * kMb, 950 * kMb, 30, true}})
    {
        EXPECT_EQ(FitsWithRecovery(1000 * kMb, c.dwUsed, c.dwCompilation, c.nPercent), c.bFits)
            << c.dwUsed << " " << c.dwCompilation << " " << c.nPercent;
    }
}

// Answers as scripted and keeps what was asked, in order.
class CScriptedHandler : public CDiscJobHandler
{
public:
    bool m_bWithoutRecovery = true;
    QStringList m_asked;
    int m_nNote = -1;

    bool CheckSources(CFileNode*) override { return true; }
    void InsertDisc(BX_DEVICE_TYPE, InsertDiscMode) override
    {
        m_asked << QStringLiteral("insert");
    }
    bool ConfirmEraseFirst() override { return false; }
    bool EraseDisc(BX_DEVICE_TYPE) override { return false; }
    bool ConfirmBurnWithoutRecovery() override
    {
        m_asked << QStringLiteral("without recovery?");
        return m_bWithoutRecovery;
    }
    bool AskDiscName(QString&) override
    {
        m_asked << QStringLiteral("name");
        return true;
    }
    bool ConfirmCancel(UINT) override { return true; }
    RestoreConflict AskRestoreConflict(const QString&, const QString&, bool*) override
    {
        return RestoreConflict::Cancel;
    }
    void WatchJob(CDiscJob& job) override
    {
        m_asked << QStringLiteral("burn");
        QEventLoop loop;
        QObject::connect(&job, &CDiscJob::finished, [&](const DISC_JOB_RESULT&) { loop.quit(); });
        if (job.Start())
            loop.exec();
    }
    void ShowBurnOutcome(BX_DEVICE_TYPE, int nOutcome, const QString&) override
    {
        m_nNote = nOutcome;
    }
};

class RecoveryBurnCommandTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LoadEnglishResources(m_module));
        StartEngine({Writer{QStringLiteral("dvd")}});
        AddBurnGroup(0);
    }
    void TearDown() override
    {
        EngineFixture::TearDown();
        UnloadEnglishResources();
    }

    BX_DEVICE_TYPE Dvd() const { return Device(QStringLiteral("dvd")); }

    std::unique_ptr<CFileNode> Album()
    {
        WriteFile(SourcePath(QStringLiteral("album/a.jpg")), Noise(200000, 7));
        auto pRoot = MakeRoot();
        AddLocal(pRoot.get(), SourcePath(QStringLiteral("album")));
        return pRoot;
    }

    // The recovery files the disc holds; the tray the burn opened is closed again.
    QStringList RecoveryFiles()
    {
        EXPECT_EQ(OpenTray(Dvd(), false), BX_OK);
        morvane::DiscSessionsContent content;
        CDriveSession session(Dvd(), CDriveSession::Mode::Read);
        EXPECT_EQ(morvane::ReadDiscSessions(session, &content), BX_OK);
        QStringList files;
        for (const morvane::DiscSessionFile& file : content.files)
        {
            if (file.strPath.startsWith(QLatin1String("/.lumarch/recovery-")))
                files << file.strPath;
        }
        return files;
    }

    CResourceModule m_module;
    CScriptedHandler m_handler;
    std::atomic_int m_burnState{BURN_IDLE};
};

TEST_F(RecoveryBurnCommandTest, BurnWritesTheRecoveryDataAskedFor)
{
    auto pRoot = Album();
    BURN_ORDER order;
    order.writer = Dvd();
    order.pCompilation = pRoot.get();
    order.nRecoveryPercent = 10;
    order.ownFiles = {{"session-001.json", "{}"}};
    EXPECT_EQ(CBurnCommand::Run(order, m_burnState, m_handler), CBurnJob::OUTCOME_SUCCESS);
    EXPECT_EQ(m_handler.m_asked, (QStringList{QStringLiteral("name"), QStringLiteral("burn")}));
    EXPECT_EQ(RecoveryFiles(), QStringList{morvane::RecoveryFilePath(1)});
    // the burn order's own files go with it.
    morvane::DiscSessionsContent content;
    CDriveSession session(Dvd(), CDriveSession::Mode::Read);
    ASSERT_EQ(morvane::ReadDiscSessions(session, &content), BX_OK);
    const morvane::DiscSessionFile* pRecord =
        morvane::FindSessionFile(content, QStringLiteral("/.lumarch/session-001.json"));
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(pRecord->strKey, Md5Hex("{}"));
}

// The files fit, their recovery data does not: asked before anything is written; yes burns
// without it, no burns nothing.
TEST_F(RecoveryBurnCommandTest, DiscTooFullForTheRecoveryDataAsksFirst)
{
    for (const bool bYes : {false, true})
    {
        SCOPED_TRACE(bYes ? "yes" : "no");
        auto pRoot = Album();
        BURN_ORDER order;
        order.writer = Dvd();
        order.pCompilation = pRoot.get();
        order.nRecoveryPercent = 10;
        order.bFitsWithRecovery = false;
        m_handler.m_asked.clear();
        m_handler.m_bWithoutRecovery = bYes;
        const int nOutcome = CBurnCommand::Run(order, m_burnState, m_handler);
        if (!bYes)
        {
            EXPECT_EQ(nOutcome, CBurnCommand::NOT_BURNED);
            EXPECT_EQ(m_handler.m_asked, QStringList{QStringLiteral("without recovery?")});
            EXPECT_EQ(m_burnState, BURN_IDLE);
            EXPECT_FALSE(QFileInfo(ImagePath(QStringLiteral("dvd"))).size() > 0);
            continue;
        }
        EXPECT_EQ(nOutcome, CBurnJob::OUTCOME_SUCCESS);
        EXPECT_EQ(m_handler.m_asked, (QStringList{QStringLiteral("without recovery?"),
                                                  QStringLiteral("name"), QStringLiteral("burn")}));
        EXPECT_TRUE(RecoveryFiles().isEmpty());
        EXPECT_EQ(Explore(Dvd()).files.size(), 1u);
    }
}

} // namespace
