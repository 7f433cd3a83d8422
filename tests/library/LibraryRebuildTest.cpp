// A lost library rebuilt from the records on its discs.

#include "CLibraryDatabase.h"
#include "DiscRecords.h"
#include "LibraryFixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// A record as it comes back from a disc: written and read again.
LIB_RECORD OffDisc(const LIB_RECORD& record)
{
    const auto parsed = ParseLibraryRecord(LibraryRecordBytes(record));
    EXPECT_TRUE(parsed);
    return parsed ? *parsed : LIB_RECORD{};
}

class LibraryRebuildTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The old library: three discs burned one after the other, each carrying the library's
        // record as it was then. The second was checked, the third erased and rewritten.
        CLibraryDatabase old(m_dir.filePath("old.sqlite"));
        ASSERT_EQ(old.Open(), LibraryState::Ready);
        ASSERT_FALSE(
            old.RecordDisc(TestDisc("d1", "One", {TestFile("/a.jpg", 1), TestFile("/b.jpg", 2)}))
                .isEmpty());
        m_records.push_back(OffDisc(*old.MakeRecord()));
        ASSERT_FALSE(
            old.RecordDisc(TestDisc("d2", "Two", {TestFile("/c.jpg", 3), TestFile("/d.jpg", 4, 2)}))
                .isEmpty());
        LIB_CHECK check;
        check.date = TestDay(420);
        check.nGood = 2;
        check.stretches = {{0, 100, 8, false, true}};
        ASSERT_TRUE(old.RecordCheck("d2", check));
        m_records.push_back(OffDisc(*old.MakeRecord()));
        ASSERT_FALSE(old.RecordDisc(TestDisc("d3", "Three", {TestFile("/e.jpg", 5)})).isEmpty());
        ASSERT_TRUE(old.MarkErased("d3"));
        ASSERT_FALSE(old.RecordDisc(TestDisc("d4", "Four", {TestFile("/e.jpg", 5)})).isEmpty());
        m_records.push_back(OffDisc(*old.MakeRecord()));
        m_records[0].date = TestDay(600);
        m_records[1].date = TestDay(601);
        m_records[2].date = TestDay(602);
        m_old = *old.MakeRecord();
    }

    QTemporaryDir m_dir;
    std::vector<LIB_RECORD> m_records; // the record on disc 1, 2 and 4
    LIB_RECORD m_old;
};

TEST_F(LibraryRebuildTest, RebuiltLibraryEqualsTheOldOne)
{
    // Only discs 2 and 4 are read back; the newest record knows the others. The older record
    // read last changes nothing.
    CLibraryDatabase rebuilt(m_dir.filePath("new.sqlite"));
    ASSERT_EQ(rebuilt.Open(), LibraryState::Ready);
    ASSERT_TRUE(rebuilt.RestoreFromRecord(m_records[2]));
    for (const LIB_DISC_CONTENT& seen : m_old.discs)
    {
        if (seen.disc.strDiscId == "d4")
        {
            ASSERT_FALSE(rebuilt.RecordDisc({seen.disc, seen.files, {}}).isEmpty());
        }
    }
    ASSERT_TRUE(rebuilt.RestoreFromRecord(m_records[1]));

    const auto record = rebuilt.MakeRecord();
    ASSERT_TRUE(record);
    ASSERT_EQ(record->discs.size(), m_old.discs.size());
    for (size_t i = 0; i < m_old.discs.size(); ++i)
    {
        LIB_DISC_CONTENT expected = m_old.discs[i];
        // Known from a record only: not seen since.
        if (expected.disc.strDiscId != "d4")
            expected.disc.lastSeen = {};
        EXPECT_EQ(record->discs[i], expected) << expected.disc.strDiscId.toStdString();
    }
}

TEST_F(LibraryRebuildTest, NewestRecordWinsWhateverTheOrder)
{
    CLibraryDatabase rebuilt(m_dir.filePath("new.sqlite"));
    ASSERT_EQ(rebuilt.Open(), LibraryState::Ready);
    ASSERT_TRUE(rebuilt.RestoreFromRecord(m_records[0]));
    ASSERT_TRUE(rebuilt.RestoreFromRecord(m_records[2]));
    ASSERT_TRUE(rebuilt.RestoreFromRecord(m_records[1]));
    const auto discs = rebuilt.ListDiscs();
    ASSERT_TRUE(discs);
    ASSERT_EQ(discs->size(), 4u);
    EXPECT_TRUE((*discs)[2].disc.bErased); // d3 as the newest record has it
    EXPECT_EQ((*discs)[2].nFiles, 0);
    EXPECT_TRUE((*discs)[1].bChecked);
    EXPECT_FALSE((*discs)[1].disc.lastSeen.isValid());

    // A disc read back itself is what it says, whatever record comes later.
    ASSERT_FALSE(
        rebuilt.RecordDisc(TestDisc("d1", "One again", {TestFile("/a.jpg", 1)})).isEmpty());
    LIB_RECORD later = m_records[2];
    later.date = TestDay(700);
    ASSERT_TRUE(rebuilt.RestoreFromRecord(later));
    EXPECT_EQ(rebuilt.Disc("d1")->disc.strLabel, "One again");
    EXPECT_EQ(rebuilt.Disc("d1")->files.size(), 1u);
}

} // namespace
