#pragma once
// The texts of the timeline: the keys of the group entries in the list control's item table,
// the months menu state, the labels of month groups and the month names.

#include "os/WinTypes.h"

#include <QString>

// The bare forms of the group keys.
constexpr char kszYearGroupKey[] = "Time_Line_Year";
constexpr char kszMonthGroupKey[] = "Time_Line_Month";

// "Time_Line_Year %4d"
QString YearGroupKey(INT nYear);
// "Time_Line_Month %4d %02d"
QString MonthGroupKey(INT nYear, INT nMonth);
// "%d_%d" of a year and a month position: the months menu state of that year.
QString MonthMenuStateKey(INT nYear, INT nMonthPos);
// "%4d-%02d": how the list labels a month group.
QString MonthGroupLabel(INT nYear, INT nMonth);

// Month keys "01" to "12" give the interface language's month name (IDS_MONTH_JANUARY on);
// any other key is returned as it is.
QString GetMonthName(const QString& strMonthKey);
