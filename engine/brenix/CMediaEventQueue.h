#pragma once
// Delivers medium arrival and removal events on a thread of its own, so that whoever raises an
// event (a tray operation, holding its drive's lock) never runs the listener itself.

#include "BrenixTypes.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace brenix
{

class CMediaEventQueue
{
public:
    CMediaEventQueue();
    // Delivers what is still queued, then stops the thread.
    ~CMediaEventQueue();
    CMediaEventQueue(const CMediaEventQueue&) = delete;
    CMediaEventQueue& operator=(const CMediaEventQueue&) = delete;

    void Post(BX_DEVICE_TYPE dev, bool bArrival);
    // Replaces the listener. Waits until a call to the previous listener has returned, unless
    // it is the listener itself that calls.
    void SetListener(MEDIA_EVENT_CALLBACK pfn, void* pContext);

private:
    struct Event
    {
        BX_DEVICE_TYPE nDevice;
        bool bArrival;
    };
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<Event> m_events;
    bool m_bStop = false;
    MEDIA_EVENT_CALLBACK m_pfn = nullptr;
    void* m_pContext = nullptr;
    // Held while the listener runs, so that SetListener can wait for it.
    std::mutex m_callMutex;
    std::thread m_thread;
};

} // namespace brenix
