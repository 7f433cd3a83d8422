// The library's database on its own: discs recorded, matched and erased, the questions the
// source pane and the library window ask, schema versions, and files it must not use.

#include "CLibraryDatabase.h"
#include "LibraryFixture.h"

#include "os/StringTable.h"
#include "res/ResourceIds.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace
{

class LibraryDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_pDb = std::make_unique<CLibraryDatabase>(Path(), 100);
        ASSERT_EQ(m_pDb->Open(), LibraryState::Ready);
    }
    QString Path() const { return m_dir.filePath(QStringLiteral("Lumarch/library.sqlite")); }
    std::vector<LIB_DISC_SUMMARY> Discs()
    {
        auto discs = m_pDb->ListDiscs();
        EXPECT_TRUE(discs);
        return discs ? *discs : std::vector<LIB_DISC_SUMMARY>{};
    }
    LIB_PLACES_ANSWER Places(const std::vector<LIB_CONTENT_QUERY>& queries)
    {
        auto answer = m_pDb->FindPlaces(queries);
        EXPECT_TRUE(answer);
        return answer ? *answer : LIB_PLACES_ANSWER{};
    }
    static LIB_CONTENT_QUERY Query(int n) { return {ULONGLONG(1000 + n), TestKey(n)}; }

    QTemporaryDir m_dir;
    std::unique_ptr<CLibraryDatabase> m_pDb;
};

TEST_F(LibraryDatabaseTest, TwoDiscsFromOneFolderShowWhereEachPhotoIs)
{
    ASSERT_FALSE(
        m_pDb
            ->RecordDisc(TestDisc("d1", "Holidays 2024",
                                  {TestFile("/2024/a.jpg", 1), TestFile("/2024/c.jpg", 3)}))
            .isEmpty());
    ASSERT_FALSE(m_pDb
                     ->RecordDisc(TestDisc("d2", "Backup 7",
                                           {TestFile("/b.jpg", 2), TestFile("/c-copy.jpg", 3)}))
                     .isEmpty());

    // 1 on d1, 2 on d2, 3 (also as a renamed copy) on both; 4 nowhere; 5's size is on no disc.
    LIB_CONTENT_QUERY unknownKey{1000 + 1, {}};
    LIB_CONTENT_QUERY otherContent{1000 + 2, TestKey(99)};
    const LIB_PLACES_ANSWER answer =
        Places({Query(1), Query(2), Query(3), unknownKey, otherContent, Query(5)});
    ASSERT_EQ(answer.places.size(), 6u);
    EXPECT_EQ(answer.DiscLabels(0), QStringList{"Holidays 2024"});
    EXPECT_EQ(answer.DiscLabels(1), QStringList{"Backup 7"});
    EXPECT_EQ(answer.DiscLabels(2), (QStringList{"Holidays 2024", "Backup 7"}));
    // Same size, MD5 not read yet: worth reading; a different MD5 of that size is not a backup.
    EXPECT_TRUE(answer.places[3].bSizeOnDisc);
    EXPECT_TRUE(answer.places[3].discs.empty());
    EXPECT_TRUE(answer.places[4].bSizeOnDisc);
    EXPECT_TRUE(answer.places[4].discs.empty());
    EXPECT_FALSE(answer.places[5].bSizeOnDisc);
    EXPECT_EQ(answer.CountOnDiscs(1), 3);
    EXPECT_EQ(answer.CountOnDiscs(2), 1);
}

