/*
 * Turns elapsed seconds into the texts and percent of one tick, remembering the last remaining
 * time and percent so that unchanged values are left out.
 */
#include "CEraseProgress.h"

#include <algorithm>

std::optional<CEraseProgress::PERCENT> CEraseProgress::Progress(ULONGLONG nDone, ULONGLONG nTotal)
{
    if (nTotal == 0)
        return std::nullopt;
    const ULONGLONG v = std::min(nDone, nTotal);
    // Rounded down: 50 of 120 seconds give 41.
    const int nPercent = static_cast<int>(v * 100 / nTotal);
    if (nPercent == m_nLastPercent)
        return std::nullopt;
    m_nLastPercent = nPercent;
    return PERCENT{v == 0, nPercent, QString::asprintf("%d%%", nPercent)};
}

CEraseProgress::TICK CEraseProgress::Tick(LONGLONG nElapsed, bool bFailed)
{
    TICK tick;
    const ULONGLONG nSince = nElapsed < 0 ? 0 : static_cast<ULONGLONG>(nElapsed);
    // With an estimate of 60, seconds 61 to 240 update only the elapsed time and 241 times out.
    // 4ULL keeps the product from wrapping at 32 bits.
    if (m_nEstimate < nSince)
    {
        if (!bFailed && nSince > 4ULL * m_nEstimate)
        {
            tick.bTimedOut = true;
            return tick;
        }
    }
    else
    {
        const ULONGLONG nRemaining = m_nEstimate - nSince;
        // Hours, minutes and seconds all follow from the one figure.
        if (!m_nLastRemaining || *m_nLastRemaining != nRemaining)
        {
            m_nLastRemaining = nRemaining;
            tick.strRemaining = FormatTime(nRemaining);
        }
        tick.percent = Progress(nSince, m_nEstimate);
    }
    tick.strElapsed = FormatTime(nSince);
    return tick;
}

// 3725 seconds give "01:02:05"; from 100 hours on the first part simply grows wider.
QString CEraseProgress::FormatTime(ULONGLONG nSeconds)
{
    return QString::asprintf("%02u:%02u:%02u", static_cast<unsigned>(nSeconds / 3600),
                             static_cast<unsigned>((nSeconds / 60) % 60),
                             static_cast<unsigned>(nSeconds % 60));
}
