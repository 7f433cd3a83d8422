#pragma once
// Which disc of the library is in a drive: the disc id its sessions' own records carry, or, for a
// disc without them (written by another program or before the records), the fingerprint of its
// first session. Read on a worker; the library's discs are then matched against it.

#include "library/LibraryTypes.h"
#include "brenix/BrenixTypes.h"
#include "library/DiscRecords.h"
#include "morvane/DiscSessions.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <optional>
#include <vector>

class CFileNode;
struct DISC_CHECK_RESULT;

struct LIB_DISC_IDENTITY
{
    QString strDiscId;      // from a session record; empty when the disc has none
    QString strFingerprint; // DiscFingerprint of the first session; empty when it has none
};

// The identity of the disc in dev, read with the drive held: BX_OK, or the drive's error (no
// disc ...), BX_ERR_MEDIUM for a disc without a readable session, BX_ABORTED.
int ProbeLibraryDisc(brenix::BX_DEVICE_TYPE dev, LIB_DISC_IDENTITY* pIdentity,
                     const std::atomic_bool* pCancel = nullptr);

// What the fingerprint is made of: the first session's volume descriptor (2048 bytes of an ISO
// 9660 primary volume descriptor) and the files whose data that session wrote.
DISC_FINGERPRINT_INPUT FingerprintInput(const morvane::DiscSessionsContent& content,
                                        const QByteArray& volumeDescriptor);

// The newest session record file of the disc ("/.lumarch/session-NNN.json"); null when none.
const morvane::DiscSessionFile* NewestSessionRecord(const morvane::DiscSessionsContent& content);

// What the library learns of a disc as it is read in.
struct LIB_DISC_READ
{
    // Its sessions and files. The id is the one its session records carry (bRecorded), else
    // "fp:" and the fingerprint (a new one when the disc has none).
    LIB_DISC_CONTENT content;
    bool bRecorded = false;
    std::optional<LIB_RECORD> record; // the newest library record the disc carries
    int nSessions = 0;                // on the disc, lost ones too
};

// Reads the disc in dev (the drive not held) for the library: strLabel (empty: the newest
// volume's name), strMedium and nCapacity as the disc load found them; pDiscRoot (may be null) the
// disc's tree as read in, whose keys stand in for the MD5s a file's own tree lacks. BX_OK, or as
// ProbeLibraryDisc.
int ReadLibraryDisc(brenix::BX_DEVICE_TYPE dev, const QString& strLabel, const QString& strMedium,
                    ULONGLONG nCapacity, const CFileNode* pDiscRoot, LIB_DISC_READ* pRead,
                    const std::atomic_bool* pCancel = nullptr);

// A check's result as the library keeps it.
LIB_CHECK LibraryCheck(const DISC_CHECK_RESULT& result, const QDateTime& date);

// The library's disc that is the one identified: same disc id, else the same fingerprint; an
// erased disc is no longer the one it was. Empty when none.
QString MatchLibraryDisc(const LIB_DISC_IDENTITY& identity,
                         const std::vector<LIB_DISC_SUMMARY>& discs);
