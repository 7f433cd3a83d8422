#pragma once
// The burn dialog's once-a-second time display: elapsed, remaining and total time of the burn and
// of the verification. The estimates are recomputed on every fifth counted tick only, from two
// tick counters that, like the estimates, live for the whole process: a counter left over from
// an earlier burn shifts the tick on which the first estimate of the next one appears.

#include "os/WinTypes.h"

#include <QString>

#include <optional>

struct BURN_TIMES
{
    LONGLONG nElapsed = 0;
    LONGLONG nRemaining = 0;
    LONGLONG nTotal = 0;
};

class CBurnTimeEstimate
{
public:
    // The process's counters and estimates.
    static CBurnTimeEstimate& Process();

    // A tick while no verification runs; nothing to show unless 0 < nDone <= nTotal. The
    // estimate follows total x elapsed / done + 20 while writing (bWriting: phase 0) and never
    // falls below elapsed + 20.
    std::optional<BURN_TIMES> BurnTick(LONGLONG tNow, LONGLONG tBurnStart, ULONGLONG nDone,
                                       ULONGLONG nTotal, bool bWriting);
    // A tick while the verification runs; nothing unless 0 < nDone <= nTotal, nor while its
    // estimate lies below the verification's elapsed time. A tick before a whole second of the
    // verification has passed is not counted. The total counts from the burn's start.
    std::optional<BURN_TIMES> VerifyTick(LONGLONG tNow, LONGLONG tBurnStart, LONGLONG tVerifyStart,
                                         ULONGLONG nDone, ULONGLONG nTotal);

    // "%d:%02d:%02d": hours (modulo 24), minutes, seconds.
    static QString FormatTime(LONGLONG nSeconds);

    unsigned GetBurnTicks() const { return m_nBurnTicks; }
    unsigned GetVerifyTicks() const { return m_nVerifyTicks; }

private:
    unsigned m_nBurnTicks = 0;
    unsigned m_nVerifyTicks = 0;
    LONGLONG m_nEstimate = 0;
    LONGLONG m_nEstimate2 = 0;
};
