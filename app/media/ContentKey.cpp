#include "ContentKey.h"

#include "CContentDigest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace
{

constexpr size_t kPieceBytes = 1024 * 1024;

struct FdCloser
{
    int fd;
    ~FdCloser()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

QString ContentKey(const QString& strPath, const std::atomic_bool* pCancel,
                   const ContentKeyProgress& fnProgress)
{
    const QByteArray path = strPath.toLocal8Bit();
    const FdCloser file{::open(path.constData(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0)
        return QString();
    struct stat st
    {
    };
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return QString();
    // The whole file is read once, front to back: tell the kernel so it reads ahead far.
    ::posix_fadvise(file.fd, 0, 0, POSIX_FADV_SEQUENTIAL);

    CContentDigest digest;
    thread_local std::vector<unsigned char> buffer(kPieceBytes);
    const ULONGLONG nTotal = static_cast<ULONGLONG>(st.st_size);
    ULONGLONG nDone = 0;
    for (;;)
    {
        if (pCancel && pCancel->load(std::memory_order_relaxed))
            return QString();
        const ssize_t nRead = ::read(file.fd, buffer.data(), buffer.size());
        if (nRead < 0)
        {
            if (errno == EINTR)
                continue;
            return QString();
        }
        if (nRead == 0)
            break;
        digest.Add(buffer.data(), static_cast<size_t>(nRead));
        nDone += static_cast<ULONGLONG>(nRead);
        if (fnProgress)
            fnProgress(nDone, nTotal);
    }

    return digest.Finish();
}
