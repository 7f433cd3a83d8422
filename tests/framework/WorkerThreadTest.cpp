#include "framework/CMessageTarget.h"
#include "framework/CWorkerThread.h"
#include "framework/WindowMessages.h"

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <cstdlib>
#include <cstdio>
#include <chrono>
#include <memory>
#include <vector>

namespace
{

constexpr UINT WM_PROGRESS = WM_USER + 104;
constexpr UINT WM_ASK = WM_USER + 105;

class CProgressWnd : public QWidget, public CMessageTarget
{
public:
    CProgressWnd() { AttachMessages(this); }
    ~CProgressWnd() override { DetachMessages(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM) override
    {
        if (message == WM_PROGRESS)
            m_progress.push_back(static_cast<int>(wParam));
        if (message == WM_ASK)
            return 1;
        return 0;
    }
    std::vector<int> m_progress;
};

TEST(WorkerThreadTest, StopCancelsAndWaitsWhileTheWindowKeepsReceiving)
{
    CProgressWnd wnd;
    CWorkerThread worker;
    std::atomic_bool bSawCancel{false};
    ASSERT_TRUE(worker.Start(
        [&](const std::atomic_bool& bCancel)
        {
            // Each round asks the window and waits for its answer: without a pump in the
            // waiting thread this would never end.
            for (WPARAM n = 0; !bCancel; ++n)
            {
                PostMessage(&wnd, WM_PROGRESS, n);
                if (SendMessage(&wnd, WM_ASK) != 1)
                    return;
            }
            bSawCancel = true;
            PostMessage(&wnd, WM_PROGRESS, 9999);
        }));
    EXPECT_TRUE(worker.IsRunning());
    worker.Stop();
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_TRUE(bSawCancel.load());
    // What the worker posted before it ended is handled by the next pump at the latest.
    QCoreApplication::processEvents();
    ASSERT_FALSE(wnd.m_progress.empty());
    EXPECT_EQ(wnd.m_progress.back(), 9999);
    for (size_t i = 0; i + 1 < wnd.m_progress.size(); ++i)
        EXPECT_EQ(wnd.m_progress[i], static_cast<int>(i));
}

TEST(WorkerThreadTest, OneBodyAtATimeAndRestartAfterTheEnd)
{
    CWorkerThread worker;
    std::atomic_bool bRelease{false};
    std::atomic<int> nRuns{0};
    auto body = [&](const std::atomic_bool& bCancel)
    {
        ++nRuns;
        while (!bRelease && !bCancel)
            std::this_thread::yield();
    };
    ASSERT_TRUE(worker.Start(body));
    EXPECT_FALSE(worker.Start(body));
    bRelease = true;
    worker.Wait();
    EXPECT_FALSE(worker.IsCancelRequested());
    EXPECT_EQ(nRuns.load(), 1);

    // A new start clears the cancel flag of the last stop.
    bRelease = false;
    ASSERT_TRUE(worker.Start(body));
    worker.Stop();
    EXPECT_TRUE(worker.IsCancelRequested());
    bool bCancelSeen = true;
    ASSERT_TRUE(worker.Start([&](const std::atomic_bool& bCancel) { bCancelSeen = bCancel; }));
    worker.Wait();
    EXPECT_FALSE(bCancelSeen);
    EXPECT_EQ(nRuns.load(), 2);
}

TEST(WorkerThreadTest, DestructorStopsTheWorker)
{
    std::atomic_bool bEnded{false};
    {
        CWorkerThread worker;
        worker.Start(
            [&](const std::atomic_bool& bCancel)
            {
                while (!bCancel)
                    std::this_thread::yield();
                bEnded = true;
            });
    }
    EXPECT_TRUE(bEnded.load());

    // Stopping what never started does nothing.
    CWorkerThread idle;
    idle.Stop();
    idle.Wait();
    EXPECT_FALSE(idle.IsRunning());
}

// A window that stops the worker from inside the outer Stop's message pump, as a close handled
// while a pane's fill is being stopped does.
class CStopOnMessageWnd : public QWidget, public CMessageTarget
{
public:
    explicit CStopOnMessageWnd(CWorkerThread& worker) : m_worker(worker) { AttachMessages(this); }
    ~CStopOnMessageWnd() override { DetachMessages(); }
    LRESULT WindowProc(UINT message, WPARAM, LPARAM) override
    {
        if (message == WM_PROGRESS)
        {
            ++m_nNested;
            m_worker.Stop();
        }
        return 0;
    }
    CWorkerThread& m_worker;
    int m_nNested = 0;
};

TEST(WorkerThreadTest, AStopInsideAnotherStopsPumpJoinsOnce)
{
    CWorkerThread worker;
    CStopOnMessageWnd wnd(worker);
    std::atomic_bool bPosted{false};
    ASSERT_TRUE(worker.Start(
        [&](const std::atomic_bool& bCancel)
        {
            PostMessage(&wnd, WM_PROGRESS);
            bPosted = true;
            while (!bCancel)
                std::this_thread::yield();
        }));
    while (!bPosted)
        std::this_thread::yield();
    // The outer wait pumps the message, whose handler stops and joins the worker first.
    EXPECT_NO_THROW(worker.Wait());
    EXPECT_EQ(wnd.m_nNested, 1);
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_NO_THROW(worker.Stop());
}

// A handler run by the wait's pump that starts the worker again is waited for as well.
// A window whose message handler waits for the worker and starts it again, as a handler run by
// the pump of an outer wait may.
class CRestartOnMessageWnd : public QWidget, public CMessageTarget
{
public:
    explicit CRestartOnMessageWnd(CWorkerThread& worker) : m_worker(worker)
    {
        AttachMessages(this);
    }
    ~CRestartOnMessageWnd() override { DetachMessages(); }
    LRESULT WindowProc(UINT message, WPARAM, LPARAM) override
    {
        if (message == WM_PROGRESS)
        {
            m_bHandlerRuns = true;
            m_worker.Wait();
            m_bRestarted =
                m_worker.Start([this](const std::atomic_bool&) { m_bSecondEnded = true; });
        }
        return 0;
    }
    CWorkerThread& m_worker;
    std::atomic_bool m_bHandlerRuns{false};
    std::atomic_bool m_bSecondEnded{false};
    bool m_bRestarted = false;
};

TEST(WorkerThreadTest, AWaitAlsoWaitsForABodyStartedInsideItsPump)
{
    CWorkerThread worker;
    CRestartOnMessageWnd wnd(worker);
    ASSERT_TRUE(worker.Start(
        [&](const std::atomic_bool&)
        {
            PostMessage(&wnd, WM_PROGRESS);
            // Ends only once the waiting thread's pump runs the handler.
            while (!wnd.m_bHandlerRuns)
                std::this_thread::yield();
        }));
    worker.Wait();
    EXPECT_TRUE(wnd.m_bRestarted);
    EXPECT_TRUE(wnd.m_bSecondEnded.load());
    EXPECT_FALSE(worker.IsRunning());
}

// A window handling a posted message stops a worker that has meanwhile sent the window a message
// of the same batch: the wait must deliver it, or each waits for the other.
class CStopAndAnswerWnd : public QWidget, public CMessageTarget
{
public:
    explicit CStopAndAnswerWnd(CWorkerThread& worker) : m_worker(worker) { AttachMessages(this); }
    ~CStopAndAnswerWnd() override { DetachMessages(); }
    LRESULT WindowProc(UINT message, WPARAM, LPARAM) override
    {
        if (message == WM_PROGRESS)
            m_worker.Stop();
        if (message == WM_ASK)
            return 7;
        return 0;
    }

private:
    CWorkerThread& m_worker;
};

TEST(WorkerThreadTest, AStopInsideAHandlerAnswersAMessageSentInTheSameBatch)
{
    CWorkerThread worker;
    CStopAndAnswerWnd wnd(worker);
    std::atomic_bool bSending{false};
    std::atomic<LRESULT> nAnswer{0};
    PostMessage(&wnd, WM_PROGRESS);
    ASSERT_TRUE(worker.Start(
        [&](const std::atomic_bool&)
        {
            bSending = true;
            nAnswer = SendMessage(&wnd, WM_ASK);
        }));
    // Both messages wait in the queue before the window handles the first of them.
    while (!bSending)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::atomic_bool bDone{false};
    std::thread watchdog(
        [&]
        {
            for (int i = 0; i < 100 && !bDone; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!bDone)
            {
                std::fputs("the window and the worker wait for each other\n", stderr);
                std::_Exit(1);
            }
        });
    QCoreApplication::processEvents();
    bDone = true;
    watchdog.join();
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(nAnswer.load(), 7);
}

} // namespace
