// The recovery codec on a session held in memory: what it repairs, what it reports lost, and
// what it still does with a damaged recovery file.

#include "CRecoveryEncoder.h"
#include "CRecoveryRepairer.h"
#include "RecoveryFormat.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cstring>
#include <random>
#include <set>
#include <vector>

using namespace recovery;

namespace
{

constexpr DWORD kFirstBlock = 1000;

QByteArray RandomSectors(DWORD nCount, unsigned nSeed)
{
    QByteArray data(static_cast<qsizetype>(nCount) * kSectorBytes, '\0');
    std::mt19937 random(nSeed);
    for (qsizetype i = 0; i < data.size(); i += 4)
    {
        const std::uint32_t n = random();
        std::memcpy(data.data() + i, &n, 4);
    }
    return data;
}

QByteArray Encode(const QByteArray& session, int nPercent, int nThreads = 0)
{
    CRecoveryEncoder encoder(kFirstBlock, static_cast<DWORD>(session.size() / kSectorBytes),
                             nPercent, nThreads);
    EXPECT_TRUE(encoder.Add(session.constData(), static_cast<size_t>(session.size())));
    return encoder.Finish();
}

// Sectors of a medium held in memory: some cannot be read, the others give what they hold.
struct Medium
{
    QByteArray bytes;
    ULONGLONG nFirst = 0; // the sector number of bytes' first sector
    std::set<ULONGLONG> unreadable;

    void FlipByte(ULONGLONG nSector, int nAt)
    {
        bytes[static_cast<qsizetype>((nSector - nFirst) * kSectorBytes) + nAt] ^= 0x5A;
    }
    CRecoveryRepairer::SectorReader Reader()
    {
        return
            [this](ULONGLONG nFirstSector, DWORD nCount, unsigned char* pBuffer, bool* pUnreadable)
        {
            for (DWORD i = 0; i < nCount; ++i)
            {
                const ULONGLONG nSector = nFirstSector + i;
                const qsizetype nAt = static_cast<qsizetype>((nSector - nFirst) * kSectorBytes);
                pUnreadable[i] =
                    unreadable.count(nSector) > 0 || nSector < nFirst || nAt >= bytes.size();
                if (!pUnreadable[i])
                    std::memcpy(pBuffer + static_cast<size_t>(i) * kSectorBytes,
                                bytes.constData() + nAt, kSectorBytes);
            }
            ++nReads;
            return nReads <= nStopAfter;
        };
    }
    int nReads = 0;
    int nStopAfter = 1 << 30;
};

struct Repair
{
    Medium disc;
    Medium file;
    CRecoveryRepairer repairer;
    CRecoveryRepairer::Result result = CRecoveryRepairer::Result::Stopped;

    Repair(const QByteArray& session, const QByteArray& recovery)
    {
        disc.bytes = session;
        disc.nFirst = kFirstBlock;
        file.bytes = recovery;
    }
    void Run()
    {
        result = repairer.Run(file.Reader(), static_cast<DWORD>(file.bytes.size() / kSectorBytes),
                              disc.Reader());
    }
    // Sector nIndex of the range as the repair gives it back: read, or rebuilt.
    QByteArray Sector(DWORD nIndex) const
    {
        if (const unsigned char* p = repairer.RepairedSector(nIndex))
            return QByteArray(reinterpret_cast<const char*>(p), kSectorBytes);
        return disc.bytes.mid(static_cast<qsizetype>(nIndex) * kSectorBytes, kSectorBytes);
    }
};

// Every sector of the range is good or repaired and as the session wrote it; the damaged ones
// (by index) are the repaired ones.
void ExpectAllRepaired(const Repair& repair, const QByteArray& session,
                       const std::set<DWORD>& damaged)
{
    ASSERT_EQ(repair.result, CRecoveryRepairer::Result::Done);
    const DWORD nCount = static_cast<DWORD>(session.size() / kSectorBytes);
    EXPECT_EQ(repair.repairer.LostCount(), 0u);
    EXPECT_EQ(repair.repairer.RepairedCount(), damaged.size());
    for (DWORD i = 0; i < nCount; ++i)
    {
        const auto state = repair.repairer.SectorState(i);
        ASSERT_EQ(state, damaged.count(i) ? CRecoveryRepairer::State::Repaired
                                          : CRecoveryRepairer::State::Good)
            << "sector " << i;
        ASSERT_EQ(repair.Sector(i),
                  session.mid(static_cast<qsizetype>(i) * kSectorBytes, kSectorBytes))
            << "sector " << i;
    }
}

} // namespace

