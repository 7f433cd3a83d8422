// ASPI request blocks carried out over SG_IO: status codes, the direct and buffered methods
// with their per-drive memory, sense data, completion and the open/close exports.

#include "FakeDrive.h"

#include "ZelAspi.h"
#include "private/DeviceTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace
{

// An eventfd the tests hand to requests as their completion event.
class CEventFd
{
public:
    // Non-blocking, so that TakeCount can report 0 for an event nobody has set instead of waiting
    // for it.
    CEventFd() : m_fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~CEventFd() { close(m_fd); }
    // A request carries its event in a pointer field, so the descriptor number itself travels as
    // the pointer value.
    void* AsPostProc() const { return reinterpret_cast<void*>(static_cast<intptr_t>(m_fd)); }
    // How often it was set since the last call.
    std::uint64_t TakeCount()
    {
        std::uint64_t nCount = 0;
        // Reading an eventfd returns its counter and resets it to zero. When it was not set the
        // read fails, which counts as 0.
        return read(m_fd, &nCount, sizeof(nCount)) == sizeof(nCount) ? nCount : 0;
    }

private:
    int m_fd;
};

// An execute block followed by room for the longest sense the library may copy.
struct ExecBlock
{
    SRB_ExecSCSICmd srb;
    // Lies behind the request's own sense area and takes what runs past it. The 16 extra bytes are
    // a guard zone that must stay unwritten even at the longest copy.
    std::uint8_t abSenseTail[ZEL_MAX_SENSE_LEN + 16];
};

// Fixture with one discovered drive, letter 'D', whose node is open when a test begins. Tests fill
// m_block through PrepareRead, adjust single fields, send it, and then compare the calls recorded
// by m_fake with the buffer, the status and the event count.
class CommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_fake.AddSysfsDrive(0, {.strMaxKiB = "64", .strMaxSegments = "17"});
        m_fake.AddNode(0);
        // Fills the device table, so drive and node must exist before it. The low byte of 0x0101
        // is the number of drives, the high byte the status.
        ASSERT_EQ(ZEL_GetASPI32SupportInfo(), 0x0101u);
        m_pRecord = &g_devices[0];
        ASSERT_EQ(m_pRecord->chKey, 'D');
    }
    // Applies to every test of the fixture: the library may not close a descriptor that is not
    // open.
    void TearDown() override { EXPECT_EQ(m_fake.m_nBadCloses, 0); }

    // READ(10) of nLength bytes from LBA 3 into m_buffer, with the event attached.
    SRB_ExecSCSICmd& PrepareRead(std::uint32_t nLength, std::uint8_t nFlags = SRB_DIR_IN)
    {
        // 0xEE marks bytes that no transfer has reached. The assignment may move the vector's
        // storage, so the request has to take its pointer afterwards.
        m_buffer.assign(nLength, 0xEE);
        // Clears what an earlier request left behind, such as its status and sense bytes, so one
        // test can send several requests.
        std::memset(&m_block, 0, sizeof(m_block));
        SRB_ExecSCSICmd& srb = m_block.srb;
        srb.SRB_Cmd = SC_EXEC_SCSI_CMD;
        srb.SRB_HaId = 'D';
        srb.SRB_Flags = nFlags | SRB_EVENT_NOTIFY;
        srb.SRB_PostProc = m_event.AsPostProc();
        srb.SRB_BufLen = nLength;
        srb.SRB_BufPointer = m_buffer.data();
        srb.SRB_SenseLen = SENSE_LEN;
        srb.SRB_CDBLen = 10;
        // Rounds up to whole 2048-byte sectors: 512 bytes give (512 + 2047) / 2048 = 1 block, 4096
        // give 2 and 65537 give 33.
        const std::uint32_t nBlocks = (nLength + 2047) / 2048;
        // Bytes 2 to 5 hold the LBA and bytes 7 and 8 the block count, both big-endian. WRITE(10)
        // has the same layout, so tests of writes replace only the first byte.
        const std::uint8_t abCdb[10] = {
            0x28, 0, 0, 0, 0, 3, 0, std::uint8_t(nBlocks >> 8), std::uint8_t(nBlocks)};
        std::memcpy(srb.CDBByte, abCdb, sizeof(abCdb));
        return srb;
    }

    // Compares with the fake medium from LBA 3 on, which is byte 6144. nLength must not exceed the
    // length given to the last PrepareRead.
    bool BufferHoldsMedium(std::size_t nLength) const
    {
        for (std::size_t i = 0; i < nLength; ++i)
        {
            if (m_buffer[i] != CFakeSystem::MediumByte(3 * 2048 + i))
                return false;
        }
        return true;
    }

    // The direct method hands the caller's own buffer to SG_IO, the buffered one a different
    // address. Ask this before the next PrepareRead, which may move m_buffer.
    bool WentDirect(const SgCall& call) const { return call.pData == m_buffer.data(); }

    CFakeSystem m_fake;
    // Points into the library's own table, so a test can preset the remembered method and watch
    // the handle.
    DeviceRecord* m_pRecord = nullptr;
    CEventFd m_event;
    ExecBlock m_block;
    std::vector<std::uint8_t> m_buffer;
};

