#include "SingleInstance.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os
{

namespace
{

// Opens the lock file without following links: /tmp is shared, and a link planted there must
// not make us lock, or change the mode of, a file of our own elsewhere.
int OpenLockFile(const QByteArray& path)
{
    int nFd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (nFd >= 0)
    {
        // The umask narrowed the mode; other users must be able to open the file too.
        ::fchmod(nFd, 0666);
        return nFd;
    }
    if (errno != EEXIST)
        return -1;
    nFd = ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (nFd < 0)
        return -1;
    struct stat st
    {
    };
    if (::fstat(nFd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        ::close(nFd);
        return -1;
    }
    return nFd;
}

} // namespace

CSingleInstance::CSingleInstance(QString strPath, ProcessOwner pfnOwner)
    : m_strPath(strPath.isEmpty() ? QString::fromLatin1(s_pszLockPath) : std::move(strPath)),
      m_pfnOwner(std::move(pfnOwner))
{
}

CSingleInstance::~CSingleInstance()
{
    if (m_nFd >= 0)
        ::close(m_nFd);
}

std::optional<uid_t> CSingleInstance::OwnerOf(pid_t pid) const
{
    if (m_pfnOwner)
        return m_pfnOwner(pid);
    struct stat st
    {
    };
    const QByteArray path = QByteArrayLiteral("/proc/") + QByteArray::number(pid);
    if (pid <= 0 || ::stat(path.constData(), &st) != 0)
        return std::nullopt;
    return st.st_uid;
}

CSingleInstance::Result CSingleInstance::Acquire()
{
    if (m_result)
        return *m_result;
    const int nFd = OpenLockFile(QFile::encodeName(m_strPath));
    if (nFd < 0)
        return *(m_result = Result::AnotherUser);

    // The holder may end between our attempt and the question who holds the lock: ask again.
    for (int nAttempt = 0; nAttempt < 3; ++nAttempt)
    {
        struct flock lock
        {
        };
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (::fcntl(nFd, F_SETLK, &lock) == 0)
        {
            m_nFd = nFd;
            return *(m_result = Result::Acquired);
        }
        if (errno != EACCES && errno != EAGAIN)
            break;
        struct flock holder
        {
        };
        holder.l_type = F_WRLCK;
        holder.l_whence = SEEK_SET;
        if (::fcntl(nFd, F_GETLK, &holder) != 0)
            break;
        if (holder.l_type == F_UNLCK)
            continue;
        // A holder we cannot see (another PID namespace, /proc hiding other users' processes)
        // is not ours to call "already running".
        const std::optional<uid_t> owner = OwnerOf(holder.l_pid);
        ::close(nFd);
        return *(m_result =
                     owner && *owner == ::geteuid() ? Result::AlreadyRunning : Result::AnotherUser);
    }
    ::close(nFd);
    return *(m_result = Result::AnotherUser);
}

} // namespace os
