/*
 * Renames a file within its own folder, trying the plain system call first and the elevated
 * callback only when that is refused with EACCES or EPERM. Both routes end in one table of exit
 * codes: other errno values are translated to the helper's codes, so the message is chosen in a
 * single place. The new path is filled in only on success.
 */
#include "SourceRename.h"

#include "res/ResourceIds.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>

SOURCE_RENAME ElevatedOutcome(int nExitCode, const QString& strNewName)
{
    SOURCE_RENAME result;
    switch (nExitCode)
    {
    case kRenameHelperOk:
        result.bRenamed = true;
        break;
    case kRenameHelperExists:
        result.nMessageId = IDS_RENAME_NAME_EXISTS;
        result.strArgument = strNewName;
        break;
    case kRenameHelperMissing:
        result.nMessageId = IDS_SOURCE_NOT_FOUND;
        result.strArgument = strNewName;
        break;
    case kPkexecDismissed:
        result.nMessageId = IDS_OPERATION_CANCELLED;
        break;
    // Also takes kElevationUnavailable and codes the header does not name.
    default:
        result.nMessageId = IDS_RENAME_FAILED;
        break;
    }
    return result;
}

SOURCE_RENAME RenameSourceFile(const QString& strOldPath, const QString& strNewName,
                               const ElevatedRename& fnElevated)
{
    const QString strNewPath = QFileInfo(strOldPath).dir().filePath(strNewName);
    SOURCE_RENAME result;
    // An unchanged name is neither a rename nor an error: bRenamed stays false and nMessageId 0.
    if (strNewPath == strOldPath)
        return result;
    const QByteArray oldBytes = QFile::encodeName(strOldPath);
    const QByteArray newBytes = QFile::encodeName(strNewPath);
    int nResult = ::renameat2(AT_FDCWD, oldBytes.constData(), AT_FDCWD, newBytes.constData(),
                              RENAME_NOREPLACE);
    if (nResult != 0 && errno == EINVAL)
    {
        // A file system without the no-replace flag: look first, then rename.
        struct stat st;
        // lstat also finds a dangling link, which stat would follow and report as absent. nResult
        // stays non-zero here, so the EEXIST set by hand reaches the translation below.
        if (::lstat(newBytes.constData(), &st) == 0)
            errno = EEXIST;
        else
            nResult = ::rename(oldBytes.constData(), newBytes.constData());
    }
    if (nResult == 0)
    {
        result.bRenamed = true;
    }
    else if (errno == EACCES || errno == EPERM)
    {
        result = ElevatedOutcome(
            fnElevated ? fnElevated(strOldPath, strNewPath) : kElevationUnavailable, strNewName);
    }
    else
    {
        result = ElevatedOutcome(errno == EEXIST   ? kRenameHelperExists
                                 : errno == ENOENT ? kRenameHelperMissing
                                                   : kRenameHelperFailed,
                                 strNewName);
    }
    if (result.bRenamed)
        result.strNewPath = strNewPath;
    return result;
}

int RunElevatedRename(const QString& strHelper, const QString& strOld, const QString& strNew)
{
    if (!QFileInfo(strHelper).isAbsolute() || !QFileInfo(strHelper).isExecutable())
        return kElevationUnavailable;
    QProcess process;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    process.start(QStringLiteral("pkexec"), {strHelper, strOld, strNew});
    if (!process.waitForStarted(5000))
        return kElevationUnavailable;
    // The process may already have ended while its start was awaited; its signal would then be
    // past, and the loop would never quit.
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    // After a crash the exit code means nothing, so it must not reach the table.
    if (process.exitStatus() != QProcess::NormalExit)
        return kElevationUnavailable;
    return process.exitCode();
}
