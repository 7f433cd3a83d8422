// The remaining-time arithmetic of the burn dialog and the erase dialog's progress by time, with
// the erase state machine: table tests over injected clock readings.

#include "CBurnTimeEstimate.h"
#include "CEraseState.h"
#include "CEraseProgress.h"

#include <gtest/gtest.h>

namespace
{

// One second's tick of a burn: the clock reading and the figures the dialog holds.
struct BurnTickCase
{
    LONGLONG tNow;
    ULONGLONG nDone;
    ULONGLONG nTotal;
    bool bWriting;
    // Expected display; nElapsed < 0: the tick shows nothing.
    LONGLONG nElapsed;
    LONGLONG nRemaining;
    LONGLONG nTotalTime;
};

void RunBurnTicks(CBurnTimeEstimate& est, const std::vector<BurnTickCase>& ticks)
{
    const LONGLONG tStart = 1000;
    for (size_t i = 0; i < ticks.size(); ++i)
    {
        const BurnTickCase& t = ticks[i];
        const auto shown = est.BurnTick(tStart + t.tNow, tStart, t.nDone, t.nTotal, t.bWriting);
        if (t.nElapsed < 0)
        {
            EXPECT_FALSE(shown.has_value()) << "tick " << i;
            continue;
        }
        ASSERT_TRUE(shown.has_value()) << "tick " << i;
        EXPECT_EQ(shown->nElapsed, t.nElapsed) << "tick " << i;
        EXPECT_EQ(shown->nRemaining, t.nRemaining) << "tick " << i;
        EXPECT_EQ(shown->nTotal, t.nTotalTime) << "tick " << i;
    }
}

TEST(BurnTimeEstimate, RecomputedOnEveryFifthCountedTick)
{
    CBurnTimeEstimate est;
    RunBurnTicks(est, {
                          // No figures yet: not counted.
                          {1, 0, 0, true, -1, 0, 0},
                          // Counter 0: 100 x 2 / 10 + 20 = 40.
                          {2, 10, 100, true, 2, 38, 40},
                          {3, 15, 100, true, 3, 37, 40},
                          {4, 20, 100, true, 4, 36, 40},
                          {5, 25, 100, true, 5, 35, 40},
                          {6, 30, 100, true, 6, 34, 40},
                          // Counter 5: 100 x 7 / 50 + 20 = 34.
                          {7, 50, 100, true, 7, 27, 34},
                          // done above total: skipped, not counted.
                          {8, 101, 100, true, -1, 0, 0},
                      });
    EXPECT_EQ(est.GetBurnTicks(), 6u);
}

TEST(BurnTimeEstimate, NeverBelowElapsedAndFrozenOutsideWriting)
{
    CBurnTimeEstimate est;
    RunBurnTicks(est, {
                          // Closing (not writing): no estimate made, elapsed + 20 instead.
                          {30, 100, 100, false, 30, 20, 50},
                          {31, 100, 100, false, 31, 19, 50},
                          {32, 100, 100, false, 32, 18, 50},
                          {33, 100, 100, false, 33, 17, 50},
                          {34, 100, 100, false, 34, 16, 50},
                          // Counter 5, done equals total: the estimate stays.
                          {60, 100, 100, true, 60, 20, 80},
                      });
}

TEST(BurnTimeEstimate, LeftoverCounterShiftsTheFirstEstimate)
{
    CBurnTimeEstimate est;
    // An earlier burn left the counter at 3.
    for (int i = 0; i < 3; ++i)
        est.BurnTick(1001, 1000, 1, 10, true);
    // Ticks 3 and 4 of the counter keep the old estimate (10 x 1 / 1 + 20 = 30) ...
    RunBurnTicks(est, {{1, 5, 100, true, 1, 29, 30},
                       {2, 6, 100, true, 2, 28, 30},
                       // ... counter 5 makes the burn's first: 100 x 3 / 10 + 20 = 50.
                       {3, 10, 100, true, 3, 47, 50}});
}

TEST(BurnTimeEstimate, Verification)
{
    CBurnTimeEstimate est;
    const LONGLONG tBurn = 100;
    const LONGLONG tVerify = 160; // the burn took 60 s
    // Counter 0: 200 x 10 / 50 = 40.
    auto shown = est.VerifyTick(tVerify + 10, tBurn, tVerify, 50, 200);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->nElapsed, 10);
    EXPECT_EQ(shown->nRemaining, 30);
    EXPECT_EQ(shown->nTotal, 100);
    EXPECT_FALSE(est.VerifyTick(tVerify + 11, tBurn, tVerify, 0, 200));
    EXPECT_FALSE(est.VerifyTick(tVerify + 11, tBurn, tVerify, 201, 200));
    // The estimate (40) stays until counter 5; once below the elapsed time nothing is shown.
    for (LONGLONG t = 11; t <= 14; ++t)
        EXPECT_TRUE(est.VerifyTick(tVerify + t, tBurn, tVerify, 60, 200));
    // Counter 5: 200 x 50 / 100 = 100.
    shown = est.VerifyTick(tVerify + 50, tBurn, tVerify, 100, 200);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->nRemaining, 50);
    EXPECT_EQ(shown->nTotal, 160);
    EXPECT_FALSE(est.VerifyTick(tVerify + 120, tBurn, tVerify, 150, 200));
}

