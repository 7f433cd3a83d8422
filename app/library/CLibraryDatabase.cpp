#include "CLibraryDatabase.h"
#include "StretchStream.h"

#include "os/StringTable.h"
#include "res/ResourceIds.h"

#include <QDataStream>
#include <QIODevice>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <map>
#include <set>

namespace
{

// "LMLB": tells our file from another program's SQLite database.
constexpr int kApplicationId = 0x4C4D4C42;
// A later check reading at less than this share of an earlier one's median speed has slowed.
constexpr double kSpeedFellRatio = 0.75;

// Schema steps, one list per version: entry n brings a file from version n to n + 1.
const std::vector<std::vector<const char*>>& Migrations()
{
    static const std::vector<std::vector<const char*>> s_migrations = {
        {
            "CREATE TABLE discs(id INTEGER PRIMARY KEY, disc_id TEXT NOT NULL UNIQUE,"
            " fingerprint TEXT, label TEXT NOT NULL, medium TEXT NOT NULL,"
            " capacity INTEGER NOT NULL, erased INTEGER NOT NULL DEFAULT 0, last_seen INTEGER,"
            " record_date INTEGER)",
            "CREATE INDEX discs_fingerprint ON discs(fingerprint)",
            "CREATE TABLE sessions(disc INTEGER NOT NULL REFERENCES discs(id),"
            " number INTEGER NOT NULL, date INTEGER NOT NULL, PRIMARY KEY(disc, number))"
            " WITHOUT ROWID",
            "CREATE TABLE files(id INTEGER PRIMARY KEY, disc INTEGER NOT NULL REFERENCES discs(id),"
            " session INTEGER NOT NULL, path TEXT NOT NULL, name TEXT NOT NULL,"
            " size INTEGER NOT NULL, md5 BLOB, modified INTEGER, captured INTEGER)",
            // Size first: a source file is looked up by its size before its MD5 is read.
            "CREATE INDEX files_content ON files(size, md5, disc)",
            "CREATE INDEX files_disc ON files(disc, session)",
            "CREATE INDEX files_captured ON files(captured)",
            // Apart from the files, so that lookups and name searches never page through them.
            "CREATE TABLE thumbnails(file INTEGER PRIMARY KEY REFERENCES files(id),"
            " picture BLOB NOT NULL)",
            // Any part of a name is found through its trigrams; names are kept in lower case.
            "CREATE VIRTUAL TABLE file_names USING fts5(name, content='files', content_rowid='id',"
            " tokenize='trigram case_sensitive 1')",
            "CREATE TRIGGER files_named AFTER INSERT ON files BEGIN"
            " INSERT INTO file_names(rowid, name) VALUES (new.id, new.name); END",
            "CREATE TRIGGER files_unnamed AFTER DELETE ON files BEGIN"
            " INSERT INTO file_names(file_names, rowid, name) VALUES ('delete', old.id, old.name);"
            " END",
            "CREATE TABLE checks(id INTEGER PRIMARY KEY, disc INTEGER NOT NULL REFERENCES "
            "discs(id),"
            " date INTEGER NOT NULL, good INTEGER NOT NULL, changed INTEGER NOT NULL,"
            " unreadable INTEGER NOT NULL, no_key INTEGER NOT NULL,"
            " lost_sessions INTEGER NOT NULL, damaged INTEGER NOT NULL, median_speed REAL NOT NULL,"
            " stretches BLOB NOT NULL)",
            "CREATE INDEX checks_disc ON checks(disc, date)",
        },
    };
    return s_migrations;
}

QString NewConnectionName()
{
    static std::atomic_int s_nNext{0};
    return QStringLiteral("lumarch-library-%1").arg(s_nNext++);
}

// A text column that must not be NULL: a disc without a name or of an unknown medium has an
// empty one, which Qt binds as NULL.
QVariant Text(const QString& strText)
{
    return strText.isNull() ? QVariant(QStringLiteral("")) : QVariant(strText);
}

QVariant Seconds(const QDateTime& time)
{
    return time.isValid() ? QVariant(time.toSecsSinceEpoch()) : QVariant();
}

QDateTime Time(const QVariant& value)
{
    return value.isNull() ? QDateTime()
                          : QDateTime::fromSecsSinceEpoch(value.toLongLong(), Qt::UTC);
}

QVariant KeyBytes(const QString& strKey)
{
    const QByteArray bytes = QByteArray::fromHex(strKey.toLatin1());
    return strKey.size() == 32 && bytes.size() == 16 ? QVariant(bytes) : QVariant();
}

QString KeyText(const QVariant& value)
{
    return value.isNull() ? QString() : QString::fromLatin1(value.toByteArray().toHex());
}

QString FileName(const QString& strPath)
{
    return strPath.mid(strPath.lastIndexOf(QLatin1Char('/')) + 1).toLower();
}

// A GLOB pattern matching any name that holds strPart; its own wildcards match only themselves.
QString ContainsPattern(const QString& strPart)
{
    QString strPattern = QStringLiteral("*");
    for (const QChar c : strPart.toLower())
    {
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('['))
            strPattern += QLatin1Char('[') + c + QLatin1Char(']');
        else
            strPattern += c;
    }
    return strPattern + QLatin1Char('*');
}