TEST_F(LibraryDatabaseTest, DiscThatComesBackIsMatchedNotAddedTwice)
{
    LIB_DISC_CONTENT first = TestDisc("d1", "Old label", {TestFile("/a.jpg", 1)});
    ASSERT_FALSE(m_pDb->RecordDisc(first).isEmpty());
    LIB_DISC_CONTENT again =
        TestDisc("d1", "New label", {TestFile("/a.jpg", 1), TestFile("/b.jpg", 2, 2)});
    ASSERT_FALSE(m_pDb->RecordDisc(again).isEmpty());

    // Another program's disc, known by its fingerprint, comes back with an id of Lumarch's own.
    LIB_DISC_CONTENT foreign = TestDisc("fp:x", "Foreign", {TestFile("/x.jpg", 7)});
    foreign.disc.strFingerprint = QStringLiteral("fingerprint-x");
    ASSERT_FALSE(m_pDb->RecordDisc(foreign).isEmpty());
    foreign.disc.strDiscId = QStringLiteral("d3");
    foreign.files.push_back(TestFile("/y.jpg", 8, 2));
    ASSERT_FALSE(m_pDb->RecordDisc(foreign).isEmpty());

    const auto discs = Discs();
    ASSERT_EQ(discs.size(), 2u);
    EXPECT_EQ(discs[0].disc.strDiscId, "d1");
    EXPECT_EQ(discs[0].disc.strLabel, "New label");
    EXPECT_EQ(discs[0].nFiles, 2);
    EXPECT_EQ(discs[0].disc.sessions.size(), 2u);
    EXPECT_EQ(discs[1].disc.strDiscId, "d3");
    EXPECT_EQ(discs[1].nFiles, 2);
}

// A disc without a volume name, of a medium the drive does not name (an image), read in and
// restored from a record.
TEST_F(LibraryDatabaseTest, DiscWithoutLabelOrMediumIsKept)
{
    LIB_DISC_CONTENT unnamed = TestDisc("d1", "", {TestFile("/a.jpg", 1)});
    unnamed.disc.strLabel = QString();
    unnamed.disc.strMedium = QString();
    ASSERT_FALSE(m_pDb->RecordDisc(unnamed).isEmpty());
    LIB_RECORD record;
    record.date = TestDay(3);
    unnamed.disc.strDiscId = QStringLiteral("d2");
    record.discs.push_back(unnamed);
    ASSERT_TRUE(m_pDb->RestoreFromRecord(record));
    const auto discs = Discs();
    ASSERT_EQ(discs.size(), 2u);
    EXPECT_TRUE(discs[0].disc.strLabel.isEmpty());
    EXPECT_EQ(discs[1].nFiles, 1);
}

TEST_F(LibraryDatabaseTest, ErasedDiscsPhotosAreNotBackedUp)
{
    ASSERT_FALSE(m_pDb->RecordDisc(TestDisc("d1", "RW", {TestFile("/a.jpg", 1)})).isEmpty());
    ASSERT_FALSE(m_pDb->RecordDisc(TestDisc("d2", "R", {TestFile("/a.jpg", 1)})).isEmpty());
    ASSERT_TRUE(m_pDb->MarkErased("d1"));
    EXPECT_FALSE(m_pDb->MarkErased("unknown"));

    EXPECT_EQ(Places({Query(1)}).DiscLabels(0), QStringList{"R"});
    const auto discs = Discs();
    ASSERT_EQ(discs.size(), 2u);
    EXPECT_TRUE(discs[0].disc.bErased);
    EXPECT_EQ(discs[0].nFiles, 0);
    EXPECT_TRUE(m_pDb->Search(TestSearch("a.jpg"))->size() == 1);
}