TEST(BurnTimeEstimate, VerificationTicksOnAfterATickInItsFirstSecond)
{
    // The timer's first tick often falls in the second the verification started in: no time is
    // measured yet, so no estimate can come of it, and the next ticks must still count down.
    CBurnTimeEstimate est;
    const LONGLONG tBurn = 100;
    const LONGLONG tVerify = 160;
    auto shown = est.VerifyTick(tVerify, tBurn, tVerify, 10, 200);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->nElapsed, 0);
    // 200 x 1 / 20 = 10, then counted down.
    for (LONGLONG t = 1; t <= 5; ++t)
    {
        shown = est.VerifyTick(tVerify + t, tBurn, tVerify, 20 * t, 200);
        ASSERT_TRUE(shown) << t;
        EXPECT_EQ(shown->nElapsed, t);
        EXPECT_EQ(shown->nRemaining, 10 - t);
        EXPECT_EQ(shown->nTotal, 70);
    }
}

TEST(BurnTimeEstimate, Format)
{
    EXPECT_EQ(CBurnTimeEstimate::FormatTime(0), QStringLiteral("0:00:00"));
    EXPECT_EQ(CBurnTimeEstimate::FormatTime(3725), QStringLiteral("1:02:05"));
    EXPECT_EQ(CBurnTimeEstimate::FormatTime(25 * 3600 + 61), QStringLiteral("1:01:01"));
}

TEST(EraseProgress, PercentOnlyWhenChanged)
{
    CEraseProgress progress;
    EXPECT_FALSE(progress.Progress(5, 0));
    // 0 % is where it starts: nothing to show.
    EXPECT_FALSE(progress.Progress(0, 10));
    auto p = progress.Progress(3, 10);
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->bResetRange);
    EXPECT_EQ(p->nPercent, 30);
    EXPECT_EQ(p->strText, QStringLiteral("30%"));
    EXPECT_FALSE(progress.Progress(3, 10));
    p = progress.Progress(50, 10);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->nPercent, 100);
    p = progress.Progress(0, 10);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->bResetRange);
    EXPECT_EQ(p->strText, QStringLiteral("0%"));
}

