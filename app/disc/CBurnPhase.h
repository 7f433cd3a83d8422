#pragma once
// The burn job's phase and the rules that read it: one transition function over the job's
// events, the answer the engine's status callback gives and what a status record causes. The
// job's thread, its worker and the engine's callbacks share the phase; it is one atomic 32-bit
// value.

#include "os/WinTypes.h"

#include <atomic>

class CBurnPhase
{
public:
    enum Phase
    {
        PHASE_BURNING = 0,
        PHASE_VERIFYING = 1,
        PHASE_ERROR = 2,           // stopped after an engine error
        PHASE_ABORT_REQUESTED = 3, // the user confirmed the cancel, the engine not yet told
        PHASE_ABORTED = 4,
        PHASE_FINISHED = 5,
    };

    enum class Event
    {
        BurnStarted,     // the burn thread begins
        VerifyStarted,   // the verification thread begins
        EngineError,     // the error callback, the drive's error not 0x61: AbortBurn follows
        ErrorHandled,    // after that AbortBurn, or at once for the drive's error 0x61
        WritingFinished, // status code 14
        CancelConfirmed, // the user confirmed the cancel
        CancelDelivered, // the engine (or the verification) was told to stop
    };

    // What a status record causes.
    enum class StatusKind
    {
        Ignore,
        Closing,        // headline string 173
        CancelAllowed,  // code 13: Cancel and the close button become usable
        Finished,       // code 14
        VerifyProgress, // code 20
        BurnProgress,
    };

    static constexpr DWORD STATUS_VERIFY_PROGRESS = 20;

    // The phase after ev in nPhase; events that do not apply leave the phase as it is.
    static int Next(int nPhase, Event ev);

    int GetPhase() const { return m_nPhase.load(); }
    // Applies ev; returns the phase before.
    int Apply(Event ev);
    void Reset() { m_nPhase = PHASE_FINISHED; }

    // Cancel is offered in the burning and verifying phases only.
    bool CanCancel() const { return CanCancel(GetPhase()); }
    static bool CanCancel(int nPhase)
    {
        return nPhase == PHASE_BURNING || nPhase == PHASE_VERIFYING;
    }
    // The verification stops once the cancel was delivered.
    bool IsAborted() const { return GetPhase() == PHASE_ABORTED; }
    // The status callback's answer: 0x61 (stop) while a cancel is under way, else 0.
    int StatusAnswer() const { return StatusAnswer(GetPhase()); }
    static int StatusAnswer(int nPhase);

    // Status code 22 is never shown; progress records without figures, or with done above
    // total for the verification, are ignored.
    static StatusKind Classify(DWORD dwStatus, DWORD dwDone, DWORD dwTotal);
    // done x 100 / total; 0 when total is 0.
    static int Percent(ULONGLONG nDone, ULONGLONG nTotal);

private:
    std::atomic<int> m_nPhase{PHASE_FINISHED};
};
