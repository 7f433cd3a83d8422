#include "CBurnJob.h"

#include "BurnWorker.h"
#include "brenix/Brenix.h"
#include "framework/AppMessages.h"
#include "framework/WindowMessages.h"

#include <QDateTime>

namespace
{

LONGLONG Now()
{
    return QDateTime::currentSecsSinceEpoch();
}

} // namespace

CBurnJob::CBurnJob(const BURN_ORDER& order, QObject* pParent)
    : CDiscJob(pParent), m_order(order), m_verifier(this)
{
}

CBurnJob::~CBurnJob()
{
    Shutdown();
}

int CBurnJob::BurnExitCode(int nResult)
{
    if (nResult == brenix::BX_OK)
        return OUTCOME_SUCCESS;
    return nResult == brenix::BX_ABORTED ? OUTCOME_BURN_ABORTED : OUTCOME_BURN_FAILED;
}

int CBurnJob::VerifyOutcome(int nInternal)
{
    if (nInternal == 0)
        return OUTCOME_SUCCESS;
    return nInternal == brenix::BX_ABORTED ? OUTCOME_VERIFY_ABORTED : OUTCOME_VERIFY_FAILED;
}

bool CBurnJob::CanCancelNow() const
{
    return IsRunning() && m_bWriting && !m_bAbortSignalled && m_phase.CanCancel();
}

DISC_JOB_RESULT CBurnJob::Run(const std::atomic_bool&)
{
    m_phase.Reset();
    m_bWriting = false;
    m_bClosing = false;
    m_bVerifying = false;
    m_bAbortSignalled = false;
    m_nBurnDone = 0;
    m_nBurnTotal = 0;
    m_nEngineError = 0;
    m_tVerifyStart = 0;

    brenix::LockUnit(m_order.writer, true);
    int nOutcome = Write();
    const bool bVerified = nOutcome == OUTCOME_SUCCESS;
    if (bVerified)
        nOutcome = Verify();
    brenix::LockUnit(m_order.writer, false);

    DISC_JOB_RESULT result;
    result.nCode = nOutcome;
    if (nOutcome == OUTCOME_SUCCESS)
        result.nOutcome = DiscJobOutcome::Succeeded;
    else if (nOutcome == OUTCOME_BURN_ABORTED || nOutcome == OUTCOME_VERIFY_ABORTED)
        result.nOutcome = DiscJobOutcome::Cancelled;
    else
        result.nOutcome = DiscJobOutcome::Failed;
    if (nOutcome == OUTCOME_BURN_FAILED)
        result.nError = m_nEngineError;
    if (bVerified)
    {
        result.nFailure = static_cast<int>(m_verifier.GetFailure());
        result.strFailedFile = m_verifier.GetFailedPath();
    }
    return result;
}

int CBurnJob::Write()
{
    m_phase.Apply(CBurnPhase::Event::BurnStarted);
    m_tBurnStart = Now();
    Report(DiscJobPhase::Writing, 0, 0);
    int nResult = 0;
    const int nCode =
        RunBurnWorker(m_order, &CBurnJob::OnStatus, &CBurnJob::OnError, this, &nResult);
    // Failures before the engine's own report (no writer, no room) still carry their code.
    if (nCode == OUTCOME_BURN_FAILED && m_nEngineError == 0)
        m_nEngineError = nResult;
    return nCode;
}

int CBurnJob::Verify()
{
    // Its start before its flag, and both before its first report: a tick in between then shows
    // the verification's times, never the burn's under the new headline.
    m_tVerifyStart = Now();
    m_bVerifying = true;
    m_phase.Apply(CBurnPhase::Event::VerifyStarted);
    Report(DiscJobPhase::Verifying, 0, 0);
    // A cancel confirmed while the burn ended carries over to the verification.
    if (m_bAbortSignalled)
    {
        m_phase.Apply(CBurnPhase::Event::CancelConfirmed);
        m_phase.Apply(CBurnPhase::Event::CancelDelivered);
    }
    const int nInternal = m_verifier.Run(
        m_order.writer, m_order.pCompilation, m_order.nFileSystem, m_phase,
        [this](DWORD nDone, DWORD nTotal)
        {
            if (CBurnPhase::Classify(CBurnPhase::STATUS_VERIFY_PROGRESS, nDone, nTotal) ==
                CBurnPhase::StatusKind::VerifyProgress)
                Report(DiscJobPhase::Verifying, nDone, nTotal);
        });
    m_bVerifying = false;
    return VerifyOutcome(nInternal);
}

