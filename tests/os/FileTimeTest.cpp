#include "os/FileTime.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace os;

namespace
{
// Runs the body with TZ set, restoring it afterwards.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char* pszZone)
    {
        if (const char* p = std::getenv("TZ"))
            m_strOld = p, m_bHad = true;
        ::setenv("TZ", pszZone, 1);
        ::tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_bHad)
            ::setenv("TZ", m_strOld.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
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