TEST(EraseProgress, EstimateOfTenSeconds)
{
    CEraseProgress progress(10);
    CEraseProgress::TICK tick = progress.Tick(0, false);
    EXPECT_EQ(tick.strElapsed, QStringLiteral("00:00:00"));
    ASSERT_TRUE(tick.strRemaining);
    EXPECT_EQ(*tick.strRemaining, QStringLiteral("00:00:10"));
    tick = progress.Tick(0, false);
    EXPECT_FALSE(tick.strRemaining) << "unchanged remaining time is not shown again";
    tick = progress.Tick(4, false);
    EXPECT_EQ(*tick.strRemaining, QStringLiteral("00:00:06"));
    EXPECT_EQ(tick.percent->nPercent, 40);
    tick = progress.Tick(10, false);
    EXPECT_EQ(*tick.strRemaining, QStringLiteral("00:00:00"));
    EXPECT_EQ(tick.percent->strText, QStringLiteral("100%"));
    // Past the estimate: remaining and percent stay, elapsed goes on.
    for (LONGLONG s : {11, 25, 40})
    {
        tick = progress.Tick(s, false);
        EXPECT_FALSE(tick.bTimedOut) << s;
        EXPECT_FALSE(tick.strRemaining) << s;
        EXPECT_FALSE(tick.percent) << s;
        EXPECT_EQ(tick.strElapsed, CEraseProgress::FormatTime(static_cast<ULONGLONG>(s)));
    }
    tick = progress.Tick(41, false);
    EXPECT_TRUE(tick.bTimedOut);
    EXPECT_TRUE(tick.strElapsed.isEmpty());
    // Already failed: no second time-out.
    EXPECT_FALSE(progress.Tick(42, true).bTimedOut);
    // The clock went back: elapsed 0.
    EXPECT_EQ(progress.Tick(-5, false).strElapsed, QStringLiteral("00:00:00"));
    EXPECT_EQ(CEraseProgress::FormatTime(3600 * 2 + 62), QStringLiteral("02:01:02"));
}

TEST(EraseState, SucceedsWithoutBlankCheck)
{
    CEraseState job;
    job.OnBegun(0);
    EXPECT_EQ(job.GetState(), CEraseState::ERASE_STARTING);
    CEraseState::ACTION a = job.OnStarted(0);
    EXPECT_TRUE(a.bKeepAwake);
    EXPECT_EQ(job.GetState(), CEraseState::ERASE_RUNNING);
    // No blank check asked for: a disc that looks recorded does not matter.
    a = job.OnFinished(0, true);
    EXPECT_TRUE(a.bAllowSleep);
    EXPECT_TRUE(a.bStopTicker);
    EXPECT_TRUE(a.bFinishDisplay);
    EXPECT_FALSE(a.bShowFailed);
    EXPECT_EQ(a.nClose, IDOK);
}

TEST(EraseState, NotBlankAfterSuccessShowsFailureOnce)
{
    CEraseState job;
    job.SetBlankCheck(true);
    job.OnBegun(0);
    job.OnStarted(0);
    CEraseState::ACTION a = job.OnFinished(0, true);
    EXPECT_TRUE(a.bShowFailed);
    EXPECT_EQ(a.nClose, IDCANCEL);
    EXPECT_EQ(job.GetState(), CEraseState::ERASE_FAILED);
    // Late reports after closing change nothing.
    EXPECT_FALSE(job.OnTimedOut().bShowFailed);
    EXPECT_EQ(job.OnFinished(1, true).nClose, 0);
}

TEST(EraseState, FailedStartThenFinishShowsOnce)
{
    CEraseState job;
    job.OnBegun(0);
    CEraseState::ACTION a = job.OnStarted(0x100C);
    EXPECT_TRUE(a.bShowFailed);
    EXPECT_TRUE(a.bStopTicker);
    EXPECT_FALSE(a.bKeepAwake);
    EXPECT_EQ(a.nClose, 0);
    EXPECT_EQ(job.GetState(), CEraseState::ERASE_STALLED);
    a = job.OnFinished(0x100C, false);
    EXPECT_FALSE(a.bShowFailed);
    EXPECT_EQ(a.nClose, IDCANCEL);
}

TEST(EraseState, TimeOutFailsAndCloses)
{
    CEraseState job;
    job.OnBegun(0);
    job.OnStarted(0);
    CEraseState::ACTION a = job.OnTimedOut();
    EXPECT_TRUE(a.bShowFailed);
    EXPECT_TRUE(a.bAllowSleep);
    EXPECT_EQ(a.nClose, IDCANCEL);
    // The engine's late success goes to a closed dialog.
    EXPECT_EQ(job.OnFinished(0, false).nClose, 0);
    EXPECT_TRUE(job.IsFailed());
}

TEST(EraseState, EngineFailureAtFinish)
{
    CEraseState job;
    job.OnBegun(0);
    job.OnStarted(0);
    const CEraseState::ACTION a = job.OnFinished(0x100C, false);
    EXPECT_TRUE(a.bShowFailed);
    EXPECT_EQ(a.nClose, IDCANCEL);
}

} // namespace
