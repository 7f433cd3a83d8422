// The disc job's shape, on a job whose steps the test writes: progress coalesced to one delivery
// in flight, finished on the job's thread after the worker returned, cancel with the job's own
// stop, questions asked on the job's thread, and destruction while the worker runs.

#include "CDiscJob.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{

using namespace std::chrono_literals;

class CScriptedJob : public CDiscJob
{
public:
    using Steps = std::function<DISC_JOB_RESULT(CScriptedJob&, const std::atomic_bool&)>;

    explicit CScriptedJob(Steps steps) : m_steps(std::move(steps)) {}
    ~CScriptedJob() override { Shutdown(); }

    using CDiscJob::AskOnJobThread;
    using CDiscJob::ReportProgress;

    std::atomic_int m_nCancelHooks{0};
    std::atomic<QThread*> m_pCancelThread{nullptr};

protected:
    DISC_JOB_RESULT Run(const std::atomic_bool& bCancel) override
    {
        return m_steps(*this, bCancel);
    }
    void OnCancel() override
    {
        m_pCancelThread = QThread::currentThread();
        ++m_nCancelHooks;
    }

private:
    Steps m_steps;
};

DISC_JOB_PROGRESS Step(qulonglong nDone, const QString& strFile = QString())
{
    DISC_JOB_PROGRESS progress;
    progress.nPhase = DiscJobPhase::Writing;
    progress.nDone = nDone;
    progress.nTotal = 1000;
    progress.strFile = strFile;
    progress.bCanCancel = true;
    return progress;
}

// Handles the thread's messages until pred holds or 10 s have passed.
template <class Pred>
bool PumpUntil(Pred pred)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred() && timer.elapsed() < 10000)
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(1ms);
    }
    return pred();
}

TEST(DiscJobTest, ProgressIsCoalescedToTheLatestReportAndPrecedesTheOutcome)
{
    CScriptedJob job(
        [](CScriptedJob& self, const std::atomic_bool&)
        {
            // The job's thread handles nothing meanwhile: every report after the first finds a
            // delivery in flight.
            self.ReportProgress(Step(1, QStringLiteral("/src/a.jpg")));
            for (qulonglong n = 2; n <= 1000; ++n)
                self.ReportProgress(Step(n));
            DISC_JOB_RESULT result;
            result.nOutcome = DiscJobOutcome::Succeeded;
            return result;
        });
    std::vector<DISC_JOB_PROGRESS> reports;
    std::vector<std::string> order;
    QObject::connect(&job, &CDiscJob::progress,
                     [&](const DISC_JOB_PROGRESS& progress)
                     {
                         reports.push_back(progress);
                         order.push_back("progress");
                     });
    QObject::connect(&job, &CDiscJob::finished,
                     [&](const DISC_JOB_RESULT&) { order.push_back("finished"); });
    ASSERT_TRUE(job.Start());
    // The worker runs to its end before the job's thread looks at its messages.
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(PumpUntil([&] { return !job.IsRunning(); }));

    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.back().nDone, 1000u);
    // The file named by an earlier report of the same delivery is not lost to a later one.
    EXPECT_EQ(reports.back().strFile, QStringLiteral("/src/a.jpg"));
    EXPECT_EQ(order, (std::vector<std::string>{"progress", "finished"}));
    EXPECT_EQ(job.GetResult().nOutcome, DiscJobOutcome::Succeeded);
}

TEST(DiscJobTest, FinishedComesOnTheJobsThreadAfterTheWorkerReturned)
{
    std::atomic_bool bReturned{false};
    std::atomic_int nRuns{0};
    CScriptedJob job(
        [&](CScriptedJob& self, const std::atomic_bool&)
        {
            bReturned = false;
            self.ReportProgress(Step(5));
            ++nRuns;
            std::this_thread::sleep_for(50ms);
            DISC_JOB_RESULT result;
            result.nOutcome = DiscJobOutcome::Failed;
            result.nError = 0x52;
            result.nCode = 3;
            result.strFailedFile = QStringLiteral("/disc/b.mov");
            bReturned = true;
            return result;
        });
    int nFinished = 0;
    bool bRestarted = false;
    QObject::connect(&job, &CDiscJob::finished,
                     [&](const DISC_JOB_RESULT& result)
                     {
                         ++nFinished;
                         EXPECT_TRUE(bReturned);
                         EXPECT_EQ(QThread::currentThread(), job.thread());
                         EXPECT_FALSE(job.IsRunning());
                         EXPECT_EQ(result.nError, 0x52);
                         EXPECT_EQ(result.nCode, 3);
                         EXPECT_EQ(result.strFailedFile, QStringLiteral("/disc/b.mov"));
                         // The worker was joined: the job starts again from its own outcome.
                         if (nFinished == 1)
                             bRestarted = job.Start();
                     });
    ASSERT_TRUE(job.Start());
    EXPECT_FALSE(job.Start()) << "a running job does not start twice";
    ASSERT_TRUE(PumpUntil([&] { return nFinished == 2; }));
    EXPECT_TRUE(bRestarted);
    EXPECT_EQ(nRuns, 2);
}

