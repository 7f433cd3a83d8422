#include "DiscRecords.h"
#include "StretchStream.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <algorithm>
#include <limits>

namespace
{

constexpr int kSessionRecordFormat = 1;
constexpr quint32 kLibraryRecordMagic = 0x4C4D4C52; // "LMLR"
constexpr quint32 kLibraryRecordFormat = 1;
// qUncompress takes the size it will allocate from the bytes' first four: a damaged record
// must not claim more than any real library could need.
constexpr quint32 kLibraryRecordMaxBytes = 512u << 20;

constexpr qint64 kNoTime = std::numeric_limits<qint64>::min();

qint64 Seconds(const QDateTime& time)
{
    return time.isValid() ? time.toSecsSinceEpoch() : kNoTime;
}

QDateTime Time(qint64 nSeconds)
{
    return nSeconds == kNoTime ? QDateTime() : QDateTime::fromSecsSinceEpoch(nSeconds, Qt::UTC);
}

QByteArray Key(const QString& strKey)
{
    return strKey.size() == 32 ? QByteArray::fromHex(strKey.toLatin1()) : QByteArray();
}

void Write(QDataStream& out, const LIB_CHECK& check)
{
    out << Seconds(check.date) << qint32(check.nGood) << qint32(check.nChanged)
        << qint32(check.nUnreadable) << qint32(check.nNoKey) << qint32(check.nLostSessions)
        << check.bDamaged << quint32(check.stretches.size());
    for (const LIB_STRETCH& s : check.stretches)
        out << s;
}

bool Read(QDataStream& in, LIB_CHECK& check)
{
    qint64 nDate = 0;
    qint32 nGood = 0, nChanged = 0, nUnreadable = 0, nNoKey = 0, nLost = 0;
    quint32 nStretches = 0;
    in >> nDate >> nGood >> nChanged >> nUnreadable >> nNoKey >> nLost >> check.bDamaged >>
        nStretches;
    check.date = Time(nDate);
    check.nGood = nGood;
    check.nChanged = nChanged;
    check.nUnreadable = nUnreadable;
    check.nNoKey = nNoKey;
    check.nLostSessions = nLost;
    for (quint32 i = 0; i < nStretches && in.status() == QDataStream::Ok; ++i)
    {
        LIB_STRETCH s;
        in >> s;
        check.stretches.push_back(s);
    }
    return in.status() == QDataStream::Ok;
}

bool Read(QDataStream& in, LIB_DISC_CONTENT& content)
{
    LIB_DISC& disc = content.disc;
    qint64 nLastSeen = 0;
    quint64 nCapacity = 0;
    quint32 nSessions = 0, nFiles = 0, nChecks = 0;
    in >> disc.strDiscId >> disc.strFingerprint >> disc.strLabel >> disc.strMedium >> nCapacity >>
        disc.bErased >> nLastSeen >> nSessions;
    disc.nCapacity = nCapacity;
    disc.lastSeen = Time(nLastSeen);
    // Counts come from the bytes: nothing is reserved by them, a damaged count ends the stream.
    for (quint32 i = 0; i < nSessions && in.status() == QDataStream::Ok; ++i)
    {
        qint32 nNumber = 0;
        qint64 nDate = 0;
        in >> nNumber >> nDate;
        disc.sessions.push_back({nNumber, Time(nDate)});
    }
    in >> nFiles;
    for (quint32 i = 0; i < nFiles && in.status() == QDataStream::Ok; ++i)
    {
        LIB_FILE file;
        qint32 nSession = 0;
        quint64 nSize = 0;
        qint64 nModified = 0, nCaptured = 0;
        QByteArray key;
        in >> file.strPath >> nSession >> nSize >> key >> nModified >> nCaptured;
        file.nSession = nSession;
        file.nSize = nSize;
        file.strKey = key.size() == 16 ? QString::fromLatin1(key.toHex()) : QString();
        file.modified = Time(nModified);
        file.captured = Time(nCaptured);
        content.files.push_back(std::move(file));
    }
    in >> nChecks;
    for (quint32 i = 0; i < nChecks && in.status() == QDataStream::Ok; ++i)
    {
        LIB_CHECK check;
        if (Read(in, check))
            content.checks.push_back(std::move(check));
    }
    return in.status() == QDataStream::Ok && !disc.strDiscId.isEmpty();
}

} // namespace

QString SessionRecordName(int nSession)
{
    return QStringLiteral("session-%1.json").arg(nSession, 3, 10, QLatin1Char('0'));
}

QString LibraryRecordName(int nSession)
{
    return QStringLiteral("library-%1.bin").arg(nSession, 3, 10, QLatin1Char('0'));
}

QString SessionRecordPath(int nSession)
{
    return QStringLiteral("/%1/").arg(QLatin1String(kLumarchDiscFolder)) +
           SessionRecordName(nSession);
}

QString LibraryRecordPath(int nSession)
{
    return QStringLiteral("/%1/").arg(QLatin1String(kLumarchDiscFolder)) +
           LibraryRecordName(nSession);
}

