// The library window and what it shows, apart from its pixels: the model's rows, the search's
// bounds, the restore's choice of disc and the disc identity, in plain tests; then the window
// driven by clicks and keys over a library in a temporary folder, with emulated writers holding
// the discs a restore asks for.

#include "CLibraryDlg.h"
#include "CLibraryModel.h"
#include "CRestoreDlg.h"
#include "LibraryDiscProbe.h"
#include "LibraryFixture.h"
#include "controls/CMsgDlg.h"
#include "controls/CPngButtonWord.h"
#include "engine/EngineTestSupport.h"
#include "library/CLibraryDatabase.h"
#include "library/DiscRecords.h"
#include "media/ContentKeyCache.h"
#include "res/ResourceIds.h"
#include "support/EnglishResources.h"
#include "support/EventWait.h"

#include "CCheckBoxEx.h"

#include <QApplication>
#include <QBuffer>
#include <QDateEdit>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace enginetest;

// Failures print the texts themselves.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& strText, std::ostream* pOut)
{
    *pOut << '"' << strText.toStdString() << '"';
}
QT_END_NAMESPACE

namespace
{

LIB_FOUND Found(const QString& strDisc, const QString& strLabel, const LIB_FILE& file)
{
    return LIB_FOUND{strDisc, strLabel, file};
}

LIB_DISC_SUMMARY Summary(const QString& strId, const QString& strFingerprint, bool bErased = false)
{
    LIB_DISC_SUMMARY summary;
    summary.disc.strDiscId = strId;
    summary.disc.strFingerprint = strFingerprint;
    summary.disc.bErased = bErased;
    return summary;
}

QByteArray JpegThumbnail(const QColor& colour)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 70);
    return bytes;
}

class LibraryModelTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(LoadEnglishResources(m_module)); }
    void TearDown() override { UnloadEnglishResources(); }

    CResourceModule m_module;
};

} // namespace

TEST_F(LibraryModelTest, ASearchTakesWholeLocalDaysInEitherOrder)
{
    const QDate first(2024, 3, 1);
    const QDate last(2024, 3, 31);
    const LIB_SEARCH search = CLibraryModel::MakeSearch(QStringLiteral("  IMG_ "), last, first);
    EXPECT_EQ(search.strName, QStringLiteral("IMG_"));
    EXPECT_EQ(search.capturedFrom, first.startOfDay().toUTC());
    EXPECT_EQ(search.capturedTo, QDate(2024, 4, 1).startOfDay().toUTC().addSecs(-1))
        << "the last day counts to its end";
    const LIB_SEARCH open = CLibraryModel::MakeSearch(QString(), std::nullopt, first);
    EXPECT_FALSE(open.capturedFrom.isValid());
    EXPECT_TRUE(open.capturedTo.isValid());
}

TEST_F(LibraryModelTest, TheCheckIntervalComesFromTheProfileAndFallsBackOnNonsense)
{
    QTemporaryDir dir;
    const QString strPath = dir.filePath(QStringLiteral("library.ini"));
    EXPECT_EQ(CLibraryModel::CheckMonths(strPath), 12) << "no profile";
    for (const auto& [pszValue, nMonths] : std::vector<std::pair<const char*, int>>{
             {"6", 6}, {"24", 24}, {"0", 12}, {"-3", 12}, {"soon", 12}})
    {
        QFile file(strPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("[Library]\nCheckMonths=") + pszValue + "\n");
        file.close();
        EXPECT_EQ(CLibraryModel::CheckMonths(strPath), nMonths) << pszValue;
    }
    const QDateTime now(QDate(2025, 3, 31), QTime(10, 0), Qt::UTC);
    EXPECT_EQ(CLibraryModel::CheckedBefore(now, 12),
              QDateTime(QDate(2024, 3, 31), QTime(10, 0), Qt::UTC));
}

