#include "DiscPaths.h"

#include "framework/AppMessages.h"
#include "media/CFileNode.h"

#include <QDir>
#include <QStorageInfo>

QString DestPathText(const QString& strDrive, CFileNode* pFolder)
{
    if (!pFolder || !pFolder->IsDirectory())
        return QString();
    QString strPath;
    // Walks upwards and stops at the node without a parent, so the root's name stays out: for B
    // inside A the text grows from "/B" to "/A/B".
    for (CFileNode* pNode = pFolder; pNode && pNode->GetParent(); pNode = pNode->GetParent())
        strPath.prepend(QLatin1Char('/') + pNode->GetName());
    return strDrive + QLatin1Char(':') + (strPath.isEmpty() ? QStringLiteral("/") : strPath);
}

bool IsFromCurrentDisc(const QString& strDrive, const CFileNode& entry)
{
    const QString& strSource = entry.GetSourcePath();
    return !strDrive.isEmpty() && !strSource.isEmpty() &&
           strSource.startsWith(strDrive + QLatin1Char(':'), Qt::CaseInsensitive);
}

bool IsOnWriterDrive(const QString& strPath, const QString& strDrive, const QString& strDevice)
{
    if (!strDrive.isEmpty() &&
        strPath.startsWith(strDrive + QStringLiteral(":/"), Qt::CaseInsensitive))
        return true;
    if (strDevice.isEmpty())
        return false;
    const QString strClean = QDir::cleanPath(strPath);
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
    {
        if (QString::fromLocal8Bit(volume.device()) != strDevice)
            continue;
        const QString strRoot = volume.rootPath();
        // The added slash keeps "/media/cd" from claiming "/media/cd2"; the root needs its own
        // test, since "/" plus a slash would match no clean path.
        if (strClean == strRoot || strRoot == QLatin1String("/") ||
            strClean.startsWith(strRoot + QLatin1Char('/')))
            return true;
    }
    return false;
}

bool IsWriterMediaEvent(WPARAM wParam, LPARAM lParam, const QString& strDrive, int nBurnState)
{
    if ((wParam != DBT_DEVICEARRIVAL && wParam != DBT_DEVICEREMOVECOMPLETE) || !lParam ||
        nBurnState == BURN_RUNNING)
        return false;
    const auto* pRecord = reinterpret_cast<const os::DEV_BROADCAST_VOLUME*>(lParam);
    return pRecord->dbch_devicetype == os::DBT_DEVTYP_VOLUME &&
           (pRecord->dbcv_flags & os::DBTF_MEDIA) && !strDrive.isEmpty() &&
           pRecord->strDrive == strDrive;
}