QString NewDiscId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QByteArray SessionRecordBytes(const LIB_SESSION_RECORD& record)
{
    QJsonObject object;
    object[QLatin1String("lumarch-session")] = kSessionRecordFormat;
    object[QLatin1String("disc")] = record.strDiscId;
    object[QLatin1String("session")] = record.nSession;
    object[QLatin1String("date")] = record.date.toUTC().toString(Qt::ISODate);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<LIB_SESSION_RECORD> ParseSessionRecord(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    if (object.value(QLatin1String("lumarch-session")).toInt() != kSessionRecordFormat)
        return std::nullopt;
    LIB_SESSION_RECORD record;
    record.strDiscId = object.value(QLatin1String("disc")).toString();
    record.nSession = object.value(QLatin1String("session")).toInt();
    record.date =
        QDateTime::fromString(object.value(QLatin1String("date")).toString(), Qt::ISODate);
    if (record.strDiscId.isEmpty() || record.nSession < 1 || !record.date.isValid())
        return std::nullopt;
    record.date = record.date.toUTC();
    return record;
}

QByteArray LibraryRecordBytes(const LIB_RECORD& record)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << kLibraryRecordMagic << kLibraryRecordFormat << Seconds(record.date)
        << quint32(record.discs.size());
    for (const LIB_DISC_CONTENT& content : record.discs)
    {
        const LIB_DISC& disc = content.disc;
        out << disc.strDiscId << disc.strFingerprint << disc.strLabel << disc.strMedium
            << quint64(disc.nCapacity) << disc.bErased << Seconds(disc.lastSeen)
            << quint32(disc.sessions.size());
        for (const LIB_SESSION& session : disc.sessions)
            out << qint32(session.nNumber) << Seconds(session.date);
        out << quint32(content.files.size());
        for (const LIB_FILE& file : content.files)
            out << file.strPath << qint32(file.nSession) << quint64(file.nSize) << Key(file.strKey)
                << Seconds(file.modified) << Seconds(file.captured);
        out << quint32(content.checks.size());
        for (const LIB_CHECK& check : content.checks)
            Write(out, check);
    }
    return qCompress(bytes);
}

std::optional<LIB_RECORD> ParseLibraryRecord(const QByteArray& bytes)
{
    if (bytes.size() < 4)
        return std::nullopt;
    const quint32 nExpanded = (quint32(uchar(bytes[0])) << 24) | (quint32(uchar(bytes[1])) << 16) |
                              (quint32(uchar(bytes[2])) << 8) | quint32(uchar(bytes[3]));
    if (nExpanded > kLibraryRecordMaxBytes)
        return std::nullopt;
    const QByteArray plain = qUncompress(bytes);
    if (plain.isEmpty())
        return std::nullopt;
    QDataStream in(plain);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 nMagic = 0, nFormat = 0, nDiscs = 0;
    qint64 nDate = 0;
    in >> nMagic >> nFormat >> nDate >> nDiscs;
    if (in.status() != QDataStream::Ok || nMagic != kLibraryRecordMagic ||
        nFormat != kLibraryRecordFormat)
        return std::nullopt;
    LIB_RECORD record;
    record.date = Time(nDate);
    for (quint32 i = 0; i < nDiscs; ++i)
    {
        LIB_DISC_CONTENT content;
        if (!Read(in, content))
            return std::nullopt;
        record.discs.push_back(std::move(content));
    }
    if (!record.date.isValid() || !in.atEnd())
        return std::nullopt;
    return record;
}

std::optional<LIB_RECORD> OneDiscRecord(const LIB_RECORD& record, const QString& strDiscId)
{
    const auto it =
        std::find_if(record.discs.begin(), record.discs.end(),
                     [&](const LIB_DISC_CONTENT& c) { return c.disc.strDiscId == strDiscId; });
    if (it == record.discs.end())
        return std::nullopt;
    return LIB_RECORD{record.date, {*it}};
}

bool LibraryRecordFits(ULONGLONG nRecordBytes, ULONGLONG nFreeBytes)
{
    return nRecordBytes < nFreeBytes / 50;
}

QByteArray LibraryRecordForDisc(const LIB_RECORD& record, const QString& strDiscId,
                                ULONGLONG nFreeBytes)
{
    const std::optional<LIB_RECORD> own = OneDiscRecord(record, strDiscId);
    if (!own)
        return {};
    QByteArray bytes = LibraryRecordBytes(record);
    return LibraryRecordFits(ULONGLONG(bytes.size()), nFreeBytes) ? bytes
                                                                  : LibraryRecordBytes(*own);
}

void AddSessionToRecord(LIB_RECORD& record, const LIB_DISC& disc, const LIB_SESSION& session,
                        const std::vector<LIB_FILE>& files)
{
    auto it =
        std::find_if(record.discs.begin(), record.discs.end(),
                     [&](const LIB_DISC_CONTENT& c) { return c.disc.strDiscId == disc.strDiscId; });
    if (it == record.discs.end())
    {
        record.discs.push_back({disc, {}, {}});
        it = record.discs.end() - 1;
        it->disc.sessions.clear();
    }
    it->disc.bErased = false;
    it->disc.lastSeen = session.date;
    auto& sessions = it->disc.sessions;
    std::erase_if(sessions, [&](const LIB_SESSION& s) { return s.nNumber == session.nNumber; });
    sessions.insert(std::upper_bound(sessions.begin(), sessions.end(), session,
                                     [](const LIB_SESSION& a, const LIB_SESSION& b)
                                     { return a.nNumber < b.nNumber; }),
                    session);
    std::erase_if(it->files, [&](const LIB_FILE& f) { return f.nSession == session.nNumber; });
    for (LIB_FILE file : files)
    {
        file.nSession = session.nNumber;
        file.thumbnail.clear();
        it->files.push_back(std::move(file));
    }
}

QString DiscFingerprint(const DISC_FINGERPRINT_INPUT& input)
{
    auto tree = input.firstTree;
    std::sort(tree.begin(), tree.end());
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << input.strVolumeId << Seconds(input.created) << quint64(input.nFirstSessionBlocks)
        << quint32(tree.size());
    for (const auto& [strPath, nSize] : tree)
        out << strPath << quint64(nSize);
    hash.addData(bytes);
    return QString::fromLatin1(hash.result().toHex());
}
