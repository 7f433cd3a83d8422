#pragma once
// The years and months of the source pane's timeline, as the loading worker meets them. Keys are
// texts ("2011", "07") ordered by exact string comparison, so four-digit years sort by number.
// Not synchronized: the worker adding dates and the window building menus both hold the source
// pane's loading lock.

#include "os/WinTypes.h"

#include <QString>
#include <QStringList>

#include <map>
#include <set>

class TimelineIndex
{
public:
    // "%d" of the year, "%02d" of the month.
    static QString YearKey(INT nYear);
    static QString MonthKey(INT nMonth);

    // Adds the year when absent and the (year, month) pair when absent.
    void AddDate(INT nYear, INT nMonth);
    // The year at position nYearPos of the years and the month at position nMonthPos among that
    // year's months, as numbers in wYear and wMonth of *pDate (every other field 0; a field
    // stays 0 when its position does not exist). True when the month exists.
    bool ResolveYearMonth(INT nYearPos, INT nMonthPos, SYSTEMTIME* pDate) const;

    // The year key at a position, empty when there is none.
    QString GetYearKey(INT nYearPos) const;
    QStringList GetYearKeys() const;
    // The month keys of a year key, in order.
    QStringList GetMonthKeys(const QString& strYearKey) const;
    INT GetYearCount() const { return static_cast<INT>(m_years.size()); }
    bool IsEmpty() const { return m_years.empty(); }
    void Clear();

private:
    std::set<QString> m_years;
    std::map<QString, std::set<QString>> m_months; // year key to its month keys
};