TEST_F(LibraryModelTest, FoundFilesAreTakenTogetherByContent)
{
    const LIB_FILE a = TestFile(QStringLiteral("/2024/a.jpg"), 1);
    LIB_FILE renamed = a;
    renamed.strPath = QStringLiteral("/old/a copy.jpg");
    renamed.thumbnail.clear();
    LIB_FILE noKey = TestFile(QStringLiteral("/2024/b.jpg"), 2);
    noKey.strKey.clear();
    LIB_FILE noKeyToo = noKey;
    CLibraryModel model;
    model.SetFound({Found("d1", "Holidays", a), Found("d2", "Backup 7", renamed),
                    Found("d1", "Holidays", noKey), Found("d2", "Backup 7", noKeyToo),
                    Found("d3", "Holidays", a)});
    const std::vector<LIB_PHOTO_ROW>& photos = model.Photos();
    ASSERT_EQ(photos.size(), 3u) << "one content; a file without a key stands alone";
    EXPECT_EQ(photos[0].strName, QStringLiteral("a.jpg"));
    EXPECT_EQ(photos[0].places.size(), 3u);
    EXPECT_EQ(photos[0].places[1].strPath, QStringLiteral("/old/a copy.jpg"));
    EXPECT_EQ(photos[0].DiscsText(), QStringLiteral("Holidays, Backup 7")) << "each label once";
    EXPECT_EQ(photos[0].thumbnail, a.thumbnail);
    EXPECT_EQ(photos[1].places.size(), 1u);
    EXPECT_EQ(photos[2].places.size(), 1u);
}

TEST_F(LibraryModelTest, ARestoreAsksForTheDiscThatHoldsMostOfTheChosenPhotos)
{
    CLibraryModel model;
    model.SetFound(
        {Found("d1", "One", TestFile("/x/1.jpg", 1)), Found("d2", "Two", TestFile("/y/1.jpg", 1)),
         Found("d2", "Two", TestFile("/y/2.jpg", 2)), Found("d1", "One", TestFile("/x/3.jpg", 3)),
         Found("d3", "Three", TestFile("/z/4.jpg", 4))});
    ASSERT_EQ(model.Photos().size(), 4u);
    struct Case
    {
        std::vector<int> chosen;
        const char* pszDisc;
        std::vector<QString> paths;
        int nOnOther;
    };
    for (const Case& c :
         std::vector<Case>{{{0, 1}, "d2", {"/y/1.jpg", "/y/2.jpg"}, 0},
                           {{0, 2}, "d1", {"/x/1.jpg", "/x/3.jpg"}, 0},
                           {{0}, "d1", {"/x/1.jpg"}, 0}, // equal: the disc named first
                           {{1, 2, 3}, "d2", {"/y/2.jpg"}, 2},
                           {{}, "", {}, 0},
                           {{7}, "", {}, 0}})
    {
        const LIB_RESTORE_PLAN plan = model.PlanRestore(c.chosen);
        EXPECT_EQ(plan.strDiscId, QLatin1String(c.pszDisc));
        std::vector<QString> paths;
        for (const RESTORE_ITEM& item : plan.items)
        {
            EXPECT_FALSE(item.bFolder);
            paths.push_back(item.strDiscPath);
        }
        EXPECT_EQ(paths, c.paths) << c.pszDisc;
        EXPECT_EQ(plan.nOnOtherDiscs, c.nOnOther) << c.pszDisc;
    }
}

