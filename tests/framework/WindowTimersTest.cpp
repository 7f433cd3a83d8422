// Window timers: WM_TIMER in the window's message map, restart, stop, and the window's end.

#include "framework/CMessageTarget.h"
#include "framework/WindowMessages.h"
#include "framework/WindowTimers.h"
#include "EventWait.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{

class CTimedWindow : public QObject, public CMessageTarget
{
public:
    CTimedWindow() { AttachMessages(this); }
    ~CTimedWindow() override { DetachMessages(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TIMER)
            m_ticks.push_back(static_cast<UINT>(wParam));
        return CMessageTarget::WindowProc(message, wParam, lParam);
    }
    int Count(UINT nId) const
    {
        return static_cast<int>(std::count(m_ticks.begin(), m_ticks.end(), nId));
    }
    std::vector<UINT> m_ticks;
};

TEST(WindowTimers, TicksReachTheMessageMapUntilKilled)
{
    CTimedWindow wnd;
    EXPECT_EQ(SetTimer(&wnd, 1, 10), 1u);
    EXPECT_EQ(SetTimer(&wnd, 7, 5000), 7u);
    EXPECT_EVENTUALLY(wnd.Count(1) >= 3);
    EXPECT_EQ(wnd.Count(7), 0);

    EXPECT_TRUE(KillTimer(&wnd, 1));
    EXPECT_FALSE(KillTimer(&wnd, 1));
    const int nSeen = wnd.Count(1);
    // Timer 7 restarted with a short period: one timer of that id, ticking fast now.
    EXPECT_EQ(SetTimer(&wnd, 7, 10), 7u);
    EXPECT_EVENTUALLY(wnd.Count(7) >= 2);
    EXPECT_EQ(wnd.Count(1), nSeen);
    EXPECT_TRUE(KillTimer(&wnd, 7));
    EXPECT_FALSE(KillTimer(&wnd, 7));
}

TEST(WindowTimers, RefusesNoWindowAndIdZeroAndEndsWithTheWindow)
{
    EXPECT_EQ(SetTimer(nullptr, 1, 10), 0u);
    EXPECT_FALSE(KillTimer(nullptr, 1));
    auto pWnd = std::make_unique<CTimedWindow>();
    EXPECT_EQ(SetTimer(pWnd.get(), 0, 10), 0u);
    SetTimer(pWnd.get(), 3, 1);
    const auto timers = pWnd->findChildren<QTimer*>();
    ASSERT_EQ(timers.size(), 1);
    const QPointer<QTimer> pTimer = timers.front();
    pWnd.reset(); // its timer goes with it, so nothing fires into the destroyed window
    EXPECT_TRUE(pTimer.isNull());
}

} // namespace
