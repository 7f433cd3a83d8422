// Finding the optical drives: sysfs enumeration, the INQUIRY probe fallback and the table.

#include "FakeDrive.h"

#include "ZelAspi.h"
#include "private/Discovery.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include <fcntl.h>

namespace
{

// Each test gets a new CFakeSystem, whose constructor installs it and resets the device table
// before the test body runs. The body then lays out nodes and sysfs entries, starts discovery and
// reads g_devices and g_deviceCount. The fake must be arranged first, because discovery sees only
// what exists at the moment of the call.
class DiscoveryTest : public ::testing::Test
{
protected:
    // Runs before m_fake is destroyed, so it judges the closes made during the test body and not
    // those of the fake's own destructor.
    void TearDown() override { EXPECT_EQ(m_fake.m_nBadCloses, 0); }

    std::vector<std::string> OpenedPaths() const
    {
        std::vector<std::string> paths;
        for (const OpenCall& call : m_fake.m_opens)
            paths.push_back(call.strPath);
        return paths;
    }

    CFakeSystem m_fake;
};

TEST_F(DiscoveryTest, SysfsDrivesBecomeRecordsInSrOrder)
{
    // sr10 is added first and would also sort before sr2 as text, so only ordering by number gives
    // the expected table.
    m_fake.AddSysfsDrive(10, {.strAddress = "3:0:5:0"});
    m_fake.AddSysfsDrive(0, {.strAddress = "2:1:3:0"});
    m_fake.AddSysfsDrive(2, {.strAddress = "6:0:2:1", .bUsb = true});
    m_fake.AddSysfsEntry("sda");
    m_fake.AddSysfsEntry("loop0");
    m_fake.AddNode(0);
    m_fake.AddNode(2);
    m_fake.AddNode(10);

    // The low byte is the number of drives, here 3, and the byte above it is 1.
    EXPECT_EQ(ZEL_GetASPI32SupportInfo(), 0x0103u);
    // An ASSERT, because the loop below reads three records.
    ASSERT_EQ(g_deviceCount, 3);

    struct Expected
    {
        char chKey;
        const char* pszPath;
        int nPathId, nTargetId, nLun;
    };
    // The letter is 'D' plus the node number: 0 gives 'D', 2 gives 'F', 10 gives 'N'. From
    // "2:1:3:0" come path 1, target 3 and LUN 0, while host 2 is not stored. The USB drive must
    // show zeros although its address is "6:0:2:1".
    const Expected expected[] = {
        {'D', "/dev/sr0", 1, 3, 0},
        {'F', "/dev/sr2", 0, 0, 0}, // USB: no address
        {'N', "/dev/sr10", 0, 5, 0},
    };
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const DeviceRecord& record = g_devices[i];
        EXPECT_EQ(record.chKey, expected[i].chKey);
        EXPECT_STREQ(record.szDevicePath, expected[i].pszPath);
        EXPECT_EQ(record.bPathId, expected[i].nPathId);
        EXPECT_EQ(record.bTargetId, expected[i].nTargetId);
        EXPECT_EQ(record.bLun, expected[i].nLun);
        EXPECT_EQ(record.bTransient, 0);
        EXPECT_EQ(record.bDirect, 1);
        EXPECT_TRUE(m_fake.IsOpen(record.hDevice));
    }
    // Opened read-write without waiting for a medium, and nothing was probed.
    ASSERT_EQ(m_fake.m_opens.size(), 3u);
    // Only the access mode and O_NONBLOCK are compared, so further open flags do not matter here.
    EXPECT_EQ(m_fake.m_opens[0].nFlags & (O_ACCMODE | O_NONBLOCK), O_RDWR | O_NONBLOCK);
    EXPECT_TRUE(m_fake.m_calls.empty());
}

TEST_F(DiscoveryTest, NodeThatDoesNotOpenTakesNoRecord)
{
    m_fake.AddSysfsDrive(0);
    m_fake.AddSysfsDrive(1);
    // The node exists but refuses every open, unlike an unknown path, which the fake answers with
    // ENOENT.
    m_fake.AddNode(0).bOpenFails = true;
    m_fake.AddNode(1);

    EXPECT_EQ(ZEL_GetASPI32SupportInfo(), 0x0101u);
    // The first record still has 'E': the letter comes from sr1, not from the position in the
    // table.
    EXPECT_EQ(g_devices[0].chKey, 'E');
    // A drive was found, so the fallback probe did not run.
    EXPECT_EQ(OpenedPaths(), (std::vector<std::string>{"/dev/sr0", "/dev/sr1"}));
}

