// The burn engine's device table, emulated writers, disc figures, tray and locking.

#include "EngineTestSupport.h"

#include "brenix/MediumTable.h"

#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

using namespace enginetest;

namespace
{

TEST(MediumTable, ClassesAndKindsOfMedia)
{
    struct Case
    {
        MMC_MEDIUM_TYPE nProfile;
        DWORD nClass;
        bool bBlankable;
        bool bOverwritable;
        bool bPressed = false;
    };
    // The erase dialog's lists: blankable 0x0A, 0x13, 0x14; overwritable 0x1A, 0x2A, 0x12, 0x43,
    // 0x10043, 0x52, 0x5A.
    const Case cases[] = {
        {MMC_MEDIUM_CD_ROM, DISC_CLASS_CD, false, false, true},
        {MMC_MEDIUM_DVD_ROM, DISC_CLASS_DVD, false, false, true},
        {MMC_MEDIUM_BD_ROM, DISC_CLASS_OTHER, false, false, true},
        {MMC_MEDIUM_CD_R, DISC_CLASS_CD, false, false},
        {MMC_MEDIUM_CD_RW, DISC_CLASS_CD, true, false},
        {MMC_MEDIUM_DVD_R, DISC_CLASS_DVD, false, false},
        {MMC_MEDIUM_DVD_RAM, DISC_CLASS_DVD, false, true},
        {MMC_MEDIUM_DVD_RW_RO, DISC_CLASS_DVD, true, false},
        {MMC_MEDIUM_DVD_RW, DISC_CLASS_DVD, true, false},
        {MMC_MEDIUM_DVD_PLUS_RW, DISC_CLASS_DVD, false, true},
        {MMC_MEDIUM_DVD_PLUS_R_DL, DISC_CLASS_DVD, false, false},
        {MMC_MEDIUM_DVD_PLUS_RW_DL, DISC_CLASS_DVD, false, true},
        {MMC_MEDIUM_DVD_CLASS, DISC_CLASS_DVD, false, false},
        {MMC_MEDIUM_BD_R_SRM, DISC_CLASS_OTHER, false, false},
        {MMC_MEDIUM_BD_RE, DISC_CLASS_OTHER, false, true},
        {MMC_MEDIUM_REWRITABLE, DISC_CLASS_OTHER, false, true},
        {MMC_MEDIUM_HD_DVD_RAM, DISC_CLASS_OTHER, false, true},
        {MMC_MEDIUM_HD_DVD_RW, DISC_CLASS_OTHER, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nProfile);
        EXPECT_EQ(DiscClassOf(c.nProfile), c.nClass);
        EXPECT_EQ(IsBlankableProfile(c.nProfile), c.bBlankable);
        EXPECT_EQ(IsOverwritableProfile(c.nProfile), c.bOverwritable);
        EXPECT_EQ(IsRewritableProfile(c.nProfile), c.bBlankable || c.bOverwritable);
        EXPECT_EQ(IsPressedProfile(c.nProfile), c.bPressed);
    }
}

// Uses no fixture because it has to begin with the engine down. Queries then give a neutral value
// such as 0, -1 or false, while operations that return a code give BX_ERR_NOT_INITIALIZED.
TEST(EngineLifetime, OperationsOutsideInitFailCleanly)
{
    EXPECT_EQ(GetDeviceCount(), 0);
    EXPECT_EQ(GetDevice(0), -1);
    EXPECT_EQ(TestUnitReady(0), BX_ERR_NOT_INITIALIZED);
    EXPECT_FALSE(IsDiscPresent(0));
    EXPECT_EQ(GetTotalDiscCapacity(0), 0u);
    EXPECT_EQ(LockUnit(0, true), BX_ERR_NOT_INITIALIZED);
    // Shutting down an engine that was not started counts as success, so cleanup code may call
    // Deinit without knowing whether Init ran.
    EXPECT_EQ(Deinit(), BX_OK);

    QTemporaryDir dir;
    // An emulated writer is described as name=path of its image. The byte array is a named
    // variable because constData points into it and both Init calls below use it.
    const QByteArray writer =
        QStringLiteral("w=%1").arg(dir.filePath(QStringLiteral("w.iso"))).toUtf8();
    ASSERT_EQ(Init(BX_INIT_EMULATED_ONLY, writer.constData()), BX_OK);
    // A second Init succeeds without adding the writer again. It is not counted either: the single
    // Deinit below brings the device count back to 0.
    EXPECT_EQ(Init(BX_INIT_EMULATED_ONLY, writer.constData()), BX_OK);
    EXPECT_EQ(GetDeviceCount(), 1);
    // With one device only index 0 is valid, so 1 tests the upper edge and -1 the lower one. The
    // error differs from the one given while the engine is down.
    EXPECT_EQ(TestUnitReady(1), BX_ERR_INVALID_DEVICE);
    EXPECT_EQ(TestUnitReady(-1), BX_ERR_INVALID_DEVICE);
    EXPECT_EQ(GetDriveLetter(7), QString());
    EXPECT_EQ(Deinit(), BX_OK);
    EXPECT_EQ(GetDeviceCount(), 0);
    EXPECT_EQ(TestUnitReady(0), BX_ERR_NOT_INITIALIZED);
}

// Starts five emulated writers, each holding a blank medium of a different profile. Capacities are
// given in bytes here, while the engine reports them in blocks of 2048 bytes. The order of the
// list is the order in which the engine numbers the devices.
class DeviceTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        StartEngine({Writer{QStringLiteral("plus"), MMC_MEDIUM_DVD_PLUS_RW, 4700372992ULL},
                     Writer{QStringLiteral("minus"), MMC_MEDIUM_DVD_RW, 4700372992ULL},
                     Writer{QStringLiteral("cdr"), MMC_MEDIUM_CD_R, 737280000ULL},
                     Writer{QStringLiteral("dvdr"), MMC_MEDIUM_DVD_R, 4700372992ULL},
                     Writer{QStringLiteral("bdr"), MMC_MEDIUM_BD_R_SRM, 25025314816ULL}});
    }
};