TEST_F(LibraryDatabaseTest, AppendedSessionAddsItsFilesAndReplacesItsOwn)
{
    ASSERT_FALSE(m_pDb->RecordDisc(TestDisc("d1", "D", {TestFile("/a.jpg", 1)})).isEmpty());
    ASSERT_TRUE(
        m_pDb->AddSession("d1", {2, TestDay(5)}, {TestFile("/b.jpg", 2), TestFile("/c.jpg", 3)}));
    ASSERT_TRUE(m_pDb->AddSession("d1", {2, TestDay(5)}, {TestFile("/b.jpg", 2)}));
    EXPECT_FALSE(m_pDb->AddSession("unknown", {1, TestDay(5)}, {TestFile("/z.jpg", 9)}));

    const auto disc = m_pDb->Disc("d1");
    ASSERT_TRUE(disc);
    ASSERT_EQ(disc->files.size(), 2u);
    EXPECT_EQ(disc->files[1].strPath, "/b.jpg");
    EXPECT_EQ(disc->files[1].nSession, 2);
    EXPECT_EQ(disc->disc.sessions, (std::vector<LIB_SESSION>{{1, TestDay(301)}, {2, TestDay(5)}}));
    EXPECT_TRUE(Places({Query(3)}).places[0].discs.empty());
}

TEST_F(LibraryDatabaseTest, ChangeThatFailsKeepsNothingOfIt)
{
    ASSERT_FALSE(m_pDb->RecordDisc(TestDisc("d1", "Kept", {TestFile("/a.jpg", 1)})).isEmpty());
    LIB_DISC_CONTENT broken = TestDisc("d1", "Replaced", {TestFile("/b.jpg", 2)});
    broken.disc.sessions.push_back(broken.disc.sessions.front()); // the same session twice
    EXPECT_TRUE(m_pDb->RecordDisc(broken).isEmpty());

    EXPECT_EQ(m_pDb->State(), LibraryState::Ready);
    const auto discs = Discs();
    ASSERT_EQ(discs.size(), 1u);
    EXPECT_EQ(discs[0].disc.strLabel, "Kept");
    EXPECT_EQ(Places({Query(1)}).CountOnDiscs(), 1);
    EXPECT_EQ(Places({Query(2)}).CountOnDiscs(), 0);
}

struct SearchCase
{
    const char* pszName;
    LIB_SEARCH search;
    QStringList paths;
};

class LibrarySearchTest : public LibraryDatabaseTest,
                          public ::testing::WithParamInterface<SearchCase>
{
};

TEST_P(LibrarySearchTest, FindsByNameAndCaptureDate)
{
    LIB_FILE noDate = TestFile("/Raw/IMG_0100.CR2", 100);
    noDate.captured = {};
    ASSERT_FALSE(m_pDb
                     ->RecordDisc(TestDisc(
                         "d1", "One",
                         {TestFile("/2020/IMG_0001.jpg", 1), TestFile("/2020/img_0002.JPG", 2),
                          TestFile("/2020/beach*day.jpg", 3), TestFile("/2020/beachXday.jpg", 4),
                          TestFile("/2020/50%_off.png", 5), TestFile("/2020/IMG_0001/other.jpg", 6),
                          noDate}))
                     .isEmpty());
    const auto found = m_pDb->Search(GetParam().search);
    ASSERT_TRUE(found);
    QStringList paths;
    for (const LIB_FOUND& f : *found)
        paths << f.file.strPath;
    EXPECT_EQ(paths, GetParam().paths);
    EXPECT_EQ(m_pDb->ListDiscs()->at(0).nFiles, 7); // no search changes the library
}

