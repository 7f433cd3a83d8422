// Runs inside a QEMU guest (tests/vm/vm-test.sh) against the guest's emulated optical drive
// /dev/sr0: what the program's libraries make of a real drive, held against what the drive
// itself says (sysfs, the cdrom driver's ioctls, the QEMU monitor) and against the same disc
// image read as an image file. The host tells through the environment:
//   LUMARCH_VM_DISC      the image in the drive at boot ("" for an empty drive)
//   LUMARCH_VM_INSERT    the image the empty drive gets through the monitor
//   LUMARCH_VM_OTHER     the image that replaces the disc in the media change test
//   LUMARCH_VM_MEDIUM    the MMC profile the drive reports for the disc (0x08, 0x10)
//   LUMARCH_VM_CHECK     the lumarch-check program
// The drive is reached at the monitor as cd0, requests go through /job/monitor (see vm-run).

#include "DiscCheck.h"
#include "DiscRestore.h"
#include "app/disc/BurnReadiness.h"
#include "brenix/Brenix.h"
#include "os/DeviceEvents.h"
#include "os/Drives.h"

#include "ZelAspi.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace
{

using namespace std::chrono_literals;

QString Env(const char* pszName)
{
    return QString::fromLocal8Bit(qgetenv(pszName));
}

QString SysfsText(const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(file.readAll()).trimmed();
}

// Sends a command to the QEMU monitor through the job share and returns its answer.
QString Monitor(const QString& strCommand)
{
    static int s_nRequest = 0;
    const QString strBase = QStringLiteral("/job/monitor/%1-%2").arg(::getpid()).arg(++s_nRequest);
    {
        QFile request(strBase + QStringLiteral(".tmp"));
        if (!request.open(QIODevice::WriteOnly))
            return QString();
        request.write(strCommand.toUtf8());
    }
    QFile::rename(strBase + QStringLiteral(".tmp"), strBase + QStringLiteral(".req"));
    for (int i = 0; i < 300; ++i)
    {
        QFile reply(strBase + QStringLiteral(".rep"));
        if (reply.open(QIODevice::ReadOnly))
            return QString::fromUtf8(reply.readAll());
        QThread::msleep(100);
    }
    ADD_FAILURE() << "the monitor did not answer " << qPrintable(strCommand);
    return QString();
}

// The cdrom driver's own view of the drive: CDS_NO_DISC, CDS_TRAY_OPEN, CDS_DISC_OK ...
int DriveStatus()
{
    const int fd = ::open("/dev/sr0", O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    const int nStatus = ::ioctl(fd, CDROM_DRIVE_STATUS, CDSL_CURRENT);
    ::close(fd);
    return nStatus;
}

// Waits until the cdrom driver sees a disc again after the monitor changed it.
bool WaitForDriveStatus(int nWanted)
{
    for (int i = 0; i < 200; ++i)
    {
        if (DriveStatus() == nWanted)
            return true;
        QThread::msleep(100);
    }
    return false;
}

ULONGLONG FileBlocks(const QString& strPath)
{
    return static_cast<ULONGLONG>(QFileInfo(strPath).size()) / 2048;
}

// The engine started on the real drives only; the device of /dev/sr0 or -1.
class CEngine
{
public:
    CEngine() { m_nInit = brenix::Init(brenix::BX_INIT_DEFAULT, ""); }
    ~CEngine() { brenix::Deinit(); }
    int InitResult() const { return m_nInit; }
    static brenix::BX_DEVICE_TYPE Sr0()
    {
        for (int i = 0; i < brenix::GetDeviceCount(); ++i)
        {
            brenix::DRIVE_CAPS caps;
            const brenix::BX_DEVICE_TYPE dev = brenix::GetDevice(i);
            if (brenix::GetDriveCapabilities(dev, caps) == brenix::BX_OK &&
                caps.strDevice == QLatin1String("/dev/sr0"))
                return dev;
        }
        return -1;
    }

private:
    int m_nInit = -1;
};

// What the engine makes of a disc: through the drive or through the image file.
struct DiscFacts
{
    int nInfo = -1;
    brenix::DISC_FULL_INFO info;
};

DiscFacts ReadFacts(brenix::BX_DEVICE_TYPE dev)
{
    DiscFacts facts;
    facts.nInfo = brenix::GetDiscInfo(dev, facts.info);
    return facts;
}

QString CheckOutput(const QString& strTarget, int* pnExit)
{
    QProcess check;
    check.start(Env("LUMARCH_VM_CHECK"), {strTarget});
    check.waitForFinished(120000);
    *pnExit = check.exitCode();
    // The speed over the disc differs between a drive and a file; the rest must not. The plot's
    // rows keep their stretch and whether it was read, not its bar and speed.
    QStringList lines;
    for (const QString& strLine : QString::fromLocal8Bit(check.readAllStandardOutput()).split('\n'))
    {
        const qsizetype nBar = strLine.indexOf(QLatin1Char('|'));
        if (nBar >= 0)
            lines << strLine.left(nBar) + (strLine.endsWith(QLatin1Char('-')) ? " -" : " read");
        else if (!strLine.contains(QLatin1String("/s")) &&
                 !strLine.contains(QLatin1String("speed")))
            lines << strLine;
    }
    return lines.join('\n') + QString::fromLocal8Bit(check.readAllStandardError());
}

// Every file below strRoot with its bytes, by relative path.
std::map<QString, QByteArray> FolderContents(const QString& strRoot)
{
    std::map<QString, QByteArray> contents;
    QDirIterator it(strRoot, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
    {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            contents[QDir(strRoot).relativeFilePath(file.fileName())] = file.readAll();
    }
    return contents;
}

bool HasDisc()
{
    return !Env("LUMARCH_VM_DISC").isEmpty() || !Env("LUMARCH_VM_INSERT").isEmpty();
}

// The image now in the drive (after the empty drive got its disc).
QString DiscImage()
{
    return Env("LUMARCH_VM_DISC").isEmpty() ? Env("LUMARCH_VM_INSERT") : Env("LUMARCH_VM_DISC");
}

// A copy of that image in the guest's own memory, to be read as an image file: the image reader
// locks the file, which the 9p share does not let it. The copy keeps the holes of a sparse image
// (the DVD is larger than the guest's memory).
QString ImageCopy()
{
    static const QString s_strCopy = []
    {
        const QString strCopy = QStringLiteral("/tmp/disc-copy.iso");
        QFile::remove(strCopy);
        QProcess::execute(QStringLiteral("cp"),
                          {QStringLiteral("--sparse=always"), DiscImage(), strCopy});
        return strCopy;
    }();
    return s_strCopy;
}

} // namespace

// Discovery: the drive with the vendor and model it answers INQUIRY with (as the kernel read
// them), a drive that reads only, and whether a disc lies in it.
TEST(DriveInGuest, DiscoveryListsTheDriveWithItsVendorAndModel)
{
    CEngine engine;
    ASSERT_EQ(engine.InitResult(), brenix::BX_OK);
    const brenix::BX_DEVICE_TYPE dev = CEngine::Sr0();
    ASSERT_GE(dev, 0) << "no engine device for /dev/sr0";
    brenix::DRIVE_CAPS caps;
    ASSERT_EQ(brenix::GetDriveCapabilities(dev, caps), brenix::BX_OK);
    EXPECT_EQ(caps.strVendor, SysfsText("/sys/block/sr0/device/vendor"));
    EXPECT_EQ(caps.strProduct, SysfsText("/sys/block/sr0/device/model"));
    EXPECT_TRUE(caps.strName.contains(caps.strProduct)) << qPrintable(caps.strName);
    EXPECT_EQ(brenix::GetDriveLetter(dev), QStringLiteral("sr0"));
    EXPECT_FALSE(brenix::IsEmulatedWriter(dev));
    // QEMU's drives read CD-ROM and DVD-ROM only.
    EXPECT_FALSE(brenix::IsWritableDevice(dev));
    EXPECT_EQ(brenix::IsDiscPresent(dev), !Env("LUMARCH_VM_DISC").isEmpty());
    if (Env("LUMARCH_VM_DISC").isEmpty())
    {
        EXPECT_EQ(brenix::TestUnitReady(dev), brenix::BX_NO_MEDIUM);
        EXPECT_EQ(brenix::GetMediumType(dev), brenix::MMC_MEDIUM_NONE);
        EXPECT_EQ(brenix::GetTotalDiscCapacity(dev), 0u);
    }
}

// Passvane's SG_IO path: its answers to INQUIRY, TEST UNIT READY and READ CAPACITY are the
// drive's.
TEST(DriveInGuest, PassvaneAnswersAreTheDrives)
{
    const DWORD nSupport = ZEL_GetASPI32SupportInfo();
    EXPECT_EQ((nSupport >> 8) & 0xFF, static_cast<DWORD>(SS_COMP));
    ASSERT_EQ(nSupport & 0xFF, 1u);

    auto send =
        [](std::initializer_list<uint8_t> cdb, uint8_t* pData, DWORD nLength, SRB_ExecSCSICmd& srb)
    {
        srb = SRB_ExecSCSICmd{};
        srb.SRB_Cmd = SC_EXEC_SCSI_CMD;
        srb.SRB_HaId = 'D'; // sr0
        srb.SRB_Flags = nLength ? SRB_DIR_IN : 0;
        srb.SRB_BufLen = nLength;
        srb.SRB_BufPointer = pData;
        srb.SRB_SenseLen = SENSE_LEN;
        srb.SRB_CDBLen = static_cast<uint8_t>(cdb.size());
        std::copy(cdb.begin(), cdb.end(), srb.CDBByte);
        return ZEL_SendASPI32Command(&srb);
    };

    SRB_ExecSCSICmd srb;
    uint8_t inquiry[96] = {};
    ASSERT_EQ(send({0x12, 0, 0, 0, sizeof(inquiry), 0}, inquiry, sizeof(inquiry), srb), SS_COMP);
    EXPECT_EQ(inquiry[0] & 0x1F, 0x05); // a CD/DVD device
    EXPECT_EQ(QString::fromLatin1(reinterpret_cast<char*>(inquiry + 8), 8).trimmed(),
              SysfsText("/sys/block/sr0/device/vendor"));
    EXPECT_EQ(QString::fromLatin1(reinterpret_cast<char*>(inquiry + 16), 16).trimmed(),
              SysfsText("/sys/block/sr0/device/model"));

    const DWORD nReady = send({0x00, 0, 0, 0, 0, 0}, nullptr, 0, srb);
    uint8_t capacity[8] = {};
    const DWORD nCapacity = send({0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, capacity, 8, srb);
    if (Env("LUMARCH_VM_DISC").isEmpty())
    {
        // NOT READY, MEDIUM NOT PRESENT.
        EXPECT_EQ(nReady, static_cast<DWORD>(SS_ERR));
        EXPECT_EQ(nCapacity, static_cast<DWORD>(SS_ERR));
        EXPECT_EQ(srb.SenseArea[2] & 0x0F, 0x02);
        EXPECT_EQ(srb.SenseArea[12], 0x3A);
        return;
    }
    // A unit attention may come first after the boot.
    if (nReady != SS_COMP)
    {
        EXPECT_EQ(send({0x00, 0, 0, 0, 0, 0}, nullptr, 0, srb), SS_COMP);
    }
    ASSERT_EQ(send({0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, capacity, 8, srb), SS_COMP);
    const ULONGLONG nLastBlock =
        (ULONGLONG(capacity[0]) << 24) | (capacity[1] << 16) | (capacity[2] << 8) | capacity[3];
    const ULONGLONG nBlockSize =
        (ULONGLONG(capacity[4]) << 24) | (capacity[5] << 16) | (capacity[6] << 8) | capacity[7];
    EXPECT_EQ(nBlockSize, 2048u);
    // The kernel counts 512-byte sectors.
    EXPECT_EQ(nLastBlock + 1, SysfsText("/sys/block/sr0/size").toULongLong() / 4);
    EXPECT_EQ(nLastBlock + 1, FileBlocks(Env("LUMARCH_VM_DISC")));
}

// The empty drive gets its disc through the monitor; the engine sees it without a restart.
TEST(DriveInGuest, EmptyDriveTakesADisc)
{
    if (Env("LUMARCH_VM_INSERT").isEmpty())
        GTEST_SKIP() << "the drive has a disc from the start";
    CEngine engine;
    const brenix::BX_DEVICE_TYPE dev = CEngine::Sr0();
    ASSERT_GE(dev, 0);
    EXPECT_FALSE(brenix::IsDiscPresent(dev));
    Monitor(QStringLiteral("change cd0 %1 raw read-only").arg(Env("LUMARCH_VM_INSERT")));
    ASSERT_TRUE(WaitForDriveStatus(CDS_DISC_OK));
    bool bPresent = false;
    for (int i = 0; i < 50 && !bPresent; ++i, QThread::msleep(100))
        bPresent = brenix::IsDiscPresent(dev) && brenix::TestUnitReady(dev) == brenix::BX_OK;
    EXPECT_TRUE(bPresent);
    EXPECT_EQ(brenix::GetTotalDiscCapacity(dev), FileBlocks(Env("LUMARCH_VM_INSERT")));
}

// The disc through the drive: a pressed disc, closed, nothing free, its sessions those of the
// image; a burn is refused.
TEST(DriveInGuest, DiscReadsAsAClosedPressedDiscWithTheImagesSessions)
{
    if (!HasDisc())
        GTEST_SKIP() << "no disc";
    DiscFacts drive;
    DWORD nCapacity = 0;
    brenix::MMC_MEDIUM_TYPE nMedium = 0;
    BurnReadiness nReadiness = BurnReadiness::Ready;
    {
        CEngine engine;
        const brenix::BX_DEVICE_TYPE dev = CEngine::Sr0();
        ASSERT_GE(dev, 0);
        drive = ReadFacts(dev);
        nCapacity = brenix::GetTotalDiscCapacity(dev);
        nMedium = brenix::GetMediumType(dev);
        EXPECT_FALSE(brenix::IsCurrentRecordable(dev));
        DWORD nFree = 1;
        EXPECT_EQ(brenix::GetFreeDiscSpace(dev, &nFree, true), brenix::BX_OK);
        EXPECT_EQ(nFree, 0u);
        BURN_READINESS_FACTS facts;
        facts.bDiscPresent = brenix::IsDiscPresent(dev);
        facts.bInfoRead = drive.nInfo == brenix::BX_OK;
        facts.byDiscStatus = drive.info.byDiscStatus & 0x03;
        facts.dwRecordedBlocks = drive.info.dwRecordedBlocks;
        facts.nMedium = nMedium;
        nReadiness = DecideBurnReadiness(facts);
    }
    ASSERT_EQ(drive.nInfo, brenix::BX_OK);
    EXPECT_EQ(nMedium, Env("LUMARCH_VM_MEDIUM").toUInt(nullptr, 16));
    EXPECT_EQ(DWORD{drive.info.dwMediumType}, nMedium); // a copy: the record is byte-packed
    EXPECT_EQ(drive.info.byDiscStatus & 0x03, 2) << "a pressed disc is complete";
    EXPECT_EQ(DWORD{drive.info.dwFreeBlocks}, 0u);
    EXPECT_EQ(nCapacity, FileBlocks(DiscImage()));
    EXPECT_EQ(drive.info.byErasable, 0);
    // Refused: the disc takes nothing more, another disc is asked for.
    EXPECT_EQ(nReadiness, BurnReadiness::InsertBlank);

    ASSERT_EQ(brenix::InitImageReader(QFile::encodeName(ImageCopy()).constData()), brenix::BX_OK);
    const DiscFacts image = ReadFacts(0);
    brenix::Deinit();
    ASSERT_EQ(image.nInfo, brenix::BX_OK);
    ASSERT_EQ(drive.info.sessions.size(), image.info.sessions.size());
    EXPECT_GE(drive.info.sessions.size(), 2u);
    for (size_t i = 0; i < image.info.sessions.size(); ++i)
    {
        EXPECT_EQ(drive.info.sessions[i].dwStart, image.info.sessions[i].dwStart) << i;
        EXPECT_EQ(drive.info.sessions[i].dwBlocks, image.info.sessions[i].dwBlocks) << i;
    }
    EXPECT_EQ(DWORD{drive.info.dwLastSessionStart}, DWORD{image.info.dwLastSessionStart});
}

// lumarch-check on the drive says what it says on the image file.
TEST(DriveInGuest, CheckOfTheDriveMatchesTheImage)
{
    if (!HasDisc())
        GTEST_SKIP() << "no disc";
    int nDriveExit = -1;
    int nImageExit = -1;
    const QString strDrive = CheckOutput(QStringLiteral("/dev/sr0"), &nDriveExit);
    const QString strImage = CheckOutput(ImageCopy(), &nImageExit);
    EXPECT_EQ(nDriveExit, 0) << qPrintable(strDrive);
    EXPECT_EQ(nImageExit, 0) << qPrintable(strImage);
    EXPECT_EQ(strDrive.toStdString(), strImage.toStdString());

    // The same check through the library, for the figures.
    CEngine engine;
    const brenix::BX_DEVICE_TYPE dev = CEngine::Sr0();
    ASSERT_GE(dev, 0);
    std::atomic_bool bCancel = false;
    CDiscCheck check;
    ASSERT_EQ(check.Run(dev, bCancel, nullptr), brenix::BX_OK);
    EXPECT_GE(check.GetResult().nSessions, 2);
    EXPECT_TRUE(check.GetResult().AllGood());
}

// Restore from the drive gives the files the image gives.
TEST(DriveInGuest, RestoreFromTheDriveMatchesTheImage)
{
    if (!HasDisc())
        GTEST_SKIP() << "no disc";
    QTemporaryDir fromDrive;
    QTemporaryDir fromImage;
    const std::vector<RESTORE_ITEM> items = {{QStringLiteral("/"), true}};
    std::atomic_bool bCancel = false;
    auto never = [](const QString&, const QString&, bool*) { return RestoreConflict::Cancel; };
    {
        CEngine engine;
        const brenix::BX_DEVICE_TYPE dev = CEngine::Sr0();
        ASSERT_GE(dev, 0);
        CDiscRestore restore;
        EXPECT_EQ(restore.Run(dev, items, fromDrive.path(), bCancel, nullptr, never),
                  brenix::BX_OK);
        for (const RESTORE_FILE_RESULT& result : restore.GetResults())
            EXPECT_EQ(result.nOutcome, RESTORE_FILE_RESULT::Outcome::Restored)
                << qPrintable(result.strDiscPath);
    }
    ASSERT_EQ(brenix::InitImageReader(QFile::encodeName(ImageCopy()).constData()), brenix::BX_OK);
    CDiscRestore restore;
    EXPECT_EQ(restore.Run(0, items, fromImage.path(), bCancel, nullptr, never), brenix::BX_OK);
    brenix::Deinit();
    const auto drive = FolderContents(fromDrive.path());
    EXPECT_FALSE(drive.empty());
    EXPECT_TRUE(drive == FolderContents(fromImage.path()));
}

// The tray commands move the emulated tray, as the driver and QEMU see it.
TEST(DriveInGuest, TrayCommandsOpenAndCloseTheTray)
{
    if (!HasDisc())
        GTEST_SKIP() << "no disc";
    CEngine engine;
    const brenix::BX_DEVICE_TYPE dev = CEngine::Sr0();
    ASSERT_GE(dev, 0);
    ASSERT_EQ(brenix::OpenTray(dev, true), brenix::BX_OK);
    EXPECT_TRUE(WaitForDriveStatus(CDS_TRAY_OPEN));
    EXPECT_TRUE(Monitor(QStringLiteral("info block cd0")).contains(QLatin1String("tray open")));
    EXPECT_FALSE(brenix::IsDiscPresent(dev));
    ASSERT_EQ(brenix::OpenTray(dev, false), brenix::BX_OK);
    EXPECT_TRUE(WaitForDriveStatus(CDS_DISC_OK));
    EXPECT_TRUE(Monitor(QStringLiteral("info block cd0")).contains(QLatin1String("tray closed")));
    EXPECT_TRUE(brenix::IsDiscPresent(dev));
    EXPECT_EQ(brenix::GetTotalDiscCapacity(dev), FileBlocks(DiscImage()));
}

// Taking the disc out and putting another in at the monitor reaches the program as a removal
// and an arrival, through udev where its daemon runs, else through the poll of the engine; the
// engine then reads the new disc.
TEST(DriveInGuest, MediaChangeReachesTheListener)
{
    if (!HasDisc() || Env("LUMARCH_VM_OTHER").isEmpty())
        GTEST_SKIP() << "no disc to change";
    CEngine engine;
    const brenix::BX_DEVICE_TYPE dev = CEngine::Sr0();
    ASSERT_GE(dev, 0);
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<bool> events;
    std::atomic_int nProbes = 0; // rounds of the poll, if it is the poll
    os::DeviceEvents deviceEvents(
        [&](bool bArrival, const os::DEV_BROADCAST_VOLUME* pRecord)
        {
            if (pRecord->strDrive != QLatin1String("sr0"))
                return;
            const std::lock_guard lock(mutex);
            events.push_back(bArrival);
            cv.notify_all();
        });
    const bool bUdev = os::DeviceEvents::IsUdevRunning();
    EXPECT_EQ(bUdev, Env("LUMARCH_VM_UDEV") == QLatin1String("1"));
    // As the window does: udev where it runs, else the engine's poll.
    if (!bUdev || !deviceEvents.StartMonitor({QStringLiteral("sr0")}))
    {
        EXPECT_FALSE(bUdev) << "udev runs, but its monitor did not start";
        deviceEvents.StartPolling(
            {QStringLiteral("sr0")},
            [dev, &nProbes](const QString&)
            {
                ++nProbes;
                if (brenix::TestUnitReady(dev) == brenix::BX_NOT_READY)
                    return -1;
                return brenix::IsDiscPresent(dev) ? 1 : 0;
            },
            500);
        // The first round only learns the present state, and a round asks the drive twice,
        // which takes seconds in a guest without KVM: the change comes once it is over.
        for (int i = 0; i < 300 && nProbes.load() < 2; ++i)
            QThread::msleep(100);
        EXPECT_GE(nProbes.load(), 2);
    }
    auto waitFor = [&](size_t nCount)
    {
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, 20s, [&] { return events.size() >= nCount; });
    };

    const QString strEject = Monitor(QStringLiteral("eject -f cd0"));
    ASSERT_TRUE(waitFor(1)) << "no removal came; the monitor said: " << qPrintable(strEject);
    const QString strChange =
        Monitor(QStringLiteral("change cd0 %1 raw read-only").arg(Env("LUMARCH_VM_OTHER")));
    ASSERT_TRUE(waitFor(2)) << "no arrival came; the monitor said: " << qPrintable(strChange);
    {
        const std::lock_guard lock(mutex);
        EXPECT_FALSE(events[0]);
        EXPECT_TRUE(events.back());
    }
    deviceEvents.Stop();
    EXPECT_TRUE(WaitForDriveStatus(CDS_DISC_OK));
    EXPECT_EQ(brenix::GetTotalDiscCapacity(dev), FileBlocks(Env("LUMARCH_VM_OTHER")));
}

// Run as a user who is not in the drive's group (vm-test.sh runs it so): the drive is not
// listed, and the message says which device and which group.
TEST(DriveAsUser, MissingGroupIsNamed)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "run as root";
    const std::vector<os::DRIVE_ACCESS_PROBLEM> problems = os::InaccessibleOpticalDrives();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].strDevice, QStringLiteral("/dev/sr0"));
    EXPECT_EQ(problems[0].strGroup, QStringLiteral("cdrom"));
    const QString strMessage = os::DriveAccessMessage(problems[0]);
    EXPECT_TRUE(strMessage.contains(QLatin1String("/dev/sr0")) &&
                strMessage.contains(QLatin1String("\"cdrom\"")))
        << qPrintable(strMessage);
    {
        CEngine engine;
        EXPECT_EQ(engine.InitResult(), brenix::BX_OK);
        EXPECT_LT(CEngine::Sr0(), 0);
    }
    int nExit = -1;
    const QString strCheck = CheckOutput(QStringLiteral("/dev/sr0"), &nExit);
    EXPECT_EQ(nExit, 2);
    EXPECT_TRUE(strCheck.contains(strMessage)) << qPrintable(strCheck);
}
