/*
 * Turns one file into a hex text in a single pass: the file is opened and checked, its bytes go
 * through the digest piece by piece until a read returns 0, and the digest is then written out as
 * characters. Each failure and a cancel end in the same empty string. Small owner types release
 * the descriptor and the digest context on whichever return is taken.
 */
#include "ContentKey.h"

#include <openssl/evp.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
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

struct MdCtxFree
{
    void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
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
    // Asked of the open descriptor, so type and size belong to the very file that is read. A
    // directory or a pipe is refused.
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return QString();
    // The whole file is read once, front to back: tell the kernel so it reads ahead far.
    ::posix_fadvise(file.fd, 0, 0, POSIX_FADV_SEQUENTIAL);

    const std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1)
        return QString();

    // One buffer per thread, kept between calls: concurrent calls never share it and later files
    // need no new allocation.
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
            // A signal interrupted the read before it delivered anything, so it is simply
            // repeated.
            if (errno == EINTR)
                continue;
            return QString();
        }
        if (nRead == 0)
            break;
        if (EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<size_t>(nRead)) != 1)
            return QString();
        nDone += static_cast<ULONGLONG>(nRead);
        if (fnProgress)
            fnProgress(nDone, nTotal);
    }

    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int nDigest = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest, &nDigest) != 1)
        return QString();
    static const char kHex[] = "0123456789abcdef";
    QString strKey(static_cast<qsizetype>(nDigest) * 2, Qt::Uninitialized);
    for (unsigned int i = 0; i < nDigest; ++i)
    {
        strKey[2 * i] = QLatin1Char(kHex[digest[i] >> 4]);
        strKey[2 * i + 1] = QLatin1Char(kHex[digest[i] & 0x0F]);
    }
    return strKey;
}