TEST_F(DiscoveryTest, NodeOpensReadOnlyWhenWritingIsDenied)
{
    m_fake.AddSysfsDrive(0);
    m_fake.AddNode(0).bDenyReadWrite = true;

    EXPECT_EQ(ZEL_GetASPI32SupportInfo(), 0x0101u);
    EXPECT_TRUE(m_fake.IsOpen(g_devices[0].hDevice));
    // The first open is refused with EACCES, the second asks for read-only and succeeds.
    ASSERT_EQ(m_fake.m_opens.size(), 2u);
    EXPECT_EQ(m_fake.m_opens[1].nFlags & O_ACCMODE, O_RDONLY);
}

TEST_F(DiscoveryTest, TableHoldsAtMostTwentySixDrives)
{
    for (unsigned n = 0; n < 30; ++n)
    {
        m_fake.AddSysfsDrive(n);
        m_fake.AddNode(n);
    }
    // 26 is 0x1A, so the whole value is 0x011A although 30 drives are present.
    EXPECT_EQ(ZEL_GetASPI32SupportInfo(), 0x0100u + 26);
    EXPECT_EQ(g_devices[0].chKey, 'D');
    // 'D' + 22 is 'Z', so sr0 to sr22 have letters and the last three records have none.
    EXPECT_EQ(g_devices[22].chKey, 'Z');
    EXPECT_STREQ(g_devices[25].szDevicePath, "/dev/sr25");
    EXPECT_EQ(g_devices[25].chKey, 0); // beyond 'Z' a drive has no letter
    // The four drives that found no place must not leave a descriptor open.
    EXPECT_EQ(m_fake.OpenDescriptors(), 26u);
}

TEST_F(DiscoveryTest, DiscoveringAgainKeepsTheCountAndClosesOldNodes)
{
    m_fake.AddSysfsDrive(0);
    m_fake.AddSysfsDrive(1);
    m_fake.AddNode(0);
    m_fake.AddNode(1);

    EXPECT_EQ(ZEL_GetASPI32SupportInfo(), 0x0102u);
    EXPECT_EQ(ZEL_GetASPI32SupportInfo(), 0x0102u);
    // Two calls opened four descriptors, so the two of the first call were closed. The fake never
    // hands out a number twice, which lets TearDown notice a second close of an old one.
    EXPECT_EQ(m_fake.OpenDescriptors(), 2u);

    // The table is fresh after the call: a drive that appeared is counted.
    m_fake.AddSysfsDrive(4);
    m_fake.AddNode(4);
    EXPECT_EQ(ZEL_GetASPI32SupportInfo(), 0x0103u);
    // sr4 is the third record but 'D' + 4 is 'H'; the missing sr2 and sr3 leave a gap in the
    // letters.
    EXPECT_EQ(g_devices[2].chKey, 'H');
}

TEST_F(DiscoveryTest, LoadFindsTheDrivesAndUnloadClosesThem)
{
    m_fake.AddSysfsDrive(0);
    m_fake.AddNode(0);
    PassvaneLoad();
    EXPECT_EQ(g_deviceCount, 1);
    EXPECT_EQ(m_fake.OpenDescriptors(), 1u);
    PassvaneUnload();
    EXPECT_EQ(g_deviceCount, 0);
    EXPECT_EQ(m_fake.OpenDescriptors(), 0u);
}

TEST_F(DiscoveryTest, WithoutTheBlockClassNothingIsFound)
{
    // A node that would answer is present, so the empty list of opens shows that a missing class
    // folder does not start the fallback. An existing folder without drives does, as the next test
    // shows.
    m_fake.RemoveBlockClass();
    m_fake.AddNode(0);
    EXPECT_EQ(ZEL_GetASPI32SupportInfo(), 0x0100u);
    EXPECT_TRUE(m_fake.m_opens.empty());
}

