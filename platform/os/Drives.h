#pragma once
// The drives of "My Computer": mounted file systems on local block devices that are fixed or
// removable. Read from /proc/self/mountinfo, /sys and /dev/disk/by-label below an injectable
// root, so tests run on fake trees. A drive's name is its mount point; its root is the same.

#include "WinTypes.h"

#include <QString>

#include <memory>
#include <vector>

namespace os
{

struct DriveInfo
{
    QString strName;            // mount point, e.g. "/" or "/media/anna/STICK"
    QString strDevice;          // mount source, e.g. "/dev/sdb1"
    QString strFsType;          // e.g. "ext4", "vfat"
    UINT nType = DRIVE_UNKNOWN; // DRIVE_FIXED or DRIVE_REMOVABLE for listed drives
};

struct DiskSpace
{
    ULONGLONG nBytesPerCluster = 0; // f_frsize
    ULONGLONG nTotalClusters = 0;   // f_blocks
    ULONGLONG nFreeClusters = 0;    // f_bavail: what an unprivileged user may still write
};

struct CMountCache;

// An optical drive that this process may not use: its device node cannot be opened for reading
// and writing, which burning needs.
struct DRIVE_ACCESS_PROBLEM
{
    QString strDevice; // "/dev/sr0"
    QString strGroup;  // the node's group, e.g. "cdrom"; its number when it has no name
};

// The optical drives (/sys/class/block/sr*, nodes under /dev) this process may not open for
// reading and writing, in sr order. strRoot prefixes /sys (tests); the nodes are the real ones.
std::vector<DRIVE_ACCESS_PROBLEM> InaccessibleOpticalDrives(const QString& strRoot = {});

// The sentence that tells the user why the drive cannot be used and what helps: it names the
// device and its group. strFormat is the interface language's text, whose three "%s" take the
// device, the group and the group again; empty: the English text.
QString DriveAccessMessage(const DRIVE_ACCESS_PROBLEM& problem, const QString& strFormat = {});

// Only visible mounts count: a mount hidden by a later one on the same mount point (or lying
// below a hidden one) is ignored. A partition's disk is found through /sys/class/block/NAME (its
// parent when a "partition" file is present); NAME is the kernel name of the mount source after
// following its links (/dev/mapper/x -> dm-0). Removable when /sys/block/DISK/removable is "1"
// or the mount point lies under /media/ or /run/media/.
class CDrives
{
public:
    // strRoot prefixes every system path read ("/proc/self/mountinfo" becomes
    // strRoot + "/proc/self/mountinfo"); empty means the real system.
    explicit CDrives(QString strRoot = {});
    ~CDrives();
    CDrives(const CDrives&) = delete;
    CDrives& operator=(const CDrives&) = delete;

    // The process-wide instance over the real system.
    static const CDrives& System();

    // Fixed and removable drives, ordered by mount point; pseudo, network, FUSE, tmpfs, loop and
    // optical mounts are left out. Read afresh on each call.
    std::vector<DriveInfo> List() const;

    // GetDriveType of the mount holding strPath (the longest mount point that is a path prefix,
    // compared by whole components after lexical clean-up; links are not followed):
    // DRIVE_FIXED, DRIVE_REMOVABLE, DRIVE_CDROM (optical), DRIVE_REMOTE (network file systems,
    // sshfs and the like included; nbd), DRIVE_RAMDISK (tmpfs, ramfs, zram), DRIVE_UNKNOWN
    // (pseudo, other FUSE, loop), DRIVE_NO_ROOT_DIR when the path is empty or not absolute or
    // no mount holds it.
    // Cheap: served from a cached mount table that is read again when the kernel reports a
    // change of the table, when a fake table file is replaced, or after two seconds.
    // Thread-safe, like every other member.
    UINT GetDriveType(const QString& strPath) const;

    // The mount point holding strPath; empty when none does.
    QString GetDriveRoot(const QString& strPath) const;

    // Label of the drive's file system from /dev/disk/by-label (escapes such as "\x20" decoded);
    // empty when it has none or strDrive is not a mount point.
    QString GetVolumeLabel(const QString& strDrive) const;

    // statvfs of the path itself (not below strRoot: space is the real file system's).
    static bool GetDiskFreeSpace(const QString& strPath, DiskSpace& space);

private:
    QString m_strRoot;
    std::unique_ptr<CMountCache> m_pCache;
};

} // namespace os
