#include "CBurnPhase.h"

#include "brenix/BrenixTypes.h"

int CBurnPhase::Next(int nPhase, Event ev)
{
    switch (ev)
    {
    case Event::BurnStarted:
        return PHASE_BURNING;
    case Event::VerifyStarted:
        return PHASE_VERIFYING;
    case Event::EngineError:
        return PHASE_ERROR;
    case Event::ErrorHandled:
        return PHASE_FINISHED;
    case Event::WritingFinished:
        // A late status 14 must not end a verification that has begun meanwhile.
        return nPhase == PHASE_BURNING ? PHASE_FINISHED : nPhase;
    case Event::CancelConfirmed:
        return CanCancel(nPhase) ? PHASE_ABORT_REQUESTED : nPhase;
    case Event::CancelDelivered:
        return nPhase == PHASE_ABORT_REQUESTED ? PHASE_ABORTED : nPhase;
    }
    return nPhase;
}

int CBurnPhase::Apply(Event ev)
{
    int nBefore = m_nPhase.load();
    while (!m_nPhase.compare_exchange_weak(nBefore, Next(nBefore, ev)))
    {
    }
    return nBefore;
}

int CBurnPhase::StatusAnswer(int nPhase)
{
    return nPhase == PHASE_ABORT_REQUESTED || nPhase == PHASE_ABORTED ? brenix::BX_ABORTED : 0;
}

CBurnPhase::StatusKind CBurnPhase::Classify(DWORD dwStatus, DWORD dwDone, DWORD dwTotal)
{
    switch (dwStatus)
    {
    case brenix::BX_STATUS_PHASE:
        return StatusKind::Ignore;
    case brenix::BX_STATUS_CLOSING:
        return StatusKind::Closing;
    case brenix::BX_STATUS_WRITING:
        return StatusKind::CancelAllowed;
    case brenix::BX_STATUS_FINISHED:
        return StatusKind::Finished;
    case STATUS_VERIFY_PROGRESS:
        return (dwDone == 0 && dwTotal == 0) || dwDone > dwTotal ? StatusKind::Ignore
                                                                 : StatusKind::VerifyProgress;
    default:
        return dwDone == 0 && dwTotal == 0 ? StatusKind::Ignore : StatusKind::BurnProgress;
    }
}

int CBurnPhase::Percent(ULONGLONG nDone, ULONGLONG nTotal)
{
    return nTotal == 0 ? 0 : static_cast<int>(nDone * 100 / nTotal);
}
