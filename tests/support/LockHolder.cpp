/*
 * Forks a child that tries to lock the file and answers with one byte, 'L' or 'F', over a pipe.
 * The constructor blocks on that byte, so the outcome is settled when it returns. The child then
 * sits on a second pipe until Release closes the parent's end. A separate process is needed
 * because fcntl locks never conflict within one process.
 */
#include "LockHolder.h"

#include <QByteArray>
#include <QFile>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

LockHolder::LockHolder(const QString& strPath)
{
    const QByteArray path = QFile::encodeName(strPath);
    int toParent[2];
    int toChild[2];
    if (::pipe(toParent) != 0 || ::pipe(toChild) != 0)
        return;
    m_pid = ::fork();
    if (m_pid == 0)
    {
        // Only system calls in the child.
        ::close(toParent[0]);
        ::close(toChild[1]);
        const int nFd = ::open(path.constData(), O_RDWR | O_CREAT, 0666);
        // Zeroed, so l_start and l_len of 0 cover the whole file, however long it grows.
        struct flock lock
        {
        };
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        // F_SETLK does not wait: a lock held elsewhere gives 'F' at once.
        const char cState = (nFd >= 0 && ::fcntl(nFd, F_SETLK, &lock) == 0) ? 'L' : 'F';
        (void)!::write(toParent[1], &cState, 1);
        // Nothing is ever written to this pipe; the read ends when the parent's write end closes.
        char c;
        (void)!::read(toChild[0], &c, 1);
        ::_exit(0);
    }
    ::close(toParent[1]);
    ::close(toChild[0]);
    m_nRelease = toChild[1];
    char cState = 0;
    m_bLocked = ::read(toParent[0], &cState, 1) == 1 && cState == 'L';
    ::close(toParent[0]);
}

void LockHolder::Release()
{
    // Closing comes before waitpid: the child exits only once its read returns, so the other order
    // would hang.
    if (m_nRelease >= 0)
        ::close(m_nRelease);
    // With both members back at -1, a second call, such as the destructor's after an explicit
    // Release, does nothing.
    m_nRelease = -1;
    if (m_pid > 0)
        ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}