TEST(RecoveryFormatTest, FileSizeIsKnownBeforehandAndParityMeetsTheRedundancy)
{
    struct Case
    {
        DWORD nCount;
        int nPercent;
    };
    for (const Case& c : {Case{1, 10}, Case{7, 1}, Case{199, 10}, Case{201, 10}, Case{4000, 10},
                          Case{4001, 30}, Case{2300000, 10}, Case{12000000, 30}, Case{5000, 45}})
    {
        SCOPED_TRACE(testing::Message() << c.nCount << " sectors at " << c.nPercent << "%");
        const RecoveryGeometry geometry = MakeRecoveryGeometry(kFirstBlock, c.nCount, c.nPercent);
        ASSERT_TRUE(geometry.IsUsable());
        EXPECT_LE(geometry.nDataRows + geometry.nParityRows, 255u);
        // Every sector of the range has its place, and no group is empty.
        EXPECT_GE(static_cast<ULONGLONG>(geometry.nGroups) * geometry.nDataRows, c.nCount);
        EXPECT_LT(static_cast<ULONGLONG>(geometry.nGroups) * (geometry.nDataRows - 1), c.nCount);
        // Parity at least as asked (30% at most), and not much more once the groups are full.
        const double dAsked = std::min(c.nPercent, kMaxPercent) / 100.0;
        const double dParity = double(geometry.ParitySectors()) / c.nCount;
        EXPECT_GE(dParity, dAsked);
        if (c.nCount > 4000)
        {
            EXPECT_LT(dParity, dAsked + 0.01);
        }
        EXPECT_EQ(RecoveryFileBytes(c.nCount, c.nPercent),
                  ULONGLONG{geometry.FileSectors()} * kSectorBytes);
        if (c.nCount <= 5000)
        {
            const QByteArray file = Encode(RandomSectors(c.nCount, c.nCount), c.nPercent, 2);
            EXPECT_EQ(ULONGLONG(file.size()), RecoveryFileBytes(c.nCount, c.nPercent));
        }
    }
    EXPECT_EQ(RecoveryFileBytes(0, 10), 0u);
    EXPECT_EQ(RecoveryFileBytes(1000, 0), 0u);
    EXPECT_TRUE(Encode(RandomSectors(10, 1), 0).isEmpty());
}

TEST(RecoveryFormatTest, HeaderReadsBackAndRefusesWhatIsNotOurs)
{
    const RecoveryGeometry geometry = MakeRecoveryGeometry(123456, 98765, 12);
    unsigned char sector[kSectorBytes];
    WriteRecoveryHeader(geometry, sector);
    RecoveryGeometry back;
    ASSERT_TRUE(ReadRecoveryHeader(sector, &back));
    EXPECT_EQ(back, geometry);

    struct Case
    {
        const char* pszWhat;
        int nAt;
        unsigned char byValue;
    };
    for (const Case& c :
         {Case{"magic", 0, 'X'}, Case{"version", 8, 2},
          Case{"a figure, CRC not matching", 16, 0x77}, Case{"CRC", kSectorBytes - 1, 0x13}})
    {
        unsigned char bad[kSectorBytes];
        std::memcpy(bad, sector, kSectorBytes);
        bad[c.nAt] = c.byValue;
        EXPECT_FALSE(ReadRecoveryHeader(bad, &back)) << c.pszWhat;
    }
    // A header whose CRC matches but whose figures make no code (more rows than GF(2^8) has).
    RecoveryGeometry wrong = geometry;
    wrong.nParityRows = 250;
    WriteRecoveryHeader(wrong, sector);
    EXPECT_FALSE(ReadRecoveryHeader(sector, &back));
}

TEST(RecoveryEncoderTest, SameFileWhateverThePiecesAndThreads)
{
    const QByteArray session = RandomSectors(3001, 7);
    const QByteArray whole = Encode(session, 10, 1);
    ASSERT_FALSE(whole.isEmpty());

    // Pieces that cut sectors anywhere, on many threads.
    CRecoveryEncoder encoder(kFirstBlock, 3001, 10, 6);
    std::mt19937 random(3);
    qsizetype nAt = 0;
    while (nAt < session.size())
    {
        const qsizetype nPiece = std::min<qsizetype>(random() % 9000 + 1, session.size() - nAt);
        ASSERT_TRUE(encoder.Add(session.constData() + nAt, static_cast<size_t>(nPiece)));
        nAt += nPiece;
    }
    EXPECT_FALSE(encoder.Add("x", 1)) << "a byte past the range";
    EXPECT_EQ(encoder.Finish(), whole);

    CRecoveryEncoder shortOne(kFirstBlock, 3001, 10);
    ASSERT_TRUE(shortOne.Add(session.constData(), static_cast<size_t>(session.size() - 1)));
    EXPECT_TRUE(shortOne.Finish().isEmpty()) << "a sector short";
}

