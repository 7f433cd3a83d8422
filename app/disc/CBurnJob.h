#pragma once
// The burn as a disc job: its steps on the job's worker are the write (the burn worker, over the
// engine) and the read-back verification, with the drive locked; the engine's status and error
// reports reach the job through their context. The command ejects the disc afterwards. Progress:
// phase Writing, Closing or Verifying with the sectors or blocks done, cancellable once writing has
// begun (status 13) and until a cancel was given. The outcome's code is one of Outcome; after a
// failed verification its failure is a CDiscVerifier::Failure and its file the compilation path
// concerned.

#include "BurnOrder.h"
#include "CBurnPhase.h"
#include "CDiscJob.h"
#include "CDiscVerifier.h"

#include <atomic>

class CBurnJob : public CDiscJob
{
    Q_OBJECT

public:
    // Outcome codes of a burn job.
    enum Outcome
    {
        OUTCOME_SUCCESS = 0,
        OUTCOME_BURN_FAILED = 1,
        OUTCOME_BURN_ABORTED = 2,
        OUTCOME_VERIFY_FAILED = 3,
        OUTCOME_VERIFY_ABORTED = 4, // the data was written
    };

    explicit CBurnJob(const BURN_ORDER& order, QObject* pParent = nullptr);
    ~CBurnJob() override;

    // The compilation's new entries are on the disc after this outcome.
    static bool IsBurned(int nOutcome)
    {
        return nOutcome == OUTCOME_SUCCESS || nOutcome == OUTCOME_VERIFY_ABORTED;
    }
    // The burn worker's exit code from the last engine call's result: 0, 2 for 0x61, else 1.
    static int BurnExitCode(int nResult);
    // The verification's outcome from the comparison's internal result: 0 equal, 4 for 0x61,
    // else 3.
    static int VerifyOutcome(int nInternal);

    const BURN_ORDER& GetOrder() const { return m_order; }
    int GetPhase() const { return m_phase.GetPhase(); }
    // Writing has begun and no cancel was given yet, in a phase that can be cancelled.
    bool CanCancelNow() const;
    // When writing and verifying began (seconds since the epoch; 0 before); the verification
    // runs since its start was set.
    LONGLONG GetBurnStart() const { return m_tBurnStart; }
    LONGLONG GetVerifyStart() const { return m_tVerifyStart; }
    bool IsVerifying() const { return m_bVerifying; }
    // The write's last figures: sectors done of the session's.
    ULONGLONG GetBurnDone() const { return m_nBurnDone; }
    ULONGLONG GetBurnTotal() const { return m_nBurnTotal; }

protected:
    DISC_JOB_RESULT Run(const std::atomic_bool& bCancel) override;
    // The user's cancel: the engine is told while it writes, the verification stops by the phase.
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int Write();
    int Verify();
    void Report(DiscJobPhase nPhase, ULONGLONG nDone, ULONGLONG nTotal);
    void OnEngineStatus(DWORD dwStatus, DWORD dwDone, DWORD dwTotal);
    // On the job's thread: the engine reported an error; it is stopped unless it stopped itself.
    void OnEngineError(int nError);
    static int OnStatus(void* pContext, brenix::STATUS_CALLBACK_PARAM param);
    static int OnError(void* pContext, const brenix::ERROR_CALLBACK_PARAM& param);

    const BURN_ORDER m_order;
    CBurnPhase m_phase;
    CDiscVerifier m_verifier;
    std::atomic<LONGLONG> m_tBurnStart{0};
    std::atomic<LONGLONG> m_tVerifyStart{0};
    std::atomic_bool m_bVerifying{false};
    std::atomic_bool m_bWriting{false};        // status 13 came: cancelling is allowed
    std::atomic_bool m_bClosing{false};        // status 10 came
    std::atomic_bool m_bAbortSignalled{false}; // the user's cancel was given
    std::atomic<ULONGLONG> m_nBurnDone{0};
    std::atomic<ULONGLONG> m_nBurnTotal{0};
    int m_nEngineError = 0; // the first error reported; the worker's alone
};
