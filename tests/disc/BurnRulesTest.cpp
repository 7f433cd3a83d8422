// The burn job's plain rules: phases and their transitions, what status records cause, the
// status callback's answer, outcomes, the erase rules by medium and the readiness check.

#include "BurnMedia.h"
#include "BurnReadiness.h"
#include "CBurnJob.h"
#include "CBurnPhase.h"

#include <gtest/gtest.h>

using namespace brenix;
using namespace morvane;
using Ev = CBurnPhase::Event;
constexpr int BURNING = CBurnPhase::PHASE_BURNING;
constexpr int VERIFYING = CBurnPhase::PHASE_VERIFYING;
constexpr int ERROR = CBurnPhase::PHASE_ERROR;
constexpr int ABORT_REQUESTED = CBurnPhase::PHASE_ABORT_REQUESTED;
constexpr int ABORTED = CBurnPhase::PHASE_ABORTED;
constexpr int FINISHED = CBurnPhase::PHASE_FINISHED;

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

TEST_P(BurnPhaseTransition, Next)
{
    const TransitionCase& c = GetParam();
    EXPECT_EQ(CBurnPhase::Next(c.nFrom, c.ev), c.nTo);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BurnPhaseTransition,
    ::testing::Values(
        TransitionCase{"ConstructedThenBurn", FINISHED, Ev::BurnStarted, BURNING},
        TransitionCase{"FinishedThenVerify", FINISHED, Ev::VerifyStarted, VERIFYING},
        TransitionCase{"StatusFourteen", BURNING, Ev::WritingFinished, FINISHED},
        TransitionCase{"LateFourteenKeepsVerifying", VERIFYING, Ev::WritingFinished, VERIFYING},
        TransitionCase{"EngineErrorWhileBurning", BURNING, Ev::EngineError, ERROR},
        TransitionCase{"ErrorHandledEndsFinished", ERROR, Ev::ErrorHandled, FINISHED},
        // The drive's error 0x61 skips the error phase: handled at once.
        TransitionCase{"AbortCodeWhileBurning", BURNING, Ev::ErrorHandled, FINISHED},
        TransitionCase{"CancelWhileBurning", BURNING, Ev::CancelConfirmed, ABORT_REQUESTED},
        TransitionCase{"CancelWhileVerifying", VERIFYING, Ev::CancelConfirmed, ABORT_REQUESTED},
        TransitionCase{"CancelDelivered", ABORT_REQUESTED, Ev::CancelDelivered, ABORTED},
        TransitionCase{"NoCancelAfterFourteen", FINISHED, Ev::CancelConfirmed, FINISHED},
        TransitionCase{"NoCancelInErrorPhase", ERROR, Ev::CancelConfirmed, ERROR},
        TransitionCase{"NoCancelTwice", ABORTED, Ev::CancelConfirmed, ABORTED},
        TransitionCase{"DeliveredWithoutRequest", VERIFYING, Ev::CancelDelivered, VERIFYING}),
    [](const auto& info) { return std::string(info.param.pszName); });

TEST(BurnJob, StatusAnswerStopsOnlyWhileCancelling)
{
    for (int nPhase = BURNING; nPhase <= FINISHED; ++nPhase)
        EXPECT_EQ(CBurnPhase::StatusAnswer(nPhase),
                  nPhase == ABORT_REQUESTED || nPhase == ABORTED ? BX_ABORTED : 0)
            << nPhase;
    CBurnPhase job;
    job.Apply(Ev::BurnStarted);
    EXPECT_TRUE(job.CanCancel());
    EXPECT_EQ(job.Apply(Ev::CancelConfirmed), BURNING);
    EXPECT_EQ(job.StatusAnswer(), BX_ABORTED);
    EXPECT_FALSE(job.IsAborted());
    job.Apply(Ev::CancelDelivered);
    EXPECT_TRUE(job.IsAborted());
    EXPECT_EQ(job.StatusAnswer(), BX_ABORTED);
}

struct StatusCase
{
    const char* pszName;
    DWORD dwStatus;
    DWORD dwDone;
    DWORD dwTotal;
    CBurnPhase::StatusKind nKind;
};

class BurnStatusKind : public ::testing::TestWithParam<StatusCase>
{
};

TEST_P(BurnStatusKind, Classify)
{
    const StatusCase& c = GetParam();
    EXPECT_EQ(CBurnPhase::Classify(c.dwStatus, c.dwDone, c.dwTotal), c.nKind);
}

