#include "FileTime.h"

#include <QTimeZone>

namespace os
{

namespace
{
constexpr LONGLONG kTicksPerSecond = 10000000;
constexpr LONGLONG kTicksPerMs = 10000;

bool ToSystemTime(const QDateTime& dt, SYSTEMTIME& st)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    if (!d.isValid() || d.year() < 1601 || d.year() > 30827)
        return false;
    st.wYear = static_cast<WORD>(d.year());
    st.wMonth = static_cast<WORD>(d.month());
    st.wDayOfWeek = static_cast<WORD>(d.dayOfWeek() % 7); // Sunday = 0
    st.wDay = static_cast<WORD>(d.day());
    st.wHour = static_cast<WORD>(t.hour());
    st.wMinute = static_cast<WORD>(t.minute());
    st.wSecond = static_cast<WORD>(t.second());
    st.wMilliseconds = static_cast<WORD>(t.msec());
    return true;
}

bool FromSystemTime(const SYSTEMTIME& st, const QTimeZone& zone, FILETIME& ft)
{
    const QDate d(st.wYear, st.wMonth, st.wDay);
    const QTime t(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
    if (st.wYear < 1601 || !d.isValid() || !t.isValid())
        return false;
    const QDateTime dt(d, t, zone);
    if (!dt.isValid())
        return false;
    ft = FileTimeFromDateTime(dt);
    return true;
}
} // namespace

FILETIME FileTimeFromTimespec(const timespec& ts)
{
    const LONGLONG nTicks = static_cast<LONGLONG>(ts.tv_sec) * kTicksPerSecond + ts.tv_nsec / 100;
    const LONGLONG nQuad = nTicks + static_cast<LONGLONG>(kFileTimeUnixEpoch);
    return FileTimeFromQuad(nQuad < 0 ? 0 : static_cast<ULONGLONG>(nQuad));
}

timespec FileTimeToTimespec(const FILETIME& ft)
{
    const LONGLONG nTicks = static_cast<LONGLONG>(FileTimeToQuad(ft) - kFileTimeUnixEpoch);
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(nTicks / kTicksPerSecond);
    long nRest = static_cast<long>(nTicks % kTicksPerSecond);
    if (nRest < 0)
    {
        nRest += kTicksPerSecond;
        --ts.tv_sec;
    }
    ts.tv_nsec = nRest * 100;
    return ts;
}

FILETIME FileTimeFromDateTime(const QDateTime& dt)
{
    const LONGLONG nQuad =
        dt.toMSecsSinceEpoch() * kTicksPerMs + static_cast<LONGLONG>(kFileTimeUnixEpoch);
    return FileTimeFromQuad(nQuad < 0 ? 0 : static_cast<ULONGLONG>(nQuad));
}

QDateTime FileTimeToDateTime(const FILETIME& ft)
{
    const LONGLONG nTicks =
        static_cast<LONGLONG>(FileTimeToQuad(ft)) - static_cast<LONGLONG>(kFileTimeUnixEpoch);
    // Floor division keeps pre-1970 instants on the right millisecond.
    LONGLONG nMs = nTicks / kTicksPerMs;
    if (nTicks % kTicksPerMs < 0)
        --nMs;
    return QDateTime::fromMSecsSinceEpoch(nMs, QTimeZone::utc());
}

bool FileTimeToSystemTime(const FILETIME& ft, SYSTEMTIME& st)
{
    if (FileTimeToQuad(ft) > 0x7FFFFFFFFFFFFFFFULL)
        return false;
    return ToSystemTime(FileTimeToDateTime(ft), st);
}

bool SystemTimeToFileTime(const SYSTEMTIME& st, FILETIME& ft)
{
    return FromSystemTime(st, QTimeZone::utc(), ft);
}

bool FileTimeToLocalSystemTime(const FILETIME& ft, SYSTEMTIME& st)
{
    if (FileTimeToQuad(ft) > 0x7FFFFFFFFFFFFFFFULL)
        return false;
    return ToSystemTime(FileTimeToDateTime(ft).toLocalTime(), st);
}

bool LocalSystemTimeToFileTime(const SYSTEMTIME& st, FILETIME& ft)
{
    return FromSystemTime(st, QTimeZone::systemTimeZone(), ft);
}

SYSTEMTIME GetLocalTime()
{
    SYSTEMTIME st;
    ToSystemTime(QDateTime::currentDateTime(), st);
    return st;
}

SYSTEMTIME GetSystemTime()
{
    SYSTEMTIME st;
    ToSystemTime(QDateTime::currentDateTimeUtc(), st);
    return st;
}

} // namespace os
