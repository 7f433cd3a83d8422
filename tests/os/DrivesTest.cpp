#include "os/Drives.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include <unistd.h>

using namespace os;

namespace
{

// A fake system root: mountinfo, the sysfs block tree and /dev links, as the kernel and udev
// lay them out (relative links into /sys/devices, by-label links to ../../NAME).
class FakeRoot
{
public:
    // EXPECT and not ASSERT, because a constructor cannot use the return statement inside ASSERT.
    FakeRoot() { EXPECT_TRUE(m_dir.isValid()); }

    QString Path() const { return m_dir.path(); }

    // Makes the missing folders on the way and overwrites an existing file in place. A reader
    // could meet it half written, so tables that change under a live reader go through
    // ReplaceMountInfo.
    void Write(const QString& strRel, const QByteArray& content)
    {
        const QString strPath = Path() + QLatin1Char('/') + strRel;
        QDir().mkpath(QFileInfo(strPath).path());
        QFile file(strPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    void Link(const QString& strRel, const QString& strTarget)
    {
        const QString strPath = Path() + QLatin1Char('/') + strRel;
        QDir().mkpath(QFileInfo(strPath).path());
        // The target is stored as text and need not exist. The label link for STICK names
        // ../../sdc1, for example, though no dev/sdc1 is made, so a reader has to work with the
        // name in the link.
        ASSERT_EQ(::symlink(QFile::encodeName(strTarget).constData(),
                            QFile::encodeName(strPath).constData()),
                  0);
    }

    // A disk with its partitions below /sys/devices, reached through /sys/block/DISK and
    // /sys/class/block/NAME as on a real system.
    void AddDisk(const QString& strDisk, bool bRemovable, const QStringList& partitions = {},
                 const QString& strBus = QStringLiteral("pci0000:00/ata1/block"))
    {
        const QString strDev = QStringLiteral("sys/devices/") + strBus + QLatin1Char('/') + strDisk;
        // Only the disk's folder has this flag. For a partition such as sdc1 it must be looked up
        // one folder higher, in sdc.
        Write(strDev + QStringLiteral("/removable"), bRemovable ? "1\n" : "0\n");
        // mid(4) cuts off "sys/", as the link is relative to its own folder. For sda,
        // sys/block/sda points to ../devices/pci0000:00/ata1/block/sda. The links in
        // sys/class/block lie one level deeper and need ../../ to reach sys.
        Link(QStringLiteral("sys/block/") + strDisk, QStringLiteral("../") + strDev.mid(4));
        Link(QStringLiteral("sys/class/block/") + strDisk,
             QStringLiteral("../../") + strDev.mid(4));
        int n = 1;
        for (const QString& strPart : partitions)
        {
            // The file "partition" is what tells a partition's folder from a disk's. It holds the
            // number, counted from 1 in the order of the list.
            Write(strDev + QLatin1Char('/') + strPart + QStringLiteral("/partition"),
                  QByteArray::number(n++) + '\n');
            Link(QStringLiteral("sys/class/block/") + strPart,
                 QStringLiteral("../../") + strDev.mid(4) + QLatin1Char('/') + strPart);
        }
    }

    // The label is given as it stands in the folder, with its escapes already made, such as \x20
    // for a space.
    void AddLabel(const QString& strEscapedLabel, const QString& strDeviceName)
    {
        Link(QStringLiteral("dev/disk/by-label/") + strEscapedLabel,
             QStringLiteral("../../") + strDeviceName);
    }

    void SetMountInfo(const QByteArray& table)
    {
        Write(QStringLiteral("proc/self/mountinfo"), table);
    }

    // Replaces the table file as a whole (a new file renamed over the old one).
    void ReplaceMountInfo(const QByteArray& table)
    {
        Write(QStringLiteral("proc/self/mountinfo.new"), table);
        // Renaming swaps the table in one step: a reader opens either the whole old file or the
        // whole new one.
        ASSERT_EQ(std::rename(QFile::encodeName(Path() + "/proc/self/mountinfo.new").constData(),
                              QFile::encodeName(Path() + "/proc/self/mountinfo").constData()),
                  0);
    }

private:
    QTemporaryDir m_dir;
};

// A desktop's mount table: every kind of mount that must be told apart, with zero, one and
// several optional fields, escaped mount points and a line that is not a mount.
constexpr char kMountTable[] =
    "1 0 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw,errors=remount-ro\n"
    "20 1 0:20 / /proc rw,nosuid,nodev,noexec,relatime shared:12 - proc proc rw\n"
    "21 1 0:21 / /sys rw,nosuid,nodev,noexec,relatime shared:2 - sysfs sysfs rw\n"
    "22 1 0:5 / /dev rw,nosuid,relatime shared:3 - devtmpfs udev rw,size=8000000k,mode=755\n"
    "23 1 0:25 / /run rw,nosuid,nodev,noexec,relatime shared:5 - tmpfs tmpfs rw,mode=755\n"
    "24 1 8:1 / /boot/efi rw,relatime shared:30 - vfat /dev/sda1 rw,fmask=0077\n"
    "25 1 8:17 / /srv/data rw,relatime shared:31 master:7 - xfs /dev/sdb1 rw,attr2\n"
    "26 1 8:18 / /srv/win rw,relatime shared:32 - fuseblk /dev/sdb2 rw,user_id=0\n"
    "27 1 253:0 / /srv/vault rw,relatime - ext4 /dev/mapper/cryptdata rw\n"
    "28 1 8:33 / /media/anna/STICK rw,nosuid,nodev,relatime shared:40 - vfat /dev/sdc1 "
    "rw,uid=1000\n"
    "29 1 8:49 / /mnt/My\\040Photos rw,relatime - ext4 /dev/sdd1 rw\n"
    "30 1 0:54 / /mnt/tank rw,relatime shared:33 - btrfs /dev/sde rw,space_cache=v2\n"
    "31 23 8:81 / /run/media/anna/CAM rw,nosuid,nodev shared:41 - exfat /dev/sdf1 rw,uid=1000\n"
    "32 1 0:50 / /home/anna/nas rw,relatime shared:42 - nfs4 server:/export rw,vers=4.2\n"
    "33 1 0:51 / /home/anna/share rw,relatime shared:43 - cifs //server/photos rw,vers=3.1.1\n"
    "34 1 7:0 / /snap/core/123 ro,nodev,relatime shared:44 - squashfs /dev/loop0 ro\n"
    "35 1 0:52 / /home/anna/remote rw,nosuid,nodev shared:45 - fuse.sshfs anna@host:/ rw\n"
    "36 23 0:53 / /run/user/1000/doc rw,nosuid,nodev shared:46 - fuse.portal portal rw\n"
    "37 1 11:0 / /media/anna/DISC ro,nosuid,nodev,relatime shared:47 - iso9660 /dev/sr0 ro\n"
    "38 1 0:55 / /var/lib/docker/overlay2/x/merged rw - overlay overlay rw,lowerdir=/a\n"
    "39 1 7:1 / /mnt/image ro,relatime - ext4 /dev/loop1 ro\n"
    "40 1 0:56 / /tmp rw,nosuid,nodev shared:48 - tmpfs tmpfs rw\n"
    "42 1 8:96 / /mnt/raw rw,relatime - vfat /dev/sdg rw\n"
    "this line is not a mount\n"
    "41 1 8:2 / /broken rw no separator ext4 /dev/sda2\n";

class DrivesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_root.SetMountInfo(kMountTable);
        m_root.AddDisk(QStringLiteral("sda"), false,
                       {QStringLiteral("sda1"), QStringLiteral("sda2")});
        m_root.AddDisk(QStringLiteral("sdb"), false,
                       {QStringLiteral("sdb1"), QStringLiteral("sdb2")});
        // A stick on the USB bus whose disk is also marked removable.
        m_root.AddDisk(QStringLiteral("sdc"), true, {QStringLiteral("sdc1")},
                       QStringLiteral("pci0000:00/usb1/1-1/host6/block"));
        // A card reader that calls itself removable, mounted outside /media.
        m_root.AddDisk(QStringLiteral("sdd"), true, {QStringLiteral("sdd1")});
        // No partitions: the file system of /mnt/tank lies directly on the disk, so there is no
        // parent folder to ask for the flag.
        m_root.AddDisk(QStringLiteral("sde"), false);
        // A stick formatted without a partition table.
        m_root.AddDisk(QStringLiteral("sdg"), true, {},
                       QStringLiteral("pci0000:00/usb2/2-1/host7/block"));
        // A camera card whose reader claims to be fixed: /run/media makes it removable.
        m_root.AddDisk(QStringLiteral("sdf"), false, {QStringLiteral("sdf1")});
        // The device behind the encrypted volume. It has no hardware bus and lies below "virtual",
        // yet must still count as a fixed drive.
        m_root.AddDisk(QStringLiteral("dm-0"), false, {}, QStringLiteral("virtual/block"));
        // The optical drive is marked removable as well, but must be reported as DRIVE_CDROM and
        // stay out of the list.
        m_root.AddDisk(QStringLiteral("sr0"), true);
        // The mount table names /dev/mapper/cryptdata, while sysfs and the label link know the
        // device as dm-0. This link connects the two names.
        m_root.Link(QStringLiteral("dev/mapper/cryptdata"), QStringLiteral("../dm-0"));
        m_root.AddLabel(QStringLiteral("STICK"), QStringLiteral("sdc1"));
        m_root.AddLabel(QStringLiteral("Data\\x20Disk"), QStringLiteral("sdb1"));
        m_root.AddLabel(QStringLiteral("Vault"), QStringLiteral("dm-0"));
        // A slash cannot be part of a file name, so the label holds it as \x2f. The accented
        // letters stand there as plain UTF-8 bytes.
        m_root.AddLabel(QString::fromUtf8("Fotos\\x2f2024\\x20\xc3\xa9t\xc3\xa9"),
                        QStringLiteral("sdd1"));
        m_root.AddLabel(QStringLiteral("DVD_VIDEO"), QStringLiteral("sr0"));
    }

