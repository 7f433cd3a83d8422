// The Burn command's logic on emulated writers, every question answered by a scripted handler and
// no window: nothing new does nothing; a burn tells its outcome, ejects, leaves burn state 2 and
// the note; an unreadable rewritable disc is offered for erasing; a cancel once
// writing has begun keeps the disc as it was; a failure carries the engine's error.

#include "BurnMedia.h"
#include "CBurnCommand.h"
#include "CBurnJob.h"
#include "CDiscJobHandler.h"
#include "CSourceCheckJob.h"
#include "DiscRestore.h"
#include "engine/EngineTestSupport.h"
#include "framework/CResourceModule.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"
#include "support/EnglishResources.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <condition_variable>

using namespace enginetest;

namespace
{

// Answers as scripted and keeps what was asked, in order.
class CScriptedHandler : public CDiscJobHandler
{
public:
    bool m_bSourcesThere = true;
    bool m_bEraseFirst = true;
    bool m_bNameGiven = true;
    bool m_bCancelOnceWriting = false;
    QStringList m_asked;
    std::vector<int> m_notes;
    std::vector<DISC_JOB_PROGRESS> m_progress;
    DISC_JOB_RESULT m_result;

    bool CheckSources(CFileNode*) override
    {
        m_asked << QStringLiteral("sources");
        return m_bSourcesThere;
    }
    void InsertDisc(BX_DEVICE_TYPE, InsertDiscMode nMode) override
    {
        m_asked << QStringLiteral("insert %1").arg(static_cast<int>(nMode), 0, 16);
    }
    bool ConfirmEraseFirst() override
    {
        m_asked << QStringLiteral("erase?");
        return m_bEraseFirst;
    }
    bool EraseDisc(BX_DEVICE_TYPE writer) override
    {
        m_asked << QStringLiteral("erase");
        return EraseNow(writer, EraseFlagsFor(GetMediumType(writer)));
    }
    bool AskDiscName(QString&) override
    {
        m_asked << QStringLiteral("name");
        return m_bNameGiven;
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
        QObject::connect(&job, &CDiscJob::progress,
                         [&](const DISC_JOB_PROGRESS& progress)
                         {
                             m_progress.push_back(progress);
                             if (m_bCancelOnceWriting && progress.bCanCancel)
                                 job.Cancel();
                         });
        QObject::connect(&job, &CDiscJob::finished,
                         [&](const DISC_JOB_RESULT& result)
                         {
                             m_result = result;
                             loop.quit();
                         });
        if (job.Start())
            loop.exec();
    }
    void ShowBurnOutcome(BX_DEVICE_TYPE, int nOutcome, const QString&) override
    {
        m_asked << QStringLiteral("note");
        m_notes.push_back(nOutcome);
    }
};

class BurnCommandTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        // A fatal failure inside the loader would leave only the loader; the macro makes SetUp
        // stop too, before the engine is started.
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

    BURN_ORDER Order(CFileNode* pRoot)
    {
        BURN_ORDER order;
        order.writer = Dvd();
        order.pCompilation = pRoot;
        return order;
    }
    BURN_COMMAND_EVENTS Events()
    {
        BURN_COMMAND_EVENTS events;
        events.enableBurn = [this](bool bEnable) { m_bBurnEnabled = bEnable; };
        events.burned = [this]
        {
            ++m_nBurned;
            m_nStateWhenBurned = m_burnState;
        };
        return events;
    }
    std::unique_ptr<CFileNode> Album(const QString& strFolder, int nSeed, qsizetype nBytes = 5000)
    {
        WriteFile(SourcePath(strFolder + QStringLiteral("/a.jpg")), Noise(nBytes, nSeed));
        auto pRoot = MakeRoot();
        AddLocal(pRoot.get(), SourcePath(strFolder));
        return pRoot;
    }

    CResourceModule m_module;
    CScriptedHandler m_handler;
    std::atomic_int m_burnState{BURN_IDLE};
    bool m_bBurnEnabled = true;
    int m_nBurned = 0;
    int m_nStateWhenBurned = -1;
};

