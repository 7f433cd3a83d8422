#pragma once
// The disc-load worker: one run reads the disc in the writer into the compilation as on-disc
// entries, or, when the drive is empty, clears the marks of the last disc. After a burn the new
// entries are on the burned disc: they go with it when it is out, and when it is back they come
// in again as that disc's own entries, never as names that clash with it. The run is a
// state machine: NextDiscLoadStep gives the step after each one from what the steps found, and
// Run carries out the steps against the burn engine and the disc library.
//
// The run goes on the worker thread; what the window must do on the way (the writer controls,
// the loading window, the conflict question of a merge) it asks of its host, whose
// implementation in the disc controller posts or sends messages to the window thread. What
// follows the run (the capacity display, the insert-disc question, the destination fill and the
// marking worker) is done once the run has ended, from DISC_LOAD_OUTCOME. The controller hands
// the run a copy of its DISC_STATUS and takes the run's copy back with the outcome, so the
// window thread never reads what the worker is writing.

#include "BurnOrder.h"
#include "CCompilationAdder.h"
#include "LibraryDiscProbe.h"
#include "SourceMarking.h"
#include "brenix/BrenixTypes.h"
#include "morvane/MorvaneTypes.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CFileNode;
class ContentKeyCache;

// What is known about the disc in the chosen writer (the disc controller keeps it).
struct DISC_STATUS
{
    DISC_STATUS() = default;
    // A copy carries the burn state's value at the time.
    DISC_STATUS(const DISC_STATUS& other) { *this = other; }
    DISC_STATUS& operator=(const DISC_STATUS& other);

    brenix::BX_DEVICE_TYPE m_writer = -1;
    bool m_bDiscLoaded = false;     // the disc's contents are in the compilation
    bool m_bDiscUnreadable = false; // the last read failed; not read again until a change
    bool m_bDiscDamaged = false;    // read, but its file system is damaged: never written
    bool m_bDiscErasable = false;   // data on a rewritable medium: the user may erase it
    brenix::MMC_MEDIUM_TYPE m_nMediumType = 0; // the medium's profile as last read; 0 unknown
    morvane::ZEL_FILE_SYSTEM_TYPE m_fileSystem = morvane::ZEL_FS_ISO_JOLIET_RR;
    int m_nDiscValue = -1;
    QString m_strDiscLabel;
    // BurnState: the burn command sets it, a disc read takes up a burn that has ended.
    std::atomic_int m_nBurnState{BURN_IDLE};
    DWORD m_dwCapacity = 0; // sectors; 0 until known
    DWORD m_dwUsed = 0;     // sectors used on the disc
    // The disc as the library knows it: its id (empty until known) and its sessions.
    QString m_strDiscId;
    int m_nSessions = 0;
};

enum class DiscLoadStep
{
    Begin,
    Lock,        // LockUnit, writer controls off, the disc figures reset
    Probe,       // IsDiscPresent, and the capacity of a present disc
    JustBurned,  // the burn's entries are on its disc: they leave with the disc's other entries
    ReadInfo,    // DISC_FULL_INFO and its disc class
    Explore,     // the loading window, ExpolerDisc, the keys of files without one
    Merge,       // the used sectors, the disc's tree merged as on-disc entries
    Unreadable,  // remembered as unreadable
    CloseRead,   // the loading window hidden
    NoDisc,      // the drive is empty
    Clearing,    // the default capacity; the marks of the last disc cleared
    FixCapacity, // a capacity of 0 counts as the default
    Unlock,      // LockUnit off, writer controls on
    Finish,      // the outcome
    Done,
};

// What the steps found so far.
struct DISC_LOAD_FACTS
{
    bool bSkip = false;       // loaded or unreadable already
    bool bPresent = false;    // a medium lies in the drive
    bool bInfoRead = false;   // DISC_FULL_INFO read, disc class 1, 10 or 20
    bool bExplored = false;   // ExpolerDisc succeeded
    bool bJustBurned = false; // m_nBurnState was BURN_BURNED
    bool bCancelled = false;
};

