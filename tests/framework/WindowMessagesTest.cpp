/*
 * Exercises posting and sending window messages, within one thread and across threads, against a
 * window that records what its message map receives. A posted message waits until the window's
 * thread processes events. A send on that thread calls straight through, while a send from another
 * thread blocks until the window has answered or is gone. The test thread owns the windows, so it
 * decides when queued messages are delivered, and each test pumps events or deliberately leaves
 * them waiting.
 */
#include "framework/CMessageTarget.h"
#include "framework/CWorkerThread.h"
#include "framework/WindowMessages.h"
#include "EventWait.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

namespace
{

constexpr UINT WM_TEST = WM_USER + 104;

// A window that records what its message map received.
class CRecordingWnd : public QWidget, public CMessageTarget
{
public:
    CRecordingWnd() { AttachMessages(this); }
    // Runs while the members still exist and WindowProc is still this class's override, so
    // messages are cut off before the records go.
    ~CRecordingWnd() override { DetachMessages(); }

    // Answers WM_TEST with twice its wParam, so a result such as 42 for 21 proves that this
    // handler ran. The rest goes on to the base class, which routes WM_COMMAND to OnCommand.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        ++*m_pHandled;
        {
            const std::lock_guard lock(m_mutex);
            m_messages.emplace_back(message, wParam, lParam);
            // Can only turn from true to false, so a single call on a wrong thread still shows at
            // the end.
            m_bOnOwnThread = m_bOnOwnThread && QThread::currentThread() == thread();
        }
        if (message == WM_TEST)
            return static_cast<LRESULT>(wParam) * 2;
        return CMessageTarget::WindowProc(message, wParam, lParam);
    }
    BOOL OnCommand(UINT nID, UINT nCode) override
    {
        // Takes no lock: the test that reads the commands posts, sends and pumps on one thread.
        m_commands.emplace_back(nID, nCode);
        return TRUE;
    }

    size_t Count() const
    {
        const std::lock_guard lock(m_mutex);
        return m_messages.size();
    }

    mutable std::mutex m_mutex;
    std::vector<std::tuple<UINT, WPARAM, LPARAM>> m_messages;
    std::vector<std::pair<UINT, UINT>> m_commands;
    bool m_bOnOwnThread = true;
    // Outlives the window.
    std::shared_ptr<std::atomic<int>> m_pHandled = std::make_shared<std::atomic<int>>(0);
};

// A window's name that stays usable after the window is gone: compared, never dereferenced.
class WindowName
{
public:
    explicit WindowName(const QObject* pWnd) : m_nWnd(reinterpret_cast<quintptr>(pWnd)) {}
    operator QObject*() const { return reinterpret_cast<QObject*>(m_nWnd); }

private:
    // Being volatile, the number is read again at each conversion, so the compiler cannot tie the
    // pointer to the deleted object.
    volatile quintptr m_nWnd;
};

TEST(WindowMessagesTest, PostedMessagesArriveInOrderWhenEventsAreProcessed)
{
    CRecordingWnd wnd;
    EXPECT_TRUE(PostMessage(&wnd, WM_TEST, 1, -1));
    EXPECT_TRUE(PostMessage(&wnd, WM_TEST + 1, 2, 3));
    // Posting only queues, even when the poster is on the window's own thread.
    EXPECT_EQ(wnd.Count(), 0u);
    QCoreApplication::processEvents();
    ASSERT_EQ(wnd.Count(), 2u);
    EXPECT_EQ(wnd.m_messages[0], std::make_tuple(WM_TEST, WPARAM(1), LPARAM(-1)));
    EXPECT_EQ(wnd.m_messages[1], std::make_tuple(WM_TEST + 1, WPARAM(2), LPARAM(3)));
}

TEST(WindowMessagesTest, CommandsReachOnCommandWithIdAndNotification)
{
    CRecordingWnd wnd;
    EXPECT_TRUE(PostCommand(&wnd, 1021));
    EXPECT_TRUE(PostMessage(&wnd, WM_COMMAND, MAKEWPARAM(33779, 0), 0));
    // The result is 0 although OnCommand returns TRUE: the handler's return value does not become
    // the message's result.
    EXPECT_EQ(SendMessage(&wnd, WM_COMMAND, MAKEWPARAM(1003, 5), 0), 0);
    QCoreApplication::processEvents();
    // The sent command comes first although it was issued last, because the two posts wait for
    // processEvents. The id is the low word and the notification the high word, so (1003, 5)
    // arrives as that pair. The id 33779 is above 32767 and would turn negative if it passed
    // through a signed 16-bit value.
    const std::vector<std::pair<UINT, UINT>> expected = {{1003, 5}, {1021, 0}, {33779, 0}};
    EXPECT_EQ(wnd.m_commands, expected);
}

