// The records Lumarch writes onto its discs, and the fingerprint of a disc another program wrote.

#include "DiscRecords.h"
#include "LibraryFixture.h"

#include <gtest/gtest.h>

namespace
{

LIB_RECORD SampleRecord()
{
    LIB_RECORD record;
    record.date = TestDay(500);
    LIB_DISC_CONTENT one =
        TestDisc("d1", "Holidays ÄÖ 2024", {TestFile("/a.jpg", 1), TestFile("/b.jpg", 2, 2)});
    LIB_CHECK check;
    check.date = TestDay(450);
    check.nGood = 2;
    check.nUnreadable = 1;
    check.bDamaged = true;
    check.stretches = {{0, 10, 4.5, false, true}, {10, 10, 0, true, true}};
    one.checks.push_back(check);
    LIB_DISC_CONTENT two = TestDisc("d2", "", {});
    two.disc.bErased = true;
    two.disc.lastSeen = {};
    two.disc.strFingerprint = "f00d";
    record.discs = {one, two};
    for (LIB_DISC_CONTENT& content : record.discs)
    {
        for (LIB_FILE& file : content.files)
            file.thumbnail.clear();
    }
    record.discs[0].files[1].captured = {};
    record.discs[0].files[1].strKey.clear();
    return record;
}

TEST(DiscRecordsTest, SessionRecordRoundTrips)
{
    const LIB_SESSION_RECORD record{NewDiscId(), 3, TestDay(10)};
    EXPECT_EQ(ParseSessionRecord(SessionRecordBytes(record)), record);
    EXPECT_NE(NewDiscId(), record.strDiscId);
    EXPECT_EQ(SessionRecordPath(3), "/.lumarch/session-003.json");
    EXPECT_EQ(LibraryRecordPath(12), "/.lumarch/library-012.bin");
    EXPECT_EQ(SessionRecordName(3), "session-003.json");
}

TEST(DiscRecordsTest, SessionRecordThatIsNotOneIsRefused)
{
    for (const char* pszBytes :
         {"", "garbage", "[]",
          R"({"lumarch-session":2,"disc":"x","session":1,"date":"2024-01-01T00:00:00Z"})",
          R"({"disc":"x","session":1,"date":"2024-01-01T00:00:00Z"})",
          R"({"lumarch-session":1,"disc":"","session":1,"date":"2024-01-01T00:00:00Z"})",
          R"({"lumarch-session":1,"disc":"x","session":0,"date":"2024-01-01T00:00:00Z"})",
          R"({"lumarch-session":1,"disc":"x","session":1,"date":"yesterday"})"})
        EXPECT_FALSE(ParseSessionRecord(pszBytes)) << pszBytes;
}

TEST(DiscRecordsTest, LibraryRecordRoundTripsWithoutThumbnails)
{
    const LIB_RECORD record = SampleRecord();
    const QByteArray bytes = LibraryRecordBytes(record);
    const auto parsed = ParseLibraryRecord(bytes);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->date, record.date);
    EXPECT_EQ(parsed->discs, record.discs);

    LIB_RECORD withThumbnails = record;
    withThumbnails.discs[0].files[0].thumbnail = QByteArray(3000, 'x');
    EXPECT_EQ(LibraryRecordBytes(withThumbnails), bytes);

    const auto one = OneDiscRecord(record, "d2");
    ASSERT_TRUE(one);
    ASSERT_EQ(one->discs.size(), 1u);
    EXPECT_EQ(one->discs[0], record.discs[1]);
    EXPECT_FALSE(OneDiscRecord(record, "d3"));
}

TEST(DiscRecordsTest, DamagedLibraryRecordIsRefused)
{
    const QByteArray bytes = LibraryRecordBytes(SampleRecord());
    QByteArray flipped = bytes;
    flipped[bytes.size() / 2] = char(flipped[bytes.size() / 2] ^ 0x40);
    QByteArray huge = bytes;
    huge[0] = char(0x7f); // claims 2 GB once expanded
    const QByteArray plainGarbage(64, 'z');
    QByteArray trailing = qUncompress(bytes) + "more";
    for (const QByteArray& damaged :
         {QByteArray(), bytes.left(3), bytes.left(bytes.size() - 10), flipped, huge, plainGarbage,
          qCompress(trailing), qCompress(qUncompress(bytes).left(40))})
        EXPECT_FALSE(ParseLibraryRecord(damaged));
}