TEST_F(LibraryModelTest, DiscRowsTellFillChecksAndAge)
{
    LIB_DISC_SUMMARY good = Summary("good", "");
    good.disc.strLabel = QStringLiteral("Good");
    good.disc.nCapacity = 1000;
    good.nBytes = 620;
    good.disc.sessions = {{1, TestDay(1)}, {2, TestDay(40)}};
    good.bChecked = true;
    good.lastCheck.date = TestDay(50);
    good.lastCheck.nGood = 10;
    LIB_DISC_SUMMARY bad = Summary("bad", "");
    bad.bChecked = true;
    bad.lastCheck.nChanged = 2;
    bad.lastCheck.nUnreadable = 3;
    const LIB_DISC_SUMMARY erased = Summary("erased", "", true);
    const LIB_DISC_SUMMARY never = Summary("never", "");
    CLibraryModel model;
    model.SetDiscs({erased, good, bad, never});
    model.SetAges({{"bad", "", TestDay(3), false, true},
                   {"never", "", {}, true, false},
                   {"erased", "", {}, true, false}});
    const std::vector<LIB_DISC_ROW> rows = model.DiscRows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].strDiscId, QStringLiteral("good"));
    EXPECT_EQ(rows[0].strFill, QStringLiteral("62%"));
    EXPECT_TRUE(rows[0].strFillBytes.startsWith(QStringLiteral("620 bytes / 1")))
        << rows[0].strFillBytes.toStdString();
    EXPECT_EQ(rows[0].strSessions,
              QLocale().toString(TestDay(40).toLocalTime().date(), QLocale::ShortFormat) +
                  QStringLiteral(" (2)"))
        << "the newest session, and how many";
    EXPECT_EQ(rows[0].strSessionDates.count(QLatin1Char('\n')), 1) << "a line per session";
    EXPECT_EQ(rows[0].strCheck, QStringLiteral("All good"));
    EXPECT_FALSE(rows[0].strChecked.isEmpty());
    EXPECT_FALSE(rows[0].bAgeing);
    EXPECT_EQ(rows[1].strCheck, QStringLiteral("2 changed, 3 unreadable"));
    EXPECT_TRUE(rows[1].bAgeing);
    EXPECT_EQ(rows[1].strAttention, QStringLiteral("Reads slower"));
    EXPECT_EQ(rows[2].strCheck, QStringLiteral("Never checked"));
    EXPECT_EQ(rows[2].strAttention, QStringLiteral("Check due"));
    EXPECT_EQ(rows[3].strDiscId, QStringLiteral("erased")) << "erased discs last";
    EXPECT_EQ(rows[3].strCheck, QStringLiteral("Erased"));
    EXPECT_FALSE(rows[3].bAgeing) << "an erased disc has nothing left to age";
}

TEST_F(LibraryModelTest, ADiscIsKnownByItsIdFirstThenByItsFingerprint)
{
    const std::vector<LIB_DISC_SUMMARY> discs = {Summary("a", "fp-a"), Summary("b", "fp-b"),
                                                 Summary("gone", "fp-gone", true)};
    struct Case
    {
        const char* pszId;
        const char* pszFingerprint;
        const char* pszMatch;
    };
    for (const Case& c : std::vector<Case>{{"b", "fp-a", "b"},
                                           {"", "fp-a", "a"},
                                           {"unknown", "fp-b", "b"},
                                           {"", "fp-gone", ""},
                                           {"gone", "", ""},
                                           {"", "", ""}})
        EXPECT_EQ(MatchLibraryDisc({c.pszId, c.pszFingerprint}, discs), QLatin1String(c.pszMatch))
            << c.pszId << " " << c.pszFingerprint;
}

TEST(LibraryDiscProbe, TheFingerprintTakesTheVolumeDescriptorAndTheFirstSessionsFiles)
{
    QByteArray descriptor(2048, ' ');
    descriptor.replace(40, 8, "HOLIDAYS");
    // 2024-05-01 10:30:00 at UTC+2 (8 steps of 15 minutes).
    descriptor.replace(813, 16, "2024050110300000");
    descriptor[829] = 8;
    morvane::DiscSessionsContent content;
    content.sessions = {{1, 0, 5000}, {2, 6000, 3000}};
    content.files = {{QStringLiteral("/a.jpg"), 1, 1, 100, {}, {}, 0, 0},
                     {QStringLiteral("/later.jpg"), 2, 2, 200, {}, {}, 0, 0},
                     {QStringLiteral("/.lumarch/session-002.json"), 2, 2, 50, {}, {}, 0, 0},
                     {QStringLiteral("/.lumarch/session-001.json"), 1, 2, 50, {}, {}, 0, 0}};
    const DISC_FINGERPRINT_INPUT input = FingerprintInput(content, descriptor);
    EXPECT_EQ(input.strVolumeId, QStringLiteral("HOLIDAYS"));
    EXPECT_EQ(input.created, QDateTime(QDate(2024, 5, 1), QTime(8, 30), Qt::UTC));
    EXPECT_EQ(input.nFirstSessionBlocks, 5000u);
    ASSERT_EQ(input.firstTree.size(), 2u) << "what the first session wrote";
    EXPECT_EQ(input.firstTree[0].first, QStringLiteral("/a.jpg"));
    ASSERT_NE(NewestSessionRecord(content), nullptr);
    EXPECT_EQ(NewestSessionRecord(content)->strPath, QStringLiteral("/.lumarch/session-002.json"));
    content.files.resize(2);
    EXPECT_EQ(NewestSessionRecord(content), nullptr);
}

// ---- The window -------------------------------------------------------------------------------