TEST_F(CommandTest, NullRequestIsInvalid)
{
    EXPECT_EQ(ZEL_SendASPI32Command(nullptr), SS_INVALID_SRB);
}

TEST_F(CommandTest, HostAdapterInquiryWritesOnlyIdentifierAndStatus)
{
    std::array<std::uint8_t, sizeof(SRB_ExecSCSICmd)> abBlock;
    abBlock.fill(0xA5);
    abBlock[0] = SC_HA_INQUIRY;
    EXPECT_EQ(ZEL_SendASPI32Command(abBlock.data()), SS_COMP);

    // The whole block is compared, so a single byte written outside the status and the eight
    // identifier bytes fails the test.
    std::array<std::uint8_t, sizeof(SRB_ExecSCSICmd)> abExpected;
    abExpected.fill(0xA5);
    abExpected[0] = SC_HA_INQUIRY;
    abExpected[1] = SS_COMP;
    std::memcpy(abExpected.data() + 26, "ZELASPI", 8);
    EXPECT_EQ(abBlock, abExpected);
    EXPECT_TRUE(m_fake.m_calls.empty());
}

class InvalidCommandTest : public CommandTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(InvalidCommandTest, OtherCommandCodesAreRefused)
{
    // Everything but the command code is a valid read, so the refusal can only come from the code.
    SRB_ExecSCSICmd& srb = PrepareRead(2048);
    srb.SRB_Cmd = std::uint8_t(GetParam());
    EXPECT_EQ(ZEL_SendASPI32Command(&srb), SS_INVALID_CMD);
    EXPECT_EQ(srb.SRB_Status, SS_INVALID_CMD);
    EXPECT_TRUE(m_fake.m_calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Codes, InvalidCommandTest, ::testing::Values(1, 3, 4, 5, 6, 0xFF),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return "Code" + std::to_string(info.param); });

TEST_F(CommandTest, UnknownHostAdapterHasNoDevice)
{
    // 'E' is a letter without a drive, 'd' shows that case is not folded, and 0 is no letter at
    // all.
    for (std::uint8_t nHaId : {std::uint8_t('E'), std::uint8_t('d'), std::uint8_t(0)})
    {
        SRB_ExecSCSICmd& srb = PrepareRead(2048);
        srb.SRB_HaId = nHaId;
        EXPECT_EQ(ZEL_SendASPI32Command(&srb), SS_NO_DEVICE) << int(nHaId);
        EXPECT_EQ(srb.SRB_Status, SS_NO_DEVICE);
    }
    EXPECT_TRUE(m_fake.m_calls.empty());
}

TEST_F(CommandTest, CdbLongerThanSixteenBytesIsRefusedUntouched)
{
    SRB_ExecSCSICmd& srb = PrepareRead(2048);
    srb.SRB_CDBLen = 17;
    // Discovery in SetUp has already opened nodes, so the check is for no further open rather than
    // for none.
    const std::size_t nOpens = m_fake.m_opens.size();
    EXPECT_EQ(ZEL_SendASPI32Command(&srb), SS_INVALID_SRB);
    EXPECT_EQ(srb.SRB_Status, SS_INVALID_SRB);
    EXPECT_TRUE(m_fake.m_calls.empty());
    EXPECT_EQ(m_fake.m_opens.size(), nOpens);
}