TEST(DiscRecordsTest, RecordDamagedAnywhereIsReadWithoutHarm)
{
    // Damage that the compression's checksum does not see: the record's own bytes, each in turn
    // (a count or a length of a string made huge, a date, a flag).
    const QByteArray plain = qUncompress(LibraryRecordBytes(SampleRecord()));
    ASSERT_FALSE(plain.isEmpty());
    for (qsizetype i = 0; i < plain.size(); ++i)
    {
        QByteArray damaged = plain;
        damaged[i] = char(damaged[i] ^ 0xff);
        const auto parsed = ParseLibraryRecord(qCompress(damaged));
        if (parsed)
        {
            EXPECT_LE(parsed->discs.size(), 2u) << i;
        }
    }
}

TEST(DiscRecordsTest, LibraryRecordGoesOnlyUnderTwoPercentOfTheFreeSpace)
{
    EXPECT_TRUE(LibraryRecordFits(19'999, 1'000'000));
    EXPECT_FALSE(LibraryRecordFits(20'000, 1'000'000));
    EXPECT_FALSE(LibraryRecordFits(1, 0));
}

TEST(DiscRecordsTest, DiscCarriesTheWholeLibraryOnlyWhenItFits)
{
    const LIB_RECORD record = SampleRecord();
    const QByteArray all = LibraryRecordBytes(record);
    const ULONGLONG nRoomy = ULONGLONG(all.size()) * 50 + 50;
    EXPECT_EQ(LibraryRecordForDisc(record, "d2", nRoomy), all);
    const auto own = ParseLibraryRecord(LibraryRecordForDisc(record, "d2", nRoomy - 100));
    ASSERT_TRUE(own);
    ASSERT_EQ(own->discs.size(), 1u);
    EXPECT_EQ(own->discs[0].disc.strDiscId, "d2");
    EXPECT_TRUE(LibraryRecordForDisc(record, "d3", nRoomy).isEmpty());
}

TEST(DiscRecordsTest, SessionBeingBurnedJoinsTheRecord)
{
    LIB_RECORD record = SampleRecord();
    // Session 2 of d1 burned again under its number: its files are replaced, session 1's stay.
    const LIB_SESSION second{2, TestDay(510)};
    AddSessionToRecord(record, record.discs[0].disc, second, {TestFile("/new.jpg", 9, 7)});
    const LIB_DISC_CONTENT& d1 = record.discs[0];
    EXPECT_EQ(d1.disc.sessions, (std::vector<LIB_SESSION>{{1, TestDay(301)}, second}));
    ASSERT_EQ(d1.files.size(), 2u);
    EXPECT_EQ(d1.files[0].strPath, "/a.jpg");
    EXPECT_EQ(d1.files[1].strPath, "/new.jpg");
    EXPECT_EQ(d1.files[1].nSession, 2);
    EXPECT_TRUE(d1.files[1].thumbnail.isEmpty());
    EXPECT_EQ(d1.disc.lastSeen, second.date);

    // A new disc's first session.
    LIB_DISC fresh = TestDisc("d9", "Fresh", {}).disc;
    AddSessionToRecord(record, fresh, {1, TestDay(511)}, {TestFile("/x.jpg", 3)});
    ASSERT_EQ(record.discs.size(), 3u);
    EXPECT_EQ(record.discs[2].disc.sessions, (std::vector<LIB_SESSION>{{1, TestDay(511)}}));
    EXPECT_EQ(record.discs[2].files.size(), 1u);
}

TEST(DiscRecordsTest, FingerprintIsTheFirstSessionsAndNothingElse)
{
    const DISC_FINGERPRINT_INPUT input{
        "PHOTOS", TestDay(1), 5000, {{"/a.jpg", 10}, {"/b/c.jpg", 20}}};
    DISC_FINGERPRINT_INPUT reordered = input;
    std::swap(reordered.firstTree[0], reordered.firstTree[1]);
    EXPECT_EQ(DiscFingerprint(input), DiscFingerprint(reordered));
    EXPECT_EQ(DiscFingerprint(input).size(), 40);

    std::vector<DISC_FINGERPRINT_INPUT> others(5, input);
    others[0].strVolumeId = "PHOTOS2";
    others[1].created = TestDay(2);
    others[2].nFirstSessionBlocks = 5001;
    others[3].firstTree[1].second = 21;
    others[4].firstTree[1].first = "/b/d.jpg";
    for (const DISC_FINGERPRINT_INPUT& other : others)
        EXPECT_NE(DiscFingerprint(other), DiscFingerprint(input));
}

} // namespace
