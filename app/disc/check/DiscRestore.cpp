#include "DiscRestore.h"

int CDiscRestore::Run(brenix::BX_DEVICE_TYPE, const std::vector<RESTORE_ITEM>&, const QString&,
                      const std::atomic_bool&, Progress, Asker)
{
    m_results.clear();
    return brenix::BX_ERR_NOT_INITIALIZED;
}

const std::vector<RESTORE_FILE_RESULT>& CDiscRestore::GetResults() const
{
    return m_results;
}
