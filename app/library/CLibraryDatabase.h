#pragma once
// The disc library's database: one SQLite file through Qt SQL, in WAL mode, with a schema
// version that migrations bring up to date. Synchronous and bound to the thread that uses it
// (Qt SQL's connections are): the program reaches it through CDiscLibrary's worker only.
// Every change of a disc is one transaction; every value goes in as a bound parameter.

#include "LibraryTypes.h"

#include <QString>

#include <optional>

enum class LibraryState
{
    Closed, // not opened yet
    Ready,
    Damaged,    // not a library, or its contents are broken
    Unreadable, // the file or its folder cannot be opened, read or written
    Locked,     // another program holds it
    Newer,      // made by a newer Lumarch: left as it is
};

class CLibraryDatabase
{
public:
    // The schema this build writes; older files are migrated on opening.
    static constexpr int kSchemaVersion = 1;

    explicit CLibraryDatabase(QString strPath, int nBusyTimeoutMs = 2000);
    ~CLibraryDatabase();
    CLibraryDatabase(const CLibraryDatabase&) = delete;
    CLibraryDatabase& operator=(const CLibraryDatabase&) = delete;

    // Opens (creating the file and its folder when missing) and migrates; again after a failure.
    LibraryState Open();
    void Close();
    LibraryState State() const { return m_nState; }
    const QString& Path() const { return m_strPath; }
    // The user's text for the state; empty when Ready or Closed.
    QString Message() const;

    // Every change below is one transaction: all of it is kept or none. False when it failed;
    // State() then says why.

    // The disc as read or burned: its sessions and files replace what the library had of it.
    // It is matched by its id, else by its fingerprint (a disc that comes back is not added
    // twice). lastSeen invalid: now. The disc's id as the library keeps it, empty on failure.
    QString RecordDisc(const LIB_DISC_CONTENT& content);
    // A session appended to a disc the library knows; files of that session it had go.
    bool AddSession(const QString& strDiscId, const LIB_SESSION& session,
                    const std::vector<LIB_FILE>& files);
    // The disc was blanked: nothing on it counts as a backup any more.
    bool MarkErased(const QString& strDiscId);
    bool RecordCheck(const QString& strDiscId, const LIB_CHECK& check);
    // Entries of a record read from a disc: each disc the library lacks, or knows only from an
    // older record, takes the record's entry, marked as not seen since. Discs seen themselves
    // keep what they told.
    bool RestoreFromRecord(const LIB_RECORD& record);

    std::optional<LIB_PLACES_ANSWER> FindPlaces(const std::vector<LIB_CONTENT_QUERY>& queries);
    std::optional<std::vector<LIB_FOUND>> Search(const LIB_SEARCH& search);
    std::optional<std::vector<LIB_DISC_SUMMARY>> ListDiscs();
    // Discs (not erased) last checked before checkedBefore or never, or whose last check read
    // markedly slower than an earlier one.
    std::optional<std::vector<LIB_DISC_AGE>> DiscAges(const QDateTime& checkedBefore);
    // Everything but the thumbnails, dated now.
    std::optional<LIB_RECORD> MakeRecord();
    // One disc with its files and thumbnails; nullopt too when the library does not know it.
    std::optional<LIB_DISC_CONTENT> Disc(const QString& strDiscId);

private:
    bool Exec(const QString& strSql);
    bool Migrate(int nFrom);
    bool Fail(const class QSqlError& error);
    std::optional<qint64> FindDisc(const QString& strDiscId);
    bool WriteDisc(qint64 nRow, const LIB_DISC_CONTENT& content, bool bWithChecks);
    bool DeleteFiles(qint64 nRow, std::optional<int> nSession);
    bool InsertFiles(qint64 nRow, const std::vector<LIB_FILE>& files);
    bool InsertCheck(qint64 nRow, const LIB_CHECK& check);
    // The disc seen now, erased or written to.
    bool MarkSeen(qint64 nRow, bool bErased);
    template <class F>
    bool InTransaction(F&& fnWork);
    // fnWork(the disc's row) in one transaction; false when the library does not know the disc.
    template <class F>
    bool OnKnownDisc(const QString& strDiscId, F&& fnWork);

    QString m_strPath;
    QString m_strConnection;
    int m_nBusyTimeoutMs;
    LibraryState m_nState = LibraryState::Closed;
};
