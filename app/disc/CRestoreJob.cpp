#include "CRestoreJob.h"

#include "CDiscCheckJob.h"
#include "CDiscJobHandler.h"

#include <algorithm>

CRestoreJob::CRestoreJob(brenix::BX_DEVICE_TYPE dev, std::vector<RESTORE_ITEM> items,
                         const QString& strTargetFolder, CDiscJobHandler* pHandler,
                         QObject* pParent)
    : CDiscJob(pParent), m_dev(dev), m_items(std::move(items)), m_strTarget(strTargetFolder),
      m_pHandler(pHandler)
{
}

CRestoreJob::~CRestoreJob()
{
    // The worker uses m_restore: it ends before the member goes.
    Shutdown();
}

DISC_JOB_RESULT CRestoreJob::Run(const std::atomic_bool& bCancel)
{
    const int nCode = m_restore.Run(
        m_dev, m_items, m_strTarget, bCancel,
        [this](ULONGLONG nDone, ULONGLONG nTotal, const QString& strPath)
        {
            DISC_JOB_PROGRESS progress;
            progress.nPhase = DiscJobPhase::Restoring;
            progress.nDone = nDone;
            progress.nTotal = nTotal;
            progress.strFile = strPath;
            progress.bCanCancel = true;
            ReportProgress(progress);
        },
        [this](const QString& strLocalPath, const QString& strDiscPath, bool* pbForAll)
        { return Ask(strLocalPath, strDiscPath, pbForAll); });
    DISC_JOB_RESULT result = CDiscCheckJob::ResultOf(nCode);
    if (nCode == brenix::BX_ERR_READ)
    {
        const std::vector<RESTORE_FILE_RESULT>& results = m_restore.GetResults();
        const auto it =
            std::find_if(results.begin(), results.end(),
                         [](const RESTORE_FILE_RESULT& r)
                         {
                             return r.nOutcome != RESTORE_FILE_RESULT::Outcome::Restored &&
                                    r.nOutcome != RESTORE_FILE_RESULT::Outcome::Skipped;
                         });
        if (it != results.end())
            result.strFailedFile = it->strDiscPath;
    }
    return result;
}

RestoreConflict CRestoreJob::Ask(const QString& strLocalPath, const QString& strDiscPath,
                                 bool* pbForAll)
{
    if (!m_pHandler)
        return RestoreConflict::Skip;
    bool bForAll = false;
    const int nAnswer = AskOnJobThread(
        [&] {
            return static_cast<int>(
                m_pHandler->AskRestoreConflict(strLocalPath, strDiscPath, &bForAll));
        },
        static_cast<int>(RestoreConflict::Cancel));
    if (pbForAll)
        *pbForAll = bForAll;
    return static_cast<RestoreConflict>(nAnswer);
}
