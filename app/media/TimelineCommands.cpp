/*
 * Converts timeline menu positions to command identifiers and back by plain offset arithmetic,
 * answering 0 or false for whatever lies outside the ranges.
 */
#include "TimelineCommands.h"

UINT YearCommandId(INT nYearPos)
{
    if (nYearPos < 0 || nYearPos > kMaxYearIndex)
        return 0;
    return ID_TIMELINE_YEAR_FIRST + static_cast<UINT>(nYearPos);
}

UINT MonthCommandId(INT nYearPos, INT nMonthPos)
{
    // Dividing the limit avoids overflow from a huge position: month 0 allows years up to 100,
    // months 1 to 11 only up to 99.
    if (nYearPos < 0 || nMonthPos < 0 || nMonthPos > 11 ||
        nYearPos > (kMaxMonthIndex - nMonthPos) / 12)
        return 0;
    return ID_TIMELINE_MONTH_FIRST + static_cast<UINT>(12 * nYearPos + nMonthPos);
}

bool DecodeYearCommand(UINT nId, INT* pYearPos)
{
    if (!pYearPos || nId < ID_TIMELINE_YEAR_FIRST ||
        nId > ID_TIMELINE_YEAR_FIRST + static_cast<UINT>(kMaxYearIndex))
        return false;
    *pYearPos = static_cast<INT>(nId - ID_TIMELINE_YEAR_FIRST);
    return true;
}

bool DecodeMonthCommand(UINT nId, INT* pYearPos, INT* pMonthPos)
{
    if (!pYearPos || !pMonthPos || nId < ID_TIMELINE_MONTH_FIRST ||
        nId > ID_TIMELINE_MONTH_FIRST + static_cast<UINT>(kMaxMonthIndex))
        return false;
    // Identifier 34406 gives index 19: year position 1, month position 7.
    const INT nIndex = static_cast<INT>(nId - ID_TIMELINE_MONTH_FIRST);
    *pYearPos = nIndex / 12;
    *pMonthPos = nIndex % 12;
    return true;
}
