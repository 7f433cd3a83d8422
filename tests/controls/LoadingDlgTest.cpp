// The loading window: its round of frames, a missing frame, Start and Stop, the delayed start.

#include "controls/LoadingDlg.h"
#include "controls/ProgramFolder.h"
#include "framework/WindowMessages.h"
#include "WidgetPixels.h"
#include "EventWait.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

// Runs the loading window on frames made for the test and recognises the frame shown by its
// colour. Each frame file is filled with one colour computed from its number, and neighbours
// differ by 20 in red and in green, so a grabbed pixel can be turned back into the number. The
// tests mostly send the timer message themselves to step the animation, and wait for real timers
// only where the timing is what they check. Start shows the window only after m_bStopped has been
// cleared.
QColor FrameColour(int n)
{
    return QColor(20 * n, 250 - 20 * n, 100);
}

// A program folder whose skin holds the frames given, each of its own colour.
class LoadingDlgTest : public ::testing::Test
{
protected:
    void MakeFrames(const std::vector<int>& frames)
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("skin")));
        for (int n : frames)
        {
            QImage img(40, 30, QImage::Format_ARGB32);
            img.fill(FrameColour(n));
            ASSERT_TRUE(img.save(m_dir.filePath(QStringLiteral("skin/LOADING_%1.png").arg(n))));
        }
        // Has to come before CreateWnd, so that the window finds the frames written above.
        SetProgramFolder(m_dir.path());
        m_owner.resize(400, 300);
        m_owner.show();
        m_pLoading = LoadingDlg::CreateWnd(&m_owner);
    }
    // The program folder is set outside the fixture and would outlive it, leaving later tests
    // pointed at a deleted temporary folder.
    void TearDown() override { SetProgramFolder({}); }

    // The frame the window shows: the number whose colour it is, 0 for none.
    int Shown() const
    {
        // The middle of the 40 by 30 frame.
        const QColor clr = pixels::Grab(m_pLoading, QImage::Format_ARGB32).pixelColor(20, 15);
        for (int n = 1; n <= 8; ++n)
            if (pixels::Near(clr, FrameColour(n), 2))
                return n;
        return 0;
    }

    // Declared first and so destroyed last, after the owner and its loading windows.
    QTemporaryDir m_dir;
    QWidget m_owner;
    LoadingDlg* m_pLoading = nullptr; // owned by m_owner
};

TEST_F(LoadingDlgTest, RunsItsRoundAndAMissingFrameStartsItAgain)
{
    MakeFrames({1, 2, 3, 4, 6, 7, 8});
    EXPECT_EQ(m_pLoading->size(), QSize(40, 30));
    EXPECT_FALSE(m_pLoading->isVisible());
    m_pLoading->m_bStopped = 0;
    m_pLoading->Start();
    EXPECT_TRUE(m_pLoading->isVisible());
    // Centred on its owner.
    const QPoint ptOff = m_pLoading->geometry().center() - m_owner.frameGeometry().center();
    EXPECT_LE(ptOff.manhattanLength(), 2) << ptOff.x() << "," << ptOff.y();
    std::vector<int> seen{Shown()};
    for (int i = 0; i < 9; ++i)
    {
        // SendMessage delivers the tick directly, so each pass advances one frame without waiting
        // for the clock.
        SendMessage(m_pLoading, WM_TIMER, LoadingDlg::s_nFrameTimer);
        seen.push_back(Shown());
    }
    // Looking for frame 5 fails after 4 and the round goes back to 1, so frames 6 to 8 are never
    // reached although their files exist.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 1, 2, 3, 4, 1, 2}));
}

TEST_F(LoadingDlgTest, AllEightFramesThenTheFirstAgain)
{
    MakeFrames({1, 2, 3, 4, 5, 6, 7, 8});
    m_pLoading->m_bStopped = 0;
    m_pLoading->Start();
    std::vector<int> seen{Shown()};
    for (int i = 0; i < 9; ++i)
    {
        SendMessage(m_pLoading, WM_TIMER, LoadingDlg::s_nFrameTimer);
        seen.push_back(Shown());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 1, 2}));
    // The real timer drives it too.
    const int nNow = Shown();
    // No message is sent here; only the window's own timer can change the frame.
    EXPECT_EVENTUALLY(Shown() != nNow);
}

TEST_F(LoadingDlgTest, StartAfterStopShowsNothingAndStartsAgainFromOne)
{
    MakeFrames({1, 2, 3});
    m_pLoading->m_bStopped = 0;
    m_pLoading->Start();
    SendMessage(m_pLoading, WM_TIMER, LoadingDlg::s_nFrameTimer);
    EXPECT_EQ(Shown(), 2);
    m_pLoading->Stop();
    EXPECT_FALSE(m_pLoading->isVisible());
    m_pLoading->Start(); // still stopped
    EXPECT_FALSE(m_pLoading->isVisible());
    m_pLoading->m_bStopped = 0;
    m_pLoading->Start();
    EXPECT_TRUE(m_pLoading->isVisible());
    EXPECT_EQ(Shown(), 1);
}

TEST_F(LoadingDlgTest, DelayedStartShowsOnlyOperationsThatOutlastTheDelay)
{
    MakeFrames({1, 2});
    LoadingDlg* pShort = m_pLoading;
    LoadingDlg* pLong = LoadingDlg::CreateWnd(&m_owner);
    pShort->StartDelayed(20);
    // Stop has to cancel the pending start too, not just hide a visible window.
    pShort->Stop(); // the operation ended first
    pLong->StartDelayed(80);
    // The longer delay also serves as the wait for the shorter one: once 80 ms have passed, a
    // start after 20 ms that was still pending would have shown its window.
    EXPECT_EVENTUALLY(pLong->isVisible());
    EXPECT_FALSE(pShort->isVisible());
    pLong->Stop();
    EXPECT_FALSE(pLong->isVisible());
}

} // namespace