    FakeRoot m_root;
};

TEST_F(DrivesTest, ListsExactlyTheFixedAndRemovableDrivesInMountPointOrder)
{
    const CDrives drives(m_root.Path());
    struct Expected
    {
        const char* pszName;
        const char* pszDevice;
        const char* pszFsType;
        UINT nType;
    };
    // Ten of the mounts remain. Network, memory, loop, overlay and optical mounts are left out,
    // and so are the two lines that cannot be parsed. Order is by character code, which puts
    // "/mnt/My Photos" before "/mnt/raw". CAM is removable because of its place below /run/media,
    // although its disk says 0.
    const Expected expected[] = {
        {"/", "/dev/sda2", "ext4", DRIVE_FIXED},
        {"/boot/efi", "/dev/sda1", "vfat", DRIVE_FIXED},
        {"/media/anna/STICK", "/dev/sdc1", "vfat", DRIVE_REMOVABLE},
        {"/mnt/My Photos", "/dev/sdd1", "ext4", DRIVE_REMOVABLE},
        {"/mnt/raw", "/dev/sdg", "vfat", DRIVE_REMOVABLE},
        {"/mnt/tank", "/dev/sde", "btrfs", DRIVE_FIXED},
        {"/run/media/anna/CAM", "/dev/sdf1", "exfat", DRIVE_REMOVABLE},
        {"/srv/data", "/dev/sdb1", "xfs", DRIVE_FIXED},
        {"/srv/vault", "/dev/mapper/cryptdata", "ext4", DRIVE_FIXED},
        {"/srv/win", "/dev/sdb2", "fuseblk", DRIVE_FIXED},
    };

    const std::vector<DriveInfo> list = drives.List();
    // An ASSERT, because the loop below uses the same index for both lists and must not run past
    // the end of the shorter one.
    ASSERT_EQ(list.size(), std::size(expected));
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        SCOPED_TRACE(expected[i].pszName);
        EXPECT_EQ(list[i].strName, QString::fromUtf8(expected[i].pszName));
        EXPECT_EQ(list[i].strDevice, QString::fromUtf8(expected[i].pszDevice));
        EXPECT_EQ(list[i].strFsType, QString::fromUtf8(expected[i].pszFsType));
        EXPECT_EQ(list[i].nType, expected[i].nType);
    }
}