namespace
{

// Answers the modal windows a restore puts up while a test waits: the folder chooser with the
// given folder, the restore's note with OK (its text kept).
class ModalAnswerer
{
public:
    explicit ModalAnswerer(QString strFolder) : m_strFolder(std::move(strFolder))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_timer.start(20);
    }

    int m_nChoosers = 0;
    QStringList m_notes;

private:
    void Tick()
    {
        QWidget* pModal = QApplication::activeModalWidget();
        if (!pModal || !pModal->isVisible())
            return;
        if (auto* pChooser = qobject_cast<QFileDialog*>(pModal))
        {
            if (pChooser == m_pChooser)
                return;
            m_pChooser = pChooser;
            ++m_nChoosers;
            auto* pEdit = pChooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(pEdit, nullptr);
            pEdit->setText(m_strFolder);
            QTimer::singleShot(0, pEdit, [pEdit] { QTest::keyClick(pEdit, Qt::Key_Return); });
        }
        else if (auto* pBox = qobject_cast<CMsgDlg*>(pModal))
        {
            m_notes << pBox->GetMessageLabel()->text();
            QTest::mouseClick(pBox->GetButton(IDOK), Qt::LeftButton);
        }
    }

    QString m_strFolder;
    QTimer m_timer;
    const QWidget* m_pChooser = nullptr;
};

class LibraryWindowTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LoadEnglishResources(m_module));
        // Dates as an American user types them: month, day and year as numbers.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m_strLibrary = m_dir.filePath(QStringLiteral("library.sqlite"));
    }
    void TearDown() override
    {
        m_pDlg.reset();
        m_pLibrary.reset();
        QLocale::setDefault(QLocale::c());
        UnloadEnglishResources();
        EngineFixture::TearDown();
    }

    // Writes discs and checks into the library file before the window's library opens it.
    void Fill(const std::vector<LIB_DISC_CONTENT>& discs,
              const std::vector<std::pair<QString, LIB_CHECK>>& checks = {})
    {
        CLibraryDatabase db(m_strLibrary);
        ASSERT_EQ(db.Open(), LibraryState::Ready);
        for (const LIB_DISC_CONTENT& disc : discs)
            ASSERT_EQ(db.RecordDisc(disc), disc.disc.strDiscId);
        for (const auto& [strDisc, check] : checks)
            ASSERT_TRUE(db.RecordCheck(strDisc, check));
    }

    void Open(BX_DEVICE_TYPE writer = -1, const QDateTime& now = TestDay(400))
    {
        m_pLibrary = std::make_unique<CDiscLibrary>(m_strLibrary);
        LIB_WINDOW_SETUP setup;
        setup.fnNow = [now] { return now; };
        setup.pKeys = &m_keys;
        setup.localFolders = {m_dir.filePath(QStringLiteral("local"))};
        m_pDlg = std::make_unique<CLibraryDlg>(*m_pLibrary, writer, std::move(setup));
        m_pDlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pDlg.get()));
    }

    QTreeWidget* Discs() const { return m_pDlg->GetDiscList(); }
    QTreeWidget* Photos() const { return m_pDlg->GetPhotoList(); }
    QString Status() const { return m_pDlg->GetStatus()->text(); }

    int DiscRow(const QString& strLabel) const
    {
        for (int i = 0; i < Discs()->topLevelItemCount(); ++i)
        {
            if (Discs()->topLevelItem(i)->text(CLibraryDlg::COL_LABEL) == strLabel)
                return i;
        }
        return -1;
    }
    QString DiscCell(const QString& strLabel, int nColumn) const
    {
        const int nRow = DiscRow(strLabel);
        return nRow < 0 ? QStringLiteral("<none>") : Discs()->topLevelItem(nRow)->text(nColumn);
    }
    QStringList PhotoNames() const
    {
        QStringList names;
        for (int i = 0; i < Photos()->topLevelItemCount(); ++i)
            names << Photos()->topLevelItem(i)->text(CLibraryDlg::COL_PHOTO);
        return names;
    }
    void ClickRow(QTreeWidget* pList, int nRow)
    {
        QTreeWidgetItem* pItem = pList->topLevelItem(nRow);
        ASSERT_NE(pItem, nullptr);
        pList->scrollToItem(pItem);
        QTest::mouseClick(pList->viewport(), Qt::LeftButton, {},
                          pList->visualItemRect(pItem).center());
    }
    void Search(const QString& strName)
    {
        QLineEdit* pEdit = m_pDlg->GetNameEdit();
        pEdit->setFocus();
        pEdit->selectAll();
        QTest::keyClick(pEdit, Qt::Key_Delete);
        QTest::keyClicks(pEdit, strName);
        QTest::keyClick(pEdit, Qt::Key_Return);
    }
    // Types a date into a date edit section by section, as the user would.
    void TypeDate(QDateEdit* pEdit, const QDate& date)
    {
        pEdit->setFocus();
        for (int i = 0; i < pEdit->sectionCount(); ++i)
        {
            const QDateTimeEdit::Section nSection = pEdit->sectionAt(i);
            pEdit->setCurrentSectionIndex(i);
            pEdit->setSelectedSection(nSection);
            const int nValue = nSection == QDateTimeEdit::DaySection     ? date.day()
                               : nSection == QDateTimeEdit::MonthSection ? date.month()
                                                                         : date.year();
            QTest::keyClicks(
                pEdit, QString::asprintf(nSection == QDateTimeEdit::YearSection ? "%04d" : "%02d",
                                         nValue));
        }
        QTest::keyClick(pEdit, Qt::Key_Tab);
    }

    CResourceModule m_module;
    QString m_strLibrary;
    ContentKeyCache m_keys;
    std::unique_ptr<CDiscLibrary> m_pLibrary;
    std::unique_ptr<CLibraryDlg> m_pDlg;
};

