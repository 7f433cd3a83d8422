#include "EmulatedWriters.h"

#include "MediumTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brenix
{

namespace
{

constexpr qint64 kBlockBytes = 2048;
// Blocks 0 to 31, read to see that the image can be read at all.
constexpr qint64 kHeadBytes = 32 * kBlockBytes;

// Letters and digits of any script pass, and the length counts UTF-16 units. The '=', ',' and ';'
// that structure the list are shut out, so a name cannot break the formatted text.
bool IsValidName(const QString& strName)
{
    if (strName.isEmpty() || strName.size() > 32)
        return false;
    for (QChar ch : strName)
    {
        if (!(ch.isLetterOrNumber() || ch == QLatin1Char('-') || ch == QLatin1Char('_') ||
              ch == QLatin1Char('.')))
            return false;
    }
    return true;
}

// Decimal, or hexadecimal after "0x": never octal, whatever the leading digits.
bool ParseNumber(const QString& strText, ULONGLONG& nValue)
{
    const bool bHex = strText.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    const QString strDigits = bHex ? strText.mid(2) : strText;
    if (strDigits.isEmpty())
        return false;
    // toULongLong alone would also accept a plus sign or surrounding spaces, so each character is
    // checked first.
    for (QChar ch : strDigits)
    {
        const char16_t c = ch.unicode();
        const bool bDigit = (c >= u'0' && c <= u'9') ||
                            (bHex && ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')));
        if (!bDigit)
            return false;
    }
    bool bOk = false;
    // Only overflow can still fail here, as with 18446744073709551616, one more than 64 bits hold.
    nValue = strDigits.toULongLong(&bOk, bHex ? 16 : 10);
    return bOk;
}

// "BLOCK" or "FIRST-LAST" (FIRST <= LAST), blocks of a 32-bit address.
bool ParseBlockRange(const QString& strText, BlockRange& range)
{
    const qsizetype nDash = strText.indexOf(QLatin1Char('-'));
    ULONGLONG nFirst = 0;
    ULONGLONG nLast = 0;
    if (!ParseNumber(nDash < 0 ? strText : strText.left(nDash).trimmed(), nFirst))
        return false;
    nLast = nFirst;
    if (nDash >= 0 && !ParseNumber(strText.mid(nDash + 1).trimmed(), nLast))
        return false;
    if (nLast < nFirst || nLast > 0xFFFFFFFEULL)
        return false;
    range.nFirst = static_cast<DWORD>(nFirst);
    range.nCount = static_cast<DWORD>(nLast - nFirst + 1);
    return true;
}

// Why the existing path strPath holds no usable disc image (see ParseEmulatedWriters), or an
// empty text.
QString CheckImage(const QString& strPath)
{
    auto failed = [](const char* pszWhat, int nErrno)
    {
        return QStringLiteral("%1 (%2)").arg(QLatin1String(pszWhat),
                                             QString::fromLocal8Bit(std::strerror(nErrno)));
    };
    const QByteArray path = QFile::encodeName(strPath);
    struct stat st = {};
    // stat follows symbolic links, so a link is judged by its target and a dangling one fails
    // here.
    if (::stat(path.constData(), &st) != 0)
        return failed("the image cannot be examined", errno);
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("the path is a folder, not an image file");
    // Sorted out before the open, since opening a device can itself have effects.
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("the path is a device, pipe or socket, not an image file");
    // Opened for writing as well, although nothing is written, so that a read-only file is refused
    // now and not in the middle of later work.
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return failed("the image cannot be opened for reading and writing", errno);
    // A file shorter than the head is read up to its own size: 10240 bytes give a 10240-byte
    // buffer, and an empty file skips the loop.
    QByteArray head(static_cast<qsizetype>(std::min<qint64>(st.st_size, kHeadBytes)), '\0');
    qsizetype nRead = 0;
    int nErrno = EIO; // a file that shrank meanwhile
    // pread may deliver less than asked for, so each round continues at nRead until the buffer is
    // full.
    while (nRead < head.size())
    {
        const ssize_t n = ::pread(fd, head.data() + nRead, static_cast<size_t>(head.size() - nRead),
                                  static_cast<off_t>(nRead));
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 is an early end of file, which leaves errno unset; nErrno then keeps its
        // EIO.
        if (n <= 0)
        {
            nErrno = n < 0 ? errno : nErrno;
            break;
        }
        nRead += n;
    }
    ::close(fd);
    if (nRead < head.size())
        return failed("the image cannot be read", nErrno);
    if (st.st_size == 0)
        return QString();
    // 131072 bytes are 64 whole blocks and pass; 5000 bytes leave a remainder of 904 and are
    // refused.
    if (st.st_size % kBlockBytes != 0)
        return QStringLiteral(
            "the file is not a disc image: its size is not a whole number of 2048-byte blocks");
    // Whatever the blocks hold is the disc's content, also another program's data: the engine
    // shows such a disc as holding data it cannot read and writes nothing on it unless erased.
    return QString();
}

} // namespace

std::vector<EmulatedWriterSpec>
ParseEmulatedWriters(const QString& strSpec, const QString& strBaseFolder, QStringList* pRefused)
{
    std::vector<EmulatedWriterSpec> writers;
    auto refuse = [pRefused](const QString& strEntry, const QString& strWhy)
    {
        if (pRefused)
            pRefused->append(QStringLiteral("\"%1\": %2").arg(strEntry, strWhy));
    };
    const QDir base(strBaseFolder);

    const QStringList entries = strSpec.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& strRaw : entries)
    {
        const QString strEntry = strRaw.trimmed();
        if (strEntry.isEmpty())
            continue;
        const QStringList fields = strEntry.split(QLatin1Char(','));
        const qsizetype nEq = fields.front().indexOf(QLatin1Char('='));
        if (nEq <= 0)
        {
            refuse(strEntry, QStringLiteral("expected NAME=PATH first"));
            continue;
        }
        EmulatedWriterSpec writer;
        writer.strName = fields.front().left(nEq).trimmed();
        const QString strPath = fields.front().mid(nEq + 1).trimmed();
        if (!IsValidName(writer.strName))
        {
            refuse(strEntry, QStringLiteral("the name may hold only letters, digits, '-', '_' "
                                            "and '.' (at most 32)"));
            continue;
        }
        if (strPath.isEmpty())
        {
            refuse(strEntry, QStringLiteral("the image path is empty"));
            continue;
        }
        writer.strPath = QDir::cleanPath(base.absoluteFilePath(strPath));
        // The list is handed on in this form, where ',' and ';' separate fields and entries.
        if (writer.strPath.contains(QLatin1Char(',')) || writer.strPath.contains(QLatin1Char(';')))
        {
            refuse(strEntry,
                   QStringLiteral("the image's full path %1 holds ',' or ';'").arg(writer.strPath));
            continue;
        }

        QString strWhy;
        bool bCapacity = false;
        ULONGLONG nCapacityBytes = 0;
        for (qsizetype i = 1; i < fields.size() && strWhy.isEmpty(); ++i)
        {
            const QString strField = fields.at(i).trimmed();
            const qsizetype nAt = strField.indexOf(QLatin1Char('='));
            const QString strKey = strField.left(nAt).trimmed().toLower();
            const QString strValue = nAt < 0 ? QString() : strField.mid(nAt + 1).trimmed();
            ULONGLONG nValue = 0;
            if (strKey == QLatin1String("profile"))
            {
                if (!ParseNumber(strValue, nValue) || nValue > 0xFFFFFFFFULL)
                    strWhy = QStringLiteral("the profile \"%1\" is not a number").arg(strValue);
                else if (!IsRecordableProfile(static_cast<MMC_MEDIUM_TYPE>(nValue)))
                    strWhy = QStringLiteral("the profile %1 is not a medium a writer records on")
                                 .arg(strValue);
                writer.nProfile = static_cast<MMC_MEDIUM_TYPE>(nValue);
            }
            else if (strKey == QLatin1String("capacity"))
            {
                if (!ParseNumber(strValue, nCapacityBytes))
                    strWhy = QStringLiteral("the capacity \"%1\" is not a number of bytes")
                                 .arg(strValue);
                bCapacity = true;
            }
            else if (strKey == QLatin1String("speed"))
            {
                if (!ParseNumber(strValue, nValue) || nValue == 0 || nValue > 0xFFFFFFFFULL)
                    strWhy = QStringLiteral("the speed \"%1\" is not a number of KiB per second")
                                 .arg(strValue);
                writer.nSpeedKiB = static_cast<DWORD>(nValue);
            }
            else if (strKey == QLatin1String("unreadable"))
            {
                BlockRange range;
                if (!ParseBlockRange(strValue, range))
                    strWhy = QStringLiteral("the unreadable blocks \"%1\" are neither BLOCK nor "
                                            "FIRST-LAST")
                                 .arg(strValue);
                writer.unreadable.push_back(range);
            }
            else
            {
                strWhy = QStringLiteral("unknown setting \"%1\" (profile, capacity, speed and "
                                        "unreadable are known)")
                             .arg(strField);
            }
        }
        if (!strWhy.isEmpty())
        {
            refuse(strEntry, strWhy);
            continue;
        }
        const ULONGLONG nBlocks =
            bCapacity ? nCapacityBytes / 2048 : NominalCapacityBlocks(writer.nProfile);
        // Block addresses are 32-bit signed on the disc side.
        if (nBlocks < kMinEmulatedCapacityBlocks || nBlocks > 0x7FFFFFF0ULL)
        {
            refuse(strEntry, QStringLiteral("the capacity must lie between 128 KiB and 4 TiB"));
            continue;
        }
        writer.nCapacityBlocks = static_cast<DWORD>(nBlocks);

        const QFileInfo image(writer.strPath);
        if (!QFileInfo(image.path()).isDir())
        {
            refuse(strEntry, QStringLiteral("the folder %1 does not exist").arg(image.path()));
            continue;
        }
        if (image.exists() || image.isSymLink())
        {
            strWhy = CheckImage(writer.strPath);
            if (!strWhy.isEmpty())
            {
                refuse(strEntry, QStringLiteral("%1: %2").arg(writer.strPath, strWhy));
                continue;
            }
        }
        bool bDuplicate = false;
        for (const EmulatedWriterSpec& other : writers)
        {
            bDuplicate = bDuplicate ||
                         other.strName.compare(writer.strName, Qt::CaseInsensitive) == 0 ||
                         other.strPath == writer.strPath;
        }
        if (bDuplicate)
        {
            refuse(strEntry, QStringLiteral("another writer has this name or image"));
            continue;
        }
        writers.push_back(writer);
    }
    return writers;
}

QString FormatEmulatedWriters(const std::vector<EmulatedWriterSpec>& writers)
{
    QStringList entries;
    for (const EmulatedWriterSpec& writer : writers)
    {
        QString strEntry = QStringLiteral("%1=%2,profile=0x%3,capacity=%4")
                               .arg(writer.strName, writer.strPath)
                               .arg(writer.nProfile, 0, 16)
                               .arg(static_cast<ULONGLONG>(writer.nCapacityBlocks) * 2048);
        if (writer.nSpeedKiB != 0)
            strEntry += QStringLiteral(",speed=%1").arg(writer.nSpeedKiB);
        for (const BlockRange& range : writer.unreadable)
        {
            strEntry += QStringLiteral(",unreadable=%1-%2")
                            .arg(range.nFirst)
                            .arg(static_cast<ULONGLONG>(range.nFirst) + range.nCount - 1);
        }
        entries << strEntry;
    }
    return entries.join(QLatin1Char(';'));
}

ULONGLONG ReadablePrefix(const std::vector<BlockRange>& unreadable, ULONGLONG nByteAddress,
                         ULONGLONG nBytes)
{
    ULONGLONG nPrefix = nBytes;
    for (const BlockRange& range : unreadable)
    {
        const ULONGLONG nStart = static_cast<ULONGLONG>(range.nFirst) * kBlockBytes;
        const ULONGLONG nEnd = nStart + static_cast<ULONGLONG>(range.nCount) * kBlockBytes;
        if (nEnd <= nByteAddress || nStart >= nByteAddress + nPrefix)
            continue;
        // The block that holds nByteAddress already fails the read.
        nPrefix = nStart <= nByteAddress ? 0 : nStart - nByteAddress;
    }
    return nPrefix;
}

} // namespace brenix
