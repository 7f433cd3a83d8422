#include "CDiscCheckJob.h"

CDiscCheckJob::CDiscCheckJob(brenix::BX_DEVICE_TYPE dev, QObject* pParent)
    : CDiscJob(pParent), m_dev(dev)
{
}

CDiscCheckJob::~CDiscCheckJob()
{
    // The worker uses m_check: it ends before the member goes.
    Shutdown();
}

DISC_JOB_RESULT CDiscCheckJob::ResultOf(int nCode)
{
    DISC_JOB_RESULT result;
    result.nCode = nCode;
    if (nCode == brenix::BX_OK)
        result.nOutcome = DiscJobOutcome::Succeeded;
    else if (nCode == brenix::BX_ABORTED)
        result.nOutcome = DiscJobOutcome::Cancelled;
    else
        result.nError = nCode;
    return result;
}

DISC_JOB_RESULT CDiscCheckJob::Run(const std::atomic_bool& bCancel)
{
    const int nCode = m_check.Run(m_dev, bCancel,
                                  [this](ULONGLONG nDone, ULONGLONG nTotal)
                                  {
                                      DISC_JOB_PROGRESS progress;
                                      progress.nPhase = DiscJobPhase::Checking;
                                      progress.nDone = nDone;
                                      progress.nTotal = nTotal;
                                      progress.bCanCancel = true;
                                      ReportProgress(progress);
                                  });
    return ResultOf(nCode);
}
