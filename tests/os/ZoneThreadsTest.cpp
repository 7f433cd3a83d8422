// The local clock of a file time on a worker while another thread converts through Qt, which has
// glibc load the zone again before every conversion: a folder's listing on its worker beside the
// window thread's own dates.

#include "os/FileTime.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <thread>

namespace
{

// The system's zone for the test's scope: with TZ unset glibc reads it afresh on every tzset(),
// dropping the zone's name it kept and keeping a new one.
class SystemZone
{
public:
    SystemZone()
    {
        if (const char* psz = std::getenv("TZ"))
            m_strOld = psz;
        ::unsetenv("TZ");
        ::tzset();
    }
    ~SystemZone()
    {
        if (m_strOld)
            ::setenv("TZ", m_strOld->c_str(), 1);
        ::tzset();
    }
    SystemZone(const SystemZone&) = delete;
    SystemZone& operator=(const SystemZone&) = delete;

private:
    std::optional<std::string> m_strOld;
};

} // namespace

TEST(ZoneThreads, AWorkersLocalTimeBesideQtsOnAnotherThreadIsTheSame)
{
    const SystemZone zone;
    constexpr time_t nSeconds = 1372672800; // 2013-07-01 10:00 UTC
    std::atomic_bool bQtDone = false;
    SYSTEMTIME st{};
    bool bOk = false;
    std::thread worker(
        [&]
        {
            // Relaxed: only the order of the two conversions, no hand-over between them.
            while (!bQtDone.load(std::memory_order_relaxed))
                std::this_thread::yield();
            bOk = os::FileTimeToLocalSystemTime(os::FileTimeFromTimespec({nSeconds, 0}), st);
        });
    const QDateTime local = QDateTime::fromSecsSinceEpoch(nSeconds, Qt::UTC).toLocalTime();
    bQtDone.store(true, std::memory_order_relaxed);
    worker.join();
    ASSERT_TRUE(bOk);
    EXPECT_EQ(QDate(st.wYear, st.wMonth, st.wDay), local.date());
    EXPECT_EQ(QTime(st.wHour, st.wMinute, st.wSecond), local.time());
}