QByteArray StretchBytes(const std::vector<LIB_STRETCH>& stretches)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << quint32(stretches.size());
    for (const LIB_STRETCH& s : stretches)
        out << s;
    return bytes;
}

std::vector<LIB_STRETCH> ParseStretches(const QByteArray& bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 nCount = 0;
    in >> nCount;
    std::vector<LIB_STRETCH> stretches;
    for (quint32 i = 0; i < nCount && in.status() == QDataStream::Ok; ++i)
    {
        LIB_STRETCH s;
        in >> s;
        if (in.status() == QDataStream::Ok)
            stretches.push_back(s);
    }
    return stretches;
}

LIB_CHECK CheckFrom(const QSqlQuery& q, int nFirst, bool bWithStretches)
{
    LIB_CHECK check;
    check.date = Time(q.value(nFirst));
    check.nGood = q.value(nFirst + 1).toInt();
    check.nChanged = q.value(nFirst + 2).toInt();
    check.nUnreadable = q.value(nFirst + 3).toInt();
    check.nNoKey = q.value(nFirst + 4).toInt();
    check.nLostSessions = q.value(nFirst + 5).toInt();
    check.bDamaged = q.value(nFirst + 6).toBool();
    if (bWithStretches)
        check.stretches = ParseStretches(q.value(nFirst + 7).toByteArray());
    return check;
}

const char* const kCheckColumns =
    "date, good, changed, unreadable, no_key, lost_sessions, damaged, stretches";

LIB_DISC DiscFrom(const QSqlQuery& q)
{
    // id, disc_id, fingerprint, label, medium, capacity, erased, last_seen
    LIB_DISC disc;
    disc.strDiscId = q.value(1).toString();
    disc.strFingerprint = q.value(2).toString();
    disc.strLabel = q.value(3).toString();
    disc.strMedium = q.value(4).toString();
    disc.nCapacity = q.value(5).toULongLong();
    disc.bErased = q.value(6).toBool();
    disc.lastSeen = Time(q.value(7));
    return disc;
}

const char* const kDiscColumns =
    "id, disc_id, fingerprint, label, medium, capacity, erased, last_seen";

} // namespace

double LIB_CHECK::MedianSpeed() const
{
    std::vector<double> speeds;
    for (const LIB_STRETCH& s : stretches)
    {
        if (s.bMeasured)
            speeds.push_back(s.dMiBPerSecond);
    }
    if (speeds.empty())
        return 0;
    std::sort(speeds.begin(), speeds.end());
    const size_t n = speeds.size();
    return n % 2 ? speeds[n / 2] : (speeds[n / 2 - 1] + speeds[n / 2]) / 2;
}

int LIB_PLACES_ANSWER::CountOnDiscs(int nMinDiscs) const
{
    return int(std::count_if(places.begin(), places.end(),
                             [nMinDiscs](const auto& p)
                             { return int(p.discs.size()) >= nMinDiscs; }));
}

QStringList LIB_PLACES_ANSWER::DiscLabels(size_t i) const
{
    QStringList names;
    if (i >= places.size())
        return names;
    for (const qint64 nDisc : places[i].discs)
    {
        const auto it = labels.find(nDisc);
        names << (it != labels.end() ? it->second : QString());
    }
    return names;
}

CLibraryDatabase::CLibraryDatabase(QString strPath, int nBusyTimeoutMs)
    : m_strPath(std::move(strPath)), m_strConnection(NewConnectionName()),
      m_nBusyTimeoutMs(nBusyTimeoutMs)
{
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_strConnection);
}

CLibraryDatabase::~CLibraryDatabase()
{
    Close();
    QSqlDatabase::removeDatabase(m_strConnection);
}

void CLibraryDatabase::Close()
{
    QSqlDatabase db = QSqlDatabase::database(m_strConnection, false);
    if (db.isOpen())
        db.close();
    m_nState = LibraryState::Closed;
}

