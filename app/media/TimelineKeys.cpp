/*
 * Formats the timeline's keys and labels and turns month keys into names.
 */
#include "TimelineKeys.h"

#include "os/StringTable.h"
#include "res/ResourceIds.h"

QString YearGroupKey(INT nYear)
{
    return QString::asprintf("%s %4d", kszYearGroupKey, nYear);
}

QString MonthGroupKey(INT nYear, INT nMonth)
{
    return QString::asprintf("%s %4d %02d", kszMonthGroupKey, nYear, nMonth);
}

QString MonthMenuStateKey(INT nYear, INT nMonthPos)
{
    return QString::asprintf("%d_%d", nYear, nMonthPos);
}

QString MonthGroupLabel(INT nYear, INT nMonth)
{
    return QString::asprintf("%4d-%02d", nYear, nMonth);
}

// The month names are consecutive string ids.
static_assert(IDS_MONTH_DECEMBER == IDS_MONTH_JANUARY + 11);

QString GetMonthName(const QString& strMonthKey)
{
    // isDigit also accepts digits outside ASCII; their codes give numbers far above 12, so the
    // range check below hands such keys back unchanged.
    if (strMonthKey.size() != 2 || !strMonthKey[0].isDigit() || !strMonthKey[1].isDigit())
        return strMonthKey;
    const INT nMonth = (strMonthKey[0].unicode() - '0') * 10 + (strMonthKey[1].unicode() - '0');
    if (nMonth < 1 || nMonth > 12)
        return strMonthKey;
    // Key "07" gives 7, hence the id six after January, which relies on the consecutive ids
    // asserted above.
    return os::LoadResString(IDS_MONTH_JANUARY + static_cast<UINT>(nMonth) - 1);
}
