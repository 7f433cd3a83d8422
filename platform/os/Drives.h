#pragma once
// The drives of "My Computer": mounted file systems on local block devices that are fixed or
// removable. Read from /proc/self/mountinfo, /sys and /dev/disk/by-label below an injectable
// root, so tests run on fake trees. A drive's name is its mount point; its root is the same.

#include "WinTypes.h"

#include <QString>

#include <vector>

namespace os
{

struct DriveInfo
{
    QString strName;   // mount point, e.g. "/" or "/media/anna/STICK"
    QString strDevice; // mount source, e.g. "/dev/sdb1"
    QString strFsType; // e.g. "ext4", "vfat"
    UINT nType = DRIVE_UNKNOWN; // DRIVE_FIXED or DRIVE_REMOVABLE for listed drives
};

struct DiskSpace
{
    ULONGLONG nBytesPerCluster = 0; // f_frsize
    ULONGLONG nTotalClusters = 0;   // f_blocks
    ULONGLONG nFreeClusters = 0;    // f_bavail: what an unprivileged user may still write
};

class CDrives
{
public:
    // strRoot prefixes every system path read ("/proc/self/mountinfo" becomes
    // strRoot + "/proc/self/mountinfo"); empty means the real system.
    explicit CDrives(QString strRoot = {});

    // The process-wide instance over the real system.
    static const CDrives& System();

    // Fixed and removable drives, ordered by mount point; pseudo, network, FUSE, tmpfs, loop and
    // optical mounts are left out. Read afresh on each call.
    std::vector<DriveInfo> List() const;

    // GetDriveType of the mount holding strPath (the longest mount point that is a path prefix):
    // DRIVE_FIXED, DRIVE_REMOVABLE, DRIVE_CDROM (optical), DRIVE_REMOTE (network file systems),
    // DRIVE_RAMDISK (tmpfs, ramfs), DRIVE_UNKNOWN (pseudo, FUSE, loop), DRIVE_NO_ROOT_DIR when
    // the path is empty or not absolute.
    UINT GetDriveType(const QString& strPath) const;

    // The mount point holding strPath; empty when none does.
    QString GetDriveRoot(const QString& strPath) const;

    // Label of the drive's file system from /dev/disk/by-label (escapes such as "\x20" decoded);
    // empty when it has none.
    QString GetVolumeLabel(const QString& strDrive) const;

    // statvfs of the path itself (not below strRoot: space is the real file system's).
    static bool GetDiskFreeSpace(const QString& strPath, DiskSpace& space);

private:
    QString m_strRoot;
};

} // namespace os