TEST_F(CommandTest, InquiryReturnsTheDriveIdentity)
{
    SRB_ExecSCSICmd& srb = PrepareRead(36);
    const std::uint8_t abCdb[6] = {0x12, 0, 0, 0, 36, 0};
    // The READ(10) block is longer than the 6 bytes copied next, so its tail has to be cleared
    // first.
    std::memset(srb.CDBByte, 0, sizeof(srb.CDBByte));
    std::memcpy(srb.CDBByte, abCdb, sizeof(abCdb));
    srb.SRB_CDBLen = 6;

    EXPECT_EQ(ZEL_SendASPI32Command(&srb), SS_COMP);
    EXPECT_EQ(srb.SRB_Status, SS_COMP);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(m_buffer.data()) + 8, 28),
              "ZELTEST FAKE WRITER     1.02");
    EXPECT_EQ(m_event.TakeCount(), 1u);

    ASSERT_EQ(m_fake.m_calls.size(), 1u);
    const SgCall& call = m_fake.m_calls[0];
    EXPECT_EQ(call.fd, m_pRecord->hDevice);
    // 36 bytes are less than a sector, so going direct shows that a newly found drive starts with
    // its direct memory set.
    EXPECT_TRUE(WentDirect(call));
    EXPECT_EQ(call.abCdb, (std::vector<std::uint8_t>{0x12, 0, 0, 0, 36, 0}));
    EXPECT_EQ(call.nDirection, SG_DXFER_FROM_DEV);
    // SG_IO counts in milliseconds, so this is two minutes.
    EXPECT_EQ(call.nTimeout, 120000u);
    // The drive may deliver 18 sense bytes although the request asks for SENSE_LEN only; the
    // surplus is cut when copying to the block.
    EXPECT_EQ(call.nMaxSense, 18u);
    EXPECT_TRUE(m_fake.IsOpen(m_pRecord->hDevice)); // a discovered node stays open
}

TEST_F(CommandTest, ReadCapacityReportsTheMediumSize)
{
    m_fake.AddNode(0).nBlocks = 359849;
    SRB_ExecSCSICmd& srb = PrepareRead(8);
    std::memset(srb.CDBByte, 0, sizeof(srb.CDBByte));
    srb.CDBByte[0] = 0x25;
    EXPECT_EQ(ZEL_SendASPI32Command(&srb), SS_COMP);
    // The answer holds the last LBA, not the count: 359849 - 1 = 359848 = 0x00057DA8. The block
    // size 0x0800 = 2048 follows.
    EXPECT_EQ(m_buffer, (std::vector<std::uint8_t>{0x00, 0x05, 0x7D, 0xA8, 0, 0, 0x08, 0}));
}