TEST_F(DiscoveryTest, FallbackProbesDeviceNodesWhenSysfsListsNoDrive)
{
    m_fake.AddSysfsEntry("sda");
    m_fake.AddNode(0).nIdLun = (1 << 24) | (2 << 16) | (0 << 8) | 4; // host 1, channel 2, target 4
    m_fake.AddNode(1);                                               // does not answer
    FakeDevice& readOnly = m_fake.AddNode(3);
    readOnly.bDenyReadWrite = true;
    readOnly.nIdLun = -1;
    // sr1 opens normally and fails only at the INQUIRY, so the probe has a descriptor to give
    // back.
    m_fake.m_fnFail = [](const SgCall& call) { return call.strNode == "/dev/sr1" ? EIO : 0; };

    EXPECT_EQ(ZEL_GetASPI32SupportInfo(), 0x0102u);

    const DeviceRecord& first = g_devices[0];
    EXPECT_EQ(first.chKey, 'D');
    EXPECT_EQ(first.bPathId, 2);
    EXPECT_EQ(first.bTargetId, 4);
    EXPECT_EQ(first.bLun, 0);
    EXPECT_STREQ(first.szDevicePath, "");
    EXPECT_EQ(first.bTransient, 1);
    EXPECT_TRUE(m_fake.IsOpen(first.hDevice));
    EXPECT_EQ(first.dwMaxTransfer, 65536u); // no queue limits without sysfs

    const DeviceRecord& second = g_devices[1];
    // 'D' + 3 is 'G': probed drives get their letters from the node number too.
    EXPECT_EQ(second.chKey, 'G');
    EXPECT_EQ(second.bTransient, 1);
    EXPECT_EQ(second.bTargetId, 0);
    EXPECT_EQ(m_fake.OpenDescriptors(), 2u); // the silent sr1 was closed again

    // Every node from sr0 to sr22 was tried once (sr3 twice: read-write, then read-only).
    std::vector<std::string> expected;
    // sr22 is the last node with a letter, 'Z', and the probe ends there.
    for (unsigned n = 0; n <= 22; ++n)
    {
        expected.push_back("/dev/sr" + std::to_string(n));
        if (n == 3)
            expected.push_back("/dev/sr3");
    }
    EXPECT_EQ(OpenedPaths(), expected);

    // The probe: a six-byte INQUIRY for 44 bytes into 192, 18 bytes of sense, two seconds.
    ASSERT_EQ(m_fake.m_calls.size(), 3u);
    const SgCall& probe = m_fake.m_calls[0];
    // Byte 4 is the allocation length, 44, which limits the answer even though the buffer holds
    // 192.
    EXPECT_EQ(probe.abCdb, (std::vector<std::uint8_t>{0x12, 0, 0, 0, 44, 0}));
    EXPECT_EQ(probe.nDirection, SG_DXFER_FROM_DEV);
    EXPECT_EQ(probe.nLength, 192u);
    EXPECT_EQ(probe.nMaxSense, 18u);
    EXPECT_EQ(probe.nTimeout, 2000u);
}

struct CapabilityCase
{
    const char* pszName;
    std::string strMaxKiB;
    std::string strMaxSegments;
    std::uint32_t nExpected;
};

// GoogleTest finds this overload through the type's namespace and prints the row's name instead of
// its raw bytes.
void PrintTo(const CapabilityCase& row, std::ostream* pStream)
{
    *pStream << row.pszName;
}

class CapabilityTest : public DiscoveryTest, public ::testing::WithParamInterface<CapabilityCase>
{
};

// The result is the smaller of KiB * 1024 and (segments - 1) * 4096. With 64 KiB, 17 segments
// allow 16 * 4096 = 65536, and 16 segments only 15 * 4096 = 61440.
TEST_P(CapabilityTest, MaximumTransferFollowsQueueLimits)
{
    const CapabilityCase& row = GetParam();
    m_fake.AddSysfsDrive(0, {.strMaxKiB = row.strMaxKiB, .strMaxSegments = row.strMaxSegments});
    m_fake.AddNode(0);
    ASSERT_EQ(ZEL_GetASPI32SupportInfo(), 0x0101u);
    EXPECT_EQ(ZEL_GetMaximumTransferLength('D'), row.nExpected);
    EXPECT_EQ(g_devices[0].bDirect, 1);
}

// Zero segments leave the KiB limit alone, while one segment leaves no whole page and gives 65536,
// as do two missing files. The last row must stop at the 32-bit maximum: 4294967297 is 2^32 + 1
// and would turn into 1 if it were cut to 32 bits.
INSTANTIATE_TEST_SUITE_P(
    QueueLimits, CapabilityTest,
    ::testing::Values(CapabilityCase{"SeventeenPages", "64", "17", 65536},
                      CapabilityCase{"SixteenPages", "64", "16", 61440},
                      CapabilityCase{"TransferLimitSmaller", "32", "256", 32768},
                      CapabilityCase{"LargeAdapter", "1024", "168", 167 * 4096},
                      CapabilityCase{"NoPageCount", "128", "0", 131072},
                      CapabilityCase{"OnePageLeavesNothing", "128", "1", 65536},
                      CapabilityCase{"LimitsMissing", "", "", 65536},
                      CapabilityCase{"SegmentsMissing", "64", "", 65536},
                      CapabilityCase{"Unreadable", "lots", "17", 65536},
                      CapabilityCase{"Huge", "99999999999", "4294967297", 0xFFFFFFFFu}),
    [](const ::testing::TestParamInfo<CapabilityCase>& info) { return info.param.pszName; });

} // namespace
