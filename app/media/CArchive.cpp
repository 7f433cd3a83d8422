/*
 * Turns integers, strings and counts into bytes on a QIODevice and back, in one direction fixed at
 * construction. The integer operators go through PutLE and GetLE, and everything written or read
 * ends in Write or in Read, which test the mode and cope with a device that handles only part of a
 * request. ReadExact turns a short read into an exception, so the loading operators work on whole
 * values. Nothing in the stream names the type of what follows, so loading must ask for the same
 * types in the same order as storing wrote them.
 */
#include "CArchive.h"

#include <QBuffer>
#include <QFileDevice>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace
{
// Largest piece read at once: input that announces more than it holds costs at most this much
// memory beyond what it really contains.
constexpr qint64 kReadPiece = 64 * 1024;
// A sequential device (pipe, socket) that has nothing yet gets this long to deliver more.
constexpr int kSequentialWaitMs = 30000;

template <typename T>
void PutLE(CArchive& ar, T value)
{
    unsigned char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    ar.Write(bytes, sizeof(T));
}

template <typename T>
T GetLE(CArchive& ar)
{
    unsigned char bytes[sizeof(T)];
    ar.ReadExact(bytes, sizeof(T));
    return qFromLittleEndian<T>(bytes);
}
} // namespace

CArchive::CArchive(QIODevice* pDevice, Mode nMode) : m_nMode(nMode), m_pDevice(pDevice)
{
    if (!m_pDevice)
        throw CInvalidArgException(QStringLiteral("CArchive: no device"));
}

CArchive::CArchive(QByteArray* pBuffer, Mode nMode)
    : m_nMode(nMode), m_pDevice(nullptr), m_pBuffer(std::make_unique<QBuffer>(pBuffer))
{
    if (!pBuffer)
        throw CInvalidArgException(QStringLiteral("CArchive: no buffer"));
    const bool bOpen = nMode == store ? m_pBuffer->open(QIODevice::WriteOnly | QIODevice::Truncate)
                                      : m_pBuffer->open(QIODevice::ReadOnly);
    if (!bOpen)
        throw CFileException(CFileException::genericException, QString(),
                             QStringLiteral("CArchive: cannot open the buffer"));
    // Set last: m_pDevice is declared before m_pBuffer, so the initialiser list cannot take it
    // from the buffer yet.
    m_pDevice = m_pBuffer.get();
}

// Defined here because the header only declares QBuffer, and unique_ptr needs the full type to
// delete it.
CArchive::~CArchive() = default;

void CArchive::CheckStoring() const
{
    if (m_nMode != store)
        throw CArchiveException(CArchiveException::readOnly,
                                QStringLiteral("Write to an archive opened for loading"));
}

void CArchive::CheckLoading() const
{
    if (m_nMode != load)
        throw CArchiveException(CArchiveException::writeOnly,
                                QStringLiteral("Read from an archive opened for storing"));
}

void CArchive::Write(const void* pData, UINT nCount)
{
    CheckStoring();
    const char* p = static_cast<const char*>(pData);
    qint64 nLeft = nCount;
    while (nLeft > 0)
    {
        const qint64 n = m_pDevice->write(p, nLeft);
        // Zero counts as failure too; otherwise a device that takes nothing would keep this loop
        // running for good. Bytes accepted earlier stay written.
        if (n <= 0)
            throw CFileException(CFileException::genericException, QString(),
                                 m_pDevice->errorString());
        p += n;
        nLeft -= n;
    }
}

UINT CArchive::Read(void* pData, UINT nCount)
{
    CheckLoading();
    char* p = static_cast<char*>(pData);
    qint64 nGot = 0;
    while (nGot < nCount)
    {
        const qint64 n = m_pDevice->read(p + nGot, nCount - nGot);
        if (n > 0)
        {
            nGot += n;
            continue;
        }
        // Zero bytes from a random-access device mean the end; a sequential one gets another wait,
        // restarted after each arrival, so it limits silence and not the total time. A read error
        // also just ends the loop with a short count.
        if (n < 0 || !m_pDevice->isSequential() || !m_pDevice->waitForReadyRead(kSequentialWaitMs))
            break;
    }
    return static_cast<UINT>(nGot);
}

void CArchive::ReadExact(void* pData, UINT nCount)
{
    if (Read(pData, nCount) != nCount)
        throw CArchiveException(CArchiveException::endOfFile,
                                QStringLiteral("The archive ended inside a value"));
}

QByteArray CArchive::ReadBytes(qint64 nBytes)
{
    // A random-access device tells how much is left: refuse at once what cannot be there.
    if (!m_pDevice->isSequential() && m_pDevice->bytesAvailable() < nBytes)
        throw CArchiveException(CArchiveException::endOfFile,
                                QStringLiteral("The archive ended inside a string"));
    QByteArray bytes;
    while (bytes.size() < nBytes)
    {
        const qint64 nPiece = std::min(kReadPiece, nBytes - bytes.size());
        const qsizetype nOld = bytes.size();
        // Doubling keeps the number of reallocations small. For 100,000 bytes the pieces are
        // 65,536 and 34,464; if the first reserve gave exactly 65,536, the second asks for
        // 131,072.
        if (bytes.capacity() < nOld + nPiece)
            bytes.reserve(std::max<qsizetype>(2 * bytes.capacity(), nOld + nPiece));
        bytes.resize(nOld + nPiece);
        ReadExact(bytes.data() + nOld, static_cast<UINT>(nPiece));
    }
    return bytes;
}

CArchive& CArchive::operator<<(BYTE by)
{
    Write(&by, 1);
    return *this;
}

CArchive& CArchive::operator<<(WORD w)
{
    PutLE(*this, w);
    return *this;
}

