#pragma once
// The erase dialog's state machine: from the engine's started and finished reports and the
// ticker's time-out to what the dialog does (keep the system awake, stop the ticker, show
// string 106, close). Whatever fails, string 106 is shown once, and the dialog closes once.

#include "os/WinTypes.h"

class CEraseJob
{
public:
    enum State
    {
        ERASE_IDLE,     // before the engine accepted the erase
        ERASE_STARTING, // EraseDisc returned 0; the started report is due
        ERASE_RUNNING,  // started with 0: the ticker runs
        ERASE_STALLED,  // started with a failure; the finished report is due
        ERASE_SUCCEEDED,
        ERASE_FAILED,
    };

    struct ACTION
    {
        bool bKeepAwake = false;  // SetThreadExecutionState(0x80000001)
        bool bAllowSleep = false; // SetThreadExecutionState(0x80000000)
        bool bStopTicker = false;
        bool bShowFailed = false;    // string 106
        bool bFinishDisplay = false; // remaining "00:00:00", 100 %, the bar back to 0
        int nClose = 0;              // IDOK or IDCANCEL; 0 stays open
    };

    State GetState() const { return m_nState; }
    bool IsFailed() const { return m_bFailed; }
    bool IsClosed() const { return m_bClosed; }
    // Whether the finished report checks for a blank disc: EraseDisc set bit 0 of its flags.
    void SetBlankCheck(bool bCheck) { m_bBlankCheck = bCheck; }
    bool NeedsBlankCheck() const { return m_bBlankCheck; }

    // EraseDisc's result.
    void OnBegun(int nResult);
    ACTION OnStarted(int nResult);
    // bNotBlank: the blank check ran (NeedsBlankCheck), the drive was ready, its disc
    // information was read and its status bits are not 0.
    ACTION OnFinished(int nResult, bool bNotBlank);
    // The ticker found more than four times the estimate gone.
    ACTION OnTimedOut();

private:
    void Fail(ACTION& action);
    void Close(ACTION& action, int nResult);

    State m_nState = ERASE_IDLE;
    bool m_bFailed = false;
    bool m_bBlankCheck = false;
    bool m_bFailureShown = false;
    bool m_bClosed = false;
};
