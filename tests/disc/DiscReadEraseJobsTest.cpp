// The erase, check and restore jobs run to their end on emulated writers with no window: what
// each reports while it runs, the outcome it ends with, and the restore's questions answered by
// a scripted handler on the job's thread.

#include "CDiscCheckJob.h"
#include "CDiscJobHandler.h"
#include "CEraseJob.h"
#include "CRestoreJob.h"
#include "engine/EngineTestSupport.h"
#include "os/Power.h"
#include "res/ResourceIds.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace enginetest;

namespace
{

using Outcome = RESTORE_FILE_RESULT::Outcome;

struct JOB_RUN
{
    std::vector<DISC_JOB_PROGRESS> progress; // as delivered
    DISC_JOB_RESULT result;
    bool bFinished = false;
};

// Starts job and handles this thread's events until it has finished (a minute at most).
JOB_RUN RunJob(CDiscJob& job)
{
    JOB_RUN run;
    const QMetaObject::Connection progress = QObject::connect(
        &job, &CDiscJob::progress, [&](const DISC_JOB_PROGRESS& p) { run.progress.push_back(p); });
    const QMetaObject::Connection finished = QObject::connect(&job, &CDiscJob::finished,
                                                              [&](const DISC_JOB_RESULT& r)
                                                              {
                                                                  run.result = r;
                                                                  run.bFinished = true;
                                                              });
    QEventLoop loop;
    QObject::connect(&job, &CDiscJob::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    EXPECT_TRUE(job.Start());
    loop.exec();
    QObject::disconnect(progress);
    QObject::disconnect(finished);
    EXPECT_TRUE(run.bFinished) << "the job did not end";
    EXPECT_FALSE(job.IsRunning());
    return run;
}

// Counts what the erase asks of the power management: the holds, and whether one is held now.
class CCountingInhibitor : public os::IPowerInhibitor
{
public:
    CCountingInhibitor(int* pHolds, int* pHeld) : m_pHolds(pHolds), m_pHeld(pHeld) {}
    bool Hold(const QString&) override
    {
        ++*m_pHolds;
        ++*m_pHeld;
        return true;
    }
    void Release() override { --*m_pHeld; }

private:
    int* m_pHolds;
    int* m_pHeld;
};

class EraseJobTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        StartEngine({Writer{QStringLiteral("dvd")},
                     Writer{QStringLiteral("cd"), MMC_MEDIUM_CD_R, 64ULL * 1024 * 1024},
                     Writer{QStringLiteral("rw"), MMC_MEDIUM_DVD_RW, 64ULL * 1024 * 1024}});
        AddBurnGroup(0);
        os::SetPowerInhibitor(std::make_unique<CCountingInhibitor>(&m_nHolds, &m_nHeld));
    }
    void TearDown() override
    {
        os::SetPowerInhibitor(nullptr);
        EngineFixture::TearDown();
    }

    void BurnAlbum(BX_DEVICE_TYPE dev)
    {
        WriteFile(SourcePath(QStringLiteral("album/a.jpg")), Noise(300000, 1));
        auto pRoot = MakeRoot();
        AddLocal(pRoot.get(), SourcePath(QStringLiteral("album")));
        ASSERT_EQ(Burn(dev, pRoot.get(), QStringLiteral("old")), BX_OK);
    }

    int m_nHolds = 0;
    int m_nHeld = 0;
};