TEST(RecoveryEncoderTest, SessionOverSeveralBatches)
{
    // 80 MB: more than the encoder collects at once, so sectors reach the parity in batches
    // while the next one fills; a stretch lost across the batches' border is rebuilt.
    constexpr DWORD kCount = 40000;
    const QByteArray session = RandomSectors(kCount, 21);
    const QByteArray recovery = Encode(session, 10, 5);
    ASSERT_EQ(Encode(session, 10, 1), recovery);

    Repair repair(session, recovery);
    std::set<DWORD> damaged;
    for (DWORD i = 31000; i < 33000; ++i)
    {
        damaged.insert(i);
        repair.disc.unreadable.insert(kFirstBlock + i);
    }
    repair.Run();
    ExpectAllRepaired(repair, session, damaged);
}

class RecoveryRepairTest : public testing::Test
{
protected:
    static constexpr DWORD kCount = 4000; // 20 groups of 200 rows, 20 parity rows each
    void SetUp() override
    {
        m_session = RandomSectors(kCount, 11);
        m_recovery = Encode(m_session, 10);
        m_geometry = MakeRecoveryGeometry(kFirstBlock, kCount, 10);
        ASSERT_EQ(m_geometry.nGroups, 20u);
        ASSERT_EQ(m_geometry.nParityRows, 20u);
    }
    QByteArray m_session;
    QByteArray m_recovery;
    RecoveryGeometry m_geometry;
};

TEST_F(RecoveryRepairTest, UndamagedSessionIsGoodWithTheWholeMargin)
{
    Repair repair(m_session, m_recovery);
    repair.Run();
    ExpectAllRepaired(repair, m_session, {});
    EXPECT_EQ(repair.repairer.Margin(), 20u);
    EXPECT_EQ(repair.repairer.LostFileSectors(), 0u);
    EXPECT_EQ(repair.repairer.Geometry(), m_geometry);
}

TEST_F(RecoveryRepairTest, ContiguousLossOfFivePercentIsRepaired)
{
    Repair repair(m_session, m_recovery);
    std::set<DWORD> damaged;
    for (DWORD i = 1234; i < 1234 + kCount / 20; ++i)
    {
        damaged.insert(i);
        repair.disc.unreadable.insert(kFirstBlock + i);
    }
    repair.Run();
    ExpectAllRepaired(repair, m_session, damaged);
    // 200 sectors over 20 groups: 10 each, 10 parity rows to spare.
    EXPECT_EQ(repair.repairer.Margin(), 10u);
}

TEST_F(RecoveryRepairTest, ScatteredLossesAndWrongBytesAreRepaired)
{
    Repair repair(m_session, m_recovery);
    std::set<DWORD> damaged;
    std::mt19937 random(5);
    while (damaged.size() < 150)
    {
        const DWORD i = random() % kCount;
        if (!damaged.insert(i).second)
            continue;
        if (damaged.size() % 2 == 0)
            repair.disc.unreadable.insert(kFirstBlock + i);
        else
            repair.disc.FlipByte(kFirstBlock + i, static_cast<int>(random() % kSectorBytes));
    }
    // The first and last sectors of the range, and a group's last, short row.
    for (const DWORD i : {0u, kCount - 1, kCount - 7})
    {
        if (damaged.insert(i).second)
            repair.disc.FlipByte(kFirstBlock + i, 0);
    }
    repair.Run();
    ExpectAllRepaired(repair, m_session, damaged);
}