TEST(WindowMessagesTest, SendOnTheWindowsThreadCallsDirectly)
{
    CRecordingWnd wnd;
    // No events are processed here: a send that queued its message would leave this thread waiting
    // for itself.
    EXPECT_EQ(SendMessage(&wnd, WM_TEST, 21, 0), 42);
    EXPECT_EQ(wnd.Count(), 1u);
}

TEST(WindowMessagesTest, SendFromAWorkerWaitsForTheWindowsThread)
{
    CRecordingWnd wnd;
    std::atomic<LRESULT> lResult{-1};
    CWorkerThread worker;
    worker.Start([&](const std::atomic_bool&) { lResult = SendMessage(&wnd, WM_TEST, 50, 0); });
    // The worker is blocked until this thread processes its events.
    EXPECT_EVENTUALLY_EQ(wnd.Count(), size_t(1));
    // The count reaches 1 inside the handler, before the answer is back in the worker. Only after
    // this wait is lResult sure to be stored.
    worker.Wait();
    EXPECT_EQ(lResult.load(), 100);
    EXPECT_TRUE(wnd.m_bOnOwnThread);
}

TEST(WindowMessagesTest, MessagesToAGoneWindowAreDropped)
{
    auto pWnd = std::make_unique<CRecordingWnd>();
    // This copy shares ownership of the counter, so it can still be read once the window is
    // deleted.
    const auto pHandled = pWnd->m_pHandled;
    const WindowName hWnd(pWnd.get());
    EXPECT_TRUE(PostMessage(hWnd, WM_TEST, 1, 0));
    pWnd.reset();
    // Neither the queued message nor later ones reach anything.
    QCoreApplication::processEvents();
    EXPECT_EQ(pHandled->load(), 0);
    EXPECT_FALSE(PostMessage(hWnd, WM_TEST, 2, 0));
    EXPECT_EQ(SendMessage(hWnd, WM_TEST, 2, 0), 0);
    EXPECT_FALSE(PostMessage(nullptr, WM_TEST));

    // A window that never attached a message map receives nothing either.
    QWidget plain;
    EXPECT_FALSE(PostMessage(&plain, WM_TEST));
}

TEST(WindowMessagesTest, BlockedSenderIsReleasedWhenTheWindowGoes)
{
    // The window goes before or after the message is queued, but is never handled: this thread
    // processes no events. Either way the sender gets 0 and does not hang.
    for (int nRound = 0; nRound < 20; ++nRound)
    {
        auto pWnd = std::make_unique<CRecordingWnd>();
        const WindowName hWnd(pWnd.get());
        std::atomic<LRESULT> lResult{-1};
        std::atomic_bool bSending{false};
        std::thread sender(
            [&]
            {
                bSending = true;
                lResult = SendMessage(hWnd, WM_TEST, 7, 0);
            });
        // The flag is set just before the send, so the delete below lands close to it and the
        // rounds can hit either order.
        while (!bSending)
            std::this_thread::yield();
        pWnd.reset();
        // Returns only if the send was released; a sender left blocked would hang the test here.
        sender.join();
        EXPECT_EQ(lResult.load(), 0);
    }
}

TEST(WindowMessagesTest, WorkersPostingWhileTheWindowGoesAway)
{
    auto pWnd = std::make_unique<CRecordingWnd>();
    const WindowName hWnd(pWnd.get());
    std::atomic_bool bStop{false};
    std::atomic<int> nPosted{0};
    std::vector<std::thread> posters;
    for (int i = 0; i < 4; ++i)
    {
        posters.emplace_back(
            [&]
            {
                while (!bStop)
                {
                    if (PostMessage(hWnd, WM_TEST, 1, 0))
                        ++nPosted;
                }
            });
    }
    // Makes sure the posters are really at work before the window is deleted.
    EXPECT_EVENTUALLY(nPosted.load() > 100);
    QCoreApplication::processEvents();
    pWnd.reset();
    const int nAfterDelete = nPosted.load();
    QCoreApplication::processEvents();
    bStop = true;
    for (std::thread& poster : posters)
        poster.join();
    // At most the posts already in flight when the window went counted as posted.
    EXPECT_LE(nPosted.load() - nAfterDelete, 4);
}

TEST(WindowMessagesTest, AttachingAnotherMapReplacesTheFirst)
{
    CRecordingWnd wnd;
    CRecordingWnd other;
    CMessageTarget& replacement = other;
    replacement.AttachMessages(&wnd);
    EXPECT_EQ(wnd.GetMessageWindow(), nullptr);
    // The message is addressed to wnd but handled by the map of other, which answers 1 * 2 = 2 and
    // counts it there.
    EXPECT_EQ(SendMessage(&wnd, WM_TEST, 1, 0), 2);
    EXPECT_EQ(wnd.Count(), 0u);
    EXPECT_EQ(other.Count(), 1u);
    // The replacing map left its own window.
    EXPECT_EQ(SendMessage(&other, WM_TEST, 1, 0), 0);
}

} // namespace
