#pragma once
// A disc job: long disc work (burn, erase, check, restore) that runs its steps on a worker it
// owns and reports on the thread that made it (the job's thread) through typed signals. It never
// opens a window; whatever asks the user goes through CDiscJobHandler in the command that runs
// the job, and a progress frame only connects to the signals.
//
// progress is coalesced: the worker may report as often as it likes, but at most one delivery
// is in flight and it carries the latest report. finished comes once per Start, after the worker
// has returned and been joined, so a slot may destroy the job or start it again. A job destroyed
// while it runs is cancelled and waited for (pumping the thread's messages); it emits nothing
// then.

#include "brenix/BrenixTypes.h"

#include "framework/CMessageTarget.h"
#include "framework/CWorkerThread.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>

enum class DiscJobPhase
{
    Idle,        // not started
    SourceCheck, // the compilation's sources are looked for
    Writing,
    Closing, // the session is closed on the disc
    Verifying,
    Erasing,
    Checking,
    Restoring,
};

struct DISC_JOB_PROGRESS
{
    DiscJobPhase nPhase = DiscJobPhase::Idle;
    qulonglong nDone = 0;
    qulonglong nTotal = 0; // 0: no figure yet
    QString strFile;       // the file the step works on; empty when none
    bool bCanCancel = false;
};

enum class DiscJobOutcome
{
    Succeeded,
    Failed,
    Cancelled,
};

struct DISC_JOB_RESULT
{
    DiscJobOutcome nOutcome = DiscJobOutcome::Failed;
    int nCode = 0;    // the job's own finer outcome (e.g. CBurnJob::Outcome)
    int nError = 0;   // the engine's error code of the failure; 0 when none
    int nFailure = 0; // the job's own reason of the failure (e.g. CDiscVerifier::Failure)
    QString strFailedFile;
};

Q_DECLARE_METATYPE(DISC_JOB_PROGRESS)
Q_DECLARE_METATYPE(DISC_JOB_RESULT)

class CDiscJob : public QObject, public CMessageTarget
{
    Q_OBJECT

public:
    explicit CDiscJob(QObject* pParent = nullptr);
    // Shutdown(); a derived job calls it first in its own destructor, before the members its
    // worker uses go.
    ~CDiscJob() override;

    // Runs the job's steps on its worker. False, starting nothing, while it runs.
    bool Start();
    // Raises the cancel flag the worker's steps watch, then OnCancel for what the flag alone
    // does not reach. Nothing while the job does not run.
    void Cancel();
    // From Start until finished has been emitted.
    bool IsRunning() const { return m_bRunning; }
    bool IsCancelRequested() const { return m_worker.IsCancelRequested(); }
    // The last report delivered; the last outcome once finished.
    const DISC_JOB_PROGRESS& GetProgress() const { return m_progress; }
    const DISC_JOB_RESULT& GetResult() const { return m_result; }

signals:
    void progress(const DISC_JOB_PROGRESS& progress);
    void finished(const DISC_JOB_RESULT& result);

protected:
    // The job's steps, on the worker: return soon after bCancel becomes true.
    virtual DISC_JOB_RESULT Run(const std::atomic_bool& bCancel) = 0;
    // On the job's thread after the cancel flag was raised: stops what does not watch it (an
    // engine call that has its own abort).
    virtual void OnCancel() {}

    // From any thread, the worker's steps mostly.
    void ReportProgress(const DISC_JOB_PROGRESS& progress);
    // From the worker: runs ask on the job's thread and returns its answer once it did; the
    // job being destroyed gives nIfStopping without asking.
    int AskOnJobThread(const std::function<int()>& ask, int nIfStopping);
    // Cancels a running job and waits for its worker; no signal is emitted any more.
    void Shutdown();
    // The worker's reports arrive here as messages to the job itself: a derived job that posts
    // its own handles them and passes the rest on.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Deliver();
    void OnWorkerEnded();

    CWorkerThread m_worker;
    bool m_bRunning = false;
    std::atomic_bool m_bShutDown{false};
    std::mutex m_csPending;
    DISC_JOB_PROGRESS m_pending; // under m_csPending
    bool m_bPosted = false;      // under m_csPending: a delivery is in flight
    DISC_JOB_PROGRESS m_progress;
    DISC_JOB_RESULT m_workerResult; // written by the worker, read after it was joined
    DISC_JOB_RESULT m_result;
};
