#include "os/FileTime.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using namespace os;

namespace
{
// Sets TZ for the test's scope, restoring it afterwards.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char* pszZone)
    {
        if (const char* p = std::getenv("TZ"))
            m_strOld = p, m_bHad = true;
        Set(pszZone);
        ::tzset();
    }
    ~ScopedTimeZone()
    {
        Set(m_bHad ? m_strOld.c_str() : nullptr);
        ::tzset();
    }
    // Only the variable (nullptr unsets it): what the conversion sees is up to the conversion.
    static void Set(const char* pszZone)
    {
        if (pszZone)
            ::setenv("TZ", pszZone, 1);
        else
            ::unsetenv("TZ");
    }

private:
    std::string m_strOld;
    bool m_bHad = false;
};
} // namespace

TEST(FileTime, UnixEpochAndRoundTrip)
{
    const FILETIME ft = FileTimeFromTimespec({0, 0});
    EXPECT_EQ(FileTimeToQuad(ft), kFileTimeUnixEpoch);
    const timespec ts{1700000000, 123456700};
    const timespec back = FileTimeToTimespec(FileTimeFromTimespec(ts));
    EXPECT_EQ(back.tv_sec, ts.tv_sec);
    EXPECT_EQ(back.tv_nsec, ts.tv_nsec);
    // before 1970 and before 1601
    const timespec old{-1, 0};
    EXPECT_EQ(FileTimeToQuad(FileTimeFromTimespec(old)), kFileTimeUnixEpoch - 10000000);
    EXPECT_EQ(FileTimeToQuad(FileTimeFromTimespec({-20000000000LL, 0})), 0u);
}

TEST(FileTime, TimesOutOfRangeStickAtTheEnds)
{
    // A hostile disc's time stamp can say anything; the far future does not wrap into the past.
    const ULONGLONG nLast = FileTimeToQuad(FileTimeFromTimespec({LLONG_MAX, 999999999}));
    EXPECT_GT(nLast, FileTimeToQuad(FileTimeFromTimespec({253402300799LL, 0}))); // year 9999
    EXPECT_LE(nLast, static_cast<ULONGLONG>(LLONG_MAX));
    EXPECT_EQ(FileTimeToQuad(FileTimeFromTimespec({LLONG_MAX / 2, 0})), nLast - 9999999);
    EXPECT_EQ(FileTimeToQuad(FileTimeFromTimespec({LLONG_MIN, 0})), 0u);
    EXPECT_EQ(FileTimeToQuad(FileTimeFromTimespec({0, -5})), kFileTimeUnixEpoch);
}

TEST(FileTime, SystemTimeFieldsInUtc)
{
    SYSTEMTIME st;
    // 1601-01-01 00:00:00.000 is a Monday
    ASSERT_TRUE(FileTimeToSystemTime(FileTimeFromQuad(0), st));
    EXPECT_EQ(st.wYear, 1601);
    EXPECT_EQ(st.wMonth, 1);
    EXPECT_EQ(st.wDay, 1);
    EXPECT_EQ(st.wDayOfWeek, 1);

    // 2011-12-31 23:59:59.250 UTC, a Saturday
    const timespec ts{1325375999, 250000000};
    ASSERT_TRUE(FileTimeToSystemTime(FileTimeFromTimespec(ts), st));
    EXPECT_EQ(st.wYear, 2011);
    EXPECT_EQ(st.wMonth, 12);
    EXPECT_EQ(st.wDay, 31);
    EXPECT_EQ(st.wDayOfWeek, 6);
    EXPECT_EQ(st.wHour, 23);
    EXPECT_EQ(st.wMinute, 59);
    EXPECT_EQ(st.wSecond, 59);
    EXPECT_EQ(st.wMilliseconds, 250);

    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(st, ft));
    EXPECT_EQ(FileTimeToQuad(ft), FileTimeToQuad(FileTimeFromTimespec(ts)));
}

TEST(FileTime, InvalidSystemTimesFail)
{
    FILETIME ft;
    const SYSTEMTIME cases[] = {
        {2011, 2, 0, 30, 0, 0, 0, 0},  // 30 February
        {0, 0, 0, 0, 0, 0, 0, 0},      // the EXIF "0000:00:00"
        {1600, 12, 0, 31, 0, 0, 0, 0}, // before the epoch
        {2011, 1, 0, 1, 24, 0, 0, 0},  // hour 24
    };
    for (const SYSTEMTIME& st : cases)
        EXPECT_FALSE(SystemTimeToFileTime(st, ft)) << st.wYear << "-" << st.wMonth;
    SYSTEMTIME out;
    EXPECT_FALSE(FileTimeToSystemTime(FileTimeFromQuad(0x8000000000000000ULL), out));
}

TEST(FileTime, LocalTimeFollowsTheZoneRulesOfTheInstant)
{
    const ScopedTimeZone tz("Europe/Berlin");
    SYSTEMTIME st;
    // 2013-07-01 10:00 UTC is 12:00 summer time; 2013-01-01 10:00 UTC is 11:00 winter time
    ASSERT_TRUE(FileTimeToLocalSystemTime(FileTimeFromTimespec({1372672800, 0}), st));
    EXPECT_EQ(st.wHour, 12);
    ASSERT_TRUE(FileTimeToLocalSystemTime(FileTimeFromTimespec({1357034400, 0}), st));
    EXPECT_EQ(st.wHour, 11);

    FILETIME ft;
    ASSERT_TRUE(LocalSystemTimeToFileTime(st, ft));
    EXPECT_EQ(FileTimeToQuad(ft), FileTimeToQuad(FileTimeFromTimespec({1357034400, 0})));
}

