#pragma once
// The texts of a My Computer row in the report view: the type ("Local Disk" or "Removable
// Disk") and the total and free sizes, "%d MB" below 1024 MB, else "%.1f GB". The name column is
// GetDriveDisplayName's (media/MediaScan.h).

#include "os/WinTypes.h"

#include <QString>
#include <QStringList>

namespace os
{
class CDrives;
struct DiskSpace;
} // namespace os

// The size text of nClusters clusters of nBytesPerCluster bytes.
QString DriveSizeText(ULONGLONG nClusters, ULONGLONG nBytesPerCluster);

// Type, Total Size and Free Space of the drive strDrive (its mount point), the report view's
// columns 2 to 4. Without readable cluster counts the sizes are empty.
QStringList DriveRowTexts(UINT nDriveType, bool bHaveSpace, const os::DiskSpace& space);
QStringList DriveRowTexts(const os::CDrives& drives, const QString& strDrive);
