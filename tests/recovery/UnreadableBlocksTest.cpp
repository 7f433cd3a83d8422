// Emulated writers with unreadable blocks: the option in the writers' list, and a read through
// the engine that meets them fails where a damaged disc's would, and only there.

#include "EngineTestSupport.h"

#include "CDiscRangeReader.h"
#include "CRecoveryEncoder.h"
#include "CRecoveryRepairer.h"
#include "brenix/CDriveSession.h"
#include "brenix/EmulatedWriters.h"

using namespace enginetest;

namespace
{

struct RangeCase
{
    const char* pszName;
    const char* pszFields; // after "x=a.iso"
    std::vector<BlockRange> ranges;
    const char* pszRefusal = nullptr;
};

void PrintTo(const RangeCase& row, std::ostream* pStream)
{
    *pStream << row.pszName;
}

class UnreadableOptionTest : public ::testing::TestWithParam<RangeCase>
{
};

TEST_P(UnreadableOptionTest, ReadsRangesAndWritesThemBack)
{
    const RangeCase& row = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList refused;
    const std::vector<EmulatedWriterSpec> writers = ParseEmulatedWriters(
        QStringLiteral("x=a.iso") + QString::fromUtf8(row.pszFields), dir.path(), &refused);
    if (row.pszRefusal)
    {
        ASSERT_TRUE(writers.empty());
        ASSERT_EQ(refused.size(), 1);
        EXPECT_TRUE(refused[0].contains(QString::fromUtf8(row.pszRefusal)))
            << refused[0].toStdString();
        return;
    }
    ASSERT_EQ(writers.size(), 1u) << refused.join('\n').toStdString();
    EXPECT_EQ(writers[0].unreadable, row.ranges);
    const std::vector<EmulatedWriterSpec> again =
        ParseEmulatedWriters(FormatEmulatedWriters(writers), QStringLiteral("/"));
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].unreadable, row.ranges);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, UnreadableOptionTest,
    ::testing::Values(
        RangeCase{"None", "", {}}, RangeCase{"Range", ",unreadable=100-109", {{100, 10}}},
        RangeCase{"OneBlockHexAndRepeated",
                  ",unreadable=0x40,speed=100,unreadable=7-7",
                  {{64, 1}, {7, 1}}},
        RangeCase{"LastAddress", ",unreadable=0xFFFFFFFE", {{0xFFFFFFFEu, 1}}},
        RangeCase{"Backwards", ",unreadable=9-3", {}, "are neither BLOCK nor FIRST-LAST"},
        RangeCase{"Empty", ",unreadable=", {}, "are neither BLOCK nor FIRST-LAST"},
        RangeCase{"Open", ",unreadable=5-", {}, "are neither BLOCK nor FIRST-LAST"},
        RangeCase{"TooFar", ",unreadable=0-0x100000000", {}, "are neither BLOCK nor FIRST-LAST"}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return info.param.pszName; });

TEST(ReadablePrefix, StopsAtTheFirstUnreadableBlockTouched)
{
    const std::vector<BlockRange> ranges{{10, 2}, {5, 1}};
    struct Case
    {
        ULONGLONG nAddress;
        ULONGLONG nBytes;
        ULONGLONG nPrefix;
    };
    for (const Case& c : {Case{0, 5 * 2048, 5 * 2048}, Case{0, 5 * 2048 + 1, 5 * 2048},
                          Case{6 * 2048, 4 * 2048, 4 * 2048}, Case{6 * 2048, 20 * 2048, 4 * 2048},
                          Case{11 * 2048 + 100, 10, 0}, Case{12 * 2048, 1 << 20, 1 << 20},
                          Case{0, 100 * 2048, 5 * 2048}})
    {
        EXPECT_EQ(ReadablePrefix(ranges, c.nAddress, c.nBytes), c.nPrefix)
            << c.nAddress << " + " << c.nBytes;
    }
}