namespace
{
// The conversion as Qt does it, re-reading the zone for every call.
bool QtLocalSystemTime(const FILETIME& ft, SYSTEMTIME& st)
{
    const QDateTime dt = FileTimeToDateTime(ft).toLocalTime();
    const QDate d = dt.date();
    if (!d.isValid() || d.year() < 1601 || d.year() > 30827)
        return false;
    const QTime t = dt.time();
    st = SYSTEMTIME{static_cast<WORD>(d.year()),          static_cast<WORD>(d.month()),
                    static_cast<WORD>(d.dayOfWeek() % 7), static_cast<WORD>(d.day()),
                    static_cast<WORD>(t.hour()),          static_cast<WORD>(t.minute()),
                    static_cast<WORD>(t.second()),        static_cast<WORD>(t.msec())};
    return true;
}

FILETIME FromUnixMs(LONGLONG nMs)
{
    return FileTimeFromQuad(
        static_cast<ULONGLONG>(static_cast<LONGLONG>(kFileTimeUnixEpoch) + nMs * 10000));
}

std::string Text(const SYSTEMTIME& st)
{
    char sz[64];
    std::snprintf(sz, sizeof(sz), "%05u-%02u-%02u (%u) %02u:%02u:%02u.%03u", st.wYear, st.wMonth,
                  st.wDay, st.wDayOfWeek, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
    return sz;
}
} // namespace

// The cached zone gives what Qt's conversion gives, around daylight saving changes (an hour, half
// an hour, Dublin's negative summer offset), before 1970, past 2038 (the zone's rule beyond its
// table) and at the ends of the SYSTEMTIME range, in named zones, a POSIX rule, an empty TZ and
// the system's own zone; and it follows TZ from one call to the next.
TEST(FileTime, LocalTimeEqualsQtsConversion)
{
    // nullptr: TZ unset, the system's zone.
    const char* const zones[] = {
        "Europe/Berlin",
        "America/New_York",
        "Australia/Lord_Howe",
        "Europe/Dublin",
        "America/Sao_Paulo",
        "Asia/Kolkata",
        "CET-1CEST,M3.5.0,M10.5.0/3",
        "",
        nullptr,
    };
    const LONGLONG kHour = 3600000;
    const struct
    {
        LONGLONG nMs;
        const char* pszWhat;
    } instants[] = {
        {1679792400000 - 1, "Berlin, Dublin: before spring forward"},
        {1679792400000, "Berlin, Dublin: spring forward"},
        {1698541200000 - 1, "Berlin, Dublin: before fall back"},
        {1698541200000, "Berlin, Dublin: fall back"},
        {1698541200000 + kHour - 1, "Berlin: end of the repeated hour"},
        {1698541200000 + kHour, "Berlin: after the repeated hour"},
        {1678604400000 - 1, "New York: before spring forward"},
        {1678604400000, "New York: spring forward"},
        {1699164000000 - 1, "New York: before fall back"},
        {1699164000000, "New York: fall back"},
        {1680361200000 - 1, "Lord Howe: before half an hour back"},
        {1680361200000, "Lord Howe: half an hour back"},
        {1696087800000 - 1, "Lord Howe: before half an hour forward"},
        {1696087800000, "Lord Howe: half an hour forward"},
        {572140800000, "Sao Paulo: 1988 summer time"},
        {-1693706400000, "1916: the first summer time"},
        {-1500, "1969, a millisecond part below 0"},
        {-1, "the last millisecond of 1969"},
        {0, "1970"},
        {999, "1970, a millisecond part"},
        {2147483648000, "past the 32-bit time_t"},
        {4118000000000, "2100, summer: the rule beyond the table"},
        {-11644473600000, "1601-01-01, the FILETIME epoch"},
        {910692730085477, "30827-12-31 23:59:59 UTC: east of UTC it is 30828"},
    };
    const ScopedTimeZone restore("UTC");
    for (const char* pszZone : zones)
    {
        // TZ changes without tzset(), and the zone's conversions run before Qt's (which calls
        // tzset()), so the cached zone must notice the change itself.
        ScopedTimeZone::Set(pszZone);
        std::vector<std::pair<bool, SYSTEMTIME>> actual;
        for (const auto& instant : instants)
        {
            SYSTEMTIME st{};
            const bool bOk = FileTimeToLocalSystemTime(FromUnixMs(instant.nMs), st);
            actual.emplace_back(bOk, st);
        }
        for (size_t i = 0; i < std::size(instants); ++i)
        {
            SYSTEMTIME expected{};
            const bool bExpected = QtLocalSystemTime(FromUnixMs(instants[i].nMs), expected);
            const char* pszName = pszZone ? pszZone : "system";
            EXPECT_EQ(actual[i].first, bExpected) << pszName << ": " << instants[i].pszWhat;
            if (bExpected && actual[i].first)
            {
                EXPECT_EQ(Text(actual[i].second), Text(expected))
                    << pszName << ": " << instants[i].pszWhat;
            }
        }
    }
    SYSTEMTIME st;
    EXPECT_FALSE(FileTimeToLocalSystemTime(FileTimeFromQuad(0x8000000000000000ULL), st));
}