TEST_F(EraseJobTest, RewritableDiscsAreErasedWhileTheSystemIsKeptAwake)
{
    for (const QString& strWriter : {QStringLiteral("dvd"), QStringLiteral("rw")})
    {
        SCOPED_TRACE(strWriter.toStdString());
        const BX_DEVICE_TYPE dev = Device(strWriter);
        ASSERT_NO_FATAL_FAILURE(BurnAlbum(dev));
        m_nHolds = 0;
        CEraseJob job(dev);
        const JOB_RUN run = RunJob(job);
        EXPECT_EQ(run.result.nOutcome, DiscJobOutcome::Succeeded);
        EXPECT_EQ(run.result.nFailure, CEraseJob::FAIL_NONE);
        // DVD+RW is asked for with flags 2 and needs no blank check; DVD-RW gets one.
        EXPECT_EQ(job.GetEraseFlags(), strWriter == QLatin1String("dvd") ? 2u : 0u);
        EXPECT_EQ(job.NeedsBlankCheck(), strWriter == QLatin1String("rw"));
        ASSERT_FALSE(run.progress.empty());
        for (const DISC_JOB_PROGRESS& p : run.progress)
        {
            EXPECT_EQ(p.nPhase, DiscJobPhase::Erasing);
            EXPECT_FALSE(p.bCanCancel);
            EXPECT_EQ(p.nTotal, job.GetEstimate());
        }
        EXPECT_GT(job.GetEstimate(), 0u);
        // Awake while erasing, free to sleep once it ended.
        EXPECT_EQ(m_nHolds, 1);
        EXPECT_EQ(m_nHeld, 0);
        DISC_FULL_INFO info;
        ASSERT_EQ(GetDiscInfo(dev, info), BX_OK);
        EXPECT_EQ(info.byDiscStatus & 3, 0) << "blank afterwards";
    }
}

TEST_F(EraseJobTest, DiscsThatCannotBeErasedAreLeftAsTheyAre)
{
    struct CASE
    {
        const char* pszName;
        const char* pszWriter;
        bool bTrayOpen;
        int nError;
        int nFailure;
        UINT nText;
    };
    const CASE cases[] = {
        {"write-once", "cd", false, CEraseJob::ERR_NOT_REWRITABLE, CEraseJob::FAIL_NOT_REWRITABLE,
         IDS_DISC_NOT_REWRITABLE},
        {"no disc", "rw", true, BX_NO_MEDIUM, CEraseJob::FAIL_NO_DISC, IDS_MEDIUM_NOT_PRESENT},
    };
    for (const CASE& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        const BX_DEVICE_TYPE dev = Device(QString::fromLatin1(c.pszWriter));
        if (c.bTrayOpen)
        {
            ASSERT_EQ(OpenTray(dev, true), BX_OK);
        }
        CEraseJob job(dev);
        const JOB_RUN run = RunJob(job);
        EXPECT_EQ(run.result.nOutcome, DiscJobOutcome::Failed);
        EXPECT_EQ(run.result.nError, c.nError);
        EXPECT_EQ(run.result.nFailure, c.nFailure);
        EXPECT_EQ(CEraseJob::FailureText(run.result.nFailure), c.nText);
        EXPECT_EQ(job.GetEstimate(), 0u) << "the engine was not asked";
        EXPECT_EQ(m_nHolds, 0);
    }
}

// What the restore asks, answered from a script; any other question fails the test.
class CScriptedHandler : public CDiscJobHandler
{
public:
    struct ANSWER
    {
        RestoreConflict nAnswer = RestoreConflict::Skip;
        bool bForAll = false;
    };

    std::vector<ANSWER> answers; // the last one repeats
    std::function<void()> whileAsked;
    QStringList asked; // disc paths
    bool bAskedOnThisThread = true;

    RestoreConflict AskRestoreConflict(const QString& strLocalPath, const QString& strDiscPath,
                                       bool* pbForAll) override
    {
        bAskedOnThisThread = bAskedOnThisThread && QThread::currentThread() == m_pThread;
        EXPECT_TRUE(QFileInfo::exists(strLocalPath)) << strLocalPath.toStdString();
        asked << strDiscPath;
        if (whileAsked)
            whileAsked();
        const ANSWER& answer = answers.at(std::min<size_t>(asked.size(), answers.size()) - 1);
        *pbForAll = answer.bForAll;
        return answer.nAnswer;
    }