TEST_F(DeviceTest, EmulatedWritersAreListedAsWriters)
{
    ASSERT_EQ(GetDeviceCount(), 5);
    // Has to follow the order in SetUp, since device i is compared with name i.
    const char* names[] = {"plus", "minus", "cdr", "dvdr", "bdr"};
    for (int i = 0; i < 5; ++i)
    {
        const BX_DEVICE_TYPE dev = GetDevice(i);
        // An emulated writer has no drive letter, so its name from the settings stands in for one.
        EXPECT_EQ(GetDriveLetter(dev), QString::fromLatin1(names[i]));
        EXPECT_TRUE(IsWritableDevice(dev));
        EXPECT_FALSE(IsVirtualWriter(dev));
    }
    DRIVE_CAPS caps;
    ASSERT_EQ(GetDriveCapabilities(Device(QStringLiteral("plus")), caps), BX_OK);
    EXPECT_EQ(caps.strName, QStringLiteral("Lumarch Emulated DVD+RW"));
    EXPECT_EQ(caps.strVendor, QStringLiteral("Lumarch"));
    EXPECT_EQ(caps.strRevision, QStringLiteral("1.0"));
    EXPECT_EQ(caps.strDevice, ImagePath(QStringLiteral("plus")));
    // The single-character field takes the first letter of that name, p for plus.
    EXPECT_EQ(caps.wDriveLetter, u'p');
    EXPECT_EQ(GetDriveCapabilities(99, caps), BX_ERR_INVALID_DEVICE);
}

