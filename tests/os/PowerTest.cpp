// The execution state over the power inhibitor, the UDisks2 object of a device, and both D-Bus
// services failing quietly where no system bus answers.

#include "os/Power.h"
#include "os/VolumeDismount.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

// Counts calls through pointers to the test's own variables, because the object itself is handed
// over to SetPowerInhibitor. Those variables are gone when TearDown runs, so each test ends its
// request first and leaves no lock held.
struct FakeInhibitor : os::IPowerInhibitor
{
    int* pHolds;
    int* pReleases;
    // Has to be changed before the object is handed over; false plays a system that grants no
    // lock.
    bool bAvailable = true;
    FakeInhibitor(int* holds, int* releases) : pHolds(holds), pReleases(releases) {}
    bool Hold(const QString&) override
    {
        ++*pHolds;
        return bAvailable;
    }
    void Release() override { ++*pReleases; }
};

class PowerTest : public ::testing::Test
{
protected:
    // Takes the fake out again so that no later test reaches it.
    void TearDown() override { os::SetPowerInhibitor(nullptr); }
};

TEST_F(PowerTest, HeldFromRequestToEnd)
{
    int nHolds = 0;
    int nReleases = 0;
    os::SetPowerInhibitor(std::make_unique<FakeInhibitor>(&nHolds, &nReleases));
    // The return value is the state before the call, as on Windows. The first call therefore
    // returns ES_CONTINUOUS, which means that nothing was requested yet.
    EXPECT_EQ(os::SetThreadExecutionState(os::ES_CONTINUOUS | os::ES_SYSTEM_REQUIRED),
              os::ES_CONTINUOUS);
    // Asked again while held: one lock.
    EXPECT_EQ(os::SetThreadExecutionState(os::ES_CONTINUOUS | os::ES_SYSTEM_REQUIRED),
              os::ES_CONTINUOUS | os::ES_SYSTEM_REQUIRED);
    EXPECT_EQ(nHolds, 1);
    EXPECT_EQ(nReleases, 0);
    // Flags without ES_CONTINUOUS change nothing.
    os::SetThreadExecutionState(os::ES_SYSTEM_REQUIRED);
    EXPECT_EQ(nReleases, 0);
    EXPECT_EQ(os::SetThreadExecutionState(os::ES_CONTINUOUS),
              os::ES_CONTINUOUS | os::ES_SYSTEM_REQUIRED);
    EXPECT_EQ(nReleases, 1);
    // Ending twice is harmless: no lock is held any more, so the release count stays at 1.
    os::SetThreadExecutionState(os::ES_CONTINUOUS);
    EXPECT_EQ(nReleases, 1);
}

TEST_F(PowerTest, UnavailableLockIsNotReleased)
{
    int nHolds = 0;
    int nReleases = 0;
    auto pFake = std::make_unique<FakeInhibitor>(&nHolds, &nReleases);
    pFake->bAvailable = false;
    os::SetPowerInhibitor(std::move(pFake));
    os::SetThreadExecutionState(os::ES_CONTINUOUS | os::ES_SYSTEM_REQUIRED);
    os::SetThreadExecutionState(os::ES_CONTINUOUS);
    // The lock was asked for once and refused, so the end of the request has nothing to give back.
    EXPECT_EQ(nHolds, 1);
    EXPECT_EQ(nReleases, 0);
}

TEST(VolumeDismount, UDisksObjectPaths)
{
    QTemporaryDir dir;
    EXPECT_EQ(os::UDisksBlockObjectPath(QStringLiteral("/dev/sr0")),
              QStringLiteral("/org/freedesktop/UDisks2/block_devices/sr0"));
    // Characters other than letters and digits are written as an underscore and two hex digits:
    // '-' is 0x2d and becomes _2d, '.' is 0x2e and becomes _2e.
    EXPECT_EQ(os::UDisksBlockObjectPath(QStringLiteral("/dev/odd-name.x")),
              QStringLiteral("/org/freedesktop/UDisks2/block_devices/odd_2dname_2ex"));
    // An emulated writer's image is no block device.
    EXPECT_TRUE(os::UDisksBlockObjectPath(dir.filePath(QStringLiteral("dvd.iso"))).isEmpty());
    // Nothing follows the folder, so there is no device name to build a path from.
    EXPECT_TRUE(os::UDisksBlockObjectPath(QStringLiteral("/dev/")).isEmpty());
    EXPECT_FALSE(os::DismountVolume(dir.filePath(QStringLiteral("dvd.iso"))));
}

// The address is set before anything connects, since a connection already open would not notice
// the change. Qt's D-Bus calls also want an application object, which keeps references to argc and
// argv; both must outlive it.
TEST(PowerWithoutBus, NothingHappensQuickly)
{
    // A system bus that is not there: both services give up at once.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/lumarch-test-bus", 1);
    int argc = 1;
    char arg0[] = "PowerTest";
    char* argv[] = {arg0, nullptr};
    QCoreApplication app(argc, argv);
    QElapsedTimer timer;
    timer.start();
    os::CLogindInhibitor inhibitor;
    EXPECT_FALSE(inhibitor.Hold(QStringLiteral("test")));
    // Called although Hold failed, so it has to cope with holding nothing.
    inhibitor.Release();
    EXPECT_FALSE(os::DismountVolume(QStringLiteral("/dev/sr0")));
    // In milliseconds, for both services together; waiting for a D-Bus reply timeout would take
    // far longer.
    EXPECT_LT(timer.elapsed(), 2000);
}

} // namespace
