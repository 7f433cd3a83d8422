#include "Folders.h"

#include "CFd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace os
{

namespace
{

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

QString ExistingFolder(QStandardPaths::StandardLocation location)
{
    const QString strPath = QStandardPaths::writableLocation(location);
    return !strPath.isEmpty() && QFileInfo(strPath).isDir() ? strPath : QString();
}

// Creates each missing ancestor of an absolute path; failures show up when the path is used.
void MakeParents(const QString& strPath)
{
    // Starting at index 1 skips the root slash, and the last component is left to the caller:
    // /home/u/.local/share yields /home, /home/u and /home/u/.local.
    for (qsizetype n = strPath.indexOf(QLatin1Char('/'), 1); n > 0;
         n = strPath.indexOf(QLatin1Char('/'), n + 1))
        ::mkdir(QFile::encodeName(strPath.left(n)).constData(), kFolderMode);
}

bool IsPlainName(const QString& strName)
{
    // A NUL would cut the name short once it is passed on as a C string.
    return !strName.isEmpty() && strName != QLatin1String(".") && strName != QLatin1String("..") &&
           !strName.contains(QLatin1Char('/')) && !strName.contains(QChar(0));
}

} // namespace

QString GetMyPicturesFolder()
{
    return ExistingFolder(QStandardPaths::PicturesLocation);
}

QString GetDesktopFolder()
{
    return ExistingFolder(QStandardPaths::DesktopLocation);
}

QString GetCommonAppDataFolder()
{
    // XDG ignores a relative XDG_DATA_HOME.
    const QString strPath = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (QDir::isAbsolutePath(strPath))
        return QDir::cleanPath(strPath);
    return QDir::homePath() + QStringLiteral("/.local/share");
}

QString GetLumarchDataFolder()
{
    return GetCommonAppDataFolder() + QStringLiteral("/Lumarch");
}

QString CreateLumarchDataFolder()
{
    const QString strFolder = GetLumarchDataFolder();
    const QByteArray path = QFile::encodeName(strFolder);
    MakeParents(strFolder);
    // EEXIST also covers a plain file of that name; the O_DIRECTORY open below fails on it.
    if (::mkdir(path.constData(), kFolderMode) != 0 && errno != EEXIST)
        return {};

    const CFd dir(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st
    {
    };
    if (dir.Get() < 0 || ::fstat(dir.Get(), &st) != 0)
        return {};
    // The umask may have narrowed the new folder; an old one may be open to others.
    if ((st.st_mode & 07777) != kFolderMode && ::fchmod(dir.Get(), kFolderMode) != 0)
        return {};
    return strFolder;
}

QString PreparePrivateFile(const QString& strFileName, bool* pbCreated)
{
    if (pbCreated)
        *pbCreated = false;
    if (!IsPlainName(strFileName))
        return {};
    const QString strFolder = CreateLumarchDataFolder();
    if (strFolder.isEmpty())
        return {};
    const CFd dir(
        ::open(QFile::encodeName(strFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() < 0)
        return {};

    const QByteArray name = QFile::encodeName(strFileName);
    int nFd =
        ::openat(dir.Get(), name.constData(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
    const bool bCreated = nFd >= 0;
    // O_NONBLOCK keeps the open from waiting for a writer when the name is a FIFO; the S_ISREG
    // test then rejects it.
    if (nFd < 0 && errno == EEXIST)
        nFd = ::openat(dir.Get(), name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    // The else branch below still reads errno of the failed open, so no call that may change it
    // belongs in between.
    const CFd file(nFd);

    struct stat st
    {
    };
    if (file.Get() >= 0)
    {
        if (::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode))
            return {};
        // The mask includes setuid, setgid and sticky, so a mode of 04600 is reset to 0600 too.
        if ((st.st_mode & 07777) != kFileMode && ::fchmod(file.Get(), kFileMode) != 0)
            return {};
    }
    else
    {
        // An existing file we may not even read (mode 0200, 0000): fix it by name.
        if (errno != EACCES ||
            ::fstatat(dir.Get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode) || ::fchmodat(dir.Get(), name.constData(), kFileMode, 0) != 0)
            return {};
    }
    if (pbCreated)
        *pbCreated = bCreated;
    return strFolder + QLatin1Char('/') + strFileName;
}

} // namespace os