TEST_F(DrivesTest, VolumeLabelsComeFromByLabelLinksWithEscapesDecoded)
{
    const CDrives drives(m_root.Path());
    EXPECT_EQ(drives.GetVolumeLabel(QStringLiteral("/media/anna/STICK")), QStringLiteral("STICK"));
    // A slash at the end must not matter when the mount point is looked up.
    EXPECT_EQ(drives.GetVolumeLabel(QStringLiteral("/media/anna/STICK/")), QStringLiteral("STICK"));
    EXPECT_EQ(drives.GetVolumeLabel(QStringLiteral("/srv/data")), QStringLiteral("Data Disk"));
    // The mount source is a device-mapper link; the label link names the kernel device.
    EXPECT_EQ(drives.GetVolumeLabel(QStringLiteral("/srv/vault")), QStringLiteral("Vault"));
    EXPECT_EQ(drives.GetVolumeLabel(QStringLiteral("/mnt/My Photos")),
              QString::fromUtf8("Fotos/2024 \xc3\xa9t\xc3\xa9"));
    // The root file system is on sda2, for which there is no label link. A missing label is an
    // empty string, not a failure.
    EXPECT_EQ(drives.GetVolumeLabel(QStringLiteral("/")), QString());
    // Not a mount point, not a block device, no path at all.
    EXPECT_EQ(drives.GetVolumeLabel(QStringLiteral("/media/anna/STICK/DCIM")), QString());
    // The source here is server:/export, which no link in the label folder can name.
    EXPECT_EQ(drives.GetVolumeLabel(QStringLiteral("/home/anna/nas")), QString());
    EXPECT_EQ(drives.GetVolumeLabel(QString()), QString());
}

