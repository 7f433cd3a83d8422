#pragma once
// The texts of a drive row of the computer's report view: the type (a drive or a removable
// drive) and the total and free sizes, "%d MB" below 1024 MB, else "%.1f GB". The name column is
// GetDriveDisplayName's (media/MediaScan.h).

#include "os/WinTypes.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace os
{
class CDrives;
struct DiskSpace;
struct DRIVE_ACCESS_PROBLEM;
} // namespace os

// The size text of nClusters clusters of nBytesPerCluster bytes.
QString DriveSizeText(ULONGLONG nClusters, ULONGLONG nBytesPerCluster);

// Type, Total Size and Free Space of the drive strDrive (its mount point), the report view's
// columns 2 to 4. Without readable cluster counts the sizes are empty.
QStringList DriveRowTexts(UINT nDriveType, bool bHaveSpace, const os::DiskSpace& space);
QStringList DriveRowTexts(const os::CDrives& drives, const QString& strDrive);

// What the window says about the optical drives this user may not open, in the interface
// language: one paragraph per drive naming its device and group; empty without such drives.
QString DriveAccessText(const std::vector<os::DRIVE_ACCESS_PROBLEM>& problems);
