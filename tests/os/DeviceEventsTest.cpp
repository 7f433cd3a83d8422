// Media events: the poll that stands in for udev reports each change of a drive's medium once,
// Raise reaches the listener with the drive's one record, and stopping ends the threads.

#include "os/DeviceEvents.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

namespace
{

// Collects what the listener is told. The poll calls it from another thread, so the mutex guards
// the list and the condition variable wakes a waiting test.
struct Seen
{
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::pair<QString, bool>> events;

    void Add(bool bArrival, const os::DEV_BROADCAST_VOLUME* pRecord)
    {
        const std::lock_guard lock(mutex);
        events.emplace_back(pRecord->strDrive, bArrival);
        cv.notify_all();
    }
    // Events that came before the call count too, as the condition is tested before waiting. Gives
    // false after ten seconds.
    bool WaitFor(size_t nCount)
    {
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, std::chrono::seconds(10), [&] { return events.size() >= nCount; });
    }
};

TEST(DeviceEventsTest, RaiseGivesTheDrivesOneRecord)
{
    Seen seen;
    os::DeviceEvents events([&](bool b, const os::DEV_BROADCAST_VOLUME* p) { seen.Add(b, p); });
    // Raise calls the listener before it returns, so the list is read below without a wait.
    events.Raise(QStringLiteral("dvd1"), true);
    events.Raise(QStringLiteral("dvd1"), false);
    ASSERT_EQ(seen.events.size(), 2u);
    EXPECT_EQ(seen.events[0], std::make_pair(QStringLiteral("dvd1"), true));
    EXPECT_EQ(seen.events[1], std::make_pair(QStringLiteral("dvd1"), false));
    const os::DEV_BROADCAST_VOLUME* pRecord = os::VolumeRecord(QStringLiteral("dvd1"));
    // The same name gives the same pointer again, another name a different one.
    EXPECT_EQ(pRecord, os::VolumeRecord(QStringLiteral("dvd1")));
    EXPECT_NE(pRecord, os::VolumeRecord(QStringLiteral("sr0")));
    EXPECT_EQ(pRecord->dbch_devicetype, os::DBT_DEVTYP_VOLUME);
    EXPECT_EQ(pRecord->dbcv_flags, os::DBTF_MEDIA);
}

TEST(DeviceEventsTest, PollReportsEachChangeOfPresence)
{
    Seen seen;
    std::mutex csPresent;
    std::condition_variable cvProbed;
    int nProbes = 0;
    // What the probe reports for each drive: 1 with a medium, 0 without, -1 when it cannot tell.
    std::map<QString, int> present = {{QStringLiteral("sr0"), 1}, {QStringLiteral("sr1"), 0}};
    os::DeviceEvents events([&](bool b, const os::DEV_BROADCAST_VOLUME* p) { seen.Add(b, p); });
    events.StartPolling(
        {QStringLiteral("sr0"), QStringLiteral("sr1")},
        [&](const QString& strDrive)
        {
            const std::lock_guard lock(csPresent);
            ++nProbes;
            cvProbed.notify_all();
            return present[strDrive];
        },
        20);
    {
        // The first round learns the state; changes count from there.
        std::unique_lock lock(csPresent);
        // Two probes make one round over two drives. A change made earlier could be taken for the
        // starting state and would not be reported.
        ASSERT_TRUE(
            cvProbed.wait_for(lock, std::chrono::seconds(10), [&] { return nProbes >= 2; }));
    }
    {
        const std::lock_guard lock(csPresent);
        // sr0 goes from 1 over -1 to 0, and only the last step is an event: the busy answer must
        // not replace the remembered 1.
        present[QStringLiteral("sr0")] = -1; // busy: no news
        present[QStringLiteral("sr1")] = 1;
    }
    ASSERT_TRUE(seen.WaitFor(1));
    {
        const std::lock_guard lock(csPresent);
        present[QStringLiteral("sr0")] = 0;
    }
    ASSERT_TRUE(seen.WaitFor(2));
    // Stops before the list is locked and counted, so no late event can be added and the poll
    // cannot be waiting for a lock held here.
    events.Stop();
    const std::lock_guard lock(seen.mutex);
    ASSERT_EQ(seen.events.size(), 2u);
    EXPECT_EQ(seen.events[0], std::make_pair(QStringLiteral("sr1"), true));
    EXPECT_EQ(seen.events[1], std::make_pair(QStringLiteral("sr0"), false));
}

TEST(DeviceEventsTest, MonitorStartsOnlyWhereUdevRuns)
{
    os::DeviceEvents events([](bool, const os::DEV_BROADCAST_VOLUME*) {});
    // Compared with IsUdevRunning instead of true, so the test also holds where udev does not run.
    EXPECT_EQ(events.StartMonitor({QStringLiteral("sr0")}), os::DeviceEvents::IsUdevRunning());
    events.Stop(); // returns although no event ever came
}

} // namespace
