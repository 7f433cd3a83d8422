#pragma once
// The erase as a disc job: checks that the disc in the writer can be erased, unmounts it, has
// the engine blank it and waits for the engine's end, or for four times its estimate; a disc
// that should be blank afterwards is looked at once more. It reports by time: done and total
// are seconds of the engine's estimate, a report about ten times a second. Once begun it cannot
// be stopped (Cancel does nothing), so a job destroyed meanwhile waits for the erase's end. The
// system stays awake while the engine erases.

#include "CDiscJob.h"
#include "CEraseProgress.h"
#include "CEraseState.h"
#include "brenix/BrenixTypes.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

class CEraseJob : public CDiscJob
{
    Q_OBJECT

public:
    // Why the disc was not erased (DISC_JOB_RESULT::nFailure).
    enum Failure
    {
        FAIL_NONE,
        FAIL_NO_DISC,        // no medium in the writer
        FAIL_NOT_REWRITABLE, // the disc is of a kind that cannot be erased
        FAIL_TYPE_UNKNOWN,   // the disc's kind could not be told: not erased
        FAIL_NOT_BEGUN,      // the drive was not ready, or the engine did not begin
        FAIL_ERASE,          // the engine's erase failed, or left a disc that is not blank
        FAIL_TIMED_OUT,      // the engine did not end within four times its estimate
    };
    // DISC_JOB_RESULT::nError besides the engine's codes.
    static constexpr int ERR_NOT_REWRITABLE = 0x41B;
    static constexpr int ERR_NOT_ERASABLE = 0x416;

    explicit CEraseJob(brenix::BX_DEVICE_TYPE writer, QObject* pParent = nullptr);
    ~CEraseJob() override;

    brenix::BX_DEVICE_TYPE GetWriter() const { return m_writer; }
    // Set once the engine was asked (before the first report): the flags it was given, its
    // estimate in seconds, and whether the end checks for a blank disc.
    DWORD GetEraseFlags() const { return m_dwEraseFlags; }
    DWORD GetEstimate() const { return m_nEstimate; }
    bool NeedsBlankCheck() const { return m_bBlankCheck; }

    // The failure's message (a string id), 0 when there is none to show.
    static UINT FailureText(int nFailure);

protected:
    DISC_JOB_RESULT Run(const std::atomic_bool& bCancel) override;

private:
    // The engine's reports, handed from its thread to the worker.
    struct EVENTS
    {
        std::optional<int> nStarted;
        std::optional<int> nFinished;
    };

    // Whether the disc can be erased: 0 with its medium code, or the result's code and failure.
    int CheckDisc(brenix::MMC_MEDIUM_TYPE* pMedium, int* pFailure) const;
    int BeginErase(brenix::MMC_MEDIUM_TYPE nMedium);
    // Waits for the engine's end or the time-out, stepping the state machine; the engine's
    // error of a failed end.
    int WaitForEnd();
    bool IsBlankAfterwards() const;
    void Apply(const CEraseState::ACTION& action);
    void Report(ULONGLONG nElapsed);

    static void OnEngineStarted(void* pContext, int nResult);
    static void OnEngineFinished(void* pContext, int nResult);
    static void Note(void* pContext, bool bFinished, int nResult);

    const brenix::BX_DEVICE_TYPE m_writer;
    const brenix::ZEL_ERASE_TYPE m_nEraseType = brenix::ZEL_ERASE_FAST;
    std::atomic<DWORD> m_dwEraseFlags{0};
    std::atomic<DWORD> m_nEstimate{0};
    std::atomic_bool m_bBlankCheck{false};
    // The worker's alone while it runs.
    CEraseState m_state;
    CEraseProgress m_clock;
    bool m_bTicking = false;
    bool m_bKeptAwake = false;
    bool m_bTimedOut = false;
    std::mutex m_csEvents;
    std::condition_variable m_cvEvents;
    EVENTS m_events; // under m_csEvents
};
