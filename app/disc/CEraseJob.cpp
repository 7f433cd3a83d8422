#include "CEraseJob.h"

#include "BurnMedia.h"
#include "brenix/Brenix.h"
#include "os/Power.h"
#include "os/VolumeDismount.h"
#include "res/ResourceIds.h"

#include <chrono>
#include <cstdint>
#include <map>

using namespace brenix;

namespace
{

using Clock = std::chrono::steady_clock;

constexpr auto kTick = std::chrono::milliseconds(100);

// The erases the engine may still report on, by the number their context carries: a report
// that comes after its job stopped waiting (a time-out) or went away finds nothing and is
// dropped.
struct LIVE_ERASES
{
    std::mutex mutex;
    std::map<std::uintptr_t, CEraseJob*> jobs;
    std::uintptr_t nNext = 1;
};

LIVE_ERASES& LiveErases()
{
    static LIVE_ERASES s_live;
    return s_live;
}

} // namespace

CEraseJob::CEraseJob(BX_DEVICE_TYPE writer, QObject* pParent) : CDiscJob(pParent), m_writer(writer)
{
}

CEraseJob::~CEraseJob()
{
    Shutdown();
    const std::lock_guard lock(LiveErases().mutex);
    std::erase_if(LiveErases().jobs, [this](const auto& entry) { return entry.second == this; });
}

UINT CEraseJob::FailureText(int nFailure)
{
    switch (nFailure)
    {
    case FAIL_NO_DISC:
        return IDS_MEDIUM_NOT_PRESENT;
    case FAIL_NOT_REWRITABLE:
        return IDS_DISC_NOT_REWRITABLE;
    case FAIL_TYPE_UNKNOWN:
        return IDS_DISC_TYPE_UNKNOWN;
    case FAIL_ERASE:
    case FAIL_TIMED_OUT:
        return IDS_ERASE_FAILED;
    default:
        return 0;
    }
}

DISC_JOB_RESULT CEraseJob::Run(const std::atomic_bool& /*bCancel*/)
{
    DISC_JOB_RESULT result;
    MMC_MEDIUM_TYPE nMedium = 0;
    const int nCheck = CheckDisc(&nMedium, &result.nFailure);
    if (nCheck != BX_OK)
    {
        result.nError = nCheck;
        return result;
    }
    const int nBegun = BeginErase(nMedium);
    m_state.OnBegun(nBegun);
    if (nBegun != BX_OK)
    {
        result.nError = nBegun;
        result.nFailure = nBegun == BX_NO_MEDIUM ? FAIL_NO_DISC : FAIL_NOT_BEGUN;
        return result;
    }
    const int nEnd = WaitForEnd();
    // Whatever ended the wait, the system may sleep again.
    if (m_bKeptAwake)
        os::SetThreadExecutionState(os::ES_CONTINUOUS);
    if (m_state.GetState() == CEraseState::ERASE_SUCCEEDED)
    {
        result.nOutcome = DiscJobOutcome::Succeeded;
        return result;
    }
    result.nError = nEnd;
    result.nFailure = m_bTimedOut ? FAIL_TIMED_OUT : FAIL_ERASE;
    return result;
}

int CEraseJob::CheckDisc(MMC_MEDIUM_TYPE* pMedium, int* pFailure) const
{
    const auto notThere = [pFailure](int nResult)
    {
        *pFailure = nResult == BX_NO_MEDIUM ? FAIL_NO_DISC : FAIL_NOT_BEGUN;
        return nResult;
    };
    const int nReady = TestUnitReady(m_writer);
    if (nReady != BX_OK)
        return notThere(nReady);
    DISC_FULL_INFO info;
    const int nInfo = GetDiscInfo(m_writer, info);
    if (nInfo == BX_NOT_READY || nInfo == BX_NO_MEDIUM)
        return notThere(nInfo);
    // Without the disc's information its kind is not known for sure.
    const int nWhy = nInfo == BX_OK ? FAIL_NOT_REWRITABLE : FAIL_TYPE_UNKNOWN;
    if (!IsCurrentRecordable(m_writer))
    {
        *pFailure = nWhy;
        return ERR_NOT_REWRITABLE;
    }
    const MMC_MEDIUM_TYPE nMedium = nInfo == BX_OK ? info.dwMediumType : GetMediumType(m_writer);
    if (!IsBlankableMedium(nMedium) && !IsOverwritableMedium(nMedium))
    {
        *pFailure = nWhy;
        return ERR_NOT_ERASABLE;
    }
    if (TestUnitReady(m_writer) == BX_NO_MEDIUM)
        return notThere(BX_NO_MEDIUM);
    *pMedium = nMedium;
    return BX_OK;
}