DiscLoadStep NextDiscLoadStep(DiscLoadStep nStep, const DISC_LOAD_FACTS& facts);

struct DISC_LOAD_OUTCOME
{
    bool bRan = false;               // false: nothing to do (loaded or unreadable already)
    bool bJustBurned = false;        // the run took over a burn that had ended: no capacity check
    bool bRefill = false;            // the destination pane must be filled again
    std::optional<MarkMode> marking; // the marking worker's run to follow; none: no run
    int nReadResult = 0;             // ExpolerDisc's result (or the key reading's), for tests
    // What the disc read in tells the library; none without a library or a readable disc.
    std::optional<LIB_DISC_READ> library;
};

class IDiscLoadHost
{
public:
    virtual ~IDiscLoadHost() = default;
    // Eject (1020) and the writer list (1012).
    virtual void EnableWriterControls(bool bEnable) = 0;
    // The destination pane's loading window.
    virtual void ShowLoading(bool bShow) = 0;
    // Reading the files of a disc without recorded MD5s: bytes read of all.
    virtual void KeyProgress(ULONGLONG nDone, ULONGLONG nTotal) = 0;
    // A name conflict of the merge (CFileConflictDlg in mode 2).
    virtual CONFLICT_ANSWER AskConflict(const CONFLICT_QUESTION& question) = 0;
    // Makes fnChange, a change of the compilation tree (the merge, the marks of a burn that has
    // ended), on the thread that reads the tree, and returns once it is made.
    virtual void ChangeCompilation(const std::function<void()>& fnChange) = 0;
};

class CDiscLoad
{
public:
    CDiscLoad(DISC_STATUS& status, CFileNode* pCompilation, CONFLICT_MEMORY& memory,
              IDiscLoadHost& host);

    // One run; bCancel stops reading keys and leaves the disc unread (not loaded).
    DISC_LOAD_OUTCOME Run(const std::atomic_bool& bCancel);
    // Where the burned entries' source files get their keys: the MD5s the burn recorded, read
    // with the burned disc, so that their bytes are never hashed again. May be null.
    void SetKeyCache(ContentKeyCache* pKeys) { m_pKeys = pKeys; }
    // Whether a disc read in is read for the library too (DISC_LOAD_OUTCOME::library).
    void SetLibraryRead(bool bRead) { m_bLibraryRead = bRead; }

    // The steps the last run went through, in order.
    const std::vector<DiscLoadStep>& GetTrace() const { return m_trace; }

private:
    void Perform(DiscLoadStep nStep, DISC_LOAD_FACTS& facts, const std::atomic_bool& bCancel);
    void DoExplore(DISC_LOAD_FACTS& facts, const std::atomic_bool& bCancel);
    void DoMerge();
    void DoJustBurned();
    // Gives the key cache the recorded MD5s of the burned files found on the disc just read.
    void KeepBurnedKeys();
    static int OnKeyProgress(void* pContext, ULONGLONG nDone, ULONGLONG nTotal);

    DISC_STATUS& m_status;
    CFileNode* m_pCompilation;
    CONFLICT_MEMORY& m_memory;
    IDiscLoadHost& m_host;
    DISC_LOAD_OUTCOME m_outcome;
    brenix::DISC_FULL_INFO m_info;
    std::unique_ptr<CFileNode> m_pDiscRoot;
    QString m_strLabel;
    const std::atomic_bool* m_pCancel = nullptr;
    std::vector<DiscLoadStep> m_trace;
    ContentKeyCache* m_pKeys = nullptr;
    bool m_bLibraryRead = false;
    // The new files of the burn that has ended: their place in the tree and their source's
    // version as it was added.
    struct BURNED_FILE
    {
        QStringList names; // from the root down
        QString strSource;
        ULONGLONG nSize = 0;
        FILETIME ftWrite{};
    };
    std::vector<BURNED_FILE> m_burned;
};
