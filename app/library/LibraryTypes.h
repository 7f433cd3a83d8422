#pragma once
// What the disc library keeps: discs with their sessions, the files on them, and the results of
// checking them. Plain values, shared by the database, its worker and the records on the discs.

#include "os/WinTypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

// A thumbnail larger than this is not kept: the library stays near 4 KB a photo.
constexpr int kLibraryThumbnailMaxBytes = 4096;

struct LIB_SESSION
{
    int nNumber = 0; // 1-based
    QDateTime date;  // UTC, to the second

    bool operator==(const LIB_SESSION&) const = default;
};

struct LIB_FILE
{
    QString strPath;  // disc path "/2024/03/a.jpg"
    int nSession = 0; // the session its data were written in
    ULONGLONG nSize = 0;
    QString strKey;       // content key: MD5, 32 lower-case hex digits; empty when unknown
    QDateTime modified;   // UTC, to the second
    QDateTime captured;   // invalid when the file has no capture date
    QByteArray thumbnail; // encoded picture, at most kLibraryThumbnailMaxBytes; empty for none

    bool operator==(const LIB_FILE&) const = default;
};

struct LIB_DISC
{
    QString strDiscId;      // stays the same over the disc's sessions
    QString strFingerprint; // DiscFingerprint() of its first session; empty when unknown
    QString strLabel;
    QString strMedium;       // "CD-R", "DVD+RW", ...
    ULONGLONG nCapacity = 0; // bytes
    bool bErased = false;
    QDateTime lastSeen; // invalid: known only from another disc's record, not seen since
    std::vector<LIB_SESSION> sessions; // by number

    bool operator==(const LIB_DISC&) const = default;
};

// One bar of a check's read-speed plot.
struct LIB_STRETCH
{
    DWORD nFirstBlock = 0;
    DWORD nBlocks = 0;
    double dMiBPerSecond = 0;
    bool bSlow = false;
    bool bMeasured = false;

    bool operator==(const LIB_STRETCH&) const = default;
};

struct LIB_CHECK
{
    QDateTime date;
    int nGood = 0;
    int nChanged = 0;
    int nUnreadable = 0;
    int nNoKey = 0;
    int nLostSessions = 0;
    bool bDamaged = false;
    std::vector<LIB_STRETCH> stretches; // in block order

    bool operator==(const LIB_CHECK&) const = default;
    // The median speed of the stretches that were read; 0 when none was.
    double MedianSpeed() const;
};

// A disc with everything on it: what one change of the library writes, and what a record holds.
struct LIB_DISC_CONTENT
{
    LIB_DISC disc;
    std::vector<LIB_FILE> files;
    std::vector<LIB_CHECK> checks; // oldest first

    bool operator==(const LIB_DISC_CONTENT&) const = default;
};

// The library's record of all discs, written into each session; thumbnails stay out of it.
struct LIB_RECORD
{
    QDateTime date; // when it was made: the newest record found wins
    std::vector<LIB_DISC_CONTENT> discs;
};

// ---- Questions and answers -------------------------------------------------------------------

// A file of the source whose backups are asked for.
struct LIB_CONTENT_QUERY
{
    ULONGLONG nSize = 0;
    QString strKey; // empty while its MD5 is not known yet
};

struct LIB_CONTENT_PLACES
{
    // Some disc holds a file of this size: worth reading the MD5 when the key is not known.
    bool bSizeOnDisc = false;
    std::vector<qint64> discs; // discs holding the same content (size and MD5), ascending
};

struct LIB_PLACES_ANSWER
{
    std::vector<LIB_CONTENT_PLACES> places; // one per query, in the order asked
    std::map<qint64, QString> labels;       // the label of every disc named in places

    // How many of the files are on at least nMinDiscs discs ("1,203 of 1,250 on disc").
    int CountOnDiscs(int nMinDiscs = 1) const;
    // The labels of the discs that hold file i, in disc order.
    QStringList DiscLabels(size_t i) const;
};

struct LIB_SEARCH
{
    QString strName;        // part of the file name, any case; empty: every name
    QDateTime capturedFrom; // invalid: no lower bound
    QDateTime capturedTo;   // invalid: no upper bound (inclusive)
    int nLimit = 500;
};

struct LIB_FOUND
{
    QString strDiscId;
    QString strLabel;
    LIB_FILE file;
};

struct LIB_DISC_SUMMARY
{
    LIB_DISC disc;
    int nFiles = 0;
    ULONGLONG nBytes = 0;
    bool bChecked = false;
    LIB_CHECK lastCheck; // without its stretches; valid when bChecked
};

// A disc that is due for a check, or whose reading got slower.
struct LIB_DISC_AGE
{
    QString strDiscId;
    QString strLabel;
    QDateTime lastCheck; // invalid: never checked
    bool bCheckDue = false;
    bool bSpeedFell = false;
};