TEST_F(RecoveryRepairTest, BeyondCapacityOnlyTheFailedGroupsSectorsAreLost)
{
    Repair repair(m_session, m_recovery);
    // Groups 3 and 17 lose 21 and 25 sectors (one more than their parity and more); every
    // other group loses 12.
    std::set<DWORD> failed;
    std::set<DWORD> repaired;
    for (DWORD g = 0; g < 20; ++g)
    {
        const DWORD nLose = g == 3 ? 21 : g == 17 ? 25 : 12;
        for (DWORD r = 0; r < nLose; ++r)
        {
            const DWORD i = (r * 8 + g % 5) * 20 + g; // rows spread over the group
            (g == 3 || g == 17 ? failed : repaired).insert(i);
            if (r % 3 == 0)
                repair.disc.FlipByte(kFirstBlock + i, 100);
            else
                repair.disc.unreadable.insert(kFirstBlock + i);
        }
    }
    repair.Run();
    ASSERT_EQ(repair.result, CRecoveryRepairer::Result::Done);
    EXPECT_EQ(repair.repairer.LostCount(), failed.size());
    EXPECT_EQ(repair.repairer.RepairedCount(), repaired.size());
    EXPECT_EQ(repair.repairer.Margin(), 0u);
    // A file's extent: the worst of its blocks, nothing for blocks outside the range.
    using State = CRecoveryRepairer::State;
    const ULONGLONG nGroup3 = kFirstBlock + (0 * 8 + 3) * 20 + 3; // group 3's first lost sector
    const ULONGLONG nGroup0 = kFirstBlock + 0;                    // group 0's first, repaired
    EXPECT_EQ(repair.repairer.BlocksState(nGroup3 - 2, 5), State::Lost);
    EXPECT_EQ(repair.repairer.BlocksState(nGroup0, 2), State::Repaired);
    EXPECT_EQ(repair.repairer.BlocksState(kFirstBlock + 1, 1), State::Good);
    EXPECT_EQ(repair.repairer.BlocksState(kFirstBlock - 1, 2), std::nullopt);
    EXPECT_EQ(repair.repairer.BlocksState(kFirstBlock + kCount - 1, 2), std::nullopt);
    EXPECT_EQ(repair.repairer.BlocksState(kFirstBlock + kCount - 1, 1), State::Good);
    for (DWORD i = 0; i < kCount; ++i)
    {
        const auto expected = failed.count(i)     ? CRecoveryRepairer::State::Lost
                              : repaired.count(i) ? CRecoveryRepairer::State::Repaired
                                                  : CRecoveryRepairer::State::Good;
        ASSERT_EQ(repair.repairer.SectorState(i), expected) << "sector " << i;
        if (expected == CRecoveryRepairer::State::Lost)
            EXPECT_EQ(repair.repairer.RepairedSector(i), nullptr);
        else
            ASSERT_EQ(repair.Sector(i),
                      m_session.mid(static_cast<qsizetype>(i) * kSectorBytes, kSectorBytes));
    }
}

TEST_F(RecoveryRepairTest, DamagedRecoveryFileStillRepairsWhatItCan)
{
    const DWORD nCrcs = m_geometry.CrcSectors();
    ASSERT_GE(nCrcs, 2u);
    Repair repair(m_session, m_recovery);
    // The first header and the first table copy unreadable, the second table copy's first
    // sector wrong: the table's other sectors come from the second copy, the first sector's
    // entries (the range's first 511 sectors) are unknown.
    for (DWORD s = 0; s <= nCrcs; ++s)
        repair.file.unreadable.insert(s);
    const DWORD nSecondTable = m_geometry.ParityFileSector(0, 0) + m_geometry.ParitySectors();
    repair.file.FlipByte(nSecondTable, 9);
    // Parity rows 0 to 4 of every group gone, 20 sectors in a row, and row 5 of group 2 wrong.
    for (DWORD s = 0; s < 5 * m_geometry.nGroups; ++s)
        repair.file.unreadable.insert(m_geometry.ParityFileSector(0, 0) + s);
    repair.file.FlipByte(m_geometry.ParityFileSector(2, 5), 1);

    // The range loses 10 sectors per group in a row, and one sector whose CRC is now unknown
    // cannot be read; a sector with no CRC that reads wrong stays unnoticed (it is not damaged
    // here).
    std::set<DWORD> damaged;
    for (DWORD i = 2000; i < 2200; ++i)
    {
        damaged.insert(i);
        repair.disc.unreadable.insert(kFirstBlock + i);
    }
    damaged.insert(40);
    repair.disc.unreadable.insert(kFirstBlock + 40);
    // A wrong byte where the CRC is known is still found.
    damaged.insert(3000);
    repair.disc.FlipByte(kFirstBlock + 3000, 2047);
    repair.Run();
    ExpectAllRepaired(repair, m_session, damaged);
    EXPECT_EQ(repair.repairer.LostFileSectors(), 1 + nCrcs + 1 + 5 * m_geometry.nGroups + 1);
    // 15 good parity rows per group (14 in group 2), 10 sectors lost in each, and sectors 40
    // and 3000 in group 0 as well: 3 to spare there.
    EXPECT_EQ(repair.repairer.Margin(), 3u);
}