CArchive& CArchive::operator<<(DWORD dw)
{
    PutLE(*this, dw);
    return *this;
}

CArchive& CArchive::operator<<(LONG l)
{
    PutLE(*this, l);
    return *this;
}

CArchive& CArchive::operator<<(ULONGLONG n)
{
    PutLE(*this, n);
    return *this;
}

CArchive& CArchive::operator<<(LONGLONG n)
{
    PutLE(*this, n);
    return *this;
}

CArchive& CArchive::operator>>(BYTE& by)
{
    ReadExact(&by, 1);
    return *this;
}

CArchive& CArchive::operator>>(WORD& w)
{
    w = GetLE<WORD>(*this);
    return *this;
}

CArchive& CArchive::operator>>(DWORD& dw)
{
    dw = GetLE<DWORD>(*this);
    return *this;
}

CArchive& CArchive::operator>>(LONG& l)
{
    l = GetLE<LONG>(*this);
    return *this;
}

CArchive& CArchive::operator>>(ULONGLONG& n)
{
    n = GetLE<ULONGLONG>(*this);
    return *this;
}

CArchive& CArchive::operator>>(LONGLONG& n)
{
    n = GetLE<LONGLONG>(*this);
    return *this;
}

CArchive& CArchive::operator<<(const QString& str)
{
    CheckStoring();
    if (str.size() > static_cast<qsizetype>(0xFFFFFFFFu))
        throw CArchiveException(CArchiveException::badFormat,
                                QStringLiteral("String too long for the archive"));
    const DWORD nLength = static_cast<DWORD>(str.size());
    *this << BYTE(0xFF) << WORD(0xFFFE);
    // The length counts UTF-16 units, not bytes. 3 gives FF FE FF 03, 300 gives FF FE FF FF 2C 01,
    // and 70,000 gives FF FE FF FF FF FF 70 11 01 00. A length of exactly 0xFFFE takes the 32-bit
    // form, since as 16 bits it would read back as a second wide mark.
    if (nLength < 0xFF)
        *this << BYTE(nLength);
    else if (nLength < 0xFFFE)
        *this << BYTE(0xFF) << WORD(nLength);
    else
        *this << BYTE(0xFF) << WORD(0xFFFF) << nLength;

    // Pieces of bounded size keep the temporary copy small for long strings.
    const char16_t* p = reinterpret_cast<const char16_t*>(str.constData());
    qsizetype nLeft = str.size();
    while (nLeft > 0)
    {
        const qsizetype nPiece = std::min<qsizetype>(nLeft, kReadPiece / 2);
        QByteArray bytes(nPiece * 2, Qt::Uninitialized);
        qToLittleEndian<char16_t>(p, nPiece, bytes.data());
        Write(bytes.constData(), static_cast<UINT>(bytes.size()));
        p += nPiece;
        nLeft -= nPiece;
    }
    return *this;
}

// Returns units for wide text and bytes for 8-bit text. Each field either holds the length or, by
// a reserved value, sends the reader on: FF FE FF FF 2C 01 reads as by 0xFF, w 0xFFFE (wide), by
// 0xFF, w 0x012C, so 300.
DWORD CArchive::ReadStringLength(bool& bWide)
{
    bWide = false;
    BYTE by = 0;
    *this >> by;
    if (by < 0xFF)
        return by;
    WORD w = 0;
    *this >> w;
    if (w == 0xFFFE)
    {
        bWide = true;
        *this >> by;
        if (by < 0xFF)
            return by;
        *this >> w;
        if (w == 0xFFFE)
            throw CArchiveException(CArchiveException::badFormat,
                                    QStringLiteral("Repeated wide-string mark"));
    }
    if (w < 0xFFFF)
        return w;
    DWORD dw = 0;
    *this >> dw;
    return dw;
}

CArchive& CArchive::operator>>(QString& str)
{
    CheckLoading();
    bool bWide = false;
    const DWORD nLength = ReadStringLength(bWide);
    if (!bWide)
    {
        str = QString::fromLocal8Bit(ReadBytes(nLength));
        return *this;
    }
    // Widened to 64 bits before doubling, since a length above 0x7FFFFFFF would overflow a DWORD.
    // str is assigned only once all bytes are in, so it keeps its old value when loading fails.
    const QByteArray bytes = ReadBytes(static_cast<qint64>(nLength) * 2);
    QString result(static_cast<qsizetype>(nLength), Qt::Uninitialized);
    qFromLittleEndian<char16_t>(bytes.constData(), nLength, result.data());
    str = std::move(result);
    return *this;
}

// Unlike a string length, 0xFFFE still fits the short form, as counts have no wide mark: 65,534
// gives FE FF, 65,535 gives FF FF FF FF 00 00.
void CArchive::WriteCount(DWORD nCount)
{
    if (nCount < 0xFFFF)
    {
        *this << WORD(nCount);
        return;
    }
    *this << WORD(0xFFFF) << nCount;
}

DWORD CArchive::ReadCount()
{
    WORD w = 0;
    *this >> w;
    if (w != 0xFFFF)
        return w;
    DWORD dw = 0;
    *this >> dw;
    return dw;
}

// The destructor does not call this, so whoever needs to learn of a late write error must flush
// before dropping the archive.
void CArchive::Flush()
{
    if (m_nMode != store)
        return;
    // Devices that buffer (QFileDevice) hand their data on here; others have nothing to do.
    if (auto* pFile = qobject_cast<QFileDevice*>(m_pDevice))
    {
        if (!pFile->flush())
            throw CFileException(CFileException::genericException, pFile->fileName(),
                                 pFile->errorString());
    }
}