// One path with the type and the mount point expected for it. The paths need not exist; pszRoot is
// empty where no mount point applies.
struct TypeCase
{
    const char* pszName;
    const char* pszPath;
    UINT nType;
    const char* pszRoot;
};

class DriveTypeTest : public DrivesTest, public ::testing::WithParamInterface<TypeCase>
{
};

TEST_P(DriveTypeTest, LongestWholeComponentMountPointDecides)
{
    const CDrives drives(m_root.Path());
    const TypeCase& c = GetParam();
    const QString strPath = QString::fromUtf8(c.pszPath);
    // Type and root are checked together, since a wrong mount point can have the right type by
    // chance: "/" and /mnt/tank are both fixed.
    EXPECT_EQ(drives.GetDriveType(strPath), c.nType);
    EXPECT_EQ(drives.GetDriveRoot(strPath), QString::fromUtf8(c.pszRoot));
}

// "/media/anna/STICKY" begins with the text of a mount point, but the next character is no slash,
// so "/" decides. "STICK/../a.jpg" is first reduced to /media/anna/a.jpg and leaves the stick.
// /run/user/1000/doc/x lies below both /run and /run/user/1000/doc, and the longer one wins,
// giving unknown instead of RAM disk. Empty and relative paths have no root, even though "/" is
// mounted.
const TypeCase kTypeCases[] = {
    {"Root", "/", DRIVE_FIXED, "/"},
    {"FileOnRoot", "/home/anna/Pictures/a.jpg", DRIVE_FIXED, "/"},
    {"StickItself", "/media/anna/STICK", DRIVE_REMOVABLE, "/media/anna/STICK"},
    {"FileOnStick", "/media/anna/STICK/DCIM/100/a.jpg", DRIVE_REMOVABLE, "/media/anna/STICK"},
    {"TrailingSlash", "/media/anna/STICK/", DRIVE_REMOVABLE, "/media/anna/STICK"},
    {"DoubleSlash", "/media/anna//STICK/a.jpg", DRIVE_REMOVABLE, "/media/anna/STICK"},
    {"PrefixTrapLonger", "/media/anna/STICKY/a.jpg", DRIVE_FIXED, "/"},
    {"DotDotLeavesMount", "/media/anna/STICK/../a.jpg", DRIVE_FIXED, "/"},
    {"EscapedMountPoint", "/mnt/My Photos/b.jpg", DRIVE_REMOVABLE, "/mnt/My Photos"},
    {"EscapedPrefixTrap", "/mnt/My", DRIVE_FIXED, "/"},
    {"WholeDiskBtrfs", "/mnt/tank/x", DRIVE_FIXED, "/mnt/tank"},
    {"RunMedia", "/run/media/anna/CAM/DCIM", DRIVE_REMOVABLE, "/run/media/anna/CAM"},
    {"RunTmpfs", "/run/user/1000", DRIVE_RAMDISK, "/run"},
    {"FuseBelowTmpfs", "/run/user/1000/doc/x", DRIVE_UNKNOWN, "/run/user/1000/doc"},
    {"Tmp", "/tmp/x", DRIVE_RAMDISK, "/tmp"},
    {"Nfs", "/home/anna/nas/a.jpg", DRIVE_REMOTE, "/home/anna/nas"},
    {"NfsPrefixTrap", "/home/anna/nasty/a.jpg", DRIVE_FIXED, "/"},
    {"Cifs", "/home/anna/share/a.jpg", DRIVE_REMOTE, "/home/anna/share"},
    {"Sshfs", "/home/anna/remote/a.jpg", DRIVE_REMOTE, "/home/anna/remote"},
    {"Proc", "/proc/1/status", DRIVE_UNKNOWN, "/proc"},
    {"Sys", "/sys/block", DRIVE_UNKNOWN, "/sys"},
    {"Devtmpfs", "/dev/sda", DRIVE_UNKNOWN, "/dev"},
    {"LoopSquashfs", "/snap/core/123/bin/sh", DRIVE_UNKNOWN, "/snap/core/123"},
    {"LoopExt4", "/mnt/image/a.jpg", DRIVE_UNKNOWN, "/mnt/image"},
    {"Overlay", "/var/lib/docker/overlay2/x/merged/etc", DRIVE_UNKNOWN,
     "/var/lib/docker/overlay2/x/merged"},
    {"Optical", "/media/anna/DISC/VIDEO_TS", DRIVE_CDROM, "/media/anna/DISC"},
    {"Fuseblk", "/srv/win/Users", DRIVE_FIXED, "/srv/win"},
    {"Empty", "", DRIVE_NO_ROOT_DIR, ""},
    {"Relative", "media/anna/STICK", DRIVE_NO_ROOT_DIR, ""},
};

