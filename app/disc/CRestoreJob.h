#pragma once
// The restore as a disc job: CDiscRestore's run on the job's worker, reporting bytes written of
// the total with the file being read (phase Restoring, cancellable). A file that exists in the
// target is put to the handler's AskRestoreConflict on the job's thread while the worker waits
// (without a handler it is skipped). Succeeded when every file came back whole or was skipped;
// Cancelled; Failed with nError BX_ERR_READ when a file did not come back whole (GetResults
// names each, strFailedFile the first), or the engine's error when the disc cannot be read.
// nCode is the run's code as CDiscRestore::Run gives it.

#include "CDiscJob.h"
#include "DiscRestore.h"
#include "brenix/BrenixTypes.h"

#include <vector>

class CDiscJobHandler;

class CRestoreJob : public CDiscJob
{
    Q_OBJECT

public:
    // pHandler, when given, outlives the job.
    CRestoreJob(brenix::BX_DEVICE_TYPE dev, std::vector<RESTORE_ITEM> items,
                const QString& strTargetFolder, CDiscJobHandler* pHandler,
                QObject* pParent = nullptr);
    ~CRestoreJob() override;

    // What became of each file; complete once finished has come.
    const std::vector<RESTORE_FILE_RESULT>& GetResults() const { return m_restore.GetResults(); }

protected:
    DISC_JOB_RESULT Run(const std::atomic_bool& bCancel) override;

private:
    // On the worker: the handler's answer, asked on the job's thread.
    RestoreConflict Ask(const QString& strLocalPath, const QString& strDiscPath, bool* pbForAll);

    const brenix::BX_DEVICE_TYPE m_dev;
    const std::vector<RESTORE_ITEM> m_items;
    const QString m_strTarget;
    CDiscJobHandler* const m_pHandler;
    CDiscRestore m_restore;
};