LIB_CHECK Check(int nDay, double dSpeed, int nUnreadable = 0)
{
    LIB_CHECK check;
    check.date = TestDay(nDay);
    check.nGood = 10;
    check.nUnreadable = nUnreadable;
    check.stretches = {{0, 1000, dSpeed, false, true}};
    return check;
}

} // namespace

TEST_F(LibraryWindowTest, ANameTypedShowsThePhotoWithItsDiscsAndThumbnail)
{
    LIB_FILE beach = TestFile(QStringLiteral("/2024/07/beach.jpg"), 7);
    beach.thumbnail = JpegThumbnail(Qt::blue);
    LIB_FILE copy = beach;
    copy.strPath = QStringLiteral("/old/Beach (copy).jpg");
    ASSERT_NO_FATAL_FAILURE(
        Fill({TestDisc("d1", "Holidays 2024", {beach, TestFile("/2024/07/forest.jpg", 8)}),
              TestDisc("d2", "Backup 7", {copy, TestFile("/2020/city.jpg", 30)})}));
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_EVENTUALLY(Discs()->topLevelItemCount() == 2);

    Search(QStringLiteral("BEACH"));
    ASSERT_EVENTUALLY(Photos()->topLevelItemCount() == 1);
    QTreeWidgetItem* pPhoto = Photos()->topLevelItem(0);
    EXPECT_EQ(pPhoto->text(CLibraryDlg::COL_ON_DISCS), QStringLiteral("Holidays 2024, Backup 7"));
    EXPECT_TRUE(pPhoto->toolTip(CLibraryDlg::COL_ON_DISCS)
                    .contains(QStringLiteral("Backup 7: /old/Beach (copy).jpg")));
    EXPECT_EVENTUALLY(!pPhoto->icon(CLibraryDlg::COL_PHOTO).isNull()) << "its thumbnail";
    EXPECT_EQ(Status(), QStringLiteral("Photos found: 1."));

    Search(QStringLiteral("nothing like it"));
    EXPECT_EVENTUALLY(Photos()->topLevelItemCount() == 0);
    EXPECT_EVENTUALLY(Status() == QStringLiteral("Photos found: 0."));
}