int CEraseJob::BeginErase(MMC_MEDIUM_TYPE nMedium)
{
    DRIVE_CAPS caps;
    if (GetDriveCapabilities(m_writer, caps) == BX_OK)
        os::DismountVolume(caps.strDevice);
    std::uintptr_t nErase = 0;
    {
        LIVE_ERASES& live = LiveErases();
        const std::lock_guard lock(live.mutex);
        nErase = live.nNext++;
        live.jobs[nErase] = this;
    }
    {
        const std::lock_guard lock(m_csEvents);
        m_events = EVENTS();
    }
    ERASE_INFO erase;
    erase.pfnStarted = &CEraseJob::OnEngineStarted;
    erase.pfnFinished = &CEraseJob::OnEngineFinished;
    erase.pContext = reinterpret_cast<void*>(nErase);
    erase.dwFlags = EraseFlagsFor(nMedium);
    m_dwEraseFlags = erase.dwFlags;
    m_bTicking = true;
    const int nResult = EraseDisc(m_writer, m_nEraseType, erase);
    m_nEstimate = erase.dwSeconds;
    m_clock.SetEstimate(erase.dwSeconds);
    m_bBlankCheck = (erase.dwFlags & ERASE_FLAG_CHECK_BLANK) != 0;
    m_state.SetBlankCheck(m_bBlankCheck);
    if (nResult != BX_OK)
        m_bTicking = false;
    return nResult;
}

int CEraseJob::WaitForEnd()
{
    const Clock::time_point start = Clock::now();
    int nError = 0;
    Report(0);
    while (!m_state.IsClosed())
    {
        EVENTS events;
        {
            std::unique_lock lock(m_csEvents);
            m_cvEvents.wait_for(lock, kTick,
                                [this] { return m_events.nStarted || m_events.nFinished; });
            events = std::exchange(m_events, EVENTS());
        }
        if (events.nStarted)
            Apply(m_state.OnStarted(*events.nStarted));
        if (events.nFinished)
        {
            nError = *events.nFinished;
            const bool bNotBlank = m_state.NeedsBlankCheck() && !IsBlankAfterwards();
            Apply(m_state.OnFinished(nError, bNotBlank));
            break;
        }
        if (!m_bTicking)
            continue;
        const LONGLONG nElapsed =
            std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count();
        if (m_clock.Tick(nElapsed, m_state.IsFailed()).bTimedOut)
        {
            m_bTimedOut = true;
            Apply(m_state.OnTimedOut());
            break;
        }
        Report(static_cast<ULONGLONG>(nElapsed));
    }
    const std::lock_guard lock(LiveErases().mutex);
    std::erase_if(LiveErases().jobs, [this](const auto& entry) { return entry.second == this; });
    return nError;
}

bool CEraseJob::IsBlankAfterwards() const
{
    MMC_DISC_INFO info;
    return !(TestUnitReady(m_writer) == BX_OK && GetDiscInfo(m_writer, info) == BX_OK &&
             info.DiscStatus() != BX_DISC_STATUS_BLANK);
}

void CEraseJob::Apply(const CEraseState::ACTION& action)
{
    if (action.bKeepAwake)
    {
        os::SetThreadExecutionState(os::ES_CONTINUOUS | os::ES_SYSTEM_REQUIRED);
        m_bKeptAwake = true;
    }
    if (action.bStopTicker)
        m_bTicking = false;
    if (action.bAllowSleep)
    {
        os::SetThreadExecutionState(os::ES_CONTINUOUS);
        m_bKeptAwake = false;
    }
    // The failure to tell and the end come with the job's result.
}

void CEraseJob::Report(ULONGLONG nElapsed)
{
    DISC_JOB_PROGRESS progress;
    progress.nPhase = DiscJobPhase::Erasing;
    progress.nDone = nElapsed;
    progress.nTotal = m_nEstimate;
    progress.bCanCancel = false;
    ReportProgress(progress);
}

void CEraseJob::OnEngineStarted(void* pContext, int nResult)
{
    Note(pContext, false, nResult);
}

void CEraseJob::OnEngineFinished(void* pContext, int nResult)
{
    Note(pContext, true, nResult);
}

void CEraseJob::Note(void* pContext, bool bFinished, int nResult)
{
    LIVE_ERASES& live = LiveErases();
    // Held while the job is told: its destruction waits for the lock.
    const std::lock_guard lock(live.mutex);
    const auto it = live.jobs.find(reinterpret_cast<std::uintptr_t>(pContext));
    if (it == live.jobs.end())
        return;
    CEraseJob* pJob = it->second;
    const std::lock_guard events(pJob->m_csEvents);
    (bFinished ? pJob->m_events.nFinished : pJob->m_events.nStarted) = nResult;
    pJob->m_cvEvents.notify_all();
}