TEST(DiscJobTest, CancelRaisesTheFlagAndRunsTheJobsOwnStopOnItsThread)
{
    std::atomic_bool bStarted{false};
    CScriptedJob job(
        [&](CScriptedJob&, const std::atomic_bool& bCancel)
        {
            bStarted = true;
            while (!bCancel)
                std::this_thread::sleep_for(1ms);
            DISC_JOB_RESULT result;
            result.nOutcome = DiscJobOutcome::Cancelled;
            return result;
        });
    job.Cancel();
    EXPECT_EQ(job.m_nCancelHooks, 0) << "nothing to cancel before the start";
    ASSERT_TRUE(job.Start());
    ASSERT_TRUE(PumpUntil([&] { return bStarted.load(); }));
    job.Cancel();
    EXPECT_TRUE(job.IsCancelRequested());
    EXPECT_EQ(job.m_nCancelHooks, 1);
    EXPECT_EQ(job.m_pCancelThread, QThread::currentThread());
    ASSERT_TRUE(PumpUntil([&] { return !job.IsRunning(); }));
    EXPECT_EQ(job.GetResult().nOutcome, DiscJobOutcome::Cancelled);
    job.Cancel();
    EXPECT_EQ(job.m_nCancelHooks, 1) << "nothing to cancel after the end";
}

TEST(DiscJobTest, QuestionsFromTheWorkerAreAskedOnTheJobsThread)
{
    QThread* pAskedOn = nullptr;
    CScriptedJob job(
        [&](CScriptedJob& self, const std::atomic_bool&)
        {
            DISC_JOB_RESULT result;
            result.nCode = self.AskOnJobThread(
                [&]
                {
                    pAskedOn = QThread::currentThread();
                    return 7;
                },
                -1);
            return result;
        });
    ASSERT_TRUE(job.Start());
    ASSERT_TRUE(PumpUntil([&] { return !job.IsRunning(); }));
    EXPECT_EQ(job.GetResult().nCode, 7);
    EXPECT_EQ(pAskedOn, QThread::currentThread());
}

TEST(DiscJobTest, DestroyedWhileRunningStopsTheWorkerAndEmitsNothing)
{
    struct CASE
    {
        const char* pszName;
        bool bAsks; // the worker waits for an answer when the job goes
    };
    for (const CASE& c : {CASE{"reporting", false}, CASE{"asking", true}})
    {
        SCOPED_TRACE(c.pszName);
        std::atomic_bool bStarted{false};
        std::atomic_bool bSawCancel{false};
        std::atomic_int nAnswer{0};
        std::atomic_bool bAsked{false};
        int nSignals = 0;
        {
            auto pJob = std::make_unique<CScriptedJob>(
                [&](CScriptedJob& self, const std::atomic_bool& bCancel)
                {
                    bStarted = true;
                    if (c.bAsks)
                        nAnswer = self.AskOnJobThread(
                            [&]
                            {
                                bAsked = true;
                                return 1;
                            },
                            -1);
                    for (qulonglong n = 0; !bCancel; ++n)
                        self.ReportProgress(Step(n));
                    bSawCancel = true;
                    return DISC_JOB_RESULT();
                });
            QObject::connect(pJob.get(), &CDiscJob::progress, [&] { ++nSignals; });
            QObject::connect(pJob.get(), &CDiscJob::finished, [&] { ++nSignals; });
            ASSERT_TRUE(pJob->Start());
            while (!bStarted)
                std::this_thread::sleep_for(1ms);
            std::this_thread::sleep_for(20ms);
        }
        EXPECT_TRUE(bSawCancel);
        EXPECT_EQ(nSignals, 0);
        if (c.bAsks)
        {
            EXPECT_FALSE(bAsked);
            EXPECT_EQ(nAnswer, -1);
        }
        // Nothing the worker posted is left to reach the destroyed job.
        QCoreApplication::processEvents();
    }
}

} // namespace
