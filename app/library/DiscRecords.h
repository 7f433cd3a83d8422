#pragma once
// Lumarch's own records on a disc, in its .lumarch folder: each session's record (the disc's id,
// which stays over its sessions, the session's number and date) and the library's record of all
// discs, compressed, from which a lost library is rebuilt. Also the fingerprint that recognises
// a disc another program wrote.

#include "LibraryTypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

struct LIB_SESSION_RECORD
{
    QString strDiscId;
    int nSession = 0;
    QDateTime date; // UTC, to the second

    bool operator==(const LIB_SESSION_RECORD&) const = default;
};

// The folder at the disc's root, and the names of one session's records in it.
inline constexpr const char* kLumarchDiscFolder = ".lumarch";
QString SessionRecordName(int nSession); // "session-003.json", as the burn names it
QString LibraryRecordName(int nSession); // "library-003.bin"
QString SessionRecordPath(int nSession); // "/.lumarch/session-003.json", as the disc lists it
QString LibraryRecordPath(int nSession); // "/.lumarch/library-003.bin"

// A new disc's id: random, so that two discs never share one.
QString NewDiscId();

QByteArray SessionRecordBytes(const LIB_SESSION_RECORD& record);
// nullopt when the bytes are not a session record this build reads.
std::optional<LIB_SESSION_RECORD> ParseSessionRecord(const QByteArray& bytes);

// The library's record, compressed; thumbnails are left out.
QByteArray LibraryRecordBytes(const LIB_RECORD& record);
// nullopt when the bytes are damaged or not a library record.
std::optional<LIB_RECORD> ParseLibraryRecord(const QByteArray& bytes);
// The record of one disc alone, for a disc too small to carry all of them; nullopt when
// record lacks it.
std::optional<LIB_RECORD> OneDiscRecord(const LIB_RECORD& record, const QString& strDiscId);
// Whether a record of nRecordBytes may go on a disc with nFreeBytes free: under 2% of it.
bool LibraryRecordFits(ULONGLONG nRecordBytes, ULONGLONG nFreeBytes);
// The library record a session of disc strDiscId carries: the whole library's when it fits in
// nFreeBytes, else this disc's alone; empty when record lacks the disc.
QByteArray LibraryRecordForDisc(const LIB_RECORD& record, const QString& strDiscId,
                                ULONGLONG nFreeBytes);
// The record as it will be once the session being burned is on the disc: the disc's entry
// (added when new) takes the session and its files, in place of any it had under that number.
void AddSessionToRecord(LIB_RECORD& record, const LIB_DISC& disc, const LIB_SESSION& session,
                        const std::vector<LIB_FILE>& files);

// What identifies a disc another program wrote: its first session's volume descriptor and tree.
struct DISC_FINGERPRINT_INPUT
{
    QString strVolumeId;
    QDateTime created; // the volume's creation time
    ULONGLONG nFirstSessionBlocks = 0;
    std::vector<std::pair<QString, ULONGLONG>> firstTree; // path and size of every file, any order
};

// 40 hex digits; the same for the same first session, whatever was appended after it.
QString DiscFingerprint(const DISC_FINGERPRINT_INPUT& input);
