#pragma once
// The erase job's state machine: from the engine's started and finished reports and the
// clock's time-out to what the job does (keep the system awake, stop the clock, tell the
// failure (IDS_ERASE_FAILED), end with IDOK or IDCANCEL). Whatever fails, the failure is told
// once, and the erase ends once.

#include "os/WinTypes.h"

class CEraseState
{
public:
    enum State
    {
        ERASE_IDLE,     // before the engine accepted the erase
        ERASE_STARTING, // EraseDisc returned 0; the started report is due
        ERASE_RUNNING,  // started with 0: the clock runs
        ERASE_STALLED,  // started with a failure; the finished report is due
        ERASE_SUCCEEDED,
        ERASE_FAILED,
    };

    struct ACTION
    {
        bool bKeepAwake = false;  // ES_CONTINUOUS | ES_SYSTEM_REQUIRED
        bool bAllowSleep = false; // ES_CONTINUOUS
        bool bStopTicker = false;
        bool bShowFailed = false;    // IDS_ERASE_FAILED
        bool bFinishDisplay = false; // remaining "00:00:00", 100 %, the bar back to 0
        int nClose = 0;              // IDOK or IDCANCEL; 0 stays open
    };

    State GetState() const { return m_nState; }
    bool IsFailed() const { return m_bFailed; }
    bool IsClosed() const { return m_bClosed; }
    // Whether the finished report checks for a blank disc: EraseDisc set ERASE_FLAG_CHECK_BLANK.
    void SetBlankCheck(bool bCheck) { m_bBlankCheck = bCheck; }
    bool NeedsBlankCheck() const { return m_bBlankCheck; }

    // EraseDisc's result.
    void OnBegun(int nResult);
    ACTION OnStarted(int nResult);
    // bNotBlank: the blank check ran (NeedsBlankCheck), the drive was ready, its disc
    // information was read and its status bits are not 0.
    ACTION OnFinished(int nResult, bool bNotBlank);
    // The clock found more than four times the estimate gone.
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