TEST_F(RecoveryRepairTest, CallerFeedingTheRangeInStepsRepairsAsRunDoes)
{
    Repair repair(m_session, m_recovery);
    ASSERT_EQ(repair.repairer.Begin(repair.file.Reader(), m_geometry.FileSectors()),
              CRecoveryRepairer::Result::Done);
    ASSERT_EQ(repair.repairer.Geometry(), m_geometry);
    // Pieces of 37 sectors; 100 sectors from 700 unreadable, one wrong; the last 50 never come.
    std::set<DWORD> damaged;
    QByteArray disc = m_session;
    disc[1500 * kSectorBytes + 17] ^= 1;
    damaged.insert(1500);
    std::vector<char> unreadable(kCount, 0);
    for (DWORD i = 700; i < 800; ++i)
    {
        unreadable[i] = 1;
        damaged.insert(i);
    }
    for (DWORD i = kCount - 50; i < kCount; ++i)
        damaged.insert(i);
    for (DWORD nAt = 0; nAt < kCount - 50; nAt += 37)
    {
        const DWORD nTake = std::min<DWORD>(37, kCount - 50 - nAt);
        bool flags[37];
        for (DWORD i = 0; i < nTake; ++i)
            flags[i] = unreadable[nAt + i] != 0;
        repair.repairer.Feed(reinterpret_cast<const unsigned char*>(disc.constData()) +
                                 nAt * kSectorBytes,
                             nTake, flags);
    }
    EXPECT_EQ(repair.repairer.Fed(), kCount - 50);
    repair.repairer.End();
    repair.result = CRecoveryRepairer::Result::Done;
    ExpectAllRepaired(repair, m_session, damaged);
}

TEST_F(RecoveryRepairTest, RangeShorterThanTheReservedCapacity)
{
    // The file was reserved for 4000 sectors; the session wrote 3456 of them.
    const QByteArray session = m_session.left(3456 * qsizetype{kSectorBytes});
    CRecoveryEncoder encoder(kFirstBlock, kCount, 10);
    ASSERT_TRUE(encoder.Add(session.constData(), static_cast<size_t>(session.size())));
    const QByteArray recovery = encoder.Finish();
    EXPECT_EQ(ULONGLONG(recovery.size()), RecoveryFileBytes(kCount, 10));
    EXPECT_EQ(encoder.Geometry().nCount, 3456u);

    Repair repair(session, recovery);
    std::set<DWORD> damaged;
    for (DWORD i = 3000; i < 3200; ++i)
    {
        damaged.insert(i);
        repair.disc.unreadable.insert(kFirstBlock + i);
    }
    // What lies past the range is never read: unreadable there costs nothing.
    for (DWORD i = 3456; i < kCount; ++i)
        repair.disc.unreadable.insert(kFirstBlock + i);
    repair.Run();
    EXPECT_EQ(repair.repairer.Geometry().nCount, 3456u);
    EXPECT_EQ(repair.repairer.Geometry().nCapacity, kCount);
    ExpectAllRepaired(repair, session, damaged);
    EXPECT_EQ(repair.repairer.Margin(), 10u);
}

TEST_F(RecoveryRepairTest, WithoutEitherHeaderThereIsNothingToRepairWith)
{
    Repair repair(m_session, m_recovery);
    repair.file.unreadable.insert(0);
    repair.file.FlipByte(m_geometry.FileSectors() - 1, 3);
    repair.Run();
    EXPECT_EQ(repair.result, CRecoveryRepairer::Result::NoRecoveryData);

    Repair onlyLast(m_session, m_recovery);
    onlyLast.file.unreadable.insert(0);
    onlyLast.disc.unreadable.insert(kFirstBlock + 5);
    onlyLast.Run();
    ExpectAllRepaired(onlyLast, m_session, {5});
}

TEST_F(RecoveryRepairTest, ReaderThatStopsStopsTheRepair)
{
    Repair repair(m_session, m_recovery);
    repair.disc.nStopAfter = 2;
    repair.Run();
    EXPECT_EQ(repair.result, CRecoveryRepairer::Result::Stopped);
}
