/*
 * Post queues events under m_mutex and Run hands them to the listener one at a time, in order. A
 * second mutex, m_callMutex, is held during each call and is taken before m_mutex.
 */
#include "CMediaEventQueue.h"

namespace brenix
{

CMediaEventQueue::CMediaEventQueue() : m_thread([this] { Run(); }) {}

CMediaEventQueue::~CMediaEventQueue()
{
    {
        const std::lock_guard lock(m_mutex);
        m_bStop = true;
    }
    m_cv.notify_all();
    m_thread.join();
}

void CMediaEventQueue::Post(BX_DEVICE_TYPE dev, bool bArrival)
{
    {
        const std::lock_guard lock(m_mutex);
        m_events.push_back(Event{dev, bArrival});
    }
    m_cv.notify_all();
}

void CMediaEventQueue::SetListener(MEDIA_EVENT_CALLBACK pfn, void* pContext)
{
    // The listener's thread already holds m_callMutex, so locking it again would deadlock.
    const bool bFromListener = std::this_thread::get_id() == m_thread.get_id();
    std::unique_lock<std::mutex> callLock(m_callMutex, std::defer_lock);
    if (!bFromListener)
        callLock.lock();
    const std::lock_guard lock(m_mutex);
    m_pfn = pfn;
    m_pContext = pContext;
}

void CMediaEventQueue::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;)
    {
        m_cv.wait(lock, [this] { return m_bStop || !m_events.empty(); });
        // Empty after the wait means m_bStop is set; queued events are delivered before the thread
        // ends.
        if (m_events.empty())
            return;
        const Event event = m_events.front();
        m_events.pop_front();
        lock.unlock();
        {
            // The listener is read only under this lock, so a replaced one is not called after
            // SetListener returns.
            const std::lock_guard callLock(m_callMutex);
            MEDIA_EVENT_CALLBACK pfn = nullptr;
            void* pContext = nullptr;
            {
                const std::lock_guard readLock(m_mutex);
                pfn = m_pfn;
                pContext = m_pContext;
            }
            if (pfn)
                pfn(pContext, event.nDevice, event.bArrival);
        }
        lock.lock();
    }
}

} // namespace brenix