const SearchCase kSearchCases[] = {
    {"AnyCase", TestSearch("img_000"), {"/2020/IMG_0001.jpg", "/2020/img_0002.JPG"}},
    {"NameOnlyNotFolder", TestSearch("0001"), {"/2020/IMG_0001.jpg"}},
    {"ShortPart", TestSearch("cr"), {"/Raw/IMG_0100.CR2"}},
    {"WildcardIsLiteral", TestSearch("beach*"), {"/2020/beach*day.jpg"}},
    {"PercentIsLiteral", TestSearch("50%"), {"/2020/50%_off.png"}},
    {"QuoteIsText", TestSearch("'; DROP TABLE files; --"), {}},
    {"DateRange",
     TestSearch({}, TestDay(2), TestDay(4)),
     {"/2020/img_0002.JPG", "/2020/beach*day.jpg", "/2020/beachXday.jpg"}},
    {"NameAndDate", TestSearch("beach", TestDay(4)), {"/2020/beachXday.jpg"}},
    {"Limit", TestSearch("jpg", {}, {}, 2), {"/2020/IMG_0001.jpg", "/2020/img_0002.JPG"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, LibrarySearchTest, ::testing::ValuesIn(kSearchCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

TEST_F(LibraryDatabaseTest, SearchAnswersFileWithDiscAndThumbnail)
{
    LIB_FILE big = TestFile("/big.jpg", 2);
    big.thumbnail = QByteArray(kLibraryThumbnailMaxBytes + 1, 'x');
    const LIB_FILE small = TestFile("/small.jpg", 1);
    ASSERT_FALSE(m_pDb->RecordDisc(TestDisc("d1", "Label", {small, big})).isEmpty());

    const auto found = m_pDb->Search(TestSearch("jpg"));
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 2u);
    EXPECT_EQ((*found)[0].strDiscId, "d1");
    EXPECT_EQ((*found)[0].strLabel, "Label");
    EXPECT_EQ((*found)[0].file, small);
    EXPECT_TRUE((*found)[1].file.thumbnail.isEmpty()); // over the bound: not kept
}

TEST_F(LibraryDatabaseTest, DiscsDueForCheckOrReadingSlower)
{
    const auto check = [](int nDay, double dSpeed)
    {
        LIB_CHECK c;
        c.date = TestDay(nDay);
        c.nGood = 10;
        for (int i = 0; i < 3; ++i)
            c.stretches.push_back({DWORD(i * 100), 100, dSpeed, false, true});
        c.stretches.push_back({300, 100, 0, false, false}); // nothing read there: not counted
        return c;
    };
    for (const char* pszId : {"never", "recent", "old", "slower", "erased"})
        ASSERT_FALSE(m_pDb->RecordDisc(TestDisc(pszId, pszId, {TestFile("/a.jpg", 1)})).isEmpty());
    ASSERT_TRUE(m_pDb->RecordCheck("recent", check(100, 10)));
    ASSERT_TRUE(m_pDb->RecordCheck("old", check(10, 10)));
    ASSERT_TRUE(m_pDb->RecordCheck("slower", check(60, 10)));
    ASSERT_TRUE(m_pDb->RecordCheck("slower", check(100, 7)));
    ASSERT_TRUE(m_pDb->RecordCheck("erased", check(10, 10)));
    ASSERT_TRUE(m_pDb->MarkErased("erased"));
    EXPECT_FALSE(m_pDb->RecordCheck("unknown", check(100, 10)));

    const auto ages = m_pDb->DiscAges(TestDay(50));
    ASSERT_TRUE(ages);
    std::vector<std::tuple<QString, bool, bool>> seen;
    for (const LIB_DISC_AGE& age : *ages)
        seen.emplace_back(age.strDiscId, age.bCheckDue, age.bSpeedFell);
    EXPECT_EQ(seen, (std::vector<std::tuple<QString, bool, bool>>{
                        {"never", true, false}, {"old", true, false}, {"slower", false, true}}));

    const auto discs = Discs();
    EXPECT_TRUE(discs[3].bChecked);
    EXPECT_EQ(discs[3].lastCheck.date, TestDay(100));
    EXPECT_EQ(m_pDb->Disc("slower")->checks.at(1), check(100, 7));
}

TEST_F(LibraryDatabaseTest, KeptOverClosingAndOpening)
{
    ASSERT_FALSE(m_pDb->RecordDisc(TestDisc("d1", "D", {TestFile("/a.jpg", 1)})).isEmpty());
    m_pDb.reset();
    CLibraryDatabase db(Path());
    ASSERT_EQ(db.Open(), LibraryState::Ready);
    const auto disc = db.Disc("d1");
    ASSERT_TRUE(disc);
    EXPECT_EQ(*disc, TestDisc("d1", "D", {TestFile("/a.jpg", 1)}));
}

// ---- Files the library must not use ----------------------------------------------------------

class LibraryFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        os::CStringTable::Set({{IDS_LIBRARY_DAMAGED, "damaged: %s"},
                               {IDS_LIBRARY_UNREADABLE, "unreadable: %s"},
                               {IDS_LIBRARY_LOCKED, "locked: %s"},
                               {IDS_LIBRARY_NEWER, "newer: %s"}});
    }
    void TearDown() override { os::CStringTable::Set({}); }
    QString Path() const { return m_dir.filePath(QStringLiteral("library.sqlite")); }
    void Write(const QByteArray& bytes)
    {
        QFile file(Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray Read()
    {
        QFile file(Path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Runs sql on a connection of the test's own, beside the library's.
    void OtherProgram(const QStringList& statements)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other");
            db.setDatabaseName(Path());
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            for (const QString& s : statements)
                ASSERT_TRUE(q.exec(s)) << s.toStdString() << q.lastError().text().toStdString();
        }
        if (!m_bKeepOther)
            QSqlDatabase::removeDatabase("other");
    }
    static void ExpectNoLibrary(CLibraryDatabase& db)
    {
        EXPECT_FALSE(db.FindPlaces({{1, {}}}));
        EXPECT_FALSE(db.Search(TestSearch("a")));
        EXPECT_FALSE(db.ListDiscs());
        EXPECT_FALSE(db.MakeRecord());
        EXPECT_TRUE(db.RecordDisc(TestDisc("d1", "D", {TestFile("/a.jpg", 1)})).isEmpty());
        EXPECT_FALSE(db.MarkErased("d1"));
    }

    QTemporaryDir m_dir;
    bool m_bKeepOther = false;
};

TEST_F(LibraryFileTest, GarbageFileIsDamagedAndLeftAsItIs)
{
    QByteArray garbage;
    for (int i = 0; i < 8192; ++i)
        garbage += char((i * 131 + 7) & 0xff);
    Write(garbage);
    CLibraryDatabase db(Path());
    EXPECT_EQ(db.Open(), LibraryState::Damaged);
    EXPECT_EQ(db.Message(), "damaged: " + Path());
    ExpectNoLibrary(db);
    EXPECT_EQ(db.Open(), LibraryState::Damaged);
    EXPECT_EQ(Read(), garbage);
}

TEST_F(LibraryFileTest, LibraryDamagedWithinGivesTheStateWhenItIsFound)
{
    {
        CLibraryDatabase db(Path());
        ASSERT_EQ(db.Open(), LibraryState::Ready);
        std::vector<LIB_FILE> files;
        for (int i = 0; i < 3000; ++i)
            files.push_back(TestFile(QStringLiteral("/%1.jpg").arg(i), i));
        ASSERT_FALSE(db.RecordDisc(TestDisc("d1", "D", files)).isEmpty());
    }
    // The tables' roots and the discs stay sound; the files' and thumbnails' pages do not.
    QByteArray bytes = Read();
    ASSERT_GT(bytes.size(), 4 * 32768);
    for (qsizetype i = bytes.size() / 2; i < bytes.size(); ++i)
        bytes[i] = char(i * 151);
    Write(bytes);

    CLibraryDatabase db(Path());
    // Opening reads the schema and the discs only: the damage shows when the files are read.
    ASSERT_EQ(db.Open(), LibraryState::Ready);
    std::vector<LIB_CONTENT_QUERY> queries;
    for (int i = 0; i < 3000; ++i)
        queries.push_back({ULONGLONG(1000 + i), TestKey(i)});
    const bool bAnswered =
        db.FindPlaces(queries) && db.Search(TestSearch("jpg", {}, {}, 5000)) && db.MakeRecord();
    EXPECT_FALSE(bAnswered);
    EXPECT_EQ(db.State(), LibraryState::Damaged);
    ExpectNoLibrary(db);
}

TEST_F(LibraryFileTest, AnotherProgramsDatabaseIsNotTakenOver)
{
    OtherProgram({"CREATE TABLE files(x)"});
    CLibraryDatabase db(Path());
    EXPECT_EQ(db.Open(), LibraryState::Damaged);
    ExpectNoLibrary(db);
}

TEST_F(LibraryFileTest, NewerSchemaIsLeftAsItIs)
{
    {
        CLibraryDatabase db(Path());
        ASSERT_EQ(db.Open(), LibraryState::Ready);
    }
    // A newer Lumarch might not keep a write-ahead log: not even that is changed.
    OtherProgram(
        {"PRAGMA journal_mode=DELETE",
         QStringLiteral("PRAGMA user_version=%1").arg(CLibraryDatabase::kSchemaVersion + 1)});
    const QByteArray before = Read();
    CLibraryDatabase db(Path());
    EXPECT_EQ(db.Open(), LibraryState::Newer);
    EXPECT_EQ(db.Message(), "newer: " + Path());
    ExpectNoLibrary(db);
    db.Close();
    EXPECT_EQ(Read(), before);
    EXPECT_FALSE(QFile::exists(Path() + "-wal"));
}

TEST_F(LibraryFileTest, FolderThatCannotBeMadeIsUnreadable)
{
    Write("a file where the folder should be");
    CLibraryDatabase db(Path() + "/Lumarch/library.sqlite");
    EXPECT_EQ(db.Open(), LibraryState::Unreadable);
    EXPECT_EQ(db.Message(), "unreadable: " + Path() + "/Lumarch/library.sqlite");
    ExpectNoLibrary(db);
}

TEST_F(LibraryFileTest, LockedByAnotherProgramUntilItLetsGo)
{
    {
        CLibraryDatabase db(Path());
        ASSERT_EQ(db.Open(), LibraryState::Ready);
    }
    m_bKeepOther = true;
    OtherProgram({"PRAGMA locking_mode=EXCLUSIVE", "BEGIN EXCLUSIVE",
                  "INSERT INTO discs(disc_id, label, medium, capacity) VALUES ('x', 'x', 'x', 1)"});
    CLibraryDatabase db(Path(), 50);
    EXPECT_EQ(db.Open(), LibraryState::Locked);
    EXPECT_EQ(db.Message(), "locked: " + Path());
    ExpectNoLibrary(db);

    {
        QSqlDatabase other = QSqlDatabase::database("other");
        other.rollback();
        other.close();
    }
    QSqlDatabase::removeDatabase("other");
    EXPECT_EQ(db.Open(), LibraryState::Ready);
    EXPECT_TRUE(db.ListDiscs()->empty());
}

} // namespace

// Two openers of a library that does not exist yet (the program and lumarch-check): whichever
// makes its tables, both find a whole library of their own, never a damaged one (one may find
// it locked for a moment while the other makes it, and opens it when asked again, as the
// library's worker asks).
TEST(LibraryOpenersTest, TwoOpenersOfANewFileBothFindTheLibrary)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (int nRound = 0; nRound < 20; ++nRound)
    {
        const QString strPath = dir.filePath(QStringLiteral("library-%1.sqlite").arg(nRound));
        std::atomic_int nReady{0};
        std::atomic_bool bGo{false};
        const auto open = [&]
        {
            while (!bGo)
                std::this_thread::yield();
            CLibraryDatabase db(strPath);
            LibraryState nState = db.Open();
            if (nState == LibraryState::Locked)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                nState = db.Open();
            }
            if (nState == LibraryState::Ready && db.ListDiscs())
                ++nReady;
        };
        std::thread first(open);
        std::thread second(open);
        bGo = true;
        first.join();
        second.join();
        EXPECT_EQ(nReady, 2) << "round " << nRound;
    }
}
