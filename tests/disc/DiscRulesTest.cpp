// The writers' and disc status's plain rules: the capacity texts and the bar's fill, the
// destination path text, entries from the current disc, which media events concern the writer,
// and the disc-load worker's step table.

#include "CDiscLoad.h"
#include "DiscCapacity.h"
#include "DiscPaths.h"
#include "WriterList.h"
#include "framework/AppMessages.h"
#include "media/CFileNode.h"

#include <gtest/gtest.h>

namespace
{

// One row of the capacity table, in megabytes. The row states only the text, and the expected
// result of Fits() is read from that text's first character.
struct TextCase
{
    // Becomes the suffix of the generated test's name, so it must be unique in the table and hold
    // only letters, digits and underscores, as GoogleTest requires.
    const char* pszName;
    int nTotal;
    int nUsed;
    int nNew;
    const char* pszText;
};

class CapacityTextTest : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(CapacityTextTest, Text)
{
    const TextCase& c = GetParam();
    CAPACITY_MB mb;
    mb.nTotal = c.nTotal;
    mb.nUsed = c.nUsed;
    mb.nNew = c.nNew;
    EXPECT_EQ(CapacityText(mb).toStdString(), c.pszText);
    // A leading minus means the compilation is too big, so a text without one must go with Fits()
    // being true. Exactly full (4482 - 4000 - 482 = 0) still fits.
    EXPECT_EQ(mb.Fits(), c.pszText[0] != '-');
}

// The rows sit on both sides of each change of format. Free space is total - used - new: 4482 - 0
// - 3459 = 1023 stays in MB, while 4482 - 3000 - 458 = 1024 becomes 1.00 GB. MB figures are padded
// to four places after any minus sign, and overfull discs switch to GB at the same size.
INSTANTIATE_TEST_SUITE_P(Table, CapacityTextTest,
                         ::testing::Values(TextCase{"Free5MB", 4482, 100, 4377, "   5 MB"},
                                           TextCase{"Free1023MB", 4482, 0, 3459, "1023 MB"},
                                           TextCase{"Free1024MB", 4482, 3000, 458, "1.00 GB"},
                                           TextCase{"Empty", 4482, 0, 0, "4.38 GB"},
                                           TextCase{"ExactlyFull", 4482, 4000, 482, "   0 MB"},
                                           TextCase{"Over5MB", 4482, 1000, 3487, "-   5 MB"},
                                           TextCase{"Over1023MB", 4482, 0, 5505, "-1023 MB"},
                                           TextCase{"Over1024MB", 4482, 2000, 3506, "-1.00 GB"}),
                         [](const auto& info) { return std::string(info.param.pszName); });

TEST(CapacityFiguresTest, SectorsBecomeMegabytesOfTheBar)
{
    // A capacity of 0 is the 4.7 GB default; the compilation's size holds the used sectors.
    const CAPACITY_MB mb = CapacityFigures(0, 51200, 51200 + 1024 + 544);
    EXPECT_EQ(mb.nTotal, 4482);
    // 51200 sectors at 512 to the megabyte.
    EXPECT_EQ(mb.nUsed, 100);
    // The new part is the difference between the two sector counts, not the whole size: 1568 / 512
    // = 3.06, given as 3.
    EXPECT_EQ(mb.nNew, 3); // 1568 sectors
    EXPECT_EQ(CapacityFigures(100000, 0, 0).nNew, 0);
}

// The three results fit 2 + 200 * occupied / total with the fraction dropped, in a bar 206 wide.
// An empty disc still gets 2, half full gives 2 + 100 = 102, and one megabyte short of full gives
// 2 + 199.96, cut to 201.
TEST(CapBarTest, FillWidthFollowsTheOccupiedShare)
{
    EXPECT_EQ(CapBarFillWidth(206, 0, 4482), 2);
    EXPECT_EQ(CapBarFillWidth(206, 2241, 4482), 102);
    EXPECT_EQ(CapBarFillWidth(206, 4481, 4482), 201);
}

TEST(WriterListTest, EntryTextKeepsItsParentheses)
{
    brenix::DRIVE_CAPS caps;
    caps.strName = QStringLiteral("LUMARCH Emulated");
    caps.strRevision = QStringLiteral("1.0");
    EXPECT_EQ(WriterEntryText(caps, QStringLiteral("dvd1")),
              QStringLiteral("LUMARCH Emulated (1.0) (dvd1)"));
    // An empty revision leaves an empty pair of parentheses in the text instead of dropping them.
    caps.strRevision.clear();
    EXPECT_EQ(WriterEntryText(caps, QStringLiteral("sr0")),
              QStringLiteral("LUMARCH Emulated () (sr0)"));
}

// Builds a directory node that the caller owns. Parents are linked by raw pointer, so the tests
// declare each parent before its child and the locals are destroyed child first.
std::unique_ptr<CFileNode> Folder(const QString& strName)
{
    auto pNode = std::make_unique<CFileNode>(0);
    pNode->m_strName = strName;
    pNode->m_dwAttributes = FILE_ATTRIBUTE_DIRECTORY;
    pNode->GetFolder(true);
    return pNode;
}

TEST(DiscPathsTest, DestPathTextOfFoldersOnly)
{
    auto pRoot = Folder(QStringLiteral("\\"));
    auto pA = Folder(QStringLiteral("Trip 2024"));
    auto pB = Folder(QStringLiteral("Day 1"));
    pA->SetParent(pRoot.get());
    pB->SetParent(pA.get());
    CFileNode file(0);
    file.m_strName = QStringLiteral("a.jpg");
    file.SetParent(pB.get());
    // The root's own name, a backslash, does not show up in the text; the root is just the drive
    // name followed by ":/".
    EXPECT_EQ(DestPathText(QStringLiteral("dvd1"), pRoot.get()), QStringLiteral("dvd1:/"));
    EXPECT_EQ(DestPathText(QStringLiteral("dvd1"), pB.get()),
              QStringLiteral("dvd1:/Trip 2024/Day 1"));
    // A file gives an empty text, not the path of the folder that holds it.
    EXPECT_TRUE(DestPathText(QStringLiteral("dvd1"), &file).isEmpty());
}

TEST(DiscPathsTest, EntriesFromTheCurrentDisc)
{
    CFileNode entry(0);
    // No source path has been set yet, so the entry belongs to no disc.
    EXPECT_FALSE(IsFromCurrentDisc(QStringLiteral("dvd1"), entry));
    // The drive name is matched without regard to case.
    entry.SetSourcePath(QStringLiteral("DVD1:/A/b.jpg"));
    EXPECT_TRUE(IsFromCurrentDisc(QStringLiteral("dvd1"), entry));
    EXPECT_FALSE(IsFromCurrentDisc(QStringLiteral("dvd2"), entry));
    // The drive prefix counts only at the start of the path; here it is merely a folder name
    // further in.
    entry.SetSourcePath(QStringLiteral("/home/anna/dvd1:/b.jpg"));
    EXPECT_FALSE(IsFromCurrentDisc(QStringLiteral("dvd1"), entry));

    // With the drive prefix present, the empty device path does not matter.
    EXPECT_TRUE(
        IsOnWriterDrive(QStringLiteral("dvd1:/A/b.jpg"), QStringLiteral("dvd1"), QString()));
    // This path has no drive prefix, and the device path is one meant not to exist, so neither can
    // tie the file to the writer.
    EXPECT_FALSE(IsOnWriterDrive(QStringLiteral("/tmp/b.jpg"), QStringLiteral("dvd1"),
                                 QStringLiteral("/dev/lumarch-no-such-device")));
}

struct EventCase
{
    const char* pszName;
    WPARAM wParam;
    const char* pszDrive; // nullptr: no record
    WORD wFlags;
    // In the table only 1 blocks an event; 0 and 2 let it through.
    int nBurnState;
    bool bApplies;
};

class MediaEventTest : public ::testing::TestWithParam<EventCase>
{
};

TEST_P(MediaEventTest, Applies)
{
    const EventCase& c = GetParam();
    os::DEV_BROADCAST_VOLUME record;
    record.dbcv_flags = c.wFlags;
    record.strDrive = c.pszDrive ? QString::fromLatin1(c.pszDrive) : QString();
    // The message carries the record's address, so the record has to outlive the call. A row
    // without a drive name passes 0 instead.
    const LPARAM lParam = c.pszDrive ? reinterpret_cast<LPARAM>(&record) : 0;
    EXPECT_EQ(IsWriterMediaEvent(c.wParam, lParam, QStringLiteral("dvd1"), c.nBurnState),
              c.bApplies);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MediaEventTest,
    ::testing::Values(
        EventCase{"Arrival", DBT_DEVICEARRIVAL, "dvd1", os::DBTF_MEDIA, BURN_IDLE, true},
        EventCase{"Removal", DBT_DEVICEREMOVECOMPLETE, "dvd1", os::DBTF_MEDIA, BURN_BURNED, true},
        EventCase{"OtherDrive", DBT_DEVICEARRIVAL, "dvd2", os::DBTF_MEDIA, BURN_IDLE, false},
        EventCase{"NotMedia", DBT_DEVICEARRIVAL, "dvd1", 0, BURN_IDLE, false},
        EventCase{"OtherEvent", 0x8001, "dvd1", os::DBTF_MEDIA, BURN_IDLE, false},
        EventCase{"NoRecord", DBT_DEVICEARRIVAL, nullptr, os::DBTF_MEDIA, BURN_IDLE, false},
        EventCase{"DuringBurn", DBT_DEVICEREMOVECOMPLETE, "dvd1", os::DBTF_MEDIA, BURN_RUNNING,
                  false}),
    [](const auto& info) { return std::string(info.param.pszName); });

struct StepCase
{
    const char* pszName;
    DiscLoadStep nFrom;
    DISC_LOAD_FACTS facts;
    DiscLoadStep nTo;
};

// The flags fill DISC_LOAD_FACTS by position, so this order must match the order of its fields;
// two swapped bools would still compile. Cancelling defaults to false because a single row needs
// it.
DISC_LOAD_FACTS Facts(bool bSkip, bool bPresent, bool bInfo, bool bExplored, bool bJustBurned,
                      bool bCancelled = false)
{
    return DISC_LOAD_FACTS{bSkip, bPresent, bInfo, bExplored, bJustBurned, bCancelled};
}

class DiscLoadStepTest : public ::testing::TestWithParam<StepCase>
{
};

TEST_P(DiscLoadStepTest, Next)
{
    const StepCase& c = GetParam();
    // Each row checks one transition on its own; the worker's whole run is not walked here.
    EXPECT_EQ(NextDiscLoadStep(c.nFrom, c.facts), c.nTo);
}

using S = DiscLoadStep;
INSTANTIATE_TEST_SUITE_P(
    Table, DiscLoadStepTest,
    ::testing::Values(
        StepCase{"LoadedAlready", S::Begin, Facts(true, false, false, false, false), S::Done},
        StepCase{"Starts", S::Begin, Facts(false, false, false, false, false), S::Lock},
        StepCase{"DiscPresent", S::Probe, Facts(false, true, false, false, false), S::ReadInfo},
        StepCase{"DriveEmpty", S::Probe, Facts(false, false, false, false, false), S::NoDisc},
        StepCase{"InfoFails", S::ReadInfo, Facts(false, true, false, false, false), S::Unreadable},
        StepCase{"InfoRead", S::ReadInfo, Facts(false, true, true, false, false), S::Explore},
        StepCase{"ExploreFails", S::Explore, Facts(false, true, true, false, false), S::Unreadable},
        StepCase{"Explored", S::Explore, Facts(false, true, true, true, false), S::Merge},
        StepCase{"CancelledWhileReading", S::Explore, Facts(false, true, true, true, false, true),
                 S::CloseRead},
        StepCase{"MergedThenClose", S::Merge, Facts(false, true, true, true, false), S::CloseRead},
        StepCase{"CloseThenCapacity", S::CloseRead, Facts(false, true, true, true, false),
                 S::FixCapacity},
        StepCase{"BurnJustEnded", S::Probe, Facts(false, false, false, false, true), S::JustBurned},
        StepCase{"BurnedDiscBack", S::Probe, Facts(false, true, false, false, true), S::JustBurned},
        StepCase{"BurnedDiscOut", S::JustBurned, Facts(false, false, false, false, true),
                 S::NoDisc},
        StepCase{"BurnedDiscIsRead", S::JustBurned, Facts(false, true, false, false, true),
                 S::ReadInfo},
        StepCase{"EmptyDriveClears", S::NoDisc, Facts(false, false, false, false, true),
                 S::Clearing},
        StepCase{"ClearingThenCapacity", S::Clearing, Facts(false, false, false, false, false),
                 S::FixCapacity},
        StepCase{"CapacityThenUnlock", S::FixCapacity, Facts(false, true, true, true, false),
                 S::Unlock},
        StepCase{"UnlockThenFinish", S::Unlock, Facts(false, true, true, true, false), S::Finish}),
    [](const auto& info) { return std::string(info.param.pszName); });

} // namespace