using K = CBurnPhase::StatusKind;
constexpr DWORD VERIFY = CBurnPhase::STATUS_VERIFY_PROGRESS;
INSTANTIATE_TEST_SUITE_P(
    Table, BurnStatusKind,
    ::testing::Values(StatusCase{"PhaseNeverShown", BX_STATUS_PHASE, 5, 10, K::Ignore},
                      StatusCase{"Closing", BX_STATUS_CLOSING, 0, 0, K::Closing},
                      StatusCase{"WritingAllowsCancel", BX_STATUS_WRITING, 0, 0, K::CancelAllowed},
                      StatusCase{"Finished", BX_STATUS_FINISHED, 100, 100, K::Finished},
                      StatusCase{"Progress", BX_STATUS_PROGRESS, 5, 10, K::BurnProgress},
                      StatusCase{"ProgressWithoutFigures", BX_STATUS_PROGRESS, 0, 0, K::Ignore},
                      StatusCase{"OtherCodeIsProgress", 7, 1, 2, K::BurnProgress},
                      StatusCase{"Verify", VERIFY, 3, 9, K::VerifyProgress},
                      StatusCase{"VerifyAtEnd", VERIFY, 9, 9, K::VerifyProgress},
                      StatusCase{"VerifyBeyondTotal", VERIFY, 10, 9, K::Ignore},
                      StatusCase{"VerifyWithoutFigures", VERIFY, 0, 0, K::Ignore}),
    [](const auto& info) { return std::string(info.param.pszName); });

TEST(BurnJob, OutcomesAndPercent)
{
    EXPECT_EQ(CBurnJob::BurnExitCode(BX_OK), CBurnJob::OUTCOME_SUCCESS);
    EXPECT_EQ(CBurnJob::BurnExitCode(BX_ABORTED), CBurnJob::OUTCOME_BURN_ABORTED);
    EXPECT_EQ(CBurnJob::BurnExitCode(BX_ERR_NO_SPACE), CBurnJob::OUTCOME_BURN_FAILED);
    EXPECT_EQ(CBurnJob::BurnExitCode(BX_ERR_DISC_DAMAGED), CBurnJob::OUTCOME_BURN_FAILED);
    EXPECT_EQ(CBurnJob::VerifyOutcome(CDiscVerifier::RESULT_EQUAL), CBurnJob::OUTCOME_SUCCESS);
    EXPECT_EQ(CBurnJob::VerifyOutcome(BX_ABORTED), CBurnJob::OUTCOME_VERIFY_ABORTED);
    for (int nInternal : {CDiscVerifier::RESULT_DIFFERENT, CDiscVerifier::RESULT_SOURCE_UNREADABLE,
                          CDiscVerifier::RESULT_NO_CONTENTS})
        EXPECT_EQ(CBurnJob::VerifyOutcome(nInternal), CBurnJob::OUTCOME_VERIFY_FAILED) << nInternal;
    // What the note and the window count as burned: the data is on the disc.
    EXPECT_TRUE(CBurnJob::IsBurned(CBurnJob::OUTCOME_SUCCESS));
    EXPECT_TRUE(CBurnJob::IsBurned(CBurnJob::OUTCOME_VERIFY_ABORTED));
    for (int nOutcome : {CBurnJob::OUTCOME_BURN_FAILED, CBurnJob::OUTCOME_BURN_ABORTED,
                         CBurnJob::OUTCOME_VERIFY_FAILED})
        EXPECT_FALSE(CBurnJob::IsBurned(nOutcome)) << nOutcome;
    EXPECT_EQ(CBurnPhase::Percent(1, 3), 33);
    EXPECT_EQ(CBurnPhase::Percent(3, 0), 0);
    // Large figures do not overflow on the way.
    EXPECT_EQ(CBurnPhase::Percent(0xFFFFFFF0ULL, 0xFFFFFFFFULL), 99);
}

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
    EXPECT_EQ(InsertModeFor(BurnReadiness::InsertNoDisc), InsertDiscMode::AnyWritable);
    EXPECT_EQ(InsertModeFor(BurnReadiness::InsertBlank), InsertDiscMode::Blank);
    EXPECT_EQ(InsertModeFor(BurnReadiness::NotEnoughSpace), InsertDiscMode::NoSpace);
    EXPECT_EQ(InsertModeFor(BurnReadiness::Ready), InsertDiscMode::None);
}

} // namespace
