#include "MainWindowEnabling.h"
#include "MainWindowKeys.h"
#include "res/ResourceIds.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace
{

// Turns the list into a lookup by button id. If an id were listed twice, the later entry would win
// here.
std::map<UINT, bool> Enabling(const MAIN_WINDOW_STATE& state)
{
    std::map<UINT, bool> out;
    for (const BUTTON_ENABLING& e : ComputeEnabling(state))
        out[e.nId] = e.bEnabled;
    return out;
}

// One row of the table: fnSet changes a default state, then the button nId is expected to be
// bExpected. Setting just the relevant fields makes the row depend on the defaults for the rest.
// pszName becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct EnablingCase
{
    const char* pszName;
    std::function<void(MAIN_WINDOW_STATE&)> fnSet;
    UINT nId;
    bool bExpected;
};

class EnablingTest : public testing::TestWithParam<EnablingCase>
{
};

TEST_P(EnablingTest, FollowsTheState)
{
    MAIN_WINDOW_STATE state;
    GetParam().fnSet(state);
    const std::map<UINT, bool> enabling = Enabling(state);
    // Checked first because at() throws for an id that ComputeEnabling did not report.
    ASSERT_EQ(enabling.count(GetParam().nId), 1u);
    EXPECT_EQ(enabling.at(GetParam().nId), GetParam().bExpected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EnablingTest,
    testing::Values(
        EnablingCase{"BackFromTheFolderHistory", [](auto& s) { s.bFolderCanBack = true; },
                     IDC_SOURCE_BACK, true},
        EnablingCase{"BackInTheTimelineIgnoresTheFolders",
                     [](auto& s)
                     {
                         s.nSourceMode = 2;
                         s.bFolderCanBack = true;
                     },
                     IDC_SOURCE_BACK, false},
        EnablingCase{"ForwardInTheTimeline",
                     [](auto& s)
                     {
                         s.nSourceMode = 3;
                         s.bTimelineCanForward = true;
                     },
                     IDC_SOURCE_FORWARD, true},
        EnablingCase{"UpInAFolder", [](auto&) {}, IDC_SOURCE_UP, true},
        EnablingCase{"NoUpInMyComputer", [](auto& s) { s.bMyComputer = true; }, IDC_SOURCE_UP,
                     false},
        EnablingCase{"NoUpInTheTimeline", [](auto& s) { s.nSourceMode = 1; }, IDC_SOURCE_UP, false},
        EnablingCase{"AddWithCheckedItems",
                     [](auto& s)
                     {
                         s.bSourceRecord = true;
                         s.bSourceChecked = true;
                     },
                     IDC_ADD_TO_ALBUM, true},
        EnablingCase{"NoAddWithoutARecord", [](auto& s) { s.bSourceChecked = true; },
                     IDC_ADD_TO_ALBUM, false},
        EnablingCase{"NoAddWhileTransferring",
                     [](auto& s)
                     {
                         s.bSourceRecord = s.bSourceChecked = true;
                         s.bTransferRunning = true;
                     },
                     IDC_ADD_TO_ALBUM, false},
        EnablingCase{"EditWithItems", [](auto& s) { s.bSourceHasItems = true; }, IDC_SOURCE_EDIT,
                     true},
        EnablingCase{"NoEditForDrives",
                     [](auto& s)
                     {
                         s.bSourceHasItems = true;
                         s.bMyComputer = true;
                     },
                     IDC_SOURCE_EDIT, false},
        EnablingCase{"NoEditWhileFilling",
                     [](auto& s)
                     {
                         s.bSourceHasItems = true;
                         s.bSourceFilling = true;
                     },
                     IDC_SOURCE_EDIT, false},
        EnablingCase{"DestUpWithAParent", [](auto& s) { s.bDestHasParent = true; }, IDC_DEST_UP,
                     true},
        EnablingCase{"DestBack", [](auto& s) { s.bDestCanBack = true; }, IDC_DEST_BACK, true},
        EnablingCase{"NoEjectWithoutWriter", [](auto&) {}, IDC_EJECT, false},
        EnablingCase{"NoBurnWithoutNewEntries", [](auto& s) { s.bHaveWriter = true; }, IDC_BURN,
                     false},
        EnablingCase{"BurnWithWriterAndNewEntries",
                     [](auto& s)
                     {
                         s.bHaveWriter = true;
                         s.bDestHasNewEntries = true;
                     },
                     IDC_BURN, true},
        EnablingCase{"NoBurnWithoutWriter", [](auto& s) { s.bDestHasNewEntries = true; }, IDC_BURN,
                     false},
        EnablingCase{"NoBurnWhileTheDiscIsRead",
                     [](auto& s)
                     {
                         s.bHaveWriter = true;
                         s.bDestHasNewEntries = true;
                         s.bDiscLoading = true;
                     },
                     IDC_BURN, false},
        EnablingCase{"EjectWhileTheDiscIsRead",
                     [](auto& s)
                     {
                         s.bHaveWriter = true;
                         s.bDiscLoading = true;
                     },
                     IDC_EJECT, true}),
    [](const testing::TestParamInfo<EnablingCase>& info) { return info.param.pszName; });

// The inputs of MainWindowKeyAction and the expected result. nFocusId matters for a focused button
// and is 0 in the rows with another focus; nSourceMode is 0 for the folder view and non-zero for
// the timeline. pszName follows the naming rule of the enabling cases.
struct KeyCase
{
    const char* pszName;
    int nKey;
    Qt::KeyboardModifiers modifiers;
    KeyFocus nFocus;
    UINT nFocusId;
    INT nSourceMode;
    KeyAction nExpected;
};

class MainWindowKeyTest : public testing::TestWithParam<KeyCase>
{
};

TEST_P(MainWindowKeyTest, GivesTheAction)
{
    const KeyCase& c = GetParam();
    EXPECT_EQ(MainWindowKeyAction(c.nKey, c.modifiers, c.nFocus, c.nFocusId, c.nSourceMode),
              c.nExpected);
}

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;

INSTANTIATE_TEST_SUITE_P(
    Cases, MainWindowKeyTest,
    testing::Values(
        KeyCase{"EnterInThePathOpens", Qt::Key_Return, kNone, KeyFocus::COMBO_EDIT, 0, 0,
                KeyAction::POST_OPEN},
        KeyCase{"KeypadEnterOnBurn", Qt::Key_Enter, kNone, KeyFocus::BUTTON, IDC_BURN, 0,
                KeyAction::POST_BUTTON},
        KeyCase{"EnterOnRefreshIsSwallowed", Qt::Key_Return, kNone, KeyFocus::BUTTON,
                IDC_SOURCE_REFRESH, 0, KeyAction::CONSUME},
        KeyCase{"EnterInTheSourceListOpensThere", Qt::Key_Return, kNone, KeyFocus::SOURCE_LIST, 0,
                0, KeyAction::PASS},
        KeyCase{"EnterInTheDestinationOpensThere", Qt::Key_Enter, kNone, KeyFocus::DEST_LIST, 0, 0,
                KeyAction::PASS},
        KeyCase{"EnterElsewhereIsSwallowed", Qt::Key_Return, kNone, KeyFocus::OTHER, 0, 0,
                KeyAction::CONSUME},
        KeyCase{"Escape", Qt::Key_Escape, kNone, KeyFocus::OTHER, 0, 0, KeyAction::CONSUME},
        KeyCase{"F1", Qt::Key_F1, kNone, KeyFocus::DEST_LIST, 0, 0, KeyAction::HELP},
        KeyCase{"F5InTheSourceFolderView", Qt::Key_F5, kNone, KeyFocus::SOURCE_LIST, 0, 0,
                KeyAction::REFRESH_SOURCE},
        KeyCase{"F5InTheTimelinePasses", Qt::Key_F5, kNone, KeyFocus::SOURCE_LIST, 0, 2,
                KeyAction::PASS},
        KeyCase{"F5InTheDestination", Qt::Key_F5, kNone, KeyFocus::DEST_LIST, 0, 2,
                KeyAction::REFRESH_DEST},
        KeyCase{"DeleteInTheDestination", Qt::Key_Delete, kNone, KeyFocus::DEST_LIST, 0, 0,
                KeyAction::REMOVE_DEST},
        KeyCase{"DeleteInTheSourcePasses", Qt::Key_Delete, kNone, KeyFocus::SOURCE_LIST, 0, 0,
                KeyAction::PASS},
        KeyCase{"CtrlAInTheSource", Qt::Key_A, Qt::ControlModifier, KeyFocus::SOURCE_LIST, 0, 1,
                KeyAction::SELECT_ALL_SOURCE},
        KeyCase{"CtrlAInTheDestination", Qt::Key_A, Qt::ControlModifier, KeyFocus::DEST_LIST, 0, 0,
                KeyAction::SELECT_ALL_DEST},
        KeyCase{"CtrlShiftAPasses", Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier,
                KeyFocus::DEST_LIST, 0, 0, KeyAction::PASS},
        KeyCase{"PlainAPasses", Qt::Key_A, kNone, KeyFocus::SOURCE_LIST, 0, 0, KeyAction::PASS}),
    [](const testing::TestParamInfo<KeyCase>& info) { return info.param.pszName; });

TEST(MainWindowKeyTest, EnterPostsExactlyTheListedButtons)
{
    int nListed = 0;
    for (UINT nId = 1000; nId < 1120; ++nId)
        nListed += IsEnterButton(nId) ? 1 : 0;
    EXPECT_EQ(nListed, 15);
    for (UINT nId : {IDC_SOURCE_VIEW, IDC_DEST_REPORT, IDC_ADD_TO_ALBUM, IDC_DISC_MENU, IDC_EJECT})
        EXPECT_TRUE(IsEnterButton(nId));
    for (UINT nId : {IDC_SOURCE_UP, IDC_DEST_UP, IDC_SOURCE_REFRESH, IDC_SOURCE_OPEN})
        EXPECT_FALSE(IsEnterButton(nId));
}

} // namespace
