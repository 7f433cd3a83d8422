// The library as the window uses it: requests answered on the asker's thread, a library that
// cannot be used answering "no library" at once, and nothing asked for lost at the end.

#include "CDiscLibrary.h"
#include "DiscRecords.h"
#include "LibraryFixture.h"

#include "os/StringTable.h"
#include "res/ResourceIds.h"

#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace
{

constexpr int kWaitMs = 10000;

class DiscLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString Path() const { return m_dir.filePath("Lumarch/library.sqlite"); }

    QTemporaryDir m_dir;
    QObject m_asker;
};

TEST_F(DiscLibraryTest, AnswersArriveOnTheAskersThreadInOrder)
{
    CDiscLibrary library(Path());
    QStringList events;
    library.RecordDisc(TestDisc("d1", "Holidays", {TestFile("/a.jpg", 1)}), &m_asker,
                       [&](bool bOk, const QString& strId)
                       {
                           EXPECT_EQ(QThread::currentThread(), m_asker.thread());
                           events << QStringLiteral("recorded %1 %2").arg(bOk).arg(strId);
                       });
    library.FindPlaces(
        {{1001, TestKey(1)}}, &m_asker,
        [&](bool bOk, const LIB_PLACES_ANSWER& answer)
        {
            EXPECT_EQ(QThread::currentThread(), m_asker.thread());
            events << QStringLiteral("places %1 %2").arg(bOk).arg(answer.DiscLabels(0).join(','));
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() == 2; }, kWaitMs));
    EXPECT_EQ(events, (QStringList{"recorded 1 d1", "places 1 Holidays"}));
    EXPECT_EQ(library.State(), LibraryState::Ready);
}

TEST_F(DiscLibraryTest, SessionBeingBurnedCarriesTheLibrarysRecord)
{
    CDiscLibrary library(Path());
    library.RecordDisc(TestDisc("d1", "One", {TestFile("/a.jpg", 1)}), nullptr, {});
    library.RecordDisc(TestDisc("d2", "Two", {TestFile("/b.jpg", 2)}), nullptr, {});
    const LIB_DISC disc = TestDisc("d2", "Two", {}).disc;
    std::vector<QByteArray> records;
    for (const ULONGLONG nFree : {ULONGLONG(1) << 30, ULONGLONG(1000)})
        library.SessionLibraryRecord(disc, {2, TestDay(9)}, {TestFile("/c.jpg", 3)}, nFree,
                                     &m_asker,
                                     [&](bool bOk, const QByteArray& bytes)
                                     {
                                         EXPECT_TRUE(bOk);
                                         records.push_back(bytes);
                                     });
    ASSERT_TRUE(QTest::qWaitFor([&] { return records.size() == 2; }, kWaitMs));
    const auto all = ParseLibraryRecord(records[0]);
    const auto own = ParseLibraryRecord(records[1]);
    ASSERT_TRUE(all && own);
    ASSERT_EQ(all->discs.size(), 2u);
    ASSERT_EQ(own->discs.size(), 1u);
    EXPECT_EQ(own->discs[0], all->discs[1]);
    const LIB_DISC_CONTENT& d2 = all->discs[1];
    ASSERT_EQ(d2.files.size(), 2u);
    EXPECT_EQ(d2.files[1].strPath, "/c.jpg");
    EXPECT_EQ(d2.disc.sessions.back(), (LIB_SESSION{2, TestDay(9)}));
}

