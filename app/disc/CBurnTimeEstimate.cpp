#include "CBurnTimeEstimate.h"

CBurnTimeEstimate& CBurnTimeEstimate::Process()
{
    static CBurnTimeEstimate s_estimate;
    return s_estimate;
}

std::optional<BURN_TIMES> CBurnTimeEstimate::BurnTick(LONGLONG tNow, LONGLONG tBurnStart,
                                                      ULONGLONG nDone, ULONGLONG nTotal,
                                                      bool bWriting)
{
    if (nDone == 0 || nDone > nTotal)
        return std::nullopt;
    const LONGLONG nElapsed = tNow - tBurnStart;
    // With 250 of 1000 done after 60 seconds this gives 1000 x 60 / 250 + 20 = 260, so 200 remain.
    // Multiplying first keeps the integer division from losing the ratio.
    if (m_nBurnTicks++ % 5 == 0 && nTotal > nDone && bWriting)
        m_nEstimate = static_cast<LONGLONG>(nTotal) * nElapsed / static_cast<LONGLONG>(nDone) + 20;
    if (m_nEstimate < nElapsed)
        m_nEstimate = nElapsed + 20;
    return BURN_TIMES{nElapsed, m_nEstimate - nElapsed, m_nEstimate};
}

std::optional<BURN_TIMES> CBurnTimeEstimate::VerifyTick(LONGLONG tNow, LONGLONG tBurnStart,
                                                        LONGLONG tVerifyStart, ULONGLONG nDone,
                                                        ULONGLONG nTotal)
{
    if (nDone == 0 || nDone > nTotal)
        return std::nullopt;
    const LONGLONG nElapsed = tNow - tVerifyStart;
    const LONGLONG nBurnTime = tVerifyStart - tBurnStart;
    // A tick in the verification's first second measured no time: an estimate made from it
    // would be 0 and hide the next four ticks, so it is not counted.
    if (nElapsed > 0 && m_nVerifyTicks++ % 5 == 0)
        m_nEstimate2 = static_cast<LONGLONG>(nTotal) * nElapsed / static_cast<LONGLONG>(nDone);
    if (m_nEstimate2 < nElapsed)
        return std::nullopt;
    return BURN_TIMES{nElapsed, m_nEstimate2 - nElapsed, nBurnTime + m_nEstimate2};
}

QString CBurnTimeEstimate::FormatTime(LONGLONG nSeconds)
{
    // A negative time shows as 0:00:00, and 3725 seconds as 1:02:05.
    const LONGLONG s = nSeconds < 0 ? 0 : nSeconds;
    return QString::asprintf("%d:%02d:%02d", static_cast<int>((s / 3600) % 24),
                             static_cast<int>((s / 60) % 60), static_cast<int>(s % 60));
}
