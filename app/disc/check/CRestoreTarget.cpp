#include "CRestoreTarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

} // namespace

bool CRestoreTarget::Open(const QString& strFolder)
{
    if (strFolder.isEmpty())
        return false;
    m_strPath = QDir::cleanPath(QFileInfo(strFolder).absoluteFilePath());
    m_root = os::CFd(::open(QFile::encodeName(m_strPath).constData(), kFolderFlags));
    return m_root.IsOpen();
}

os::CFd CRestoreTarget::Folder(const QString& strRelative, bool bCreate,
                               std::vector<QString>* pCreated) const
{
    os::CFd dir(::dup(m_root.Get()));
    QString strSoFar;
    for (const QString& strName : strRelative.split(QLatin1Char('/'), Qt::SkipEmptyParts))
    {
        if (!dir.IsOpen())
            break;
        strSoFar += (strSoFar.isEmpty() ? QString() : QStringLiteral("/")) + strName;
        const QByteArray name = QFile::encodeName(strName);
        int nFd = ::openat(dir.Get(), name.constData(), kFolderFlags | O_NOFOLLOW);
        if (nFd < 0 && errno == ENOENT && bCreate)
        {
            // Made with 0777 under the umask, as any new folder; one that appeared meanwhile
            // is opened the same careful way.
            const bool bMade = ::mkdirat(dir.Get(), name.constData(), 0777) == 0;
            if (bMade || errno == EEXIST)
                nFd = ::openat(dir.Get(), name.constData(), kFolderFlags | O_NOFOLLOW);
            if (bMade && nFd >= 0 && pCreated)
                pCreated->push_back(strSoFar);
        }
        dir = os::CFd(nFd);
    }
    return dir;
}