// One row of the method table: the memory before the request, its length, and whether the first
// SG_IO call must use the caller's buffer.
struct MethodCase
{
    const char* pszName;
    int bDirect;
    std::uint32_t nLength;
    bool bDirectFirst;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes.
void PrintTo(const MethodCase& row, std::ostream* pStream)
{
    *pStream << row.pszName;
}

class MethodChoiceTest : public CommandTest, public ::testing::WithParamInterface<MethodCase>
{
};

TEST_P(MethodChoiceTest, FirstMethodFollowsMemoryAndLength)
{
    const MethodCase& row = GetParam();
    m_pRecord->bDirect = row.bDirect;
    SRB_ExecSCSICmd& srb = PrepareRead(row.nLength);
    EXPECT_EQ(ZEL_SendASPI32Command(&srb), SS_COMP);
    ASSERT_EQ(m_fake.m_calls.size(), 1u);
    EXPECT_EQ(WentDirect(m_fake.m_calls[0]), row.bDirectFirst);
    EXPECT_EQ(m_fake.m_calls[0].nLength, row.nLength);
    EXPECT_TRUE(BufferHoldsMedium(row.nLength));
    // A first method that succeeds leaves the memory alone. Even a direct transfer of a full
    // sector does not set it when it was clear.
    EXPECT_EQ(m_pRecord->bDirect, row.bDirect);
}

// With the memory clear the length decides: 2048 goes direct, 2047 buffered. With it set, a short
// transfer goes direct too.
INSTANTIATE_TEST_SUITE_P(
    Methods, MethodChoiceTest,
    ::testing::Values(MethodCase{"SectorGoesDirectWhenMemoryClear", 0, 2048, true},
                      MethodCase{"ShortReadGoesBufferedWhenMemoryClear", 0, 2047, false},
                      MethodCase{"ShortReadGoesDirectWhenMemorySet", 1, 2047, true}),
    [](const ::testing::TestParamInfo<MethodCase>& info) { return info.param.pszName; });

TEST_F(CommandTest, DirectFailureFallsBackToBufferedAndIsRemembered)
{
    // EFAULT for the caller's address is a refusal of the method, so the library may repeat the
    // request through its own buffer.
    m_fake.m_fnFail = [this](const SgCall& call) { return WentDirect(call) ? EFAULT : 0; };
    SRB_ExecSCSICmd& srb = PrepareRead(4096);
    EXPECT_EQ(ZEL_SendASPI32Command(&srb), SS_COMP);
    EXPECT_TRUE(BufferHoldsMedium(4096));
    ASSERT_EQ(m_fake.m_calls.size(), 2u);
    EXPECT_TRUE(WentDirect(m_fake.m_calls[0]));
    EXPECT_FALSE(WentDirect(m_fake.m_calls[1]));
    // The fallback worked, so the drive is now remembered as one that wants the buffered method.
    EXPECT_EQ(m_pRecord->bDirect, 0);
    EXPECT_EQ(m_event.TakeCount(), 1u); // once, though two methods ran

    // Later short transfers go buffered first.
    PrepareRead(512);
    EXPECT_EQ(ZEL_SendASPI32Command(&m_block.srb), SS_COMP);
    ASSERT_EQ(m_fake.m_calls.size(), 3u);
    EXPECT_FALSE(WentDirect(m_fake.m_calls[2]));
    EXPECT_EQ(m_event.TakeCount(), 1u);
}

TEST_F(CommandTest, BufferedFailureFollowedByDirectSuccessSetsTheMemory)
{
    m_pRecord->bDirect = 0;
    // The mirror image of the direct failure: 512 bytes with the memory clear go buffered first,
    // and EINVAL sends them on to the direct method.
    m_fake.m_fnFail = [this](const SgCall& call) { return WentDirect(call) ? 0 : EINVAL; };
    SRB_ExecSCSICmd& srb = PrepareRead(512);
    EXPECT_EQ(ZEL_SendASPI32Command(&srb), SS_COMP);
    EXPECT_TRUE(BufferHoldsMedium(512));
    ASSERT_EQ(m_fake.m_calls.size(), 2u);
    EXPECT_FALSE(WentDirect(m_fake.m_calls[0]));
    EXPECT_TRUE(WentDirect(m_fake.m_calls[1]));
    EXPECT_EQ(m_pRecord->bDirect, 1);
    EXPECT_EQ(m_event.TakeCount(), 1u);
}

TEST_F(CommandTest, FailedTransferStoresErrnoInSenseBytes)
{
    // No errno that refuses a method, and its bytes all differ: 0x01 goes to sense byte 2, 0x23 to
    // byte 12 and 0x45 to byte 13.
    m_fake.m_fnFail = [](const SgCall&) { return 0x012345; };
    SRB_ExecSCSICmd& srb = PrepareRead(2048);
    std::memset(srb.SenseArea, 0x77, sizeof(srb.SenseArea));
    EXPECT_EQ(ZEL_SendASPI32Command(&srb), SS_ERR);
    EXPECT_EQ(srb.SRB_Status, SS_ERR);
    EXPECT_EQ(srb.SenseArea[2], 0x01);
    EXPECT_EQ(srb.SenseArea[12], 0x23);
    EXPECT_EQ(srb.SenseArea[13], 0x45);
    EXPECT_EQ(srb.SenseArea[0], 0); // the rest is the (empty) sense of the block
    // Just behind the SENSE_LEN bytes the request asked for, so the fill survives.
    EXPECT_EQ(srb.SenseArea[14], 0x77);
    EXPECT_EQ(m_fake.m_calls.size(), 1u); // not a refusal of the method: no second one
    EXPECT_EQ(m_event.TakeCount(), 1u);
}

// The drive may have received these commands: each is sent once and its failure is final.
enum class Outcome
{
    // The first two arrive as a host status while the ioctl itself succeeds. The third is a
    // failing ioctl, and the last is sense data from the drive.
    TimedOut,
    AdapterError,
    IoctlIoError,
    UnitAttention
};

// One row: the memory and length that choose the first method, the failure to stage, and the sense
// bytes the caller must find.
struct FinalCase
{
    const char* pszName;
    int bDirect;
    std::uint32_t nLength;
    Outcome nOutcome;
    std::array<std::uint8_t, 3> abKeyAscAscq; // sense bytes 2, 12 and 13
};

void PrintTo(const FinalCase& row, std::ostream* pStream)
{
    *pStream << row.pszName;
}

class FinalAnswerTest : public CommandTest, public ::testing::WithParamInterface<FinalCase>
{
};

// A write is used because sending it again could change the medium twice. One recorded call proves
// that neither a retry nor the other method followed.
TEST_P(FinalAnswerTest, WriteIsSentOnceAndReportedWithItsSense)
{
    const FinalCase& row = GetParam();
    m_pRecord->bDirect = row.bDirect;
    switch (row.nOutcome)
    {
    case Outcome::TimedOut:
    case Outcome::AdapterError:
    {
        // Host codes of the Linux SCSI layer: 0x03 is a timeout, 0x07 an internal adapter error.
        const std::uint16_t nHost = row.nOutcome == Outcome::TimedOut ? 0x03 : 0x07;
        m_fake.m_fnHostStatus = [nHost](const SgCall&) { return nHost; };
        break;
    }
    case Outcome::IoctlIoError:
        m_fake.m_fnFail = [](const SgCall&) { return EIO; };
        break;
    case Outcome::UnitAttention:
        // Fixed-format sense: the key 0x06 is byte 2, and the additional code 0x28 with qualifier
        // 0x00 is bytes 12 and 13.
        m_fake.m_pendingSense.push_back({0x70, 0, 0x06, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x28, 0x00});
        break;
    }
    SRB_ExecSCSICmd& srb = PrepareRead(row.nLength, SRB_DIR_OUT);
    srb.CDBByte[0] = 0x2A;
    // The expected sense bytes are partly zero, so the area is filled with something else to prove
    // that they were written.
    std::memset(srb.SenseArea, 0xCC, sizeof(srb.SenseArea));

    EXPECT_EQ(ZEL_SendASPI32Command(&srb), SS_ERR);
    EXPECT_EQ(srb.SRB_Status, SS_ERR);
    ASSERT_EQ(m_fake.m_calls.size(), 1u);
    EXPECT_EQ(m_fake.m_calls[0].abCdb[0], 0x2A);
    EXPECT_EQ((std::array<std::uint8_t, 3>{srb.SenseArea[2], srb.SenseArea[12], srb.SenseArea[13]}),
              row.abKeyAscAscq);
    EXPECT_EQ(m_event.TakeCount(), 1u);
}

// Lengths and memory steer the method: 32768 goes direct even with the memory clear, 1024 then
// goes buffered. Errors without sense report errno, and ETIMEDOUT and EIO fit in its lowest byte,
// so sense bytes 2 and 12 stay 0.
INSTANTIATE_TEST_SUITE_P(
    Writes, FinalAnswerTest,
    ::testing::Values(
        FinalCase{"TimedOutDirect", 1, 32768, Outcome::TimedOut, {0, 0, ETIMEDOUT}},
        FinalCase{"TimedOutBuffered", 0, 1024, Outcome::TimedOut, {0, 0, ETIMEDOUT}},
        FinalCase{"AdapterErrorDirect", 1, 32768, Outcome::AdapterError, {0, 0, EIO}},
        FinalCase{"IoctlIoErrorBuffered", 0, 1024, Outcome::IoctlIoError, {0, 0, EIO}},
        FinalCase{"UnitAttentionBuffered", 0, 1024, Outcome::UnitAttention, {0x06, 0x28, 0x00}},
        FinalCase{"UnitAttentionDirectWithMemoryClear",
                  0,
                  32768,
                  Outcome::UnitAttention,
                  {0x06, 0x28, 0x00}}),
    [](const ::testing::TestParamInfo<FinalCase>& info) { return info.param.pszName; });

TEST_F(CommandTest, OversizedBufferedTransferIsRefusedWithoutTouchingTheDrive)
{
    m_fake.m_fnFail = [this](const SgCall& call) { return WentDirect(call) ? EINVAL : 0; };
    // One byte more than the drive's limit of 65536. The direct attempt is made all the same; only
    // the fallback to the library's buffer is too long.
    SRB_ExecSCSICmd& srb = PrepareRead(65537);
    std::fill(m_buffer.begin(), m_buffer.end(), 0x5A);
    EXPECT_EQ(ZEL_SendASPI32Command(&srb), SS_BUFFER_TO_BIG);
    EXPECT_EQ(srb.SRB_Status, SS_BUFFER_TO_BIG);
    EXPECT_EQ(m_fake.m_calls.size(), 1u); // only the direct attempt
    // Nothing may be copied back from a transfer that never took place, so all 65537 bytes keep
    // the fill.
    EXPECT_EQ(std::count(m_buffer.begin(), m_buffer.end(), 0x5A), 65537);
    EXPECT_EQ(m_event.TakeCount(), 1u);
}

TEST_F(CommandTest, SenseDataAreCopiedForTheRequestedLength)
{
    // 18 bytes, four more than SENSE_LEN. The trailing 0x99 must not reach the caller, and the two
    // bytes after the requested length keep 0xCC.
    m_fake.m_abSense = {0x70, 0, 0x02, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x3A, 0x01, 0, 0, 0, 0x99};
    SRB_ExecSCSICmd& srb = PrepareRead(2048);
    std::memset(srb.SenseArea, 0xCC, sizeof(srb.SenseArea));
    EXPECT_EQ(ZEL_SendASPI32Command(&srb), SS_ERR);
    EXPECT_EQ(0, std::memcmp(srb.SenseArea, m_fake.m_abSense.data(), SENSE_LEN));
    EXPECT_EQ(srb.SenseArea[SENSE_LEN], 0xCC);
    EXPECT_EQ(srb.SenseArea[SENSE_LEN + 1], 0xCC);
    EXPECT_EQ(m_fake.m_calls.size(), 1u); // the drive answered: no second method
    // Sense data say nothing about the transfer method, so the memory stays set.
    EXPECT_EQ(m_pRecord->bDirect, 1);
}

TEST_F(CommandTest, SenseLengthIsCappedAtTheLibrarysSenseBuffer)
{
    m_fake.m_abSense.assign(18, 0x42);
    SRB_ExecSCSICmd& srb = PrepareRead(2048);
    srb.SRB_SenseLen = 255;
    // The fill runs from the sense area on through abSenseTail, which the checks below read as one
    // stretch.
    std::memset(srb.SenseArea, 0xCC, sizeof(srb.SenseArea) + sizeof(m_block.abSenseTail));
    EXPECT_EQ(ZEL_SendASPI32Command(&srb), SS_ERR);
    const std::uint8_t* pSense = srb.SenseArea;
    EXPECT_EQ(std::count(pSense, pSense + 18, 0x42), 18);
    // The drive gave 18 bytes. The rest up to the cap comes from the library's cleared buffer, and
    // the 16 bytes after that stay untouched although 255 were asked for.
    EXPECT_EQ(std::count(pSense + 18, pSense + ZEL_MAX_SENSE_LEN, 0), ZEL_MAX_SENSE_LEN - 18);
    EXPECT_EQ(std::count(pSense + ZEL_MAX_SENSE_LEN, pSense + ZEL_MAX_SENSE_LEN + 16, 0xCC), 16);
}

TEST_F(CommandTest, BusyStatusWithoutSenseIsAnError)
{
    // BUSY comes without sense data here, so the status byte alone has to turn the request into an
    // error.
    m_fake.m_nStatus = 0x08;
    SRB_ExecSCSICmd& srb = PrepareRead(2048);
    EXPECT_EQ(ZEL_SendASPI32Command(&srb), SS_ERR);
    m_fake.m_nStatus = 0x04; // CONDITION MET completes
    PrepareRead(2048);
    EXPECT_EQ(ZEL_SendASPI32Command(&m_block.srb), SS_COMP);
}

TEST_F(CommandTest, BufferedWriteCarriesTheCallersData)
{
    m_pRecord->bDirect = 0;
    SRB_ExecSCSICmd& srb = PrepareRead(1024, SRB_DIR_OUT);
    srb.CDBByte[0] = 0x2A;
    for (std::size_t i = 0; i < m_buffer.size(); ++i)
        m_buffer[i] = std::uint8_t(i * 7);
    // Kept apart so that both can be checked: what the drive received and that the caller's buffer
    // was not written back to.
    const std::vector<std::uint8_t> written = m_buffer;
    EXPECT_EQ(ZEL_SendASPI32Command(&srb), SS_COMP);
    ASSERT_EQ(m_fake.m_calls.size(), 1u);
    EXPECT_FALSE(WentDirect(m_fake.m_calls[0]));
    EXPECT_EQ(m_fake.m_calls[0].nDirection, SG_DXFER_TO_DEV);
    EXPECT_EQ(m_fake.m_calls[0].abDataOut, written);
    EXPECT_EQ(m_buffer, written);
}

TEST_F(CommandTest, UnspecifiedDirectionOffersTheBufferAndReadsBack)
{
    m_pRecord->bDirect = 0;
    // With no direction flag the library cannot tell a read from a write. It passes the buffer in
    // both directions and copies the result back afterwards.
    SRB_ExecSCSICmd& srb = PrepareRead(512, 0);
    EXPECT_EQ(ZEL_SendASPI32Command(&srb), SS_COMP);
    ASSERT_EQ(m_fake.m_calls.size(), 1u);
    EXPECT_EQ(m_fake.m_calls[0].nDirection, SG_DXFER_TO_FROM_DEV);
    EXPECT_TRUE(BufferHoldsMedium(512));
}

// File-level because the completion routine is a plain function that receives only the request
// pointer. The test resets the count before use.
int s_nPostings = 0;
void* s_pPosted = nullptr;

void CountPosting(void* pSrb)
{
    ++s_nPostings;
    s_pPosted = pSrb;
}

TEST_F(CommandTest, CompletionRoutineIsCalledOnceWithTheRequest)
{
    s_nPostings = 0;
    // ENOMEM makes the direct method fail over to the buffered one, so a routine called per method
    // instead of per request would count 2.
    m_fake.m_fnFail = [this](const SgCall& call) { return WentDirect(call) ? ENOMEM : 0; };
    SRB_ExecSCSICmd& srb = PrepareRead(2048);
    // Replaces the event flag set by PrepareRead, as SRB_PostProc now holds a function address and
    // not a descriptor.
    srb.SRB_Flags = SRB_DIR_IN | SRB_POSTING;
    srb.SRB_PostProc = reinterpret_cast<void*>(&CountPosting);
    EXPECT_EQ(ZEL_SendASPI32Command(&srb), SS_COMP);
    EXPECT_EQ(s_nPostings, 1);
    EXPECT_EQ(s_pPosted, &srb);

    // Without a flag nothing is signalled.
    srb.SRB_Flags = SRB_DIR_IN;
    EXPECT_EQ(ZEL_SendASPI32Command(&srb), SS_COMP);
    EXPECT_EQ(s_nPostings, 1);
}

TEST_F(CommandTest, PipeEventReceivesOneWrite)
{
    // A pipe keeps each write's bytes, where an eventfd would only add them up. The first read
    // returns the 8 bytes of one notification.
    int afd[2];
    ASSERT_EQ(pipe2(afd, O_NONBLOCK | O_CLOEXEC), 0);
    SRB_ExecSCSICmd& srb = PrepareRead(2048);
    srb.SRB_PostProc = reinterpret_cast<void*>(static_cast<intptr_t>(afd[1]));
    EXPECT_EQ(ZEL_SendASPI32Command(&srb), SS_COMP);
    std::uint8_t abRead[32];
    EXPECT_EQ(read(afd[0], abRead, sizeof(abRead)), 8);
    // The write end is still open here, so an empty non-blocking pipe gives -1. With it closed the
    // read would return 0.
    EXPECT_EQ(read(afd[0], abRead, sizeof(abRead)), -1);
    close(afd[0]);
    close(afd[1]);
}

TEST_F(CommandTest, OpenAndCloseTrackTheNode)
{
    std::int32_t bOpen = 7;
    EXPECT_EQ(ZEL_OpenASPI32Device('D', &bOpen), SS_COMP);
    // The flag tells whether the node was open before the call. Discovery left it open, hence 1;
    // after a close the same call opens the node and reports 0.
    EXPECT_EQ(bOpen, 1);

    EXPECT_EQ(ZEL_CloseASPI32Device('D'), SS_COMP);
    EXPECT_EQ(m_pRecord->hDevice, PASSVANE_INVALID_HANDLE);
    EXPECT_EQ(m_fake.OpenDescriptors(), 0u);
    EXPECT_EQ(ZEL_CloseASPI32Device('D'), SS_COMP); // closing a closed node is harmless

    // A null flag pointer opens all the same.
    const std::size_t nOpens = m_fake.m_opens.size();
    EXPECT_EQ(ZEL_OpenASPI32Device('D', nullptr), SS_COMP);
    EXPECT_EQ(m_fake.m_opens.size(), nOpens + 1);
    EXPECT_TRUE(m_fake.IsOpen(m_pRecord->hDevice));
    // 'D' + 0x100 is 0x144, whose low byte 0x44 is 'D' again. The node is already open, so the
    // number of opens does not change.
    EXPECT_EQ(ZEL_OpenASPI32Device('D' + 0x100, nullptr), SS_COMP); // only the low byte counts
    EXPECT_EQ(m_fake.m_opens.size(), nOpens + 1);

    bOpen = 7;
    EXPECT_EQ(ZEL_CloseASPI32Device('D'), SS_COMP);
    EXPECT_EQ(ZEL_OpenASPI32Device('D', &bOpen), SS_COMP);
    EXPECT_EQ(bOpen, 0);
    EXPECT_STREQ(m_fake.m_opens.back().strPath.c_str(), "/dev/sr0");
}

TEST_F(CommandTest, OpenAndCloseOfUnknownOrUnopenableDrives)
{
    std::int32_t bOpen = 7;
    EXPECT_EQ(ZEL_OpenASPI32Device('Q', &bOpen), SS_NO_DEVICE);
    // The flag is written on failure too, so a caller does not read a stale value.
    EXPECT_EQ(bOpen, 0);
    EXPECT_EQ(ZEL_CloseASPI32Device('Q'), SS_NO_DEVICE);
    EXPECT_EQ(ZEL_OpenASPI32Device('Q', nullptr), SS_NO_DEVICE);

    // The node found in SetUp is still open and would be used as it is. It must be closed for the
    // failing open to matter.
    EXPECT_EQ(ZEL_CloseASPI32Device('D'), SS_COMP);
    m_fake.AddNode(0).bOpenFails = true;
    bOpen = 7;
    EXPECT_EQ(ZEL_OpenASPI32Device('D', &bOpen), SS_ASPI_IS_BUSY);
    EXPECT_EQ(bOpen, 0);

    // A request then cannot borrow the node either; it still completes once.
    SRB_ExecSCSICmd& srb = PrepareRead(2048);
    EXPECT_EQ(ZEL_SendASPI32Command(&srb), SS_ASPI_IS_BUSY);
    EXPECT_EQ(srb.SRB_Status, SS_ASPI_IS_BUSY);
    EXPECT_TRUE(m_fake.m_calls.empty());
    EXPECT_EQ(m_event.TakeCount(), 1u);
}

TEST_F(CommandTest, ClosedDriveBorrowsItsNodeForEachRequest)
{
    ASSERT_EQ(ZEL_CloseASPI32Device('D'), SS_COMP);
    const std::size_t nOpens = m_fake.m_opens.size();
    for (int i = 0; i < 2; ++i)
    {
        PrepareRead(2048);
        EXPECT_EQ(ZEL_SendASPI32Command(&m_block.srb), SS_COMP);
        // The node is opened for the request and closed before the call returns, so nothing stays
        // open and the record looks closed again.
        EXPECT_EQ(m_fake.OpenDescriptors(), 0u);
        EXPECT_EQ(m_pRecord->hDevice, PASSVANE_INVALID_HANDLE);
        EXPECT_EQ(m_pRecord->bTransient, 0);
    }
    EXPECT_EQ(m_fake.m_opens.size(), nOpens + 2);

    // When the first method is refused, each method borrows the node for itself.
    m_fake.m_fnFail = [this](const SgCall& call) { return WentDirect(call) ? EINVAL : 0; };
    PrepareRead(2048);
    EXPECT_EQ(ZEL_SendASPI32Command(&m_block.srb), SS_COMP);
    // Two opens came from the loop and two from this request, one for each method.
    EXPECT_EQ(m_fake.m_opens.size(), nOpens + 4);
    EXPECT_EQ(m_fake.OpenDescriptors(), 0u);
}

TEST_F(CommandTest, MaximumTransferLengthAndBlockCommand)
{
    EXPECT_EQ(ZEL_GetMaximumTransferLength('D'), 65536u);
    // An unknown letter gets 65536 rather than an error, so a caller cannot use this to find out
    // whether a drive exists.
    EXPECT_EQ(ZEL_GetMaximumTransferLength('Q'), 65536u);
    // Differs from the 65536 an unknown letter gets, so the next check proves that the value is
    // read from the record.
    m_pRecord->dwMaxTransfer = 61440;
    EXPECT_EQ(ZEL_GetMaximumTransferLength('D'), 61440u);

    // Accepted for either flag value without any ioctl reaching the drive.
    EXPECT_EQ(ZEL_BlockCommand('D', 1), 0);
    EXPECT_EQ(ZEL_BlockCommand('D', 0), 0);
    EXPECT_TRUE(m_fake.m_calls.empty());
    EXPECT_EQ(m_fake.m_nOtherIoctls, 0);
}

// Drives found by the INQUIRY probe hold their node for the first request only.
TEST(ProbedDriveTest, FirstRequestUsesTheProbeNodeThenBorrows)
{
    CFakeSystem fake;
    // Only a node and no sysfs entry, so discovery has to probe it. /dev/sr1 gets the letter 'E',
    // as /dev/sr0 gets 'D'.
    fake.AddNode(1);
    ASSERT_EQ(ZEL_GetASPI32SupportInfo(), 0x0101u);
    const DeviceRecord& record = g_devices[0];
    ASSERT_EQ(record.chKey, 'E');
    // Remembered now, because the record gives up the probe's descriptor after the first request.
    const int fdProbe = record.hDevice;
    const std::size_t nOpens = fake.m_opens.size();

    std::uint8_t abData[8] = {};
    SRB_ExecSCSICmd srb = {};
    srb.SRB_Cmd = SC_EXEC_SCSI_CMD;
    srb.SRB_HaId = 'E';
    // No completion flag, so the null SRB_PostProc is never used.
    srb.SRB_Flags = SRB_DIR_IN;
    srb.SRB_BufLen = sizeof(abData);
    srb.SRB_BufPointer = abData;
    srb.SRB_CDBLen = 10;
    srb.CDBByte[0] = 0x25;

    EXPECT_EQ(ZEL_SendASPI32Command(&srb), SS_COMP);
    // The first request runs on the probe's own descriptor without a new open, and that descriptor
    // is closed afterwards.
    EXPECT_EQ(fake.m_calls.back().fd, fdProbe);
    EXPECT_EQ(fake.m_opens.size(), nOpens);
    EXPECT_EQ(fake.OpenDescriptors(), 0u);

    EXPECT_EQ(ZEL_SendASPI32Command(&srb), SS_COMP);
    EXPECT_EQ(fake.m_opens.size(), nOpens + 1);
    EXPECT_EQ(fake.m_opens.back().strPath, "/dev/sr1"); // reopened by its letter
    EXPECT_EQ(fake.OpenDescriptors(), 0u);
    EXPECT_EQ(fake.m_nBadCloses, 0);
}

} // namespace
