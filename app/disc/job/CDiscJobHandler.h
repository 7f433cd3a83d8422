#pragma once
// What a disc command asks the user, and what it shows that needs the user's eyes: the window
// answers with its dialogs, a test with scripted answers. A command runs its job through the
// handler's WatchJob, so the job's progress frame is the handler's too.

#include "brenix/BrenixTypes.h"

#include <QString>

class CDiscJob;
class CFileNode;
enum class RestoreConflict; // DiscRestore.h

// What the insert-disc question asks for.
enum class InsertDiscMode
{
    None = 0,
    Blank = 0x1007,       // a blank disc; the tray is opened first
    AnyWritable = 0x1015, // no disc, or none that can be written
    NoSpace = 0x1018,     // the compilation does not fit: nothing to insert, a note
};

class CDiscJobHandler
{
public:
    virtual ~CDiscJobHandler() = default;

    // The compilation's new files' sources are looked for, the search shown; false when one is
    // missing (and was named to the user) or the user stopped the search.
    virtual bool CheckSources(CFileNode* pCompilation) = 0;
    // Asks for another disc in writer; returns when the user is done, whether one came or not.
    virtual void InsertDisc(brenix::BX_DEVICE_TYPE writer, InsertDiscMode nMode) = 0;
    // The disc holds data but can be erased: whether it is to be erased before the burn.
    virtual bool ConfirmEraseFirst() = 0;
    // Erases the disc in writer, the erase shown; true when it was erased.
    virtual bool EraseDisc(brenix::BX_DEVICE_TYPE writer) = 0;
    // The disc has no room for the session's recovery data as well as its files: whether to
    // burn without it. A handler that does not ask burns nothing.
    virtual bool ConfirmBurnWithoutRecovery() { return false; }
    // The name of the disc about to be burned: offered in strName, given back in it; false
    // when the user cancelled.
    virtual bool AskDiscName(QString& strName) = 0;
    // Whether a running job is to be stopped; nQuestion is the question's string id.
    virtual bool ConfirmCancel(UINT nQuestion) = 0;
    // A file the restore is to write exists at strLocalPath (strDiscPath its source on the
    // disc): replace it, keep both, skip it or cancel the restore; *pbForAll set makes the
    // answer hold for the rest of the restore.
    virtual RestoreConflict AskRestoreConflict(const QString& strLocalPath,
                                               const QString& strDiscPath, bool* pbForAll) = 0;
    // Starts job and shows it until it has finished; returns after its finished signal.
    virtual void WatchJob(CDiscJob& job) = 0;
    // The burn's result note: the outcome code and the lines after its message.
    virtual void ShowBurnOutcome(brenix::BX_DEVICE_TYPE writer, int nOutcome,
                                 const QString& strDetail) = 0;
};
