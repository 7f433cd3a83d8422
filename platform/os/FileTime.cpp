#include "FileTime.h"

#include <QTimeZone>

#include <algorithm>
#include <chrono>
#include <limits>
#include <cstdlib>
#include <mutex>
#include <string>

namespace os
{

namespace
{
constexpr LONGLONG kTicksPerSecond = 10000000;
constexpr LONGLONG kTicksPerMs = 10000;

// Leaves st untouched when it returns false. The year is checked before the casts, since a year
// outside the range could wrap in a WORD.
bool ToSystemTime(const QDateTime& dt, SYSTEMTIME& st)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    if (!d.isValid() || d.year() < 1601 || d.year() > 30827)
        return false;
    st.wYear = static_cast<WORD>(d.year());
    st.wMonth = static_cast<WORD>(d.month());
    // Qt numbers Monday 1 to Sunday 7, so the remainder changes only Sunday, from 7 to 0.
    st.wDayOfWeek = static_cast<WORD>(d.dayOfWeek() % 7); // Sunday = 0
    st.wDay = static_cast<WORD>(d.day());
    st.wHour = static_cast<WORD>(t.hour());
    st.wMinute = static_cast<WORD>(t.minute());
    st.wSecond = static_cast<WORD>(t.second());
    st.wMilliseconds = static_cast<WORD>(t.msec());
    return true;
}

// Reads the fields as wall-clock time in zone. wDayOfWeek is ignored, so a weekday that
// contradicts the date does no harm. ft is written only on success.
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

// Milliseconds since 1970; floor division keeps pre-1970 instants on the right millisecond.
LONGLONG UnixMilliseconds(const FILETIME& ft)
{
    const LONGLONG nTicks =
        static_cast<LONGLONG>(FileTimeToQuad(ft)) - static_cast<LONGLONG>(kFileTimeUnixEpoch);
    LONGLONG nMs = nTicks / kTicksPerMs;
    // Division truncates toward zero, so one tick before 1970 (-1) gives 0 with remainder -1; the
    // decrement makes it millisecond -1.
    if (nTicks % kTicksPerMs < 0)
        --nMs;
    return nMs;
}

// The local wall clock of a second since 1970, as QDateTime::toLocalTime gives it (glibc's
// localtime_r). Qt calls tzset() before every conversion, and glibc then checks /etc/localtime
// again each time. Here tzset() runs only when TZ is not what this thread loaded, when someone
// else's tzset() loaded another zone since (glibc's zone names and offset moved), and a second
// after the last time otherwise, so that a new system zone is still seen. One lock around it:
// glibc's zone globals (tzname, timezone) are read here and rewritten by every tzset().
bool LocalFields(LONGLONG nSeconds, tm& fields)
{
    static std::mutex s_zoneLock;
    const std::lock_guard lock(s_zoneLock);
    using Clock = std::chrono::steady_clock;
    // What this thread saw right after its last tzset(). bZone tells an unset TZ from a set one,
    // because strZone is empty when TZ is unset.
    struct Loaded
    {
        bool bZone = false;
        std::string strZone;
        const char* pszStandard = nullptr;
        const char* pszDaylight = nullptr;
        long nOffset = 0;
        Clock::time_point next;
    };
    thread_local Loaded s_loaded;
    thread_local bool s_bValid = false;

    const char* pszZone = std::getenv("TZ");
    const Clock::time_point now = Clock::now();
    // tzname entries are compared as pointers, not as text: this only has to notice that the
    // globals moved since they were recorded.
    if (!s_bValid || now >= s_loaded.next || (pszZone != nullptr) != s_loaded.bZone ||
        (pszZone && s_loaded.strZone != pszZone) || tzname[0] != s_loaded.pszStandard ||
        tzname[1] != s_loaded.pszDaylight || timezone != s_loaded.nOffset)
    {
        ::tzset();
        // Recorded after tzset(), since that call is what sets tzname and timezone; values taken
        // before it would look changed on the next call.
        s_loaded.bZone = pszZone != nullptr;
        s_loaded.strZone = pszZone ? pszZone : "";
        s_loaded.pszStandard = tzname[0];
        s_loaded.pszDaylight = tzname[1];
        s_loaded.nOffset = timezone;
        s_loaded.next = now + std::chrono::seconds(1);
        s_bValid = true;
    }
    const time_t t = static_cast<time_t>(nSeconds);
    // Runs while the lock is still held, so no other thread can reload the zone through this
    // function in the middle of the conversion.
    return ::localtime_r(&t, &fields) != nullptr;
}

} // namespace