TEST_F(DeviceTest, BlankDiscFiguresFollowTheProfile)
{
    struct Case
    {
        const char* pszName;
        MMC_MEDIUM_TYPE nProfile;
        DWORD nClass;
        DWORD nCapacity;
        bool bRewritable;
    };
    const Case cases[] = {
        {"plus", MMC_MEDIUM_DVD_PLUS_RW, DISC_CLASS_DVD, 2295104, true},
        {"minus", MMC_MEDIUM_DVD_RW, DISC_CLASS_DVD, 2295104, true},
        {"cdr", MMC_MEDIUM_CD_R, DISC_CLASS_CD, 360000, false},
        {"dvdr", MMC_MEDIUM_DVD_R, DISC_CLASS_DVD, 2295104, false},
        {"bdr", MMC_MEDIUM_BD_R_SRM, DISC_CLASS_OTHER, 12219392, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        const BX_DEVICE_TYPE dev = Device(QString::fromLatin1(c.pszName));
        EXPECT_TRUE(IsDiscPresent(dev));
        EXPECT_EQ(TestUnitReady(dev), BX_OK);
        EXPECT_EQ(GetMediumType(dev), c.nProfile);
        EXPECT_EQ(GetTotalDiscCapacity(dev), c.nCapacity);
        EXPECT_EQ(IsCurrentRecordable(dev), c.bRewritable);
        DISC_FULL_INFO info;
        ASSERT_EQ(GetDiscInfo(dev, info), BX_OK);
        EXPECT_EQ(+info.dwMediumType, c.nProfile);
        EXPECT_EQ(+info.dwDiscClass, c.nClass);
        EXPECT_EQ(+info.byDiscStatus & 3, BX_DISC_STATUS_BLANK);
        EXPECT_EQ(+info.dwRecordedBlocks, 0u);
        EXPECT_EQ(+info.dwSessionCount, 0u);
        EXPECT_EQ(+info.dwCapacity, c.nCapacity);
        EXPECT_EQ(+info.dwFreeBlocks, c.nCapacity - +info.dwNextWritable);
        EXPECT_LE(+info.dwNextWritable, 32u);
        EXPECT_EQ(+info.byErasable, c.bRewritable ? 1 : 0);
        DWORD dwFree = 0;
        ASSERT_EQ(GetFreeDiscSpace(dev, &dwFree, false), BX_OK);
        EXPECT_EQ(dwFree, +info.dwFreeBlocks);
        int nNumber = 0;
        int nAddress = -1;
        ASSERT_EQ(GetNextWritableAddress(dev, nullptr, &nNumber, &nAddress, true), BX_OK);
        EXPECT_EQ(nNumber, 1);
        EXPECT_EQ(static_cast<DWORD>(nAddress), +info.dwNextWritable);
        MMC_DISC_INFO mmc;
        ASSERT_EQ(GetDiscInfo(dev, mmc), BX_OK);
        EXPECT_EQ(mmc.DiscStatus(), BX_DISC_STATUS_BLANK);
        EXPECT_EQ((mmc.byData[2] & 0x10) != 0, c.bRewritable);
    }
}

// Collects tray events for a test. The list has a mutex and the signal tells the test how many
// events have come in, so the callback may run on another thread than the test.
struct EventLog
{
    std::mutex mutex;
    std::vector<std::pair<BX_DEVICE_TYPE, bool>> events;
    Signal signal;

    // Static, so that it fits a plain function pointer; the log itself comes in through pContext.
    // The event is stored before the signal is set, so a test woken by the signal finds it in the
    // list. The lock is released first, so that test does not run straight into it.
    static void OnEvent(void* pContext, BX_DEVICE_TYPE dev, bool bArrival)
    {
        auto* pLog = static_cast<EventLog*>(pContext);
        {
            const std::lock_guard lock(pLog->mutex);
            pLog->events.emplace_back(dev, bArrival);
        }
        pLog->signal.Set();
    }
};

TEST_F(DeviceTest, TrayTakesTheMediumOutAndTheNextUseBringsItBack)
{
    const BX_DEVICE_TYPE dev = Device(QStringLiteral("plus"));
    EventLog log;
    SetMediaEventCallback(&EventLog::OnEvent, &log);

    ASSERT_EQ(OpenTray(dev, true), BX_OK);
    // WaitFor takes the running total of events and not the number of new ones, hence 1, 2 and 4
    // in this test.
    ASSERT_TRUE(log.signal.WaitFor(1));
    EXPECT_FALSE(IsDiscPresent(dev));
    EXPECT_EQ(TestUnitReady(dev), BX_NO_MEDIUM);
    DISC_FULL_INFO info;
    EXPECT_EQ(GetDiscInfo(dev, info), BX_NO_MEDIUM);
    EXPECT_EQ(GetTotalDiscCapacity(dev), 0u);
    EXPECT_EQ(GetMediumType(dev), MMC_MEDIUM_NONE);
    // The other writers' trays are their own.
    EXPECT_TRUE(IsDiscPresent(Device(QStringLiteral("minus"))));

    // The same call as before, but on an open tray it brings the medium back in, so the second
    // event is an arrival.
    ASSERT_EQ(OpenTray(dev, true), BX_OK);
    ASSERT_TRUE(log.signal.WaitFor(2));
    EXPECT_TRUE(IsDiscPresent(dev));
    EXPECT_EQ(TestUnitReady(dev), BX_OK);

    // Closing a closed tray changes nothing; opening and closing raises two more events.
    EXPECT_EQ(OpenTray(dev, false), BX_OK);
    ASSERT_EQ(OpenTray(dev, true), BX_OK);
    ASSERT_EQ(OpenTray(dev, false), BX_OK);
    ASSERT_TRUE(log.signal.WaitFor(4));
    // The log is a local variable, so the engine must let go of it before this function returns.
    SetMediaEventCallback(nullptr, nullptr);
    const std::lock_guard lock(log.mutex);
    // The exact list also shows that closing the closed tray raised no event: one extra entry
    // would break the comparison.
    const std::vector<std::pair<BX_DEVICE_TYPE, bool>> expected = {
        {dev, false}, {dev, true}, {dev, false}, {dev, true}};
    EXPECT_EQ(log.events, expected);
}

TEST_F(DeviceTest, LockedTrayStaysShut)
{
    const BX_DEVICE_TYPE dev = Device(QStringLiteral("plus"));
    ASSERT_EQ(LockUnit(dev, true), BX_OK);
    // Locks are counted. Two locks bring the count to 2, the first unlock leaves 1 and the tray
    // still refuses, and only the second unlock frees it.
    ASSERT_EQ(LockUnit(dev, true), BX_OK);
    EXPECT_EQ(OpenTray(dev, true), BX_ERR_LOCKED);
    EXPECT_EQ(LockUnit(dev, false), BX_OK);
    EXPECT_EQ(OpenTray(dev, true), BX_ERR_LOCKED);
    EXPECT_EQ(LockUnit(dev, false), BX_OK);
    // An unlock too many is harmless.
    EXPECT_EQ(LockUnit(dev, false), BX_OK);
    EXPECT_EQ(OpenTray(dev, true), BX_OK);
    EXPECT_FALSE(IsDiscPresent(dev));
}

TEST_F(DeviceTest, DriveHeldByAnotherProgramFailsAtOnce)
{
    const BX_DEVICE_TYPE dev = Device(QStringLiteral("plus"));
    const QString strImage = ImagePath(QStringLiteral("plus"));
    QProcess holder;
    // The flock tool takes an exclusive lock on the image and only then runs the shell, which
    // prints held and waits for a line of input. Once held has been read, the lock is known to be
    // in place, with no need to sleep and hope.
    holder.start(QStringLiteral("flock"),
                 {QStringLiteral("-x"), strImage, QStringLiteral("sh"), QStringLiteral("-c"),
                  QStringLiteral("echo held; read line")});
    ASSERT_TRUE(holder.waitForStarted());
    ASSERT_TRUE(holder.waitForReadyRead(30000));
    ASSERT_EQ(holder.readAllStandardOutput().trimmed(), QByteArray("held"));

    EXPECT_EQ(TestUnitReady(dev), BX_ERR_DEVICE_IN_USE);
    EXPECT_FALSE(IsDiscPresent(dev));
    DISC_FULL_INFO info;
    EXPECT_EQ(GetDiscInfo(dev, info), BX_ERR_DEVICE_IN_USE);
    DWORD dwFree = 0;
    EXPECT_EQ(GetFreeDiscSpace(dev, &dwFree, true), BX_ERR_DEVICE_IN_USE);
    EXPECT_EQ(LockUnit(dev, true), BX_ERR_DEVICE_IN_USE);
    // Unlocking succeeds although the lock just above was refused, so callers can pair the two
    // calls without remembering whether the first one worked.
    EXPECT_EQ(LockUnit(dev, false), BX_OK);
    DiscRead read = Explore(dev);
    EXPECT_EQ(read.nResult, BX_ERR_DEVICE_IN_USE);
    WriteFile(SourcePath(QStringLiteral("a.jpg")), Noise(5000, 1));
    auto pRoot = MakeRoot();
    AddLocal(pRoot.get(), SourcePath(QStringLiteral("a.jpg")));
    EXPECT_EQ(Burn(dev, pRoot.get(), QStringLiteral("x")), BX_ERR_DEVICE_IN_USE);

    // The line ends the shell's read, the shell exits and the lock goes with it. The wait for the
    // process to finish is needed because the image stays locked until then.
    holder.write("done\n");
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(30000));
    EXPECT_EQ(TestUnitReady(dev), BX_OK);
    // The same tree is burned again, which shows that the refused burn left it usable.
    EXPECT_EQ(Burn(dev, pRoot.get(), QStringLiteral("x")), BX_OK);
}

