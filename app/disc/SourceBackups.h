#pragma once
// What of the source pane is already on some disc of the library: each photo or video with the
// discs that hold its content, each folder and timeline group with how many of its files are on
// a disc. A file is matched by size first; only a file whose size some disc holds gets its
// content key made (through the key cache, on a worker), and is then matched by key. The window
// thread only hands the items over and takes the marks back: file facts and keys are read on
// the worker, the library answers on its own thread.

#include "framework/CMessageTarget.h"
#include "os/WinTypes.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class CDiscLibrary;
class ContentKeyCache;
struct LIB_PLACES_ANSWER;

// A source item whose backups are asked for.
struct BACKUP_ITEM
{
    int nIndex = -1;
    QString strPath;
    INT nType = 0;       // media item type
    QStringList members; // a timeline group's files; a folder's are listed on the worker
};

// What the pane shows of an item's backups.
struct BACKUP_MARK
{
    int nIndex = -1;
    QString strPath;
    INT nType = 0;
    int nDiscs = 0;      // a photo or video: the library discs holding its content
    int nOnDisc = 0;     // a folder or group: its files on at least one disc
    int nFiles = 0;      // a folder or group: its photos and videos
    QStringList labels;  // a photo or video: the names of those discs
    bool bFinal = false; // the lookup's last round: every key it needed was made
};

// A file the last lookup asked for.
struct BACKUP_FILE
{
    QString strPath;
    ULONGLONG nSize = 0;
    int nDiscs = 0;
    bool bInFolder = false; // listed from a folder item, not shown itself
};

// "On 2 discs: Holidays 2024, Backup 7"; empty for no disc.
QString BackupDiscsText(const QStringList& labels);
// "1,203 of 1,250 on disc"; empty for a folder without photos or videos.
QString BackupCountText(int nOnDisc, int nFiles);

class CSourceBackups : public QObject, public CMessageTarget
{
    Q_OBJECT

public:
    using Receiver = std::function<void(const std::vector<BACKUP_MARK>& marks)>;

    // library and keys outlive this object; fnReceive hears each round of marks on this
    // object's thread (first from sizes and known keys, then once the missing keys are made).
    CSourceBackups(CDiscLibrary& library, ContentKeyCache& keys, Receiver fnReceive,
                   QObject* pParent = nullptr);
    ~CSourceBackups() override;

    // Looks the items up, the earlier run given up.
    void Start(std::vector<BACKUP_ITEM> items);
    void Stop();
    bool IsRunning() const { return m_bRunning; }
    // The files of the last lookup that ended, with the discs holding each; each once, in item
    // order. Empty while a lookup runs.
    std::vector<BACKUP_FILE> Files() const;

protected:
    // The worker's rounds, as messages: wParam the run they belong to.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct RUN;
    void Ask(const std::shared_ptr<RUN>& pRun);
    void OnAnswer(const std::shared_ptr<RUN>& pRun, const LIB_PLACES_ANSWER& answer);
    void Finish(const std::shared_ptr<RUN>& pRun);
    void Join();

    CDiscLibrary& m_library;
    ContentKeyCache& m_keys;
    Receiver m_fnReceive;
    std::shared_ptr<RUN> m_pRun;
    WPARAM m_nRun = 0; // m_pRun's number: a late message of an earlier run is dropped
    std::thread m_worker;
    bool m_bRunning = false;
};

// ---- Filling the next disc -------------------------------------------------------------------

struct FILL_CANDIDATE
{
    QString strPath;
    ULONGLONG nSize = 0;
    INT nType = 0;       // media item type
    ULONGLONG nDate = 0; // capture date as yyyymmdd, 0 when unknown (after every dated one)
    int nDiscs = 0;      // library discs that hold it
};

struct FILL_CHOICE
{
    QStringList paths;    // oldest first
    ULONGLONG nBytes = 0; // their data
    DWORD nBlocks = 0;    // what they take on the disc, directories counted
    int nLeftFiles = 0;   // candidates that wait for the next disc
    ULONGLONG nLeftBytes = 0;
};

// The blocks a set of new files takes on a disc: each file's data in whole blocks and its
// entries in the two directory trees (ISO 9660 and Joliet), with the directory of a folder each.
DWORD FillBlocks(ULONGLONG nDataBlocks, int nFiles, qsizetype nNameChars);

// The candidates on fewer than nMinDiscs discs, oldest capture date first (then by path), taken
// while they fit into nFreeBlocks; the first that does not fit ends the choice, so the disc holds
// an unbroken stretch of time and the rest goes on the next one.
FILL_CHOICE ChooseNextDiscFill(std::vector<FILL_CANDIDATE> candidates, DWORD nFreeBlocks,
                               int nMinDiscs = 1);
