// The burn job's plain rules: phases and their transitions, what status records cause, the
// status callback's answer, outcomes, write parameters by medium and the readiness check.

#include "BurnMedia.h"
#include "BurnReadiness.h"
#include "CBurnJob.h"

#include <gtest/gtest.h>

using namespace brenix;
using namespace morvane;
using Ev = CBurnJob::Event;

namespace
{

// One row: event ev in phase nFrom leads to phase nTo. As the rows use them, 0 is burning, 1
// verifying, 2 the error phase, 3 a confirmed cancel, 4 a delivered cancel, and 5 both the state
// before a burn and the finished one.
struct TransitionCase
{
    const char* pszName;
    int nFrom;
    Ev ev;
    int nTo;
};

class BurnPhaseTransition : public ::testing::TestWithParam<TransitionCase>
{
};

// Next is called without a job and works from its two arguments, so the rows do not depend on each
// other or on their order.
TEST_P(BurnPhaseTransition, Next)
{
    const TransitionCase& c = GetParam();
    EXPECT_EQ(CBurnJob::Next(c.nFrom, c.ev), c.nTo);
}

// An event that does not fit the phase leaves it unchanged instead of failing. A late
// WritingFinished in phase 1 stays at 1, so a leftover record of the burn cannot end a running
// verification, and a cancel is taken up from phases 0 and 1 but not from 2, 4 or 5.
INSTANTIATE_TEST_SUITE_P(
    Table, BurnPhaseTransition,
    ::testing::Values(TransitionCase{"ConstructedThenBurn", 5, Ev::BurnStarted, 0},
                      TransitionCase{"FinishedThenVerify", 5, Ev::VerifyStarted, 1},
                      TransitionCase{"StatusFourteen", 0, Ev::WritingFinished, 5},
                      TransitionCase{"LateFourteenKeepsVerifying", 1, Ev::WritingFinished, 1},
                      TransitionCase{"EngineErrorWhileBurning", 0, Ev::EngineError, 2},
                      TransitionCase{"ErrorHandledEndsFinished", 2, Ev::ErrorHandled, 5},
                      // The drive's error 0x61 skips the error phase: handled at once.
                      TransitionCase{"AbortCodeWhileBurning", 0, Ev::ErrorHandled, 5},
                      TransitionCase{"CancelWhileBurning", 0, Ev::CancelConfirmed, 3},
                      TransitionCase{"CancelWhileVerifying", 1, Ev::CancelConfirmed, 3},
                      TransitionCase{"CancelDelivered", 3, Ev::CancelDelivered, 4},
                      TransitionCase{"NoCancelAfterFourteen", 5, Ev::CancelConfirmed, 5},
                      TransitionCase{"NoCancelInErrorPhase", 2, Ev::CancelConfirmed, 2},
                      TransitionCase{"NoCancelTwice", 4, Ev::CancelConfirmed, 4},
                      TransitionCase{"DeliveredWithoutRequest", 1, Ev::CancelDelivered, 1}),
    [](const auto& info) { return std::string(info.param.pszName); });

TEST(BurnJob, StatusAnswerStopsOnlyWhileCancelling)
{
    // Phases 3 and 4 answer 0x61, which tells the engine to stop; the other four answer 0 and let
    // it go on.
    for (int nPhase = 0; nPhase <= 5; ++nPhase)
        EXPECT_EQ(CBurnJob::StatusAnswer(nPhase), nPhase == 3 || nPhase == 4 ? 0x61 : 0) << nPhase;
    CBurnJob job;
    job.Apply(Ev::BurnStarted);
    EXPECT_TRUE(job.CanCancel());
    // The 0 returned is not the new phase, since the job now answers 0x61. Confirming the cancel
    // is enough to stop the engine, but the job counts as aborted only after the cancel was
    // delivered.
    EXPECT_EQ(job.Apply(Ev::CancelConfirmed), 0);
    EXPECT_EQ(job.StatusAnswer(), 0x61);
    EXPECT_FALSE(job.IsAborted());
    job.Apply(Ev::CancelDelivered);
    EXPECT_TRUE(job.IsAborted());
    EXPECT_EQ(job.StatusAnswer(), 0x61);
}

// One status record, with its code and the two progress figures, and the kind it must be sorted
// into.
struct StatusCase
{
    const char* pszName;
    DWORD dwStatus;
    DWORD dwDone;
    DWORD dwTotal;
    CBurnJob::StatusKind nKind;
};

class BurnStatusKind : public ::testing::TestWithParam<StatusCase>
{
};

TEST_P(BurnStatusKind, Classify)
{
    const StatusCase& c = GetParam();
    EXPECT_EQ(CBurnJob::Classify(c.dwStatus, c.dwDone, c.dwTotal), c.nKind);
}

using K = CBurnJob::StatusKind;
// Codes 10 and 13 are recognised without figures. Progress needs a total: 12 with 0 of 0 is
// ignored, while an unlisted code such as 7 counts as burn progress when it brings figures. For
// code 20 the end is included, so 9 of 9 is progress and 10 of 9 is dropped. Code 22 is ignored
// even with usable figures.
INSTANTIATE_TEST_SUITE_P(
    Table, BurnStatusKind,
    ::testing::Values(StatusCase{"PhaseNeverShown", 22, 5, 10, K::Ignore},
                      StatusCase{"Closing", 10, 0, 0, K::Closing},
                      StatusCase{"WritingAllowsCancel", 13, 0, 0, K::CancelAllowed},
                      StatusCase{"Finished", 14, 100, 100, K::Finished},
                      StatusCase{"Progress", 12, 5, 10, K::BurnProgress},
                      StatusCase{"ProgressWithoutFigures", 12, 0, 0, K::Ignore},
                      StatusCase{"OtherCodeIsProgress", 7, 1, 2, K::BurnProgress},
                      StatusCase{"Verify", 20, 3, 9, K::VerifyProgress},
                      StatusCase{"VerifyAtEnd", 20, 9, 9, K::VerifyProgress},
                      StatusCase{"VerifyBeyondTotal", 20, 10, 9, K::Ignore},
                      StatusCase{"VerifyWithoutFigures", 20, 0, 0, K::Ignore}),
    [](const auto& info) { return std::string(info.param.pszName); });

TEST(BurnJob, OutcomesAndPercent)
{
    // Burning has three outcomes: 0 for success, 2 for an abort (0x61) and 1 for engine errors,
    // whichever error it was.
    EXPECT_EQ(CBurnJob::BurnExitCode(0), 0);
    EXPECT_EQ(CBurnJob::BurnExitCode(0x61), 2);
    EXPECT_EQ(CBurnJob::BurnExitCode(BX_ERR_NO_SPACE), 1);
    EXPECT_EQ(CBurnJob::BurnExitCode(BX_ERR_DISC_DAMAGED), 1);
    // Verification shares only the 0 with burning. Its failures give 3 and its abort 4, so a
    // caller can tell from the number alone which of the two steps went wrong.
    EXPECT_EQ(CBurnJob::VerifyOutcome(0), 0);
    EXPECT_EQ(CBurnJob::VerifyOutcome(0x61), 4);
    EXPECT_EQ(CBurnJob::VerifyOutcome(0x1003), 3);
    EXPECT_EQ(CBurnJob::VerifyOutcome(0x2009), 3);
    EXPECT_EQ(CBurnJob::VerifyOutcome(1), 3);
    // The result is cut, not rounded: 100 / 3 gives 33. A total of 0 gives 0 instead of a division
    // by zero.
    EXPECT_EQ(CBurnJob::Percent(1, 3), 33);
    EXPECT_EQ(CBurnJob::Percent(3, 0), 0);
    // Large figures do not overflow on the way.
    EXPECT_EQ(CBurnJob::Percent(0xFFFFFFF0ULL, 0xFFFFFFFFULL), 99);
}

// One medium with the layer jump flag, and the two write parameters expected for it.
struct MethodCase
{
    const char* pszName;
    MMC_MEDIUM_TYPE nMedium;
    bool bLayerJump;
    ZEL_TOC_TYPE nToc;
    ZEL_WRITE_METHODS nMethod;
};

class BurnWriteMethod : public ::testing::TestWithParam<MethodCase>
{
};

TEST_P(BurnWriteMethod, ByMedium)
{
    const MethodCase& c = GetParam();
    const BURN_WRITE_PARAMS params = BurnWriteParams(c.nMedium, c.bLayerJump);
    EXPECT_EQ(params.nToc, c.nToc);
    EXPECT_EQ(params.nMethod, c.nMethod);
}

// The first result follows the disc family: 1 for CD, 10 for DVD and 20 for Blu-ray. The method is
// 1 except on dual-layer DVD-R (0x15 and 0x16), where the flag chooses 8 or 4. Elsewhere the flag
// has no effect, which the CdRw and BdRe rows show by setting it.
INSTANTIATE_TEST_SUITE_P(Table, BurnWriteMethod,
                         ::testing::Values(MethodCase{"CdR", 0x09, false, 1, 1},
                                           MethodCase{"CdRw", 0x0A, true, 1, 1},
                                           MethodCase{"CdRom", 0x08, false, 1, 1},
                                           MethodCase{"DvdR", 0x11, false, 10, 1},
                                           MethodCase{"DvdPlusRw", 0x1A, false, 10, 1},
                                           MethodCase{"DvdPlusRDl", 0x2B, false, 10, 1},
                                           MethodCase{"DvdClass", 0x10010, false, 10, 1},
                                           MethodCase{"DvdRDlLayerJump", 0x15, true, 10, 8},
                                           MethodCase{"DvdRDlSequential", 0x15, false, 10, 4},
                                           MethodCase{"DvdRDlJumpLayerJump", 0x16, true, 10, 8},
                                           MethodCase{"DvdRDlJumpSequential", 0x16, false, 10, 4},
                                           MethodCase{"BdR", 0x41, false, 20, 1},
                                           MethodCase{"BdRe", 0x43, true, 20, 1}),
                         [](const auto& info) { return std::string(info.param.pszName); });

TEST(BurnMedia, EraseClassesAndFlags)
{
    // Rewritable media fall into two classes, those that are blanked and those that are written
    // over. The burn's offer to erase depends on a medium being in one of them.
    for (MMC_MEDIUM_TYPE m : {0x0Au, 0x13u, 0x14u})
        EXPECT_TRUE(IsBlankableMedium(m)) << m;
    for (MMC_MEDIUM_TYPE m : {0x1Au, 0x2Au, 0x12u, 0x43u, 0x10043u, 0x52u, 0x5Au})
        EXPECT_TRUE(IsOverwritableMedium(m)) << m;
    // Write-once and read-only media belong to neither class.
    for (MMC_MEDIUM_TYPE m : {0x09u, 0x11u, 0x1Bu, 0x41u, 0x08u})
        EXPECT_FALSE(IsBlankableMedium(m) || IsOverwritableMedium(m)) << m;
    // The flag does not follow from the class alone: 0x43 is overwritable like 0x1A and 0x2A, yet
    // gets 0.
    EXPECT_EQ(EraseFlagsFor(0x1A), 2u);
    EXPECT_EQ(EraseFlagsFor(0x2A), 2u);
    EXPECT_EQ(EraseFlagsFor(0x14), 0u);
    EXPECT_EQ(EraseFlagsFor(0x43), 0u);
    // Erase Disc of the window: data (status not blank and blocks recorded) on a rewritable.
    EXPECT_TRUE(IsErasableWithData(0x1A, 1, 5000));
    EXPECT_TRUE(IsErasableWithData(0x14, 2, 5000));
    EXPECT_TRUE(IsErasableWithData(0x43, 3, 1)) << "another program's data";
    EXPECT_FALSE(IsErasableWithData(0x1A, 0, 0)) << "blank";
    EXPECT_FALSE(IsErasableWithData(0x1A, 1, 0)) << "nothing recorded";
    // 0x10 & 3 is 0, so this status counts as blank in spite of the 5000 blocks.
    EXPECT_FALSE(IsErasableWithData(0x1A, 0x10, 5000)) << "only bits 0-1 count";
    EXPECT_FALSE(IsErasableWithData(0x11, 1, 5000)) << "write-once";
}

struct ReadinessCase
{
    const char* pszName;
    BURN_READINESS_FACTS facts;
    BurnReadiness nExpected;
};

class BurnReadinessRule : public ::testing::TestWithParam<ReadinessCase>
{
};

TEST_P(BurnReadinessRule, Decide)
{
    EXPECT_EQ(DecideBurnReadiness(GetParam().facts), GetParam().nExpected);
}

// The braces fill the struct by position, so the parameters must keep the order of its members.
// Two swapped flags would still compile and quietly test another case.
BURN_READINESS_FACTS Facts(bool bPresent, bool bInfo, bool bFits, bool bLoaded, BYTE byStatus,
                           DWORD dwRecorded, MMC_MEDIUM_TYPE nMedium)
{
    return {bPresent, bInfo, bFits, bLoaded, byStatus, dwRecorded, nMedium};
}

// Lack of space is reported even for a disc that was read in. After that, any one of three facts
// makes the disc ready: it was read in, its status is 0, or it has no recorded blocks. What
// remains is a disc with unread data, and there the medium decides: 0x14 and 0x1A can be erased,
// while 0x09 cannot and another disc is asked for.
INSTANTIATE_TEST_SUITE_P(
    Table, BurnReadinessRule,
    ::testing::Values(
        ReadinessCase{"NoDisc", Facts(false, true, true, false, 0, 0, 0x1A),
                      BurnReadiness::InsertNoDisc},
        ReadinessCase{"NoInfo", Facts(true, false, true, false, 0, 0, 0x1A),
                      BurnReadiness::InsertBlank},
        ReadinessCase{"DoesNotFit", Facts(true, true, false, true, 1, 500, 0x1A),
                      BurnReadiness::NotEnoughSpace},
        ReadinessCase{"Loaded", Facts(true, true, true, true, 1, 500, 0x09), BurnReadiness::Ready},
        ReadinessCase{"Blank", Facts(true, true, true, false, 0, 500, 0x09), BurnReadiness::Ready},
        ReadinessCase{"NothingRecorded", Facts(true, true, true, false, 2, 0, 0x09),
                      BurnReadiness::Ready},
        ReadinessCase{"UnreadDataOnDvdRw", Facts(true, true, true, false, 1, 500, 0x14),
                      BurnReadiness::OfferErase},
        ReadinessCase{"UnreadDataOnDvdPlusRw", Facts(true, true, true, false, 2, 500, 0x1A),
                      BurnReadiness::OfferErase},
        ReadinessCase{"UnreadDataOnCdR", Facts(true, true, true, false, 2, 500, 0x09),
                      BurnReadiness::InsertBlank}),
    [](const auto& info) { return std::string(info.param.pszName); });

TEST(BurnReadiness, InsertModes)
{
    // The three refusals have different modes, so the window can give the right reason. Ready has
    // nothing to ask for and gives 0.
    EXPECT_EQ(InsertDiscMode(BurnReadiness::InsertNoDisc), 0x1015);
    EXPECT_EQ(InsertDiscMode(BurnReadiness::InsertBlank), 0x1007);
    EXPECT_EQ(InsertDiscMode(BurnReadiness::NotEnoughSpace), 0x1018);
    EXPECT_EQ(InsertDiscMode(BurnReadiness::Ready), 0);
}

} // namespace
