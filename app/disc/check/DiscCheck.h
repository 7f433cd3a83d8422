#pragma once
// Checking an old disc: every file of every session read back and held against the MD5 the
// disc recorded for it, with the read speed over the disc's surface. QtCore only (library
// lumarch_disccheck, include "DiscCheck.h"), so the program and lumarch-check share it.

#include "brenix/BrenixTypes.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

enum class DiscFileState
{
    Good,
    Changed,
    Unreadable,
    NoKey,    // no recorded MD5: read, but nothing to hold it against
    Repaired, // sectors lost or wrong, every one rebuilt from its session's recovery data
};

struct DISC_CHECK_FILE
{
    QString strPath;  // disc path "/2024/03/a.jpg"
    int nSession = 0; // 1-based session the file's data was written in
    DiscFileState nState = DiscFileState::Good;
    ULONGLONG nSize = 0;
    ULONGLONG nUnreadableBytes = 0; // bytes that could not be read (Unreadable, Repaired)
    bool bRecoveryFile = false;     // a session's recovery data, checked by its own CRCs
};

// The recovery data of a session, as the check found it.
struct DISC_RECOVERY_SESSION
{
    int nSession = 0;           // 1-based, the session whose blocks it protects
    bool bUsable = false;       // its file could be read (else nothing of the session repairs)
    DWORD nMargin = 0;          // sectors the session could lose more before a file is lost
    DWORD nRepaired = 0;        // sectors rebuilt
    DWORD nLost = 0;            // sectors lost for good
    DWORD nLostFileSectors = 0; // sectors of the recovery file itself lost or wrong
};

struct DISC_READ_STRETCH // one bar of the read-speed plot
{
    DWORD nFirstBlock = 0;
    DWORD nBlocks = 0;
    double dMiBPerSecond = 0; // 0 when the stretch could not be read
    bool bSlow = false;       // well below the disc's typical speed, or read errors
    bool bMeasured = false;   // file data lie in it (else there was nothing to read)
};

// A session the disc should hold whose files could not be listed, so not checked.
struct DISC_LOST_SESSION
{
    enum class Why
    {
        NoHead,  // its volume descriptor cannot be read
        NoTree,  // its tree cannot be read
        Looped,  // its tree leads back into itself
        PastEnd, // the disc ends before it
    };
    int nSession = 0;
    DWORD nFirstBlock = 0;
    DWORD nBlocks = 0; // the blocks it should fill (more than one session may have been there)
    Why nWhy = Why::NoHead;
};

struct DISC_CHECK_RESULT
{
    int nSessions = 0;                           // lost ones too
    std::vector<DISC_LOST_SESSION> lostSessions; // in block order
    std::vector<DISC_CHECK_FILE> files;          // every file of every session
    std::vector<DISC_READ_STRETCH> stretches;    // in block order, kDiscCheckStretches of them
    std::vector<DISC_RECOVERY_SESSION> recovery; // sessions with recovery data, in block order
    ULONGLONG nBytesRead = 0;
    bool bCancelled = false;
    bool bDamaged = false; // a tree fails its own checks (read anyway), or sessions are lost
    double dSeconds = 0;   // time spent reading

    int Count(DiscFileState n) const;
    // Nothing Changed or Unreadable, and a sound file system: a damaged tree may have dropped
    // files or their MD5s, a lost session its files.
    bool AllGood() const;
    // The smallest margin of the sessions with recovery data; -1 when none has any.
    long long Margin() const;
};

// Bars of the read-speed plot (fewer on a disc with fewer data blocks).
constexpr int kDiscCheckStretches = 64;

class CDiscCheck
{
public:
    // nDone/nTotal in bytes; called from the worker thread.
    using Progress = std::function<void(ULONGLONG nDone, ULONGLONG nTotal)>;

    CDiscCheck();
    ~CDiscCheck();
    CDiscCheck(const CDiscCheck&) = delete;
    CDiscCheck& operator=(const CDiscCheck&) = delete;

    // Reads every file of every session on the disc in dev and checks it against its recorded
    // MD5, and each session's protected range against its recovery data: a file whose bad
    // sectors all rebuild is Repaired; never writes. 0, 0x61 when cancelled (result holds what was
    // checked), or an engine error (no disc 0x1015, unreadable disc ...). A blank disc gives 0 and
    // no sessions. The tray stays locked while it reads; the caller must not hold a drive session
    // on dev.
    int Run(brenix::BX_DEVICE_TYPE dev, const std::atomic_bool& bCancel, Progress progress);
    const DISC_CHECK_RESULT& GetResult() const;

private:
    DISC_CHECK_RESULT m_result;
};

// The result as text (what lumarch-check prints; one line per changed/unreadable file with its
// session, totals, and the speed plot as text). English, fixed format.
QString FormatDiscCheckReport(const DISC_CHECK_RESULT& result);