TEST_F(LibraryWindowTest, ACaptureDateRangeNarrowsTheSearch)
{
    // Captured on days 7, 8 and 30 after 1 January 2020.
    ASSERT_NO_FATAL_FAILURE(
        Fill({TestDisc("d1", "Holidays",
                       {TestFile("/a/seven.jpg", 7), TestFile("/a/eight.jpg", 8),
                        TestFile("/a/thirty.jpg", 30)})}));
    ASSERT_NO_FATAL_FAILURE(Open());
    Search(QString());
    ASSERT_EVENTUALLY(Photos()->topLevelItemCount() == 3);

    EXPECT_FALSE(m_pDlg->GetFrom()->isEnabled()) << "no dates until the range is ticked";
    QTest::mouseClick(m_pDlg->GetDateRange(), Qt::LeftButton);
    ASSERT_TRUE(m_pDlg->GetFrom()->isEnabled());
    ASSERT_NO_FATAL_FAILURE(TypeDate(m_pDlg->GetFrom(), QDate(2020, 1, 9)));
    ASSERT_NO_FATAL_FAILURE(TypeDate(m_pDlg->GetTo(), QDate(2020, 1, 31)));
    ASSERT_EQ(m_pDlg->GetFrom()->date(), QDate(2020, 1, 9));
    ASSERT_EQ(m_pDlg->GetTo()->date(), QDate(2020, 1, 31));
    QTest::mouseClick(m_pDlg->GetSearch(), Qt::LeftButton);
    const QStringList inRange = {QStringLiteral("eight.jpg"), QStringLiteral("thirty.jpg")};
    EXPECT_EVENTUALLY_EQ(PhotoNames(), inRange);

    QTest::mouseClick(m_pDlg->GetDateRange(), Qt::LeftButton);
    QTest::mouseClick(m_pDlg->GetSearch(), Qt::LeftButton);
    EXPECT_EVENTUALLY(Photos()->topLevelItemCount() == 3) << "the range unticked";
}

TEST_F(LibraryWindowTest, DiscsNotCheckedForTheSetTimeOrReadingSlowerAreMarked)
{
    ASSERT_NO_FATAL_FAILURE(Fill({TestDisc("old", "Checked long ago", {TestFile("/a.jpg", 1)}),
                                  TestDisc("slow", "Slower now", {TestFile("/b.jpg", 2)}),
                                  TestDisc("fine", "Fine", {TestFile("/c.jpg", 3)})},
                                 {{"old", Check(10, 8.0)},
                                  {"slow", Check(300, 8.0)},
                                  {"slow", Check(390, 3.0, 4)},
                                  {"fine", Check(395, 8.0)}}));
    // Day 400 is 5 February 2021: "old" was checked 13 months before.
    ASSERT_NO_FATAL_FAILURE(Open(-1, TestDay(400)));
    ASSERT_EVENTUALLY(DiscCell("Checked long ago", CLibraryDlg::COL_ATTENTION) ==
                      QStringLiteral("Check due"));
    EXPECT_EQ(DiscCell("Slower now", CLibraryDlg::COL_ATTENTION), QStringLiteral("Reads slower"));
    EXPECT_EQ(DiscCell("Slower now", CLibraryDlg::COL_CHECK), QStringLiteral("4 unreadable"));
    EXPECT_EQ(DiscCell("Fine", CLibraryDlg::COL_ATTENTION), QString());
    EXPECT_EQ(DiscCell("Fine", CLibraryDlg::COL_CHECK), QStringLiteral("All good"));

    // The slower disc's history: newest first, with its speeds.
    ClickRow(Discs(), DiscRow("Slower now"));
    QTreeWidget* pHistory = m_pDlg->GetHistory();
    ASSERT_EVENTUALLY(pHistory->topLevelItemCount() == 2);
    EXPECT_EQ(pHistory->topLevelItem(0)->text(2), QStringLiteral("3.0 MB/s"));
    EXPECT_EQ(pHistory->topLevelItem(1)->text(2), QStringLiteral("8.0 MB/s"));
    EXPECT_EQ(pHistory->topLevelItem(1)->text(1), QStringLiteral("All good"));

    // A clock set eleven months after the old check: nothing is due.
    m_pDlg.reset();
    ASSERT_NO_FATAL_FAILURE(Open(-1, TestDay(10).addMonths(11)));
    ASSERT_EVENTUALLY(DiscRow("Checked long ago") >= 0);
    QTest::qWait(100);
    EXPECT_EQ(DiscCell("Checked long ago", CLibraryDlg::COL_ATTENTION), QString());
}