LibraryState CLibraryDatabase::Open()
{
    Close();
    if (!QDir().mkpath(QFileInfo(m_strPath).absolutePath()))
        return m_nState = LibraryState::Unreadable;
    QSqlDatabase db = QSqlDatabase::database(m_strConnection, false);
    db.setDatabaseName(m_strPath);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_nBusyTimeoutMs));
    if (!db.open())
    {
        Fail(db.lastError());
        if (m_nState == LibraryState::Damaged) // sqlite says little when the file will not open
            m_nState = LibraryState::Unreadable;
        return m_nState;
    }
    QSqlQuery q(db);
    // The file is refused as it is: nothing is written to one that is not ours (or newer) yet.
    const auto refuse = [&](LibraryState nState)
    {
        if (q.lastError().isValid())
            Fail(q.lastError());
        else
            m_nState = nState;
        q.finish();
        db.close();
        return m_nState;
    };
    const auto value = [&](const QString& strSql) -> std::optional<QVariant>
    {
        if (!q.exec(strSql) || !q.next())
            return std::nullopt;
        return q.value(0);
    };
    // Only a new file takes it (before WAL): a page of 4 KB holds one thumbnail of 3 KB and
    // leaves the rest empty; 32 KB pages pack them (about 3.7 KB a photo in all, against 4.3).
    if (!q.exec(QStringLiteral("PRAGMA page_size=32768")))
        return refuse(LibraryState::Damaged);
    // The version and the objects from one snapshot: another opener may make the tables of a
    // new file in between (lumarch-check beside the program).
    if (!q.exec(QStringLiteral("BEGIN")))
        return refuse(LibraryState::Damaged);
    const std::optional<QVariant> version = value(QStringLiteral("PRAGMA user_version"));
    if (!version)
        return refuse(LibraryState::Damaged);
    const int nVersion = version->toInt();
    if (nVersion > kSchemaVersion)
        return refuse(LibraryState::Newer);
    if (nVersion == 0)
    {
        // Another program's database: our tables do not go into it.
        const std::optional<QVariant> objects =
            value(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        if (!objects || objects->toInt() != 0)
            return refuse(LibraryState::Damaged);
    }
    else
    {
        const std::optional<QVariant> id = value(QStringLiteral("PRAGMA application_id"));
        if (!id || id->toInt() != kApplicationId)
            return refuse(LibraryState::Damaged);
    }
    if (!q.exec(QStringLiteral("COMMIT")))
        return refuse(LibraryState::Damaged);
    const std::optional<QVariant> mode = value(QStringLiteral("PRAGMA journal_mode=WAL"));
    if (!mode || mode->toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        return refuse(LibraryState::Unreadable);
    // FULL: a committed change survives a power cut too, not only the program's end.
    if (!q.exec(QStringLiteral("PRAGMA synchronous=FULL")) ||
        !q.exec(QStringLiteral("PRAGMA foreign_keys=ON")))
        return refuse(LibraryState::Damaged);
    q.finish();
    m_nState = LibraryState::Ready;
    if (!Migrate(nVersion) || !Exec(QStringLiteral("SELECT count(*) FROM discs")))
        db.close();
    return m_nState;
}

QString CLibraryDatabase::Message() const
{
    UINT nId = 0;
    switch (m_nState)
    {
    case LibraryState::Closed:
    case LibraryState::Ready:
        return {};
    case LibraryState::Damaged:
        nId = IDS_LIBRARY_DAMAGED;
        break;
    case LibraryState::Unreadable:
        nId = IDS_LIBRARY_UNREADABLE;
        break;
    case LibraryState::Locked:
        nId = IDS_LIBRARY_LOCKED;
        break;
    case LibraryState::Newer:
        nId = IDS_LIBRARY_NEWER;
        break;
    }
    return os::LoadResString(nId).replace(QLatin1String("%s"), QDir::toNativeSeparators(m_strPath));
}

bool CLibraryDatabase::Fail(const QSqlError& error)
{
    // SQLite's primary result codes.
    switch (error.nativeErrorCode().toInt() & 0xff)
    {
    case 19: // SQLITE_CONSTRAINT: the change does not fit (a session twice), the file is sound
        break;
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        m_nState = LibraryState::Locked;
        break;
    case 3:  // SQLITE_PERM
    case 8:  // SQLITE_READONLY
    case 10: // SQLITE_IOERR
    case 13: // SQLITE_FULL
    case 14: // SQLITE_CANTOPEN
    case 23: // SQLITE_AUTH
        m_nState = LibraryState::Unreadable;
        break;
    default: // SQLITE_CORRUPT, SQLITE_NOTADB, a schema that is not ours
        m_nState = LibraryState::Damaged;
        break;
    }
    return false;
}

bool CLibraryDatabase::Exec(const QString& strSql)
{
    QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
    return q.exec(strSql) || Fail(q.lastError());
}

template <class F>
bool CLibraryDatabase::InTransaction(F&& fnWork)
{
    if (m_nState != LibraryState::Ready)
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_strConnection, false);
    if (!db.transaction())
        return Fail(db.lastError());
    if (!fnWork())
    {
        db.rollback();
        return false;
    }
    if (!db.commit())
    {
        Fail(db.lastError());
        db.rollback();
        return false;
    }
    return true;
}

template <class F>
bool CLibraryDatabase::OnKnownDisc(const QString& strDiscId, F&& fnWork)
{
    return InTransaction(
        [&]
        {
            const std::optional<qint64> nRow = FindDisc(strDiscId);
            return nRow && *nRow >= 0 && fnWork(*nRow);
        });
}

