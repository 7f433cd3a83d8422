/*
 * Keeps the years and their months as sorted texts and translates menu positions into dates.
 * AddDate fills both containers together, so a year listed in one has its months in the other. A
 * position is simply a place in the current sort order, so adding an earlier year shifts those
 * after it.
 */
#include "TimelineIndex.h"

#include <iterator>

namespace
{

// The element at a position of an ordered container, or end() when there is none.
template <class Container>
typename Container::const_iterator AtPosition(const Container& items, INT nPos)
{
    if (nPos < 0 || static_cast<size_t>(nPos) >= items.size())
        return items.end();
    // Set iterators only step, so this walks nPos elements.
    return std::next(items.begin(), nPos);
}

} // namespace

QString TimelineIndex::YearKey(INT nYear)
{
    return QString::asprintf("%d", nYear);
}

QString TimelineIndex::MonthKey(INT nMonth)
{
    // The padding keeps text order equal to month order: "02" sorts before "10", where "2" would
    // not.
    return QString::asprintf("%02d", nMonth);
}

void TimelineIndex::AddDate(INT nYear, INT nMonth)
{
    const QString strYear = YearKey(nYear);
    m_years.insert(strYear);
    m_months[strYear].insert(MonthKey(nMonth));
}

bool TimelineIndex::ResolveYearMonth(INT nYearPos, INT nMonthPos, SYSTEMTIME* pDate) const
{
    if (!pDate)
        return false;
    *pDate = SYSTEMTIME();
    // From here a failure leaves what was already found: a valid year with a bad month position
    // returns false with wYear set.
    const auto itYear = AtPosition(m_years, nYearPos);
    if (itYear == m_years.end())
        return false;
    pDate->wYear = static_cast<WORD>(itYear->toInt());
    const auto itMonths = m_months.find(*itYear);
    if (itMonths == m_months.end())
        return false;
    const auto itMonth = AtPosition(itMonths->second, nMonthPos);
    if (itMonth == itMonths->second.end())
        return false;
    pDate->wMonth = static_cast<WORD>(itMonth->toInt());
    return true;
}

QString TimelineIndex::GetYearKey(INT nYearPos) const
{
    const auto it = AtPosition(m_years, nYearPos);
    return it == m_years.end() ? QString() : *it;
}

QStringList TimelineIndex::GetYearKeys() const
{
    return QStringList(m_years.begin(), m_years.end());
}

QStringList TimelineIndex::GetMonthKeys(const QString& strYearKey) const
{
    const auto it = m_months.find(strYearKey);
    if (it == m_months.end())
        return {};
    return QStringList(it->second.begin(), it->second.end());
}

void TimelineIndex::Clear()
{
    m_years.clear();
    m_months.clear();
}