TEST_F(LibraryWindowTest, BurnAgainHandsOverTheAgeingDiscsPhotosStillOnThisComputer)
{
    const QByteArray kept = Noise(5000, 1);
    const QByteArray changed = Noise(5000, 2); // same size, other content
    const QString strLocal = m_dir.filePath(QStringLiteral("local"));
    WriteFile(strLocal + QStringLiteral("/renamed/kept copy.jpg"), kept);
    WriteFile(strLocal + QStringLiteral("/2024/gone.jpg"), changed);
    LIB_FILE keptFile;
    keptFile.strPath = QStringLiteral("/2024/kept.jpg");
    keptFile.nSession = 1;
    keptFile.nSize = ULONGLONG(kept.size());
    keptFile.strKey = Md5Hex(kept);
    LIB_FILE goneFile = keptFile;
    goneFile.strPath = QStringLiteral("/2024/gone.jpg");
    goneFile.strKey = Md5Hex(Noise(5000, 3));
    ASSERT_NO_FATAL_FAILURE(Fill({TestDisc("old", "Ageing", {keptFile, goneFile}),
                                  TestDisc("fine", "Fine", {TestFile("/c.jpg", 3)})},
                                 {{"old", Check(10, 8.0)}, {"fine", Check(399, 8.0)}}));
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_EVENTUALLY(DiscRow("Fine") >= 0 && DiscRow("Ageing") >= 0);
    ClickRow(Discs(), DiscRow("Fine"));
    QTest::qWait(200);
    EXPECT_FALSE(m_pDlg->GetBurnAgain()->isEnabled()) << "only for a disc that ages";

    QSignalSpy again(m_pDlg.get(), &CLibraryDlg::burnAgain);
    ClickRow(Discs(), DiscRow("Ageing"));
    ASSERT_EVENTUALLY(m_pDlg->GetBurnAgain()->isEnabled());
    QTest::mouseClick(m_pDlg->GetBurnAgain(), Qt::LeftButton);
    ASSERT_EVENTUALLY(again.count() == 1);
    EXPECT_EQ(again[0][0].toStringList(),
              QStringList{strLocal + QStringLiteral("/renamed/kept copy.jpg")})
        << "matched by content, not by name";
    EXPECT_EQ(Status(), QStringLiteral("1 of the disc's 2 photos are on this computer; they were "
                                       "added to the compilation."));
}

TEST_F(LibraryWindowTest, ALibraryThatCannotBeUsedIsSaidSoWithItsMessage)
{
    {
        QFile file(m_strLibrary);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Noise(64 * 1024, 9));
    }
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_EVENTUALLY(m_pDlg->GetNoLibrary()->isVisible());
    EXPECT_TRUE(
        m_pDlg->GetNoLibrary()->text().startsWith(QStringLiteral("No library. The disc library ")))
        << m_pDlg->GetNoLibrary()->text().toStdString();
    EXPECT_TRUE(m_pDlg->GetNoLibrary()->text().contains(m_strLibrary));
    EXPECT_FALSE(Discs()->isVisible());
    EXPECT_FALSE(m_pDlg->GetSearch()->isEnabled());
    EXPECT_FALSE(m_pDlg->GetRestore()->isEnabled());
}

// ---- Restore from the disc asked for ---------------------------------------------------------

namespace
{

class LibraryRestoreTest : public LibraryWindowTest
{
protected:
    void SetUp() override
    {
        LibraryWindowTest::SetUp();
        StartEngine({Writer{QStringLiteral("right")}, Writer{QStringLiteral("wrong")},
                     Writer{QStringLiteral("stranger")}, Writer{QStringLiteral("empty")}});
        m_photo = Noise(300000, 5);
        // Each disc carries the photo; two of them the session record of a library disc.
        ASSERT_NO_FATAL_FAILURE(BurnDisc(QStringLiteral("right"), QStringLiteral("disc-right")));
        ASSERT_NO_FATAL_FAILURE(BurnDisc(QStringLiteral("wrong"), QStringLiteral("disc-other")));
        ASSERT_NO_FATAL_FAILURE(BurnDisc(QStringLiteral("stranger"), QString()));
        LIB_FILE file;
        file.strPath = QStringLiteral("/2024/IMG_0001.jpg");
        file.nSession = 1;
        file.nSize = ULONGLONG(m_photo.size());
        file.strKey = Md5Hex(m_photo);
        file.captured = TestDay(100);
        ASSERT_NO_FATAL_FAILURE(
            Fill({TestDisc("disc-right", "Holidays 2024", {file}),
                  TestDisc("disc-other", "Backup 7", {TestFile("/x.jpg", 1)})}));
    }