    bool CheckSources(CFileNode*) override { return Unexpected(); }
    void InsertDisc(BX_DEVICE_TYPE, InsertDiscMode) override { Unexpected(); }
    bool ConfirmEraseFirst() override { return Unexpected(); }
    bool EraseDisc(BX_DEVICE_TYPE) override { return Unexpected(); }
    bool AskDiscName(QString&) override { return Unexpected(); }
    bool ConfirmCancel(UINT) override { return Unexpected(); }
    void WatchJob(CDiscJob&) override { Unexpected(); }
    void ShowBurnOutcome(BX_DEVICE_TYPE, int, const QString&) override { Unexpected(); }

private:
    bool Unexpected()
    {
        ADD_FAILURE() << "a question the restore does not ask";
        return false;
    }
    QThread* const m_pThread = QThread::currentThread();
};

class CheckRestoreJobTest : public TwoSessionFixture
{
protected:
    std::vector<RESTORE_ITEM> First() const
    {
        return {RESTORE_ITEM{QStringLiteral("/first"), true}};
    }
};

TEST_F(CheckRestoreJobTest, CheckReadsTheDiscToItsEndAndReportsItsBytes)
{
    BurnTwoSessions();
    CDiscCheckJob job(Dvd());
    const JOB_RUN run = RunJob(job);
    EXPECT_EQ(run.result.nOutcome, DiscJobOutcome::Succeeded);
    EXPECT_EQ(run.result.nCode, BX_OK);
    EXPECT_EQ(job.GetCheckResult().nSessions, 2);
    EXPECT_EQ(job.GetCheckResult().Count(DiscFileState::Good), 3);
    ASSERT_FALSE(run.progress.empty());
    for (const DISC_JOB_PROGRESS& p : run.progress)
    {
        EXPECT_EQ(p.nPhase, DiscJobPhase::Checking);
        EXPECT_TRUE(p.bCanCancel);
    }
    EXPECT_EQ(run.progress.back().nDone, 120000u + 7000u + 300000u);
    EXPECT_EQ(run.progress.back().nTotal, run.progress.back().nDone);

    // A changed file is what the check finds, not a failure of the job.
    DiscRead read = Explore(Dvd());
    ASSERT_EQ(read.nResult, BX_OK);
    FlipByte(DiscOffset(read.files[QStringLiteral("first/b.jpg")], 10));
    const JOB_RUN changed = RunJob(job);
    EXPECT_EQ(changed.result.nOutcome, DiscJobOutcome::Succeeded);
    EXPECT_EQ(job.GetCheckResult().Count(DiscFileState::Changed), 1);
    EXPECT_FALSE(job.GetCheckResult().AllGood());
}

TEST_F(CheckRestoreJobTest, CheckOfAMissingDiscFailsWithTheEnginesError)
{
    ASSERT_EQ(OpenTray(Dvd(), true), BX_OK);
    CDiscCheckJob job(Dvd());
    const JOB_RUN run = RunJob(job);
    EXPECT_EQ(run.result.nOutcome, DiscJobOutcome::Failed);
    EXPECT_EQ(run.result.nError, BX_NO_MEDIUM);
    EXPECT_EQ(run.result.nCode, BX_NO_MEDIUM);
}

TEST_F(CheckRestoreJobTest, RestoreReportsTheFileBeingWrittenAndSucceeds)
{
    BurnTwoSessions();
    CRestoreJob job(Dvd(), First(), Target(), nullptr);
    const JOB_RUN run = RunJob(job);
    EXPECT_EQ(run.result.nOutcome, DiscJobOutcome::Succeeded);
    EXPECT_EQ(ReadAll(Target(QStringLiteral("first/a.jpg"))),
              ReadAll(SourcePath(QStringLiteral("first/a.jpg"))));
    ASSERT_FALSE(run.progress.empty());
    QStringList files;
    for (const DISC_JOB_PROGRESS& p : run.progress)
    {
        EXPECT_EQ(p.nPhase, DiscJobPhase::Restoring);
        if (!p.strFile.isEmpty())
            files << p.strFile;
    }
    EXPECT_FALSE(files.isEmpty());
    for (const QString& strFile : files)
        EXPECT_TRUE(strFile == QLatin1String("/first/a.jpg") ||
                    strFile == QLatin1String("/first/b.jpg"))
            << strFile.toStdString();
    EXPECT_EQ(run.progress.back().nDone, 120000u + 7000u);
}