// A disc of another program's data (blocks of noise), read through the engine as Check Disc and
// Restore read it.
TEST(UnreadableBlocks, EngineReadFailsOnExactlyTheUnreadableBlocks)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strImage = dir.filePath(QStringLiteral("scratched.iso"));
    const QByteArray image = Noise(600 * 2048, 77);
    WriteFile(strImage, image);
    const QString strSpec =
        QStringLiteral("scratched=%1,capacity=4194304,unreadable=100-109,unreadable=300")
            .arg(strImage);
    ASSERT_EQ(Init(BX_INIT_EMULATED_ONLY, strSpec.toUtf8().constData()), BX_OK);
    ASSERT_EQ(GetDeviceCount(), 1);
    const BX_DEVICE_TYPE dev = GetDevice(0);

    CDiscRangeReader reader(dev, 1);
    QByteArray buffer(231 * 2048, '\x01');
    std::vector<CDiscRangeReader::Lost> lost;
    EXPECT_EQ(reader.Read(90 * 2048, buffer.data(), static_cast<DWORD>(buffer.size()), &lost),
              BX_ERR_READ);
    ASSERT_EQ(lost.size(), 2u);
    EXPECT_EQ(lost[0].nByteAddress, 100u * 2048);
    EXPECT_EQ(lost[0].nBytes, 10u * 2048);
    EXPECT_EQ(lost[1].nByteAddress, 300u * 2048);
    EXPECT_EQ(lost[1].nBytes, 2048u);
    // Every other block as the image holds it.
    for (DWORD nBlock = 90; nBlock < 321; ++nBlock)
    {
        if ((nBlock >= 100 && nBlock < 110) || nBlock == 300)
            continue;
        ASSERT_EQ(buffer.mid((nBlock - 90) * 2048, 2048), image.mid(nBlock * 2048, 2048))
            << "block " << nBlock;
    }

    lost.clear();
    EXPECT_EQ(reader.Read(0, buffer.data(), 100 * 2048, &lost), BX_OK);
    EXPECT_TRUE(lost.empty());
    EXPECT_EQ(buffer.left(100 * 2048), image.left(100 * 2048));

    // The drive's answer itself: the blocks before the first unreadable one are read and
    // counted, and the read error is the drive's message unless the caller declines it.
    {
        CDriveSession session(dev, CDriveSession::Mode::Data);
        ASSERT_EQ(session.Result(), BX_OK);
        ULONGLONG nCount = 1;
        EXPECT_LE(session.ReadData(90 * 2048, buffer.data(), 20 * 2048, &nCount, 2 | 4), 0);
        EXPECT_EQ(nCount, 10u * 2048);
        EXPECT_EQ(buffer.left(10 * 2048), image.mid(90 * 2048, 10 * 2048));
        EXPECT_TRUE(CDriveSession::TakeLibraryMessages().isEmpty());
        EXPECT_LE(session.ReadData(105 * 2048, buffer.data(), 2048, &nCount, 4), 0);
        EXPECT_EQ(nCount, 0u);
        EXPECT_TRUE(
            CDriveSession::TakeLibraryMessages().contains(QLatin1String("Unrecovered read error")));
        EXPECT_EQ(session.ReadData(110 * 2048, buffer.data(), 190 * 2048, &nCount, 2 | 4), 1);
        EXPECT_EQ(nCount, 190u * 2048);
    }
    Deinit();
}

// The repairer reading through the engine: a damaged disc whose session (blocks 40 to 539)
// carries its recovery file right after it, both read as Check Disc reads a disc.
TEST(UnreadableBlocks, RepairThroughTheEngineGivesTheSessionBack)
{
    using namespace recovery;
    constexpr DWORD kFirst = 40;
    constexpr DWORD kCount = 500;
    const QByteArray session = Noise(kCount * 2048, 78);
    CRecoveryEncoder encoder(kFirst, kCount, 10);
    ASSERT_TRUE(encoder.Add(session.constData(), static_cast<size_t>(session.size())));
    const QByteArray recovery = encoder.Finish();
    const DWORD nFileSectors = static_cast<DWORD>(recovery.size() / 2048);
    const DWORD nFileBlock = kFirst + kCount;

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strImage = dir.filePath(QStringLiteral("aged.iso"));
    WriteFile(strImage, QByteArray(kFirst * 2048, '\0') + session + recovery);
    // 25 blocks of the session (5%) and the recovery file's first block (its header).
    const QString strSpec = QStringLiteral("aged=%1,capacity=4194304,unreadable=300-324,"
                                           "unreadable=%2")
                                .arg(strImage)
                                .arg(nFileBlock);
    ASSERT_EQ(Init(BX_INIT_EMULATED_ONLY, strSpec.toUtf8().constData()), BX_OK);
    CDiscRangeReader reader(GetDevice(0), 0);
    auto readBlocks = [&reader](ULONGLONG nBase)
    {
        return [&reader, nBase](ULONGLONG nFirst, DWORD nCount, unsigned char* pBuffer,
                                bool* pUnreadable)
        {
            std::vector<CDiscRangeReader::Lost> lost;
            const ULONGLONG nAddress = (nBase + nFirst) * 2048;
            const int nRead =
                reader.Read(nAddress, reinterpret_cast<char*>(pBuffer), nCount * 2048, &lost);
            for (const CDiscRangeReader::Lost& gap : lost)
            {
                for (ULONGLONG n = gap.nByteAddress; n < gap.nByteAddress + gap.nBytes; n += 2048)
                    pUnreadable[(n - nAddress) / 2048] = true;
            }
            return nRead == BX_OK || nRead == BX_ERR_READ;
        };
    };
    CRecoveryRepairer repairer;
    ASSERT_EQ(repairer.Run(readBlocks(nFileBlock), nFileSectors, readBlocks(0)),
              CRecoveryRepairer::Result::Done);
    Deinit();

    EXPECT_EQ(repairer.Geometry().nFirstBlock, kFirst);
    EXPECT_EQ(repairer.LostFileSectors(), 1u);
    EXPECT_EQ(repairer.RepairedCount(), 25u);
    EXPECT_EQ(repairer.LostCount(), 0u);
    EXPECT_EQ(repairer.BlocksState(300, 25), CRecoveryRepairer::State::Repaired);
    for (DWORD nBlock = 300; nBlock < 325; ++nBlock)
    {
        const unsigned char* p = repairer.RepairedSector(nBlock - kFirst);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(p), 2048),
                  session.mid((nBlock - kFirst) * 2048, 2048))
            << "block " << nBlock;
    }
}

} // namespace