TEST_F(BurnCommandTest, NothingNewOrNoSourcesOrNoNameBurnsNothing)
{
    auto pOnDisc = Album(QStringLiteral("old"), 1);
    pOnDisc->SetOnDisc(true, true);
    BURN_ORDER order = Order(pOnDisc.get());
    EXPECT_EQ(CBurnCommand::Run(order, m_burnState, m_handler, Events()), CBurnCommand::NOT_BURNED);
    EXPECT_TRUE(m_handler.m_asked.isEmpty());

    auto pRoot = Album(QStringLiteral("new"), 2);
    order = Order(pRoot.get());
    m_handler.m_bSourcesThere = false;
    EXPECT_EQ(CBurnCommand::Run(order, m_burnState, m_handler, Events()), CBurnCommand::NOT_BURNED);
    EXPECT_EQ(m_handler.m_asked, QStringList{QStringLiteral("sources")});
    EXPECT_EQ(m_burnState, BURN_IDLE);

    m_handler.m_asked.clear();
    m_handler.m_bSourcesThere = true;
    m_handler.m_bNameGiven = false;
    EXPECT_EQ(CBurnCommand::Run(order, m_burnState, m_handler, Events()), CBurnCommand::NOT_BURNED);
    EXPECT_EQ(m_handler.m_asked, (QStringList{QStringLiteral("sources"), QStringLiteral("name")}));
    EXPECT_EQ(m_burnState, BURN_IDLE);
    // The drive was given back: the tray opens.
    EXPECT_EQ(OpenTray(Dvd(), true), BX_OK);
    EXPECT_EQ(m_nBurned, 0);
    EXPECT_FALSE(QFileInfo(ImagePath(QStringLiteral("dvd"))).size() > 0);

    // A burn already under way is not started again.
    ASSERT_EQ(OpenTray(Dvd(), false), BX_OK);
    m_handler.m_asked.clear();
    m_burnState = BURN_RUNNING;
    EXPECT_EQ(CBurnCommand::Run(order, m_burnState, m_handler, Events()), CBurnCommand::NOT_BURNED);
    EXPECT_TRUE(m_handler.m_asked.isEmpty());
}

TEST_F(BurnCommandTest, BurnEjectsTellsItsOutcomeAndLeavesStateTwo)
{
    auto pRoot = Album(QStringLiteral("album"), 3, 100000);
    BURN_ORDER order = Order(pRoot.get());
    order.strLabel = QStringLiteral("Summer");
    EXPECT_EQ(CBurnCommand::Run(order, m_burnState, m_handler, Events()),
              CBurnJob::OUTCOME_SUCCESS);
    EXPECT_EQ(m_handler.m_asked, (QStringList{QStringLiteral("sources"), QStringLiteral("name"),
                                              QStringLiteral("burn"), QStringLiteral("note")}));
    EXPECT_EQ(m_handler.m_notes, std::vector<int>{CBurnJob::OUTCOME_SUCCESS});
    EXPECT_EQ(m_burnState, BURN_BURNED);
    EXPECT_EQ(m_nBurned, 1);
    EXPECT_EQ(m_nStateWhenBurned, BURN_BURNED) << "told once the outcome said so";
    EXPECT_EQ(m_handler.m_result.nOutcome, DiscJobOutcome::Succeeded);
    EXPECT_TRUE(m_bBurnEnabled) << "the entries are new until the disc has left";
    // The job's phases in order, the verification read to its end.
    ASSERT_FALSE(m_handler.m_progress.empty());
    EXPECT_EQ(m_handler.m_progress.front().nPhase, DiscJobPhase::Writing);
    EXPECT_EQ(m_handler.m_progress.back().nPhase, DiscJobPhase::Verifying);
    EXPECT_EQ(m_handler.m_progress.back().nDone, m_handler.m_progress.back().nTotal);
    // The tray opened: the medium is out until it is put back.
    EXPECT_FALSE(IsDiscPresent(Dvd()));
    ASSERT_EQ(OpenTray(Dvd(), false), BX_OK);
    const DiscRead read = Explore(Dvd());
    EXPECT_EQ(read.strLabel, QStringLiteral("Summer"));
    EXPECT_EQ(read.files.count(QStringLiteral("album/a.jpg")), 1u);
}

TEST_F(BurnCommandTest, UnreadDataOnRewritableDiscIsOfferedForErasing)
{
    auto pOld = Album(QStringLiteral("old"), 4);
    ASSERT_EQ(Burn(Dvd(), pOld.get(), QStringLiteral("old")), BX_OK);
    auto pRoot = Album(QStringLiteral("new"), 5);

    // Not erased: nothing is burned.
    m_handler.m_bEraseFirst = false;
    BURN_ORDER order = Order(pRoot.get());
    EXPECT_EQ(CBurnCommand::Run(order, m_burnState, m_handler, Events()), CBurnCommand::NOT_BURNED);
    EXPECT_EQ(m_handler.m_asked,
              (QStringList{QStringLiteral("sources"), QStringLiteral("erase?")}));
    EXPECT_EQ(m_burnState, BURN_IDLE);

    // The disc was not read in (bDiscLoaded clear): erase first, then burn.
    m_handler.m_asked.clear();
    m_handler.m_bEraseFirst = true;
    EXPECT_EQ(CBurnCommand::Run(order, m_burnState, m_handler, Events()),
              CBurnJob::OUTCOME_SUCCESS);
    EXPECT_EQ(m_handler.m_asked.mid(0, 3),
              (QStringList{QStringLiteral("sources"), QStringLiteral("erase?"),
                           QStringLiteral("erase")}));
    ASSERT_EQ(OpenTray(Dvd(), false), BX_OK);
    const DiscRead read = Explore(Dvd());
    EXPECT_EQ(read.nValue2, 1);
    EXPECT_EQ(read.files.count(QStringLiteral("old/a.jpg")), 0u);
    EXPECT_EQ(read.files.count(QStringLiteral("new/a.jpg")), 1u);
}