void CBurnJob::Report(DiscJobPhase nPhase, ULONGLONG nDone, ULONGLONG nTotal)
{
    DISC_JOB_PROGRESS progress;
    progress.nPhase = nPhase;
    progress.nDone = nDone;
    progress.nTotal = nTotal;
    progress.bCanCancel = m_bWriting && !m_bAbortSignalled && m_phase.CanCancel();
    ReportProgress(progress);
}

void CBurnJob::OnEngineStatus(DWORD dwStatus, DWORD dwDone, DWORD dwTotal)
{
    switch (CBurnPhase::Classify(dwStatus, dwDone, dwTotal))
    {
    case CBurnPhase::StatusKind::Closing:
        m_bClosing = true;
        break;
    case CBurnPhase::StatusKind::CancelAllowed:
        m_bWriting = true;
        break;
    case CBurnPhase::StatusKind::Finished:
        m_phase.Apply(CBurnPhase::Event::WritingFinished);
        // The session's sectors come with it: a burn too short for a progress report still
        // ends on a full bar.
        if (dwTotal != 0)
        {
            m_nBurnDone = dwDone;
            m_nBurnTotal = dwTotal;
        }
        break;
    case CBurnPhase::StatusKind::BurnProgress:
        m_nBurnDone = dwDone;
        m_nBurnTotal = dwTotal;
        break;
    case CBurnPhase::StatusKind::VerifyProgress:
    case CBurnPhase::StatusKind::Ignore:
        return;
    }
    Report(m_bClosing ? DiscJobPhase::Closing : DiscJobPhase::Writing, m_nBurnDone, m_nBurnTotal);
}

int CBurnJob::OnStatus(void* pContext, brenix::STATUS_CALLBACK_PARAM param)
{
    auto* pJob = static_cast<CBurnJob*>(pContext);
    if (param.dwStatus != brenix::BX_STATUS_PHASE)
        pJob->OnEngineStatus(param.dwStatus, param.dwDone, param.dwTotal);
    return pJob->m_phase.StatusAnswer();
}

int CBurnJob::OnError(void* pContext, const brenix::ERROR_CALLBACK_PARAM& param)
{
    auto* pJob = static_cast<CBurnJob*>(pContext);
    if (pJob->m_nEngineError == 0)
        pJob->m_nEngineError = param.nError;
    // The engine is stopped from the job's thread, as the user's cancel is: not from inside its
    // own report.
    PostMessage(pJob, WM_BURN_ENGINE_ERROR, static_cast<WPARAM>(param.nError));
    return 0;
}

LRESULT CBurnJob::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_BURN_ENGINE_ERROR)
    {
        OnEngineError(static_cast<int>(wParam));
        return 0;
    }
    return CDiscJob::WindowProc(message, wParam, lParam);
}

void CBurnJob::OnEngineError(int nError)
{
    if (nError == 0)
        return;
    if (nError != brenix::BX_ABORTED)
    {
        m_phase.Apply(CBurnPhase::Event::EngineError);
        brenix::AbortBurn(m_order.group, m_order.writer, false);
    }
    m_phase.Apply(CBurnPhase::Event::ErrorHandled);
}

void CBurnJob::OnCancel()
{
    m_bAbortSignalled = true;
    const int nWas = m_phase.Apply(CBurnPhase::Event::CancelConfirmed);
    if (nWas == CBurnPhase::PHASE_BURNING)
        brenix::AbortBurn(m_order.group, m_order.writer, brenix::BX_ABORTED, false);
    m_phase.Apply(CBurnPhase::Event::CancelDelivered);
}
