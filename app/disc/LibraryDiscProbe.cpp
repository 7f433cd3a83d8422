#include "LibraryDiscProbe.h"

#include "CDiscRangeReader.h"
#include "CHeldDisc.h"
#include "morvane/FileExtents.h"

#include <QRegularExpression>
#include <QTimeZone>

using namespace brenix;

namespace
{

constexpr DWORD kBlock = 2048;
constexpr DWORD kVolumeDescriptorBlock = 16; // of the session
constexpr ULONGLONG kMaxRecordBytes = 64 * 1024;

// ISO 9660's 17-byte date: "YYYYMMDDHHMMSShh" and the offset from UTC in 15-minute steps.
QDateTime VolumeDate(const QByteArray& field)
{
    if (field.size() < 17)
        return {};
    const QDateTime local = QDateTime::fromString(QString::fromLatin1(field.left(14)),
                                                  QStringLiteral("yyyyMMddHHmmss"));
    if (!local.isValid())
        return {};
    const int nOffset = static_cast<signed char>(field[16]) * 15 * 60;
    QDateTime date(local.date(), local.time(), QTimeZone(nOffset));
    return date.toUTC();
}

int ReadBytes(CDiscRangeReader& reader, const std::vector<morvane::DiscSpan>& spans,
              QByteArray* pBytes, const std::atomic_bool* pCancel)
{
    for (const morvane::DiscSpan& span : spans)
    {
        QByteArray piece(qsizetype(span.nBytes), '\0');
        std::vector<CDiscRangeReader::Lost> lost;
        const int nResult =
            reader.Read(span.nByteAddress, piece.data(), span.nBytes, &lost, pCancel);
        if (nResult != BX_OK)
            return nResult;
        pBytes->append(piece);
    }
    return BX_OK;
}

} // namespace

const morvane::DiscSessionFile* NewestSessionRecord(const morvane::DiscSessionsContent& content)
{
    static const QRegularExpression s_number(QStringLiteral("-(\\d+)\\.json$"));
    const morvane::DiscSessionFile* pNewest = nullptr;
    int nNewest = -1;
    for (const morvane::DiscSessionFile& file : content.files)
    {
        const QRegularExpressionMatch match = s_number.match(file.strPath);
        const int nSession = match.hasMatch() ? match.captured(1).toInt() : -1;
        if (nSession > nNewest && file.strPath == SessionRecordPath(nSession))
        {
            nNewest = nSession;
            pNewest = &file;
        }
    }
    return pNewest;
}

DISC_FINGERPRINT_INPUT FingerprintInput(const morvane::DiscSessionsContent& content,
                                        const QByteArray& volumeDescriptor)
{
    DISC_FINGERPRINT_INPUT input;
    if (volumeDescriptor.size() >= 830)
    {
        input.strVolumeId = QString::fromLatin1(volumeDescriptor.mid(40, 32)).trimmed();
        input.created = VolumeDate(volumeDescriptor.mid(813, 17));
    }
    if (!content.sessions.empty())
        input.nFirstSessionBlocks = content.sessions.front().dwBlocks;
    for (const morvane::DiscSessionFile& file : content.files)
    {
        if (file.nSession == 1)
            input.firstTree.emplace_back(file.strPath, file.nSize);
    }
    return input;
}

int ProbeLibraryDisc(BX_DEVICE_TYPE dev, LIB_DISC_IDENTITY* pIdentity,
                     const std::atomic_bool* pCancel)
{
    *pIdentity = LIB_DISC_IDENTITY();
    CHeldDisc held(dev);
    morvane::DiscSessionsContent content;
    const int nResult = held.ReadSessions(&content, pCancel);
    if (nResult != BX_OK)
        return nResult;
    if (content.sessions.empty())
        return BX_OK; // blank: nothing to know it by
    CDiscRangeReader reader(dev, 1);
    if (const morvane::DiscSessionFile* pRecord = NewestSessionRecord(content);
        pRecord && pRecord->nSize <= kMaxRecordBytes)
    {
        std::vector<morvane::DiscSpan> spans;
        QByteArray bytes;
        if (morvane::MapExtentRange(pRecord->extents, pRecord->nSize, 0, DWORD(pRecord->nSize),
                                    spans) &&
            ReadBytes(reader, spans, &bytes, pCancel) == BX_OK)
        {
            if (const std::optional<LIB_SESSION_RECORD> record = ParseSessionRecord(bytes))
                pIdentity->strDiscId = record->strDiscId;
        }
    }
    if (pCancel && *pCancel)
        return BX_ABORTED;
    QByteArray descriptor;
    const ULONGLONG nAddress =
        (ULONGLONG(content.sessions.front().dwStart) + kVolumeDescriptorBlock) * kBlock;
    if (ReadBytes(reader, {morvane::DiscSpan{nAddress, kBlock}}, &descriptor, pCancel) == BX_OK)
        pIdentity->strFingerprint = DiscFingerprint(FingerprintInput(content, descriptor));
    return pCancel && *pCancel ? BX_ABORTED : BX_OK;
}

QString MatchLibraryDisc(const LIB_DISC_IDENTITY& identity,
                         const std::vector<LIB_DISC_SUMMARY>& discs)
{
    for (const bool bById : {true, false})
    {
        const QString& strWanted = bById ? identity.strDiscId : identity.strFingerprint;
        if (strWanted.isEmpty())
            continue;
        for (const LIB_DISC_SUMMARY& summary : discs)
        {
            const QString& strHas = bById ? summary.disc.strDiscId : summary.disc.strFingerprint;
            if (!summary.disc.bErased && strHas == strWanted)
                return summary.disc.strDiscId;
        }
    }
    return QString();
}
