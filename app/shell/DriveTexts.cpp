#include "DriveTexts.h"

#include "os/Drives.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"

QString DriveSizeText(ULONGLONG nClusters, ULONGLONG nBytesPerCluster)
{
    // Multiplied in floating point, because the product of two 64-bit counts could wrap.
    const long double bytes = static_cast<long double>(nClusters) * nBytesPerCluster;
    const ULONGLONG nMegabytes = static_cast<ULONGLONG>(bytes / 1048576.0L);
    // Megabytes are truncated: 1023.9 gives "1023 MB", while 1536 gives "1.5 GB".
    if (nMegabytes < 1024)
        return QString::asprintf("%d MB", static_cast<int>(nMegabytes));
    return QString::asprintf("%.1f GB",
                             static_cast<double>(static_cast<float>(bytes / 1073741824.0L)));
}

QStringList DriveRowTexts(UINT nDriveType, bool bHaveSpace, const os::DiskSpace& space)
{
    // Stays empty for a type other than fixed or removable.
    QString strType;
    if (nDriveType == DRIVE_FIXED)
        strType = os::LoadResString(IDS_LOCAL_DISK);
    else if (nDriveType == DRIVE_REMOVABLE)
        strType = os::LoadResString(IDS_REMOVABLE_DISK);
    if (!bHaveSpace)
        return {strType, QString(), QString()};
    return {strType, DriveSizeText(space.nTotalClusters, space.nBytesPerCluster),
            DriveSizeText(space.nFreeClusters, space.nBytesPerCluster)};
}

QStringList DriveRowTexts(const os::CDrives& drives, const QString& strDrive)
{
    os::DiskSpace space;
    const bool bSpace = os::CDrives::GetDiskFreeSpace(strDrive, space);
    return DriveRowTexts(drives.GetDriveType(strDrive), bSpace, space);
}

QString DriveAccessText(const std::vector<os::DRIVE_ACCESS_PROBLEM>& problems)
{
    QStringList paragraphs;
    for (const os::DRIVE_ACCESS_PROBLEM& problem : problems)
        paragraphs << os::DriveAccessMessage(problem, os::LoadResString(IDS_DRIVE_NO_ACCESS));
    return paragraphs.join(QLatin1String("\n\n"));
}