TEST_F(DeviceTest, LockedWriterKeepsOtherProgramsOut)
{
    const BX_DEVICE_TYPE dev = Device(QStringLiteral("plus"));
    const QByteArray image = ImagePath(QStringLiteral("plus")).toLocal8Bit();
    ASSERT_EQ(LockUnit(dev, true), BX_OK);
    // A flock lock belongs to one opening of a file, not to the process. This second open
    // therefore meets the engine's lock just as another program would.
    const int fd = ::open(image.constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // LOCK_NB makes the call return at once when the file is held; without it the test would block
    // here.
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    // The engine itself goes on using the drive it holds.
    EXPECT_EQ(TestUnitReady(dev), BX_OK);
    ASSERT_EQ(LockUnit(dev, false), BX_OK);
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ::close(fd);
}

TEST_F(DeviceTest, BurnGroupsHoldTheirWriters)
{
    const BX_DEVICE_TYPE dev = Device(QStringLiteral("plus"));
    // A group has to exist before writers can join it, and an unknown group gives the same code as
    // an unknown device.
    EXPECT_EQ(AddWriter(5, dev), BX_ERR_INVALID_DEVICE);
    ASSERT_EQ(AddBurnGroup(5), BX_OK);
    EXPECT_EQ(AddWriter(5, 99), BX_ERR_INVALID_DEVICE);
    ASSERT_EQ(AddWriter(5, dev), BX_OK);
    // Adding a writer twice succeeds but changes nothing: the count stays at 1.
    ASSERT_EQ(AddWriter(5, dev), BX_OK);
    EXPECT_EQ(GetWriterCount(5), 1);
    EXPECT_EQ(GetWriter(5, 0), dev);
    EXPECT_EQ(GetWriter(5, 1), -1);
    // No burn is running, yet aborting a member of the group succeeds. A writer outside the group
    // is refused, even though the device itself exists.
    EXPECT_EQ(AbortBurn(5, dev, BX_ABORTED, true), BX_OK);
    EXPECT_EQ(AbortBurn(5, Device(QStringLiteral("minus")), false), BX_ERR_INVALID_DEVICE);
    EXPECT_EQ(RemoveAllWriter(5), BX_OK);
    EXPECT_EQ(GetWriterCount(5), 0);
    // Removing the writers emptied the group but kept it, so this removal still finds it and only
    // the next one fails.
    EXPECT_EQ(RemoveBurnGroup(5), BX_OK);
    EXPECT_EQ(RemoveBurnGroup(5), BX_ERR_INVALID_DEVICE);
    // The abort of an idle writer left no error behind for its next burn.
    EXPECT_EQ(GetErrorCode(dev), 0);
}

} // namespace