FILETIME FileTimeFromTimespec(const timespec& ts)
{
    // Times come from discs and files of any origin: out of range they stick at the ends of
    // what a FILETIME holds instead of wrapping around.
    constexpr LONGLONG kFirstSecond =
        -static_cast<LONGLONG>(kFileTimeUnixEpoch / kTicksPerSecond) - 1;
    constexpr LONGLONG kLastSecond =
        (std::numeric_limits<LONGLONG>::max() - static_cast<LONGLONG>(kFileTimeUnixEpoch)) /
            kTicksPerSecond -
        1;
    const LONGLONG nSeconds =
        std::clamp<LONGLONG>(static_cast<LONGLONG>(ts.tv_sec), kFirstSecond, kLastSecond);
    const LONGLONG nNanos = std::clamp<LONGLONG>(ts.tv_nsec, 0, 999999999);
    const LONGLONG nTicks = nSeconds * kTicksPerSecond + nNanos / 100;
    const LONGLONG nQuad = nTicks + static_cast<LONGLONG>(kFileTimeUnixEpoch);
    return FileTimeFromQuad(nQuad < 0 ? 0 : static_cast<ULONGLONG>(nQuad));
}

timespec FileTimeToTimespec(const FILETIME& ft)
{
    // The subtraction is unsigned and wraps for times before 1970; the cast then turns the result
    // into the intended negative count.
    const LONGLONG nTicks = static_cast<LONGLONG>(FileTimeToQuad(ft) - kFileTimeUnixEpoch);
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(nTicks / kTicksPerSecond);
    long nRest = static_cast<long>(nTicks % kTicksPerSecond);
    // tv_nsec must not be negative, so a second is borrowed. For -1 tick the quotient is 0 and the
    // rest -1, which becomes second -1 with 999999900 ns.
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

// Ticks below a millisecond are lost, so converting back with FileTimeFromDateTime can give a
// slightly earlier FILETIME.
QDateTime FileTimeToDateTime(const FILETIME& ft)
{
    return QDateTime::fromMSecsSinceEpoch(UnixMilliseconds(ft), QTimeZone::utc());
}

bool FileTimeToSystemTime(const FILETIME& ft, SYSTEMTIME& st)
{
    // A value with the top bit set would turn negative in the signed arithmetic of
    // UnixMilliseconds and come out as a date before 1601.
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
    const LONGLONG nMs = UnixMilliseconds(ft);
    LONGLONG nSeconds = nMs / 1000;
    LONGLONG nRest = nMs % 1000;
    // Same borrowing for milliseconds: -1 ms becomes second -1 with 999 ms, as localtime_r takes
    // whole seconds and wMilliseconds cannot be negative.
    if (nRest < 0)
    {
        nRest += 1000;
        --nSeconds;
    }
    tm fields{};
    if (!LocalFields(nSeconds, fields))
        return false;
    // tm_year counts from 1900. The sum is widened first so that the range check sees the true
    // year before it is cut down to a WORD.
    const LONGLONG nYear = static_cast<LONGLONG>(fields.tm_year) + 1900;
    if (nYear < 1601 || nYear > 30827)
        return false;
    st.wYear = static_cast<WORD>(nYear);
    st.wMonth = static_cast<WORD>(fields.tm_mon + 1);
    st.wDayOfWeek = static_cast<WORD>(fields.tm_wday); // Sunday = 0
    st.wDay = static_cast<WORD>(fields.tm_mday);
    st.wHour = static_cast<WORD>(fields.tm_hour);
    st.wMinute = static_cast<WORD>(fields.tm_min);
    st.wSecond = static_cast<WORD>(fields.tm_sec);
    st.wMilliseconds = static_cast<WORD>(nRest);
    return true;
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
