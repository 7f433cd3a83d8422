/*
 * Blocks a sender on a condition variable until a result is stored; a Wait that starts later
 * returns at once.
 */
#include "CMessageReply.h"

void CMessageReply::Complete(LRESULT lResult)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_bDone)
            return;
        m_bDone = true;
        m_lResult = lResult;
    }
    m_cvDone.notify_all();
}

LRESULT CMessageReply::Wait()
{
    std::unique_lock lock(m_mutex);
    m_cvDone.wait(lock, [this] { return m_bDone; });
    return m_lResult;
}
