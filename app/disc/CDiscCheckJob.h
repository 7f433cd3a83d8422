#pragma once
// The disc check as a disc job: CDiscCheck's run over the disc in a drive on the job's worker,
// reporting bytes read of the files' total (phase Checking, cancellable). Succeeded once the
// disc was read to its end, whatever it found (GetCheckResult); Cancelled with what was checked
// so far; Failed with the engine's error in nError (no disc, a disc that cannot be read ...).
// nCode is the run's code as CDiscCheck::Run gives it.

#include "CDiscJob.h"
#include "DiscCheck.h"
#include "brenix/BrenixTypes.h"

class CDiscCheckJob : public CDiscJob
{
    Q_OBJECT

public:
    explicit CDiscCheckJob(brenix::BX_DEVICE_TYPE dev, QObject* pParent = nullptr);
    ~CDiscCheckJob() override;

    brenix::BX_DEVICE_TYPE GetDevice() const { return m_dev; }
    // What the check found; complete once finished has come.
    const DISC_CHECK_RESULT& GetCheckResult() const { return m_check.GetResult(); }

    // The result of a disc reading job whose run ended with nCode (0, BX_ABORTED or an error).
    static DISC_JOB_RESULT ResultOf(int nCode);

protected:
    DISC_JOB_RESULT Run(const std::atomic_bool& bCancel) override;

private:
    const brenix::BX_DEVICE_TYPE m_dev;
    CDiscCheck m_check;
};
