#pragma once
// Bringing files back from a disc into a local folder, also from a disc that is starting to
// fail: what can be read is saved, and what could not is reported by name. QtCore only
// (library lumarch_disccheck, include "DiscRestore.h").

#include "brenix/BrenixTypes.h"

#include <QString>

#include <atomic>
#include <functional>
#include <vector>

struct RESTORE_ITEM // what the user ticked
{
    QString strDiscPath; // "/2024/03" or "/2024/03/a.jpg"
    bool bFolder = false;
};

enum class RestoreConflict // asked per existing file
{
    Replace,
    KeepBoth,
    Skip,
    Cancel,
};

struct RESTORE_FILE_RESULT
{
    QString strDiscPath;
    QString strLocalPath;
    enum class Outcome
    {
        Restored,
        Skipped,
        Partial,     // written without the bytes the disc did not deliver (see nLostBytes)
        Failed,      // nothing written (not on the disc, the target cannot be written ...)
        KeyMismatch, // written, but the copy does not give the MD5 the disc recorded
        NoRoom,      // nothing written: the target has not the room (nNeededBytes, nFreeBytes)
    } nOutcome = Outcome::Failed;
    // Partial: bytes that stayed unreadable after the retries, written as zeros, and those that
    // lie past the end of the medium, not written at all (nPastEndBytes of them): a file whose
    // record claims more than the disc holds is not padded out to its claimed size.
    ULONGLONG nLostBytes = 0;
    ULONGLONG nPastEndBytes = 0;
    ULONGLONG nNeededBytes = 0;
    ULONGLONG nFreeBytes = 0;
};

class CDiscRestore
{
public:
    using Progress = std::function<void(ULONGLONG nDone, ULONGLONG nTotal, const QString& strPath)>;
    // Called on the worker when strLocalPath exists; blocks until the user answers (the restore
    // job asks its handler). bForAll: apply to the rest.
    using Asker = std::function<RestoreConflict(const QString& strLocalPath,
                                                const QString& strDiscPath, bool* pbForAll)>;

    // Copies the items (folders recursively) from the disc in dev into strTargetFolder, keeping
    // names, folder structure below the item and the files' dates; symbolic links come back as
    // links, never followed; checks each copy against the recorded MD5; retries unreadable
    // stretches a few times, then writes what it could (zeros for the lost part, the file named
    // with its lost bytes) and goes on. Also from a damaged disc. A file the target has no room
    // for is left out and named. Writes nothing outside strTargetFolder, whatever links it
    // holds; never writes to the disc, never overwrites without the asker's Replace.
    // 0 when every file was restored whole (or skipped), 0x61 when cancelled (by bCancel or the
    // asker), BX_ERR_READ when some file is Partial, Failed or KeyMismatch (see GetResults), or
    // an engine error when the disc cannot be read at all.
    int Run(brenix::BX_DEVICE_TYPE dev, const std::vector<RESTORE_ITEM>& items,
            const QString& strTargetFolder, const std::atomic_bool& bCancel, Progress progress,
            Asker ask);
    const std::vector<RESTORE_FILE_RESULT>& GetResults() const;

private:
    std::vector<RESTORE_FILE_RESULT> m_results;
};
