#pragma once
// Command identifiers of the "Years" and "Months" menus. The main window routes 38196 to 38496
// to the year handler and 34286 to 37987 to the month handler; within those only the ranges
// below name a position, and every other identifier does nothing.

#include "os/WinTypes.h"

// The menus (IDR_MENU_YEARS, IDR_MENU_MONTHS) and their fixed items ("All" every year,
// ID_TIMELINE_ALL_YEARS; "All months" of the current year, ID_TIMELINE_ALL_MONTHS) are
// resources: res/ResourceIds.h.

// Year number i of the index: 38196 + i, i from 0 to 300.
constexpr UINT ID_TIMELINE_YEAR_FIRST = 38196;
constexpr INT kMaxYearIndex = 300;
// Month number m of year number y: 34387 + 12 y + m, for 12 y + m from 0 to 1200.
constexpr UINT ID_TIMELINE_MONTH_FIRST = 34387;
constexpr INT kMaxMonthIndex = 1200;
// What the command map sends to each handler.
constexpr UINT ID_TIMELINE_YEAR_ROUTE_FIRST = 38196;
constexpr UINT ID_TIMELINE_YEAR_ROUTE_LAST = 38496;
constexpr UINT ID_TIMELINE_MONTH_ROUTE_FIRST = 34286;
constexpr UINT ID_TIMELINE_MONTH_ROUTE_LAST = 37987;

// The command of a year position; 0 when the position has none.
UINT YearCommandId(INT nYearPos);
// The command of month position nMonthPos (0 to 11) of year position nYearPos; 0 when none.
UINT MonthCommandId(INT nYearPos, INT nMonthPos);

// The year position of a year command. False for identifiers outside 38196 to 38496.
bool DecodeYearCommand(UINT nId, INT* pYearPos);
// The year and month positions of a month command. False for identifiers whose index
// (nId - 34387) lies outside 0 to 1200.
bool DecodeMonthCommand(UINT nId, INT* pYearPos, INT* pMonthPos);