    void BurnDisc(const QString& strWriter, const QString& strDiscId)
    {
        const QString strFolder = QStringLiteral("disc-") + strWriter;
        WriteFile(SourcePath(strFolder + QStringLiteral("/2024/IMG_0001.jpg")), m_photo);
        auto pRoot = MakeRoot();
        AddLocal(pRoot.get(), SourcePath(strFolder + QStringLiteral("/2024")));
        if (!strDiscId.isEmpty())
        {
            WriteFile(SourcePath(strFolder + QStringLiteral("/.lumarch/session-001.json")),
                      SessionRecordBytes({strDiscId, 1, TestDay(300)}));
            AddLocal(pRoot.get(), SourcePath(strFolder + QStringLiteral("/.lumarch")));
        }
        ASSERT_EQ(Burn(Device(strWriter), pRoot.get(), QStringLiteral("PHOTOS")), BX_OK);
    }

    // Finds the photo and asks for it to be restored.
    void AskForThePhoto(const QString& strWriter)
    {
        ASSERT_NO_FATAL_FAILURE(Open(Device(strWriter)));
        Search(QStringLiteral("img_0001"));
        ASSERT_EVENTUALLY(Photos()->topLevelItemCount() == 1);
        ClickRow(Photos(), 0);
        ASSERT_TRUE(m_pDlg->GetRestore()->isEnabled());
        QTest::mouseClick(m_pDlg->GetRestore(), Qt::LeftButton);
    }

    QByteArray m_photo;
};

} // namespace

TEST_F(LibraryRestoreTest, TheDiscAskedForInTheWriterRestoresThePhotoByteForByte)
{
    const QString strTarget = m_dir.filePath(QStringLiteral("restored"));
    ASSERT_TRUE(QDir().mkpath(strTarget));
    ModalAnswerer answerer(strTarget);
    ASSERT_NO_FATAL_FAILURE(AskForThePhoto(QStringLiteral("right")));
    const QString strRestored = strTarget + QStringLiteral("/IMG_0001.jpg");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answerer.m_notes.isEmpty(); }, 30000));
    EXPECT_EQ(answerer.m_nChoosers, 1);
    EXPECT_EQ(answerer.m_notes.front(), QStringLiteral("Files restored: 1. Skipped: 0."));
    EXPECT_EQ(ReadAll(strRestored), m_photo);
    EXPECT_FALSE(m_pDlg->IsWaitingForDisc());
}

TEST_F(LibraryRestoreTest, AnotherDiscInTheWriterIsNamedAndNothingIsRestored)
{
    struct Case
    {
        const char* pszWriter;
        QString strStatus;
    };
    for (const Case& c : std::vector<Case>{
             {"wrong", QStringLiteral("The disc in the writer is \"Backup 7\". Insert the disc "
                                      "\"Holidays 2024\".")},
             {"stranger", QStringLiteral("The disc in the writer is not in the library. Insert the "
                                         "disc \"Holidays 2024\".")},
             {"empty", QStringLiteral("Insert the disc \"Holidays 2024\" into the writer.")}})
    {
        SCOPED_TRACE(c.pszWriter);
        ModalAnswerer answerer(m_dir.path());
        ASSERT_NO_FATAL_FAILURE(AskForThePhoto(QLatin1String(c.pszWriter)));
        EXPECT_TRUE(m_pDlg->IsWaitingForDisc());
        EXPECT_FALSE(m_pDlg->GetRestore()->isEnabled());
        EXPECT_TRUE(m_pDlg->GetStop()->isVisible());
        EXPECT_TRUE(QTest::qWaitFor([&] { return Status() == c.strStatus; }, 10000))
            << Status().toStdString();
        // Looked at again a while: still the same answer, and no chooser came up.
        QTest::qWait(CLibraryDlg::kProbeMs + 300);
        EXPECT_EQ(Status(), c.strStatus);
        EXPECT_EQ(answerer.m_nChoosers, 0);
        QTest::mouseClick(m_pDlg->GetStop(), Qt::LeftButton);
        EXPECT_FALSE(m_pDlg->IsWaitingForDisc());
        EXPECT_TRUE(m_pDlg->GetRestore()->isEnabled());
        m_pDlg.reset();
        m_pLibrary.reset();
    }
}