TEST_F(BurnCommandTest, CancelOnceWritingKeepsTheDiscAsItWas)
{
    auto pRoot = Album(QStringLiteral("album"), 6, 4 * 1024 * 1024);
    m_handler.m_bCancelOnceWriting = true;
    BURN_ORDER order = Order(pRoot.get());
    EXPECT_EQ(CBurnCommand::Run(order, m_burnState, m_handler, Events()),
              CBurnJob::OUTCOME_BURN_ABORTED);
    EXPECT_EQ(m_handler.m_result.nOutcome, DiscJobOutcome::Cancelled);
    EXPECT_EQ(m_handler.m_notes, std::vector<int>{CBurnJob::OUTCOME_BURN_ABORTED});
    EXPECT_EQ(m_burnState, BURN_IDLE);
    EXPECT_EQ(m_nBurned, 0);
    // Ejected as after any burn; nothing of the session became the disc's.
    EXPECT_FALSE(IsDiscPresent(Dvd()));
    ASSERT_EQ(OpenTray(Dvd(), false), BX_OK);
    EXPECT_EQ(Explore(Dvd()).files.size(), 0u);
}

TEST_F(BurnCommandTest, ReadinessAndEngineFailuresAreReported)
{
    // The capacity bar says it does not fit: the note of the insert-disc question, no burn.
    auto pRoot = Album(QStringLiteral("album"), 7);
    BURN_ORDER order = Order(pRoot.get());
    order.bFits = false;
    EXPECT_EQ(CBurnCommand::Run(order, m_burnState, m_handler, Events()), CBurnCommand::NOT_BURNED);
    EXPECT_EQ(
        m_handler.m_asked,
        (QStringList{
            QStringLiteral("sources"),
            QStringLiteral("insert %1").arg(static_cast<int>(InsertDiscMode::NoSpace), 0, 16)}));

    // More than the 64 MiB disc holds, which only the engine finds: outcome 1, its error with it.
    m_handler.m_asked.clear();
    auto pBig = Album(QStringLiteral("big"), 8, 70 * 1024 * 1024);
    order = Order(pBig.get());
    EXPECT_EQ(CBurnCommand::Run(order, m_burnState, m_handler, Events()),
              CBurnJob::OUTCOME_BURN_FAILED);
    EXPECT_EQ(m_handler.m_result.nOutcome, DiscJobOutcome::Failed);
    EXPECT_EQ(m_handler.m_result.nError, BX_ERR_NO_SPACE);
    EXPECT_EQ(m_burnState, BURN_IDLE);
    EXPECT_EQ(m_nBurned, 0);
}

TEST_F(BurnCommandTest, SourceCheckNamesTheFirstMissingSource)
{
    WriteFile(SourcePath(QStringLiteral("album/b.jpg")), Noise(3000, 9));
    auto pRoot = Album(QStringLiteral("album"), 9);
    const auto run = [&]
    {
        CSourceCheckJob job(pRoot.get());
        QStringList seen;
        QObject::connect(&job, &CDiscJob::progress,
                         [&](const DISC_JOB_PROGRESS& progress)
                         {
                             EXPECT_EQ(progress.nPhase, DiscJobPhase::SourceCheck);
                             seen << progress.strFile;
                         });
        QEventLoop loop;
        QObject::connect(&job, &CDiscJob::finished, &loop, &QEventLoop::quit);
        EXPECT_TRUE(job.Start());
        loop.exec();
        EXPECT_FALSE(seen.isEmpty());
        return job.GetResult();
    };
    DISC_JOB_RESULT result = run();
    EXPECT_EQ(result.nOutcome, DiscJobOutcome::Succeeded);
    EXPECT_TRUE(result.strFailedFile.isEmpty());

    ASSERT_TRUE(QFile::remove(SourcePath(QStringLiteral("album/b.jpg"))));
    result = run();
    EXPECT_EQ(result.nOutcome, DiscJobOutcome::Failed);
    EXPECT_EQ(result.strFailedFile, SourcePath(QStringLiteral("album/b.jpg")));
}

TEST_F(BurnCommandTest, NoteDetail)
{
    EXPECT_TRUE(CBurnCommand::NoteDetail(CBurnJob::OUTCOME_SUCCESS, QStringLiteral("\\a.jpg"), true)
                    .isEmpty());
    EXPECT_EQ(
        CBurnCommand::NoteDetail(CBurnJob::OUTCOME_VERIFY_FAILED, QStringLiteral("\\a.jpg"), false),
        QStringLiteral("The file \"\\a.jpg\" on the disc does not match its source."));
    EXPECT_EQ(CBurnCommand::NoteDetail(CBurnJob::OUTCOME_VERIFY_FAILED, QString(), true),
              os::LoadResString(IDS_VERIFY_WRITE_ONCE));
}

} // namespace
