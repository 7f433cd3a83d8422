#include "CDiscJob.h"

#include "framework/AppMessages.h"
#include "framework/WindowMessages.h"

CDiscJob::CDiscJob(QObject* pParent) : QObject(pParent)
{
    static const int s_nTypes =
        (qRegisterMetaType<DISC_JOB_PROGRESS>(), qRegisterMetaType<DISC_JOB_RESULT>(), 0);
    (void)s_nTypes;
    AttachMessages(this);
}

CDiscJob::~CDiscJob()
{
    Shutdown();
}

bool CDiscJob::Start()
{
    if (m_bRunning || m_bShutDown)
        return false;
    m_bRunning = true;
    m_result = DISC_JOB_RESULT();
    m_progress = DISC_JOB_PROGRESS();
    {
        const std::lock_guard lock(m_csPending);
        m_pending = DISC_JOB_PROGRESS();
    }
    m_worker.Start(
        [this](const std::atomic_bool& bCancel)
        {
            m_workerResult = Run(bCancel);
            // Posted while the body still runs: a job destroyed after this is waited for, and
            // the destruction drops the message unhandled.
            PostMessage(this, WM_DISC_JOB_ENDED);
        });
    return true;
}

void CDiscJob::Cancel()
{
    if (!m_bRunning || !m_worker.IsRunning())
        return;
    m_worker.RequestCancel();
    OnCancel();
}

void CDiscJob::Shutdown()
{
    if (m_bShutDown.exchange(true))
        return;
    if (m_worker.IsRunning())
    {
        m_worker.RequestCancel();
        OnCancel();
    }
    m_worker.Wait();
    m_bRunning = false;
    DetachMessages();
}

void CDiscJob::ReportProgress(const DISC_JOB_PROGRESS& progress)
{
    {
        const std::lock_guard lock(m_csPending);
        // A file named once stays until a later report names another: a delivery between two
        // reports must not lose it.
        const QString strFile = progress.strFile.isEmpty() ? m_pending.strFile : progress.strFile;
        m_pending = progress;
        m_pending.strFile = strFile;
        if (m_bPosted)
            return;
        m_bPosted = true;
    }
    PostMessage(this, WM_DISC_JOB_PROGRESS);
}

void CDiscJob::Deliver()
{
    {
        const std::lock_guard lock(m_csPending);
        if (!m_bPosted)
            return;
        m_bPosted = false;
        m_progress = m_pending;
        m_pending.strFile.clear();
    }
    if (!m_bShutDown)
        emit progress(m_progress);
}

int CDiscJob::AskOnJobThread(const std::function<int()>& ask, int nIfStopping)
{
    if (m_bShutDown)
        return nIfStopping;
    int nAnswer = nIfStopping;
    // The job's thread keeps handling its messages while it waits for the worker (Shutdown
    // pumps), so the question is always taken up; a job that stopped listening leaves
    // nIfStopping.
    const std::function<void()> fnAsk = [&] { nAnswer = m_bShutDown ? nIfStopping : ask(); };
    SendMessage(this, WM_DISC_JOB_ASK, 0, reinterpret_cast<LPARAM>(&fnAsk));
    return nAnswer;
}

LRESULT CDiscJob::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_DISC_JOB_PROGRESS:
        Deliver();
        return 0;
    case WM_DISC_JOB_ENDED:
        OnWorkerEnded();
        return 0;
    case WM_DISC_JOB_ASK:
        (*reinterpret_cast<const std::function<void()>*>(lParam))();
        return 0;
    default:
        return CMessageTarget::WindowProc(message, wParam, lParam);
    }
}

void CDiscJob::OnWorkerEnded()
{
    m_worker.Wait();
    if (m_bShutDown || !m_bRunning)
        return;
    // The last report before the outcome.
    Deliver();
    m_result = m_workerResult;
    m_bRunning = false;
    emit finished(m_result);
}
