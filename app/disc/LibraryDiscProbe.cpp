#include "LibraryDiscProbe.h"

#include "CDiscRangeReader.h"
#include "CHeldDisc.h"
#include "check/DiscCheck.h"
#include "media/CFileNode.h"
#include "morvane/FileExtents.h"

#include <QRegularExpression>
#include <QTimeZone>

using namespace brenix;

namespace
{

constexpr DWORD kBlock = 2048;
constexpr DWORD kVolumeDescriptorBlock = 16; // of the session
constexpr ULONGLONG kMaxRecordBytes = 64 * 1024;
// A library record holds every disc's files without thumbnails: about a hundred bytes a file.
constexpr ULONGLONG kMaxLibraryRecordBytes = 256ull * 1024 * 1024;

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

// The bytes of a file of the disc; empty when it is larger than nMax or cannot be read.
QByteArray ReadDiscFile(CDiscRangeReader& reader, const morvane::DiscSessionFile& file,
                        ULONGLONG nMax, const std::atomic_bool* pCancel)
{
    std::vector<morvane::DiscSpan> spans;
    QByteArray bytes;
    if (file.nSize > nMax ||
        !morvane::MapExtentRange(file.extents, file.nSize, 0, DWORD(file.nSize), spans) ||
        ReadBytes(reader, spans, &bytes, pCancel) != BX_OK)
        return {};
    return bytes;
}

// The number NNN of "/.lumarch/PREFIX-NNN.EXT"; -1 for another path.
int RecordNumber(const QString& strPath, const QString& strPrefix, const QString& strExt)
{
    const QString strFolder = QLatin1Char('/') + QLatin1String(kLumarchDiscFolder) +
                              QLatin1Char('/') + strPrefix + QLatin1Char('-');
    if (!strPath.startsWith(strFolder) || !strPath.endsWith(strExt))
        return -1;
    bool bOk = false;
    const int nNumber =
        strPath.mid(strFolder.size(), strPath.size() - strFolder.size() - strExt.size())
            .toInt(&bOk);
    return bOk && nNumber > 0 ? nNumber : -1;
}

// The key the tree read in found for a file ("/a/b.jpg"); empty when none.
QString TreeKey(const CFileNode* pRoot, const QString& strPath)
{
    const CFileNode* pNode = pRoot;
    for (const QString& strName : strPath.split(QLatin1Char('/'), Qt::SkipEmptyParts))
    {
        const FolderContents* pFolder =
            pNode ? const_cast<CFileNode*>(pNode)->GetFolder(false) : nullptr;
        pNode = pFolder ? pFolder->FindChildByName(strName) : nullptr;
    }
    return pNode && pNode != pRoot && !pNode->IsDirectory() ? pNode->GetOriginKey() : QString();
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

int ReadLibraryDisc(BX_DEVICE_TYPE dev, const QString& strLabel, const QString& strMedium,
                    ULONGLONG nCapacity, const CFileNode* pDiscRoot, LIB_DISC_READ* pRead,
                    const std::atomic_bool* pCancel)
{
    *pRead = LIB_DISC_READ();
    morvane::DiscSessionsContent content;
    {
        CHeldDisc held(dev);
        const int nResult = held.ReadSessions(&content, pCancel);
        if (nResult != BX_OK)
            return nResult;
    }
    if (content.sessions.empty())
        return BX_ERR_MEDIUM;
    LIB_DISC& disc = pRead->content.disc;
    disc.strLabel = strLabel;
    disc.strMedium = strMedium;
    disc.nCapacity = nCapacity;
    pRead->nSessions = int(content.sessions.size());

    CDiscRangeReader reader(dev, 1);
    std::map<int, QDateTime> recordDates;
    const morvane::DiscSessionFile* pLibraryRecord = nullptr;
    int nLibraryRecord = -1;
    int nNewestRecord = -1;
    for (const morvane::DiscSessionFile& file : content.files)
    {
        if (pCancel && *pCancel)
            return BX_ABORTED;
        if (const int n =
                RecordNumber(file.strPath, QStringLiteral("session"), QStringLiteral(".json"));
            n > 0)
        {
            const std::optional<LIB_SESSION_RECORD> record =
                ParseSessionRecord(ReadDiscFile(reader, file, kMaxRecordBytes, pCancel));
            if (!record)
                continue;
            recordDates[record->nSession] = record->date;
            if (n > nNewestRecord)
            {
                nNewestRecord = n;
                disc.strDiscId = record->strDiscId;
            }
        }
        else if (const int nLib =
                     RecordNumber(file.strPath, QStringLiteral("library"), QStringLiteral(".bin"));
                 nLib > nLibraryRecord)
        {
            nLibraryRecord = nLib;
            pLibraryRecord = &file;
        }
    }
    pRead->bRecorded = !disc.strDiscId.isEmpty();
    if (pLibraryRecord)
        pRead->record = ParseLibraryRecord(
            ReadDiscFile(reader, *pLibraryRecord, kMaxLibraryRecordBytes, pCancel));

    // Each session's date: its own record's, else its volume's creation time.
    for (size_t i = 0; i < content.sessions.size(); ++i)
    {
        if (pCancel && *pCancel)
            return BX_ABORTED;
        LIB_SESSION session;
        session.nNumber = int(i) + 1;
        QByteArray descriptor;
        const ULONGLONG nAddress =
            (ULONGLONG(content.sessions[i].dwStart) + kVolumeDescriptorBlock) * kBlock;
        const bool bDescriptor = ReadBytes(reader, {morvane::DiscSpan{nAddress, kBlock}},
                                           &descriptor, pCancel) == BX_OK &&
                                 descriptor.size() >= 830;
        if (const auto it = recordDates.find(session.nNumber); it != recordDates.end())
            session.date = it->second;
        else if (bDescriptor)
            session.date = VolumeDate(descriptor.mid(813, 17));
        if (i == 0 && bDescriptor)
            disc.strFingerprint = DiscFingerprint(FingerprintInput(content, descriptor));
        // Without the label the tree gave, the newest volume's name.
        if (strLabel.isEmpty() && bDescriptor)
            disc.strLabel = QString::fromLatin1(descriptor.mid(40, 32)).trimmed();
        disc.sessions.push_back(session);
    }
    // Another program's disc is named by what it holds, the same at every reading.
    if (disc.strDiscId.isEmpty())
        disc.strDiscId = disc.strFingerprint.isEmpty()
                             ? NewDiscId()
                             : QStringLiteral("fp:") + disc.strFingerprint;

    const QString strOwnFolder =
        QLatin1Char('/') + QLatin1String(kLumarchDiscFolder) + QLatin1Char('/');
    for (const morvane::DiscSessionFile& file : content.files)
    {
        if (file.strPath.startsWith(strOwnFolder))
            continue;
        LIB_FILE entry;
        entry.strPath = file.strPath;
        entry.nSession = file.nSession;
        entry.nSize = file.nSize;
        entry.strKey = file.strKey.isEmpty() ? TreeKey(pDiscRoot, file.strPath) : file.strKey;
        if (file.tModified > 0)
            entry.modified = QDateTime::fromSecsSinceEpoch(file.tModified, Qt::UTC);
        pRead->content.files.push_back(std::move(entry));
    }
    return pCancel && *pCancel ? BX_ABORTED : BX_OK;
}

LIB_CHECK LibraryCheck(const DISC_CHECK_RESULT& result, const QDateTime& date)
{
    LIB_CHECK check;
    check.date = date.toUTC();
    // The counts are of the files the library lists: Lumarch's own records stay out. A repaired
    // file is whole again from the disc's own recovery data.
    const QString strOwnFolder =
        QLatin1Char('/') + QLatin1String(kLumarchDiscFolder) + QLatin1Char('/');
    for (const DISC_CHECK_FILE& file : result.files)
    {
        if (file.bRecoveryFile || file.strPath.startsWith(strOwnFolder))
            continue;
        switch (file.nState)
        {
        case DiscFileState::Good:
        case DiscFileState::Repaired:
            ++check.nGood;
            break;
        case DiscFileState::Changed:
            ++check.nChanged;
            break;
        case DiscFileState::Unreadable:
            ++check.nUnreadable;
            break;
        case DiscFileState::NoKey:
            ++check.nNoKey;
            break;
        }
    }
    check.nLostSessions = int(result.lostSessions.size());
    check.bDamaged = result.bDamaged;
    for (const DISC_READ_STRETCH& stretch : result.stretches)
        check.stretches.push_back(LIB_STRETCH{stretch.nFirstBlock, stretch.nBlocks,
                                              stretch.dMiBPerSecond, stretch.bSlow,
                                              stretch.bMeasured});
    return check;
}