TEST_F(DiscLibraryTest, DamagedLibraryAnswersNoLibraryAndSaysWhy)
{
    os::CStringTable::Set({{IDS_LIBRARY_DAMAGED, "damaged: %s"}});
    QDir().mkpath(m_dir.filePath("Lumarch"));
    {
        QFile file(Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, char(0xA5)));
    }
    CDiscLibrary library(Path());
    QSignalSpy spy(&library, &CDiscLibrary::StateChanged);
    int nAnswers = 0;
    for (int i = 0; i < 3; ++i)
    {
        library.Search(TestSearch("a"), &m_asker,
                       [&](bool bOk, const std::vector<LIB_FOUND>& found)
                       {
                           EXPECT_FALSE(bOk);
                           EXPECT_TRUE(found.empty());
                           ++nAnswers;
                       });
        library.RecordDisc(TestDisc("d1", "D", {TestFile("/a.jpg", 1)}), &m_asker,
                           [&](bool bOk, const QString&)
                           {
                               EXPECT_FALSE(bOk);
                               ++nAnswers;
                           });
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return nAnswers == 6; }, kWaitMs));
    ASSERT_EQ(spy.size(), 1); // said once, not with every answer
    EXPECT_EQ(spy[0][0].value<LibraryState>(), LibraryState::Damaged);
    EXPECT_EQ(spy[0][1].toString(), "damaged: " + Path());
    EXPECT_EQ(library.State(), LibraryState::Damaged);
    os::CStringTable::Set({});
}

TEST_F(DiscLibraryTest, LockedLibraryIsUsedOnceItIsFree)
{
    {
        CLibraryDatabase db(Path());
        ASSERT_EQ(db.Open(), LibraryState::Ready);
    }
    auto pOther = std::make_unique<QSqlDatabase>(QSqlDatabase::addDatabase("QSQLITE", "other"));
    pOther->setDatabaseName(Path());
    ASSERT_TRUE(pOther->open());
    QSqlQuery lock(*pOther);
    for (const char* pszSql : {"PRAGMA locking_mode=EXCLUSIVE", "BEGIN EXCLUSIVE",
                               "INSERT INTO discs(disc_id, label, medium, capacity)"
                               " VALUES ('x', 'x', 'x', 1)"})
        ASSERT_TRUE(lock.exec(pszSql)) << pszSql;

    CDiscLibrary library(Path(), 50, 200);
    QSignalSpy spy(&library, &CDiscLibrary::StateChanged);
    int nRefused = 0;
    for (int i = 0; i < 5; ++i)
        library.ListDiscs(&m_asker, [&](bool bOk, const auto&) { nRefused += !bOk; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return nRefused == 5; }, kWaitMs));
    EXPECT_EQ(library.State(), LibraryState::Locked);

    lock.finish();
    pOther->rollback();
    pOther->close();
    pOther.reset();
    QSqlDatabase::removeDatabase("other");
    bool bOk = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&]
        {
            library.ListDiscs(&m_asker, [&](bool bAnswer, const auto&) { bOk = bOk || bAnswer; });
            QTest::qWait(50);
            return bOk;
        },
        kWaitMs));
    EXPECT_EQ(library.State(), LibraryState::Ready);
    ASSERT_GE(spy.size(), 2);
    EXPECT_EQ(spy.back()[0].value<LibraryState>(), LibraryState::Ready);
}

TEST_F(DiscLibraryTest, AnswerToAnAskerThatIsGoneIsDropped)
{
    CDiscLibrary library(Path());
    auto pGone = std::make_unique<QObject>();
    bool bCalled = false, bLast = false;
    library.ListDiscs(pGone.get(), [&](bool, const auto&) { bCalled = true; });
    pGone.reset();
    library.ListDiscs(&m_asker, [&](bool, const auto&) { bLast = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return bLast; }, kWaitMs));
    EXPECT_FALSE(bCalled);
}

TEST_F(DiscLibraryTest, ChangesAskedForAreKeptWhenTheLibraryCloses)
{
    {
        CDiscLibrary library(Path());
        for (int i = 0; i < 20; ++i)
            library.RecordDisc(TestDisc(QStringLiteral("d%1").arg(i), "D", {TestFile("/a.jpg", i)}),
                               nullptr, {});
    }
    CLibraryDatabase db(Path());
    ASSERT_EQ(db.Open(), LibraryState::Ready);
    EXPECT_EQ(db.ListDiscs()->size(), 20u);
}

} // namespace
