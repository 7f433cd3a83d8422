#pragma once
// The erase dialog's progress by time: the percent shown for done of total (only when it
// changes), and what each tick of the ticker shows: elapsed time, remaining time (only when it
// changes) and progress, until the estimate is used up; more than four times the estimate counts
// as failed.

#include "os/WinTypes.h"

#include <QString>

#include <optional>

class CEraseProgress
{
public:
    struct PERCENT
    {
        bool bResetRange = false; // done 0: the bar's range is set to 0-100 again
        int nPercent = 0;         // else the bar's position
        QString strText;          // "%d%%"
    };
    struct TICK
    {
        bool bTimedOut = false;              // fail with string 106 and close; nothing else
        QString strElapsed;                  // "%02u:%02u:%02u"
        std::optional<QString> strRemaining; // when the remaining time changed
        std::optional<PERCENT> percent;      // when the percent changed
    };

    explicit CEraseProgress(DWORD nEstimate = 0) : m_nEstimate(nEstimate) {}
    void SetEstimate(DWORD nEstimate) { m_nEstimate = nEstimate; }
    DWORD GetEstimate() const { return m_nEstimate; }

    // Nothing when total is 0 or the percent equals the last one shown.
    std::optional<PERCENT> Progress(ULONGLONG nDone, ULONGLONG nTotal);
    // A tick nElapsed seconds after the start (0 when the clock went back); bFailed: the erase
    // is already known to have failed, so the time-out adds nothing.
    TICK Tick(LONGLONG nElapsed, bool bFailed);

    static QString FormatTime(ULONGLONG nSeconds);

private:
    DWORD m_nEstimate = 0;
    int m_nLastPercent = 0;
    std::optional<ULONGLONG> m_nLastRemaining;
};