bool CLibraryDatabase::Migrate(int nFrom)
{
    if (nFrom >= kSchemaVersion)
        return true;
    // The write lock first, then the version again: another opener of a new file may have made
    // its tables while this one waited for the lock.
    if (!Exec(QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
    const int nNow =
        q.exec(QStringLiteral("PRAGMA user_version")) && q.next() ? q.value(0).toInt() : -1;
    q.finish();
    bool bOk = nNow >= 0 || Fail(q.lastError());
    const auto& migrations = Migrations();
    for (int nVersion = std::max(nFrom, nNow); bOk && nVersion < kSchemaVersion; ++nVersion)
    {
        for (const char* pszStep : migrations[size_t(nVersion)])
            bOk = bOk && Exec(QString::fromLatin1(pszStep));
        // Pragmas take no parameters; both numbers are this file's own constants.
        bOk = bOk && Exec(QStringLiteral("PRAGMA application_id=%1").arg(kApplicationId)) &&
              Exec(QStringLiteral("PRAGMA user_version=%1").arg(nVersion + 1));
    }
    if (!bOk)
    {
        q.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    return Exec(QStringLiteral("COMMIT"));
}

std::optional<qint64> CLibraryDatabase::FindDisc(const QString& strDiscId)
{
    QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
    q.prepare(QStringLiteral("SELECT id FROM discs WHERE disc_id = ?"));
    q.addBindValue(strDiscId);
    if (!q.exec())
    {
        Fail(q.lastError());
        return std::nullopt;
    }
    return q.next() ? std::optional<qint64>(q.value(0).toLongLong()) : std::optional<qint64>(-1);
}

bool CLibraryDatabase::DeleteFiles(qint64 nRow, std::optional<int> nSession)
{
    const QString strWhere = nSession ? QStringLiteral("disc = :disc AND session = :session")
                                      : QStringLiteral("disc = :disc");
    QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
    for (const QString& strSql :
         {QStringLiteral("DELETE FROM thumbnails WHERE file IN (SELECT id FROM files WHERE %1)"),
          QStringLiteral("DELETE FROM files WHERE %1")})
    {
        q.prepare(strSql.arg(strWhere));
        q.bindValue(QStringLiteral(":disc"), nRow);
        if (nSession)
            q.bindValue(QStringLiteral(":session"), *nSession);
        if (!q.exec())
            return Fail(q.lastError());
    }
    return true;
}

bool CLibraryDatabase::InsertFiles(qint64 nRow, const std::vector<LIB_FILE>& files)
{
    const QSqlDatabase db = QSqlDatabase::database(m_strConnection, false);
    QSqlQuery q(db);
    QSqlQuery t(db);
    q.prepare(QStringLiteral("INSERT INTO files(disc, session, path, name, size, md5, modified,"
                             " captured) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    t.prepare(QStringLiteral("INSERT INTO thumbnails(file, picture) VALUES (?, ?)"));
    for (const LIB_FILE& file : files)
    {
        q.bindValue(0, nRow);
        q.bindValue(1, file.nSession);
        q.bindValue(2, file.strPath);
        q.bindValue(3, FileName(file.strPath));
        q.bindValue(4, qint64(file.nSize));
        q.bindValue(5, KeyBytes(file.strKey));
        q.bindValue(6, Seconds(file.modified));
        q.bindValue(7, Seconds(file.captured));
        if (!q.exec())
            return Fail(q.lastError());
        if (file.thumbnail.isEmpty() || file.thumbnail.size() > kLibraryThumbnailMaxBytes)
            continue;
        t.bindValue(0, q.lastInsertId());
        t.bindValue(1, file.thumbnail);
        if (!t.exec())
            return Fail(t.lastError());
    }
    return true;
}

bool CLibraryDatabase::MarkSeen(qint64 nRow, bool bErased)
{
    QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
    q.prepare(QStringLiteral("UPDATE discs SET last_seen = ?, erased = ? WHERE id = ?"));
    q.addBindValue(Seconds(QDateTime::currentDateTimeUtc()));
    q.addBindValue(bErased);
    q.addBindValue(nRow);
    return q.exec() || Fail(q.lastError());
}

bool CLibraryDatabase::InsertCheck(qint64 nRow, const LIB_CHECK& check)
{
    QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
    q.prepare(QStringLiteral("INSERT INTO checks(disc, date, good, changed, unreadable, no_key,"
                             " lost_sessions, damaged, median_speed, stretches)"
                             " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(nRow);
    q.addBindValue(Seconds(check.date.isValid() ? check.date : QDateTime::currentDateTimeUtc()));
    q.addBindValue(check.nGood);
    q.addBindValue(check.nChanged);
    q.addBindValue(check.nUnreadable);
    q.addBindValue(check.nNoKey);
    q.addBindValue(check.nLostSessions);
    q.addBindValue(check.bDamaged);
    q.addBindValue(check.MedianSpeed());
    q.addBindValue(StretchBytes(check.stretches));
    return q.exec() || Fail(q.lastError());
}

namespace
{

// A disc read in again brings no thumbnails (they are made from the sources as it is burned):
// each of its files takes the one the library had of the same file (path, size and key). Files
// that come with one keep theirs. False when the query failed (lastError in q).
bool KeepThumbnails(QSqlQuery& q, qint64 nRow, std::vector<LIB_FILE>& files)
{
    if (std::none_of(files.begin(), files.end(),
                     [](const LIB_FILE& file) { return file.thumbnail.isEmpty(); }))
        return true;
    q.prepare(QStringLiteral("SELECT f.path, f.size, f.md5, t.picture FROM files f"
                             " JOIN thumbnails t ON t.file = f.id WHERE f.disc = ?"));
    q.addBindValue(nRow);
    if (!q.exec())
        return false;
    std::map<std::pair<QString, qint64>, std::pair<QString, QByteArray>> kept;
    while (q.next())
        kept[{q.value(0).toString(), q.value(1).toLongLong()}] = {KeyText(q.value(2)),
                                                                  q.value(3).toByteArray()};
    for (LIB_FILE& file : files)
    {
        const auto it = kept.find({file.strPath, qint64(file.nSize)});
        if (file.thumbnail.isEmpty() && it != kept.end() &&
            (file.strKey.isEmpty() || it->second.first.isEmpty() ||
             file.strKey == it->second.first))
            file.thumbnail = it->second.second;
    }
    return true;
}

} // namespace

bool CLibraryDatabase::WriteDisc(qint64 nRow, const LIB_DISC_CONTENT& content, bool bWithChecks)
{
    QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
    std::vector<LIB_FILE> files = content.files;
    if (!KeepThumbnails(q, nRow, files))
        return Fail(q.lastError());
    if (!DeleteFiles(nRow, std::nullopt))
        return false;
    q.prepare(QStringLiteral("DELETE FROM sessions WHERE disc = ?"));
    q.addBindValue(nRow);
    if (!q.exec())
        return Fail(q.lastError());
    q.prepare(QStringLiteral("INSERT INTO sessions(disc, number, date) VALUES (?, ?, ?)"));
    for (const LIB_SESSION& session : content.disc.sessions)
    {
        q.bindValue(0, nRow);
        q.bindValue(1, session.nNumber);
        q.bindValue(2, Seconds(session.date).toLongLong());
        if (!q.exec())
            return Fail(q.lastError());
    }
    if (!InsertFiles(nRow, files))
        return false;
    if (!bWithChecks)
        return true;
    q.prepare(QStringLiteral("DELETE FROM checks WHERE disc = ?"));
    q.addBindValue(nRow);
    if (!q.exec())
        return Fail(q.lastError());
    for (const LIB_CHECK& check : content.checks)
    {
        if (!InsertCheck(nRow, check))
            return false;
    }
    return true;
}

QString CLibraryDatabase::RecordDisc(const LIB_DISC_CONTENT& content)
{
    const LIB_DISC& disc = content.disc;
    if (disc.strDiscId.isEmpty())
        return {};
    const bool bDone = InTransaction(
        [&]
        {
            const std::optional<qint64> nFound = FindDisc(disc.strDiscId);
            if (!nFound)
                return false;
            qint64 nRow = *nFound;
            QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
            if (nRow < 0 && !disc.strFingerprint.isEmpty())
            {
                // A disc known by what it held, now carrying an id of its own.
                q.prepare(QStringLiteral(
                    "SELECT id FROM discs WHERE fingerprint = ? AND erased = 0 LIMIT 1"));
                q.addBindValue(disc.strFingerprint);
                if (!q.exec())
                    return Fail(q.lastError());
                if (q.next())
                    nRow = q.value(0).toLongLong();
            }
            if (nRow < 0)
                q.prepare(QStringLiteral(
                    "INSERT INTO discs(disc_id, fingerprint, label, medium, capacity, erased,"
                    " last_seen, record_date) VALUES (:id, :fp, :label, :medium, :capacity, "
                    ":erased,"
                    " :seen, NULL)"));
            else
                q.prepare(QStringLiteral(
                    "UPDATE discs SET disc_id = :id, fingerprint = :fp, label = :label,"
                    " medium = :medium, capacity = :capacity, erased = :erased, last_seen = :seen,"
                    " record_date = NULL WHERE id = :row"));
            q.bindValue(QStringLiteral(":id"), disc.strDiscId);
            q.bindValue(QStringLiteral(":fp"),
                        disc.strFingerprint.isEmpty() ? QVariant() : QVariant(disc.strFingerprint));
            q.bindValue(QStringLiteral(":label"), Text(disc.strLabel));
            q.bindValue(QStringLiteral(":medium"), Text(disc.strMedium));
            q.bindValue(QStringLiteral(":capacity"), qint64(disc.nCapacity));
            q.bindValue(QStringLiteral(":erased"), disc.bErased);
            q.bindValue(
                QStringLiteral(":seen"),
                Seconds(disc.lastSeen.isValid() ? disc.lastSeen : QDateTime::currentDateTimeUtc()));
            if (nRow >= 0)
                q.bindValue(QStringLiteral(":row"), nRow);
            if (!q.exec())
                return Fail(q.lastError());
            if (nRow < 0)
                nRow = q.lastInsertId().toLongLong();
            return WriteDisc(nRow, content, !content.checks.empty());
        });
    return bDone ? disc.strDiscId : QString();
}

bool CLibraryDatabase::AddSession(const QString& strDiscId, const LIB_SESSION& session,
                                  const std::vector<LIB_FILE>& files)
{
    return OnKnownDisc(
        strDiscId,
        [&](qint64 nRow)
        {
            QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
            q.prepare(QStringLiteral("INSERT OR REPLACE INTO sessions(disc, number, date)"
                                     " VALUES (?, ?, ?)"));
            q.addBindValue(nRow);
            q.addBindValue(session.nNumber);
            q.addBindValue(Seconds(session.date).toLongLong());
            if (!q.exec())
                return Fail(q.lastError());
            if (!MarkSeen(nRow, false))
                return false;
            std::vector<LIB_FILE> inSession = files;
            for (LIB_FILE& file : inSession)
                file.nSession = session.nNumber;
            return DeleteFiles(nRow, session.nNumber) && InsertFiles(nRow, inSession);
        });
}

bool CLibraryDatabase::MarkErased(const QString& strDiscId)
{
    return OnKnownDisc(strDiscId,
                       [&](qint64 nRow)
                       {
                           QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
                           q.prepare(QStringLiteral("DELETE FROM sessions WHERE disc = ?"));
                           q.addBindValue(nRow);
                           if (!q.exec())
                               return Fail(q.lastError());
                           return MarkSeen(nRow, true) && DeleteFiles(nRow, std::nullopt);
                       });
}

bool CLibraryDatabase::RecordCheck(const QString& strDiscId, const LIB_CHECK& check)
{
    return OnKnownDisc(strDiscId, [&](qint64 nRow) { return InsertCheck(nRow, check); });
}

bool CLibraryDatabase::RestoreFromRecord(const LIB_RECORD& record)
{
    return InTransaction(
        [&]
        {
            QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
            for (const LIB_DISC_CONTENT& content : record.discs)
            {
                q.prepare(QStringLiteral(
                    "SELECT id, last_seen, record_date FROM discs WHERE disc_id = ?"));
                q.addBindValue(content.disc.strDiscId);
                if (!q.exec())
                    return Fail(q.lastError());
                qint64 nRow = -1;
                if (q.next())
                {
                    const bool bSeen = !q.value(1).isNull();
                    const QDateTime recordDate = Time(q.value(2));
                    if (bSeen || (recordDate.isValid() && recordDate >= record.date))
                        continue;
                    nRow = q.value(0).toLongLong();
                }
                if (nRow < 0)
                    q.prepare(QStringLiteral(
                        "INSERT INTO discs(disc_id, fingerprint, label, medium, capacity, erased,"
                        " last_seen, record_date) VALUES (:id, :fp, :label, :medium, :capacity,"
                        " :erased, NULL, :date)"));
                else
                    q.prepare(QStringLiteral(
                        "UPDATE discs SET disc_id = :id, fingerprint = :fp, label = :label,"
                        " medium = :medium, capacity = :capacity, erased = :erased,"
                        " last_seen = NULL, record_date = :date WHERE id = :row"));
                const LIB_DISC& disc = content.disc;
                q.bindValue(QStringLiteral(":id"), disc.strDiscId);
                q.bindValue(QStringLiteral(":fp"), disc.strFingerprint.isEmpty()
                                                       ? QVariant()
                                                       : QVariant(disc.strFingerprint));
                q.bindValue(QStringLiteral(":label"), Text(disc.strLabel));
                q.bindValue(QStringLiteral(":medium"), Text(disc.strMedium));
                q.bindValue(QStringLiteral(":capacity"), qint64(disc.nCapacity));
                q.bindValue(QStringLiteral(":erased"), disc.bErased);
                q.bindValue(QStringLiteral(":date"), Seconds(record.date));
                if (nRow >= 0)
                    q.bindValue(QStringLiteral(":row"), nRow);
                if (!q.exec())
                    return Fail(q.lastError());
                if (nRow < 0)
                    nRow = q.lastInsertId().toLongLong();
                if (!WriteDisc(nRow, content, true))
                    return false;
            }
            return true;
        });
}

std::optional<LIB_PLACES_ANSWER>
CLibraryDatabase::FindPlaces(const std::vector<LIB_CONTENT_QUERY>& queries)
{
    if (m_nState != LibraryState::Ready)
        return std::nullopt;
    const QSqlDatabase db = QSqlDatabase::database(m_strConnection, false);
    LIB_PLACES_ANSWER answer;
    answer.places.resize(queries.size());
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT md5, disc FROM files WHERE size = ?"));
    std::set<qint64> named;
    for (size_t i = 0; i < queries.size(); ++i)
    {
        const LIB_CONTENT_QUERY& query = queries[i];
        LIB_CONTENT_PLACES& places = answer.places[i];
        const QByteArray key = KeyBytes(query.strKey).toByteArray();
        q.bindValue(0, qint64(query.nSize));
        if (!q.exec())
        {
            Fail(q.lastError());
            return std::nullopt;
        }
        while (q.next())
        {
            places.bSizeOnDisc = true;
            if (!key.isEmpty() && q.value(0).toByteArray() == key)
                places.discs.push_back(q.value(1).toLongLong());
        }
        std::sort(places.discs.begin(), places.discs.end());
        places.discs.erase(std::unique(places.discs.begin(), places.discs.end()),
                           places.discs.end());
        named.insert(places.discs.begin(), places.discs.end());
    }
    if (named.empty())
        return answer;
    if (!q.exec(QStringLiteral("SELECT id, label FROM discs")))
    {
        Fail(q.lastError());
        return std::nullopt;
    }
    while (q.next())
    {
        const qint64 nDisc = q.value(0).toLongLong();
        if (named.count(nDisc))
            answer.labels[nDisc] = q.value(1).toString();
    }
    return answer;
}

std::optional<std::vector<LIB_FOUND>> CLibraryDatabase::Search(const LIB_SEARCH& search)
{
    if (m_nState != LibraryState::Ready)
        return std::nullopt;
    QString strSql = QStringLiteral(
        "SELECT d.disc_id, d.label, f.session, f.path, f.size, f.md5, f.modified, f.captured,"
        " t.picture FROM files f JOIN discs d ON d.id = f.disc"
        " LEFT JOIN thumbnails t ON t.file = f.id WHERE 1");
    if (!search.strName.isEmpty())
        strSql +=
            QStringLiteral(" AND f.id IN (SELECT rowid FROM file_names WHERE name GLOB :name)");
    if (search.capturedFrom.isValid())
        strSql += QStringLiteral(" AND f.captured >= :from");
    if (search.capturedTo.isValid())
        strSql += QStringLiteral(" AND f.captured <= :to");
    strSql += QStringLiteral(" ORDER BY f.captured, f.path, d.label LIMIT :limit");
    QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
    q.setForwardOnly(true);
    q.prepare(strSql);
    if (!search.strName.isEmpty())
        q.bindValue(QStringLiteral(":name"), ContainsPattern(search.strName));
    if (search.capturedFrom.isValid())
        q.bindValue(QStringLiteral(":from"), Seconds(search.capturedFrom));
    if (search.capturedTo.isValid())
        q.bindValue(QStringLiteral(":to"), Seconds(search.capturedTo));
    q.bindValue(QStringLiteral(":limit"), std::max(0, search.nLimit));
    if (!q.exec())
    {
        Fail(q.lastError());
        return std::nullopt;
    }
    std::vector<LIB_FOUND> found;
    while (q.next())
    {
        LIB_FOUND f;
        f.strDiscId = q.value(0).toString();
        f.strLabel = q.value(1).toString();
        f.file.nSession = q.value(2).toInt();
        f.file.strPath = q.value(3).toString();
        f.file.nSize = q.value(4).toULongLong();
        f.file.strKey = KeyText(q.value(5));
        f.file.modified = Time(q.value(6));
        f.file.captured = Time(q.value(7));
        f.file.thumbnail = q.value(8).toByteArray();
        found.push_back(std::move(f));
    }
    return found;
}

std::optional<std::vector<LIB_DISC_SUMMARY>> CLibraryDatabase::ListDiscs()
{
    if (m_nState != LibraryState::Ready)
        return std::nullopt;
    QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
    q.setForwardOnly(true);
    std::vector<LIB_DISC_SUMMARY> discs;
    std::map<qint64, size_t> rows;
    const auto fail = [&] { return Fail(q.lastError()), std::nullopt; };
    if (!q.exec(
            QStringLiteral("SELECT %1 FROM discs ORDER BY id").arg(QLatin1String(kDiscColumns))))
        return fail();
    while (q.next())
    {
        rows[q.value(0).toLongLong()] = discs.size();
        LIB_DISC_SUMMARY summary;
        summary.disc = DiscFrom(q);
        discs.push_back(std::move(summary));
    }
    if (!q.exec(QStringLiteral("SELECT disc, number, date FROM sessions ORDER BY disc, number")))
        return fail();
    while (q.next())
    {
        const auto it = rows.find(q.value(0).toLongLong());
        if (it != rows.end())
            discs[it->second].disc.sessions.push_back({q.value(1).toInt(), Time(q.value(2))});
    }
    if (!q.exec(QStringLiteral("SELECT disc, count(*), sum(size) FROM files GROUP BY disc")))
        return fail();
    while (q.next())
    {
        const auto it = rows.find(q.value(0).toLongLong());
        if (it == rows.end())
            continue;
        discs[it->second].nFiles = q.value(1).toInt();
        discs[it->second].nBytes = q.value(2).toULongLong();
    }
    if (!q.exec(QStringLiteral("SELECT disc, %1 FROM checks ORDER BY disc, date, id")
                    .arg(QLatin1String(kCheckColumns))))
        return fail();
    while (q.next())
    {
        const auto it = rows.find(q.value(0).toLongLong());
        if (it == rows.end())
            continue;
        discs[it->second].bChecked = true;
        discs[it->second].lastCheck = CheckFrom(q, 1, false);
    }
    return discs;
}

std::optional<std::vector<LIB_DISC_AGE>> CLibraryDatabase::DiscAges(const QDateTime& checkedBefore)
{
    if (m_nState != LibraryState::Ready)
        return std::nullopt;
    QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral(
            "SELECT d.disc_id, d.label, c.date, c.median_speed FROM discs d"
            " LEFT JOIN checks c ON c.disc = d.id WHERE d.erased = 0 ORDER BY d.id, c.date, c.id")))
    {
        Fail(q.lastError());
        return std::nullopt;
    }
    std::vector<LIB_DISC_AGE> ages;
    double dBestEarlier = 0, dLast = 0;
    const auto close = [&]
    {
        LIB_DISC_AGE& age = ages.back();
        age.bCheckDue = !age.lastCheck.isValid() || age.lastCheck < checkedBefore;
        age.bSpeedFell = dBestEarlier > 0 && dLast < dBestEarlier * kSpeedFellRatio;
        if (!age.bCheckDue && !age.bSpeedFell)
            ages.pop_back();
    };
    while (q.next())
    {
        const QString strDiscId = q.value(0).toString();
        if (ages.empty() || ages.back().strDiscId != strDiscId)
        {
            if (!ages.empty())
                close();
            ages.push_back({strDiscId, q.value(1).toString(), {}, false, false});
            dBestEarlier = dLast = 0;
        }
        if (q.value(2).isNull())
            continue;
        if (ages.back().lastCheck.isValid())
            dBestEarlier = std::max(dBestEarlier, dLast);
        ages.back().lastCheck = Time(q.value(2));
        dLast = q.value(3).toDouble();
    }
    if (!ages.empty())
        close();
    return ages;
}

std::optional<LIB_DISC_CONTENT> CLibraryDatabase::Disc(const QString& strDiscId)
{
    const std::optional<std::vector<LIB_DISC_SUMMARY>> discs = ListDiscs();
    if (!discs)
        return std::nullopt;
    const auto it =
        std::find_if(discs->begin(), discs->end(),
                     [&](const LIB_DISC_SUMMARY& s) { return s.disc.strDiscId == strDiscId; });
    if (it == discs->end())
        return std::nullopt;
    LIB_DISC_CONTENT content{it->disc, {}, {}};
    QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
        "SELECT f.session, f.path, f.size, f.md5, f.modified, f.captured, t.picture FROM files f"
        " JOIN discs d ON d.id = f.disc LEFT JOIN thumbnails t ON t.file = f.id"
        " WHERE d.disc_id = ? ORDER BY f.id"));
    q.addBindValue(strDiscId);
    if (!q.exec())
    {
        Fail(q.lastError());
        return std::nullopt;
    }
    while (q.next())
        content.files.push_back({q.value(1).toString(), q.value(0).toInt(),
                                 q.value(2).toULongLong(), KeyText(q.value(3)), Time(q.value(4)),
                                 Time(q.value(5)), q.value(6).toByteArray()});
    q.prepare(QStringLiteral("SELECT c.%1 FROM checks c JOIN discs d ON d.id = c.disc"
                             " WHERE d.disc_id = ? ORDER BY c.date, c.id")
                  .arg(QString::fromLatin1(kCheckColumns)
                           .replace(QLatin1String(", "), QLatin1String(", c."))));
    q.addBindValue(strDiscId);
    if (!q.exec())
    {
        Fail(q.lastError());
        return std::nullopt;
    }
    while (q.next())
        content.checks.push_back(CheckFrom(q, 0, true));
    return content;
}

std::optional<LIB_RECORD> CLibraryDatabase::MakeRecord()
{
    const std::optional<std::vector<LIB_DISC_SUMMARY>> discs = ListDiscs();
    if (!discs)
        return std::nullopt;
    LIB_RECORD record;
    record.date = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    const QSqlDatabase db = QSqlDatabase::database(m_strConnection, false);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    std::map<QString, size_t> rows;
    for (const LIB_DISC_SUMMARY& summary : *discs)
    {
        rows[summary.disc.strDiscId] = record.discs.size();
        record.discs.push_back({summary.disc, {}, {}});
    }
    if (!q.exec(QStringLiteral("SELECT d.disc_id, f.session, f.path, f.size, f.md5, f.modified,"
                               " f.captured FROM files f JOIN discs d ON d.id = f.disc"
                               " ORDER BY f.disc, f.id")))
    {
        Fail(q.lastError());
        return std::nullopt;
    }
    LIB_DISC_CONTENT* pContent = nullptr;
    QString strCurrent;
    while (q.next())
    {
        const QString strDiscId = q.value(0).toString();
        if (!pContent || strDiscId != strCurrent)
        {
            pContent = &record.discs[rows.at(strDiscId)];
            strCurrent = strDiscId;
        }
        pContent->files.push_back({q.value(2).toString(),
                                   q.value(1).toInt(),
                                   q.value(3).toULongLong(),
                                   KeyText(q.value(4)),
                                   Time(q.value(5)),
                                   Time(q.value(6)),
                                   {}});
    }
    if (!q.exec(QStringLiteral("SELECT d.disc_id, c.%1 FROM checks c JOIN discs d ON d.id = c.disc"
                               " ORDER BY c.disc, c.date, c.id")
                    .arg(QString::fromLatin1(kCheckColumns)
                             .replace(QLatin1String(", "), QLatin1String(", c.")))))
    {
        Fail(q.lastError());
        return std::nullopt;
    }
    while (q.next())
        record.discs[rows.at(q.value(0).toString())].checks.push_back(CheckFrom(q, 1, true));
    return record;
}