// The names of the rows become parts of the test names, so they may hold only letters, digits and
// underscores and must differ from each other.
INSTANTIATE_TEST_SUITE_P(Paths, DriveTypeTest, ::testing::ValuesIn(kTypeCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

TEST_F(DrivesTest, StackedMountHidesTheOneBelowAndItsChildren)
{
    // The first number of a line is the mount, the second its parent. Mount 40 has parent 25 and
    // the same mount point, so it covers 25 and with it the child 26. Mount 41 is a child of 40
    // and stays visible. 50 and 51 share both parent and mount point, and there the later one is
    // on top.
    m_root.SetMountInfo("1 0 8:2 / / rw - ext4 /dev/sda2 rw\n"
                        "25 1 8:17 / /srv/data rw - xfs /dev/sdb1 rw\n"
                        "26 25 8:18 / /srv/data/inner rw - ext4 /dev/sdb2 rw\n"
                        "40 25 0:60 / /srv/data rw - tmpfs tmpfs rw\n"
                        "41 40 8:33 / /srv/data/new rw - vfat /dev/sdc1 rw\n"
                        "50 1 8:1 / /mnt/x rw - ext4 /dev/sda1 rw\n"
                        "51 1 8:49 / /mnt/x rw - ext4 /dev/sdd1 rw\n");
    const CDrives drives(m_root.Path());

    const std::vector<DriveInfo> list = drives.List();
    // Of the seven mounts, 25, 26 and 50 are hidden and 40 is a memory file system, which is no
    // drive for the list.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].strName, QStringLiteral("/"));
    EXPECT_EQ(list[1].strName, QStringLiteral("/mnt/x"));
    EXPECT_EQ(list[1].strDevice, QStringLiteral("/dev/sdd1")); // the later of the two
    EXPECT_EQ(list[1].nType, DRIVE_REMOVABLE);
    EXPECT_EQ(list[2].strName, QStringLiteral("/srv/data/new"));
    EXPECT_EQ(list[2].nType, DRIVE_REMOVABLE);

    EXPECT_EQ(drives.GetDriveType(QStringLiteral("/srv/data/a.jpg")), DRIVE_RAMDISK);
    // The table still has a line for /srv/data/inner, but the tmpfs on top hides it, so the path
    // belongs to the tmpfs. Going by the longest mount point alone would find the hidden disk.
    EXPECT_EQ(drives.GetDriveType(QStringLiteral("/srv/data/inner/a.jpg")), DRIVE_RAMDISK);
    EXPECT_EQ(drives.GetDriveRoot(QStringLiteral("/srv/data/inner/a.jpg")),
              QStringLiteral("/srv/data"));
}

TEST_F(DrivesTest, MissingOrEmptyMountTableGivesNoDrives)
{
    // Below this root there is no mount table at all. Lookups must then answer "no root" and empty
    // strings instead of failing.
    const CDrives none(m_root.Path() + QStringLiteral("/nowhere"));
    EXPECT_TRUE(none.List().empty());
    EXPECT_EQ(none.GetDriveType(QStringLiteral("/home/anna")), DRIVE_NO_ROOT_DIR);
    EXPECT_EQ(none.GetDriveRoot(QStringLiteral("/home/anna")), QString());
    EXPECT_EQ(none.GetVolumeLabel(QStringLiteral("/")), QString());

    // A table that can be read but has no valid line must give the same answers as a missing one.
    m_root.SetMountInfo("garbage\n\n");
    const CDrives empty(m_root.Path());
    EXPECT_TRUE(empty.List().empty());
    EXPECT_EQ(empty.GetDriveType(QStringLiteral("/")), DRIVE_NO_ROOT_DIR);
}

TEST_F(DrivesTest, CachedTableFollowsAReplacedMountTable)
{
    const CDrives drives(m_root.Path());
    const QString strFile = QStringLiteral("/mnt/new/a.jpg");
    // The first lookup reads the table and so fills the cache. /mnt/new is no mount point yet,
    // which leaves the file to "/".
    EXPECT_EQ(drives.GetDriveType(strFile), DRIVE_FIXED);
    EXPECT_EQ(drives.GetVolumeLabel(QStringLiteral("/mnt/new")), QString());

    m_root.ReplaceMountInfo(QByteArray(kMountTable) +
                            "60 1 8:33 / /mnt/new rw - vfat /dev/sdc1 rw\n");
    // The same object has to notice that the file was replaced; an answer from the old table would
    // still be DRIVE_FIXED.
    EXPECT_EQ(drives.GetDriveType(strFile), DRIVE_REMOVABLE);
    EXPECT_EQ(drives.GetDriveRoot(strFile), QStringLiteral("/mnt/new"));
    // The label comes from the new line's device sdc1, the same one that is mounted at
    // /media/anna/STICK.
    EXPECT_EQ(drives.GetVolumeLabel(QStringLiteral("/mnt/new")), QStringLiteral("STICK"));

    m_root.ReplaceMountInfo(kMountTable);
    // The mount is gone again, so the path falls back to "/". This shows that lines are also
    // dropped, not only added.
    EXPECT_EQ(drives.GetDriveType(strFile), DRIVE_FIXED);
}

TEST_F(DrivesTest, ConcurrentLookupsWhileTheTableChanges)
{
    const CDrives drives(m_root.Path());
    const QString strFile = QStringLiteral("/mnt/new/a.jpg");
    const QByteArray withNew =
        QByteArray(kMountTable) + "60 1 8:33 / /mnt/new rw - vfat /dev/sdc1 rw\n";
    std::atomic_bool bStop{false};
    // The threads only count wrong answers; the count is judged once they have ended.
    std::atomic_int nWrong{0};

    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
    {
        threads.emplace_back(
            [&]
            {
                while (!bStop)
                {
                    const UINT n = drives.GetDriveType(strFile);
                    // Both types are right here, as the table may change at any moment. Another
                    // answer, such as no root at all, would mean that a thread saw an empty or
                    // half-read table.
                    if (n != DRIVE_FIXED && n != DRIVE_REMOVABLE)
                        ++nWrong;
                    // This mount is in both tables, so its type may not change for a moment, not
                    // even while the cache is being renewed.
                    if (drives.GetDriveType(QStringLiteral("/home/anna/nas/x")) != DRIVE_REMOTE)
                        ++nWrong;
                }
            });
    }
    // Even rounds add the mount and odd ones take it away. The last round is 19, so the original
    // table is left for the check after the threads.
    for (int i = 0; i < 20; ++i)
        m_root.ReplaceMountInfo(i % 2 ? kMountTable : withNew);
    // Must be set before the joins, because the threads loop until they see it.
    bStop = true;
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(nWrong, 0);
    EXPECT_EQ(drives.GetDriveType(strFile), DRIVE_FIXED);
}

TEST(DrivesSystem, ListAgreesWithGetDriveTypeOnTheRealSystem)
{
    const CDrives& drives = CDrives::System();
    for (const DriveInfo& d : drives.List())
    {
        SCOPED_TRACE(d.strName.toStdString());
        EXPECT_TRUE(d.nType == DRIVE_FIXED || d.nType == DRIVE_REMOVABLE);
        // Each listed drive, looked up by its own mount point, must be found again with the same
        // type and as its own root. A mount hidden by another would fail here.
        EXPECT_EQ(drives.GetDriveType(d.strName), d.nType);
        EXPECT_EQ(drives.GetDriveRoot(d.strName), d.strName);
    }
    // Uses a mount that a Linux system has in any case, so something is checked even where the
    // list is empty.
    EXPECT_EQ(drives.GetDriveRoot(QStringLiteral("/proc/self")), QStringLiteral("/proc"));
}

TEST(DrivesSpace, StatvfsFiguresOfATemporaryFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    DiskSpace space;
    ASSERT_TRUE(CDrives::GetDiskFreeSpace(dir.path(), space));
    EXPECT_GT(space.nBytesPerCluster, 0u);
    EXPECT_GT(space.nTotalClusters, 0u);
    // The sizes differ from machine to machine, so only their relation can be checked: no more
    // clusters can be free than there are.
    EXPECT_LE(space.nFreeClusters, space.nTotalClusters);

    DiskSpace untouched;
    // A path that does not exist and an empty one must both fail, and leave the caller's structure
    // as it was.
    EXPECT_FALSE(CDrives::GetDiskFreeSpace(dir.path() + QStringLiteral("/missing"), untouched));
    EXPECT_FALSE(CDrives::GetDiskFreeSpace(QString(), untouched));
    EXPECT_EQ(untouched.nTotalClusters, 0u);
}

TEST(DriveAccessMessage, FillsDeviceAndGroupInOrder)
{
    struct Case
    {
        const char* pszFormat;
        DRIVE_ACCESS_PROBLEM problem;
        const char* pszExpected;
    };
    const Case cases[] = {
        // No format: the English sentence, as lumarch-check prints it.
        {"",
         {QStringLiteral("/dev/sr0"), QStringLiteral("cdrom")},
         "The optical drive /dev/sr0 cannot be used: it belongs to the group \"cdrom\" and you are "
         "not a member of it. Ask your administrator to add you to the group \"cdrom\", then log "
         "in again."},
        // A value's own "%s" is not filled in turn.
        {"%s: %s (%s)",
         {QStringLiteral("/dev/sr%s"), QStringLiteral("g%s")},
         "/dev/sr%s: g%s (g%s)"},
        {"%s only", {QStringLiteral("/dev/sr1"), QStringLiteral("1005")}, "/dev/sr1 only"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DriveAccessMessage(c.problem, QString::fromUtf8(c.pszFormat)),
                  QString::fromUtf8(c.pszExpected));
}

} // namespace
