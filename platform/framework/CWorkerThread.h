#pragma once
// A worker thread owned by a window, and the one way to stop it: set its cancel flag, then wait
// for its end while the waiting thread keeps processing its messages, a round of PumpMessages
// and up to 50 ms of waiting at a time, and join. A worker is never killed. The window may
// destroy the object at any time; the destructor stops the worker the same way.
//
// Pumping matters: the worker reports by posting (or sending) messages to windows of the waiting
// thread, and a sent message blocks the worker until that thread handles it.

#include "FrameworkExport.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Processes the events waiting for the calling thread (posted and sent window messages, paints,
// timers). Does nothing before QCoreApplication exists.
LUMARCH_FRAMEWORK_EXPORT void PumpMessages();

class LUMARCH_FRAMEWORK_EXPORT CWorkerThread
{
public:
    // The worker's body: returns when done or soon after bCancel became true.
    using Body = std::function<void(const std::atomic_bool& bCancel)>;

    CWorkerThread();
    // Stop().
    ~CWorkerThread();
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // Runs body on a new thread with a cleared cancel flag. False, starting nothing, while an
    // earlier body still runs; a finished one is joined first.
    bool Start(Body body);
    // The thread was started and its body has not returned yet.
    bool IsRunning() const;
    // Asks a running worker to stop without waiting for it.
    void RequestCancel() { m_bCancel = true; }
    bool IsCancelRequested() const { return m_bCancel; }

    // RequestCancel, then Wait. Nothing to do when no thread was started.
    void Stop();
    // Waits for the body to return, pumping the calling thread's messages, then joins. A handler
    // run by the pump may stop or wait for the same worker: the inner wait joins, the outer one
    // then just returns; one that starts it again is waited for too.
    void Wait();

private:
    std::thread m_thread;
    std::atomic_bool m_bCancel{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_cvDone;
    bool m_bDone = true;
};
