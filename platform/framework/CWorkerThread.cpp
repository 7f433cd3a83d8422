#include "CWorkerThread.h"

#include <QCoreApplication>

#include <chrono>

void PumpMessages()
{
    if (!QCoreApplication::instance())
        return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Called from inside a message handler, the glib dispatcher does not deliver messages posted
    // to the same batch again before that handler returns; a worker that sent the window a
    // message would wait for it forever while the window waits for the worker.
    QCoreApplication::sendPostedEvents();
}

CWorkerThread::CWorkerThread() = default;

CWorkerThread::~CWorkerThread()
{
    Stop();
}

bool CWorkerThread::Start(Body body)
{
    if (IsRunning())
        return false;
    if (m_thread.joinable())
        m_thread.join();
    m_bCancel = false;
    {
        const std::lock_guard lock(m_mutex);
        m_bDone = false;
    }
    m_thread = std::thread(
        [this, body = std::move(body)]
        {
            body(m_bCancel);
            {
                const std::lock_guard lock(m_mutex);
                m_bDone = true;
            }
            m_cvDone.notify_all();
        });
    return true;
}

bool CWorkerThread::IsRunning() const
{
    const std::lock_guard lock(m_mutex);
    return !m_bDone;
}

void CWorkerThread::Stop()
{
    if (!m_thread.joinable())
        return;
    RequestCancel();
    Wait();
}

void CWorkerThread::Wait()
{
    if (!m_thread.joinable())
        return;
    using namespace std::chrono_literals;
    for (;;)
    {
        PumpMessages();
        // A message handled in the pump may have waited for this worker itself and joined it.
        if (!m_thread.joinable())
            return;
        std::unique_lock lock(m_mutex);
        if (m_cvDone.wait_for(lock, 50ms, [this] { return m_bDone; }))
            break;
    }
    m_thread.join();
}