// Both files of /first exist in the target already ("old" in them).
TEST_F(CheckRestoreJobTest, ExistingFilesAreAskedAboutOnTheJobsThread)
{
    struct CASE
    {
        const char* pszName;
        std::vector<CScriptedHandler::ANSWER> answers;
        int nAsked;
        DiscJobOutcome nOutcome;
        const char* pszAfter; // what a.jpg holds afterwards: "old" or "disc"
    };
    const CASE cases[] = {
        {"skip for all", {{RestoreConflict::Skip, true}}, 1, DiscJobOutcome::Succeeded, "old"},
        {"replace each", {{RestoreConflict::Replace, false}}, 2, DiscJobOutcome::Succeeded, "disc"},
        {"cancel", {{RestoreConflict::Cancel, false}}, 1, DiscJobOutcome::Cancelled, "old"},
    };
    BurnTwoSessions();
    for (const CASE& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        WriteFile(Target(QStringLiteral("first/a.jpg")), "old");
        WriteFile(Target(QStringLiteral("first/b.jpg")), "old");
        CScriptedHandler handler;
        handler.answers = c.answers;
        CRestoreJob job(Dvd(), First(), Target(), &handler);
        const JOB_RUN run = RunJob(job);
        EXPECT_EQ(run.result.nOutcome, c.nOutcome);
        EXPECT_EQ(handler.asked.size(), c.nAsked) << handler.asked.join(' ').toStdString();
        EXPECT_TRUE(handler.bAskedOnThisThread);
        const QByteArray after = ReadAll(Target(QStringLiteral("first/a.jpg")));
        EXPECT_EQ(after, QLatin1String(c.pszAfter) == QLatin1String("old")
                             ? QByteArray("old")
                             : ReadAll(SourcePath(QStringLiteral("first/a.jpg"))));
    }
}

TEST_F(CheckRestoreJobTest, CancelWhileAQuestionIsOpenEndsTheRestoreAfterTheAnswer)
{
    BurnTwoSessions();
    WriteFile(Target(QStringLiteral("first/a.jpg")), "old");
    WriteFile(Target(QStringLiteral("first/b.jpg")), "old");
    CScriptedHandler handler;
    handler.answers = {{RestoreConflict::Replace, false}};
    CRestoreJob job(Dvd(), First(), Target(), &handler);
    handler.whileAsked = [&] { job.Cancel(); };
    const JOB_RUN run = RunJob(job);
    EXPECT_EQ(run.result.nOutcome, DiscJobOutcome::Cancelled);
    EXPECT_EQ(run.result.nCode, BX_ABORTED);
    EXPECT_EQ(handler.asked.size(), 1);
}

TEST_F(CheckRestoreJobTest, AFileThatDidNotComeBackWholeFailsTheRestoreByName)
{
    ASSERT_NO_FATAL_FAILURE(BurnTwoSessionsCutInsideC());
    CRestoreJob job(Dvd(), {RESTORE_ITEM{QStringLiteral("/"), true}}, Target(), nullptr);
    const JOB_RUN run = RunJob(job);
    EXPECT_EQ(run.result.nOutcome, DiscJobOutcome::Failed);
    EXPECT_EQ(run.result.nError, BX_ERR_READ);
    EXPECT_EQ(run.result.strFailedFile, QStringLiteral("/second/c.jpg"));
    EXPECT_EQ(job.GetResults().size(), 3u);
}

} // namespace
