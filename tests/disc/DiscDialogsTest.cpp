// The disc dialogs driven offscreen against emulated writers, with the program's English
// resources: the disc name, the source check, a whole burn with its verification through the
// progress dialog, the result note, erasing, the conflict dialog from the keyboard, and the
// capacity bar over the capacity.

#include "CBurnNote.h"
#include "CBurnProgress.h"
#include "CBurnTimeEstimate.h"
#include "CDiscCapBar.h"
#include "CDiscCheckDlg.h"
#include "CDiscLabel.h"
#include "CDlgValidate.h"
#include "CEraseDlg.h"
#include "CRestoreDlg.h"
#include "CFileConflictDlg.h"
#include "ConflictDlgPixels.h"
#include "controls/CMsgDlg.h"
#include "controls/CPngButtonWord.h"
#include "controls/ProgramFolder.h"
#include "controls/ProgramValues.h"
#include "engine/EngineTestSupport.h"
#include "support/EnglishResources.h"
#include "support/TimeDisplayWatch.h"
#include "framework/CResourceModule.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"
#include "support/WidgetPixels.h"

#include "CCheckBoxEx.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace enginetest;

namespace
{

// Answers every message box that opens (button 1: OK or Yes) and keeps its text.
class BoxAnswerer
{
public:
    // DoModal blocks the test in a nested event loop, so the answers have to come from a timer
    // that fires inside that loop. The boxes are answered as long as the object lives; a test that
    // starts a second one should let the first go out of scope, or both would take boxes.
    BoxAnswerer()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this]
                         {
                             // The dialog under test is itself modal, so the cast filters it out
                             // and lets the timer wait until a message box is on top.
                             auto* pBox = qobject_cast<CMsgDlg*>(QApplication::activeModalWidget());
                             if (!pBox || !pBox->isVisible())
                                 return;
                             // The text is taken before the click, because the click ends the box.
                             m_texts << pBox->GetMessageLabel()->text();
                             pBox->GetButton(IDOK)->click();
                         });
        m_timer.start();
    }
    const QStringList& Texts() const { return m_texts; }

private:
    QTimer m_timer;
    QStringList m_texts;
};

class DiscDialogsTest : public EngineFixture
{
protected:
    // A fatal assertion inside a helper leaves just that helper, so the macro is needed to stop
    // SetUp when the resources do not load.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LoadEnglishResources(m_module));
        // Three cases the dialogs must tell apart: a DVD+RW by default, a write-once CD and a
        // DVD-RW. The 64 MiB size keeps a disc small enough to overfill in a test.
        StartEngine({Writer{QStringLiteral("dvd")},
                     Writer{QStringLiteral("cd"), MMC_MEDIUM_CD_R, 64ULL * 1024 * 1024},
                     Writer{QStringLiteral("rw"), MMC_MEDIUM_DVD_RW, 64ULL * 1024 * 1024}});
        AddBurnGroup(0);
    }
    // Undoes SetUp in reverse, so the engine is shut down while the strings are still loaded.
    void TearDown() override
    {
        EngineFixture::TearDown();
        UnloadEnglishResources();
    }

    // Writes two source files with different seeds, hence different contents, and returns a tree
    // that refers to them by path. The caller owns the tree and has to keep it while a dialog
    // works on its plain pointer.
    std::unique_ptr<CFileNode> MakeAlbum()
    {
        WriteFile(SourcePath(QStringLiteral("album/a.jpg")), Noise(300000, 1));
        WriteFile(SourcePath(QStringLiteral("album/b.jpg")), Noise(5000, 2));
        auto pRoot = MakeRoot();
        AddLocal(pRoot.get(), SourcePath(QStringLiteral("album")));
        return pRoot;
    }

    int RunBurnDialog(const QString& strWriter, CFileNode* pRoot, bool bAppend,
                      CBurnProgress** ppSeen = nullptr)
    {
        BURN_ORDER order;
        order.writer = Device(strWriter);
        order.pCompilation = pRoot;
        order.strLabel = QStringLiteral("Holiday");
        order.bDiscLoaded = bAppend;
        CBurnJob job(order);
        CBurnProgress dlg(&job);
        if (ppSeen)
            *ppSeen = &dlg;
        job.Start();
        dlg.DoModal();
        m_nBurnBar = dlg.GetBurnBar()->value();
        m_nVerifyBar = dlg.GetVerifyBar()->value();
        m_nPhase = dlg.GetPhase();
        m_strFailedPath = dlg.GetVerifyFailedPath();
        return dlg.GetResult();
    }

    CResourceModule m_module;
    // -1 means that no burn dialog has run yet; it differs from the 0 and 100 the tests expect.
    int m_nBurnBar = -1;
    int m_nVerifyBar = -1;
    int m_nPhase = -1;
    QString m_strFailedPath;
};

TEST_F(DiscDialogsTest, DiscLabelOffersTheClockAndKeeps32Characters)
{
    CDiscLabel dlg{QString()};
    dlg.show();
    const QString strName = dlg.GetEdit()->text();
    // Only the pattern is checked for the live clock, since the minute may change during the test.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{8}_\\d{4}$")).match(strName).hasMatch())
        << strName.toStdString();
    // A fixed time shows the padding: 7 March, 9:05 becomes 0307 and 0905, so names keep one
    // length and sort by time.
    EXPECT_EQ(CDiscLabel::DefaultName(QDateTime(QDate(2024, 3, 7), QTime(9, 5))),
              QStringLiteral("20240307_0905"));
    EXPECT_TRUE(dlg.GetOK()->isEnabled());
    dlg.GetEdit()->clear();
    // An empty name cannot be accepted; OK follows the text as it changes.
    EXPECT_FALSE(dlg.GetOK()->isEnabled());
    // The characters are sent as key events like a user's typing, and the last 8 of the 40 are
    // dropped.
    QTest::keyClicks(dlg.GetEdit(), QString(40, QLatin1Char('x')));
    EXPECT_EQ(dlg.GetEdit()->text().size(), 32);
    EXPECT_TRUE(dlg.GetOK()->isEnabled());
    QTest::mouseClick(dlg.GetOK(), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(dlg.GetName(), QString(32, QLatin1Char('x')));

    // A name passed in is kept and the clock is not used.
    CDiscLabel named(QStringLiteral("Summer"));
    named.show();
    EXPECT_EQ(named.GetEdit()->text(), QStringLiteral("Summer"));
}

TEST_F(DiscDialogsTest, SourceCheckPassesQuietlyAndStopsOnAMissingFile)
{
    auto pRoot = MakeAlbum();
    {
        BoxAnswerer boxes;
        CSourceCheckJob job(pRoot.get());
        CDlgValidate dlg(job);
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_TRUE(boxes.Texts().isEmpty());
    }
    ASSERT_TRUE(QFile::remove(SourcePath(QStringLiteral("album/b.jpg"))));
    BoxAnswerer boxes;
    CSourceCheckJob job(pRoot.get());
    CDlgValidate dlg(job);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(boxes.Texts().size(), 1);
    EXPECT_EQ(boxes.Texts().first(), QStringLiteral("The source file \"%1\" is not found.")
                                         .arg(SourcePath(QStringLiteral("album/b.jpg"))));
    // Nothing was written.
    EXPECT_FALSE(QFileInfo(ImagePath(QStringLiteral("dvd"))).size() > 0);
}

TEST_F(DiscDialogsTest, BurnAndVerifyThroughTheProgressDialogThenAppend)
{
    auto pRoot = MakeAlbum();
    EXPECT_EQ(RunBurnDialog(QStringLiteral("dvd"), pRoot.get(), false), 0);
    EXPECT_EQ(m_nBurnBar, 100);
    EXPECT_EQ(m_nVerifyBar, 100);
    // The global pointer must not outlive the dialog, which was a local object of RunBurnDialog.
    EXPECT_EQ(g_pBurnDlg.load(), nullptr);
    // A fresh read of the disc, independent of what the progress dialog reported.
    DiscRead read = Explore(Device(QStringLiteral("dvd")));
    EXPECT_EQ(read.strLabel, QStringLiteral("Holiday"));
    EXPECT_EQ(read.files.size(), 2u);

    // The burned entries become on-disc entries; the next burn appends a session.
    pRoot->SetOnDisc(true, true);
    WriteFile(SourcePath(QStringLiteral("later/c.jpg")), Noise(70000, 3));
    AddLocal(pRoot.get(), SourcePath(QStringLiteral("later")));
    EXPECT_EQ(RunBurnDialog(QStringLiteral("dvd"), pRoot.get(), true), 0);
    read = Explore(Device(QStringLiteral("dvd")));
    EXPECT_EQ(read.nValue2, 2);
    // The two files of the first burn remain visible beside the appended one: 2 + 1 = 3.
    EXPECT_EQ(read.files.size(), 3u);
    // xorriso checks the recorded checksums, so the engine's writer is not judged by its own
    // reader alone.
    EXPECT_TRUE(XorrisoCheckMd5(ImagePath(QStringLiteral("dvd"))));
}

TEST_F(DiscDialogsTest, FailedBurnKeepsTheDiscAndSkipsVerification)
{
    // More than the 64 MiB disc holds: refused before writing, outcome 1.
    WriteFile(SourcePath(QStringLiteral("big/huge.mov")), Noise(70 * 1024 * 1024, 7));
    auto pRoot = MakeRoot();
    AddLocal(pRoot.get(), SourcePath(QStringLiteral("big")));
    EXPECT_EQ(RunBurnDialog(QStringLiteral("dvd"), pRoot.get(), false), 1);
    EXPECT_EQ(m_nVerifyBar, 0);
    EXPECT_EQ(GetErrorCode(Device(QStringLiteral("dvd"))), BX_ERR_NO_SPACE);
    // The engine error was handled as an error (phase 5 after AbortBurn).
    EXPECT_EQ(m_nPhase, CBurnPhase::PHASE_FINISHED);
    EXPECT_FALSE(QFileInfo(ImagePath(QStringLiteral("dvd"))).size() > 0);
}

// Maps a burn outcome to the string id and the icon file of the note.
struct NoteCase
{
    const char* pszName;
    int nOutcome;
    UINT nText;
    const char* pszIcon;
};

// Needs neither engine nor resources, because MessageId and IconFile return an id and a file name
// and load nothing.
class BurnNoteText : public ::testing::TestWithParam<NoteCase>
{
};

TEST_P(BurnNoteText, MessageAndIcon)
{
    EXPECT_EQ(CBurnNote::MessageId(GetParam().nOutcome), GetParam().nText);
    EXPECT_EQ(CBurnNote::IconFile(GetParam().nOutcome), QString::fromLatin1(GetParam().pszIcon));
}

// The outcomes 1 and 3 share text and icon, so the note needs its detail text to tell them apart.
// pszName becomes part of the test's name, which is why the names are unique and hold letters
// only.
INSTANTIATE_TEST_SUITE_P(
    Table, BurnNoteText,
    ::testing::Values(NoteCase{"Success", 0, IDS_BURN_SUCCEEDED, "icon_success.png"},
                      NoteCase{"BurnFailed", 1, IDS_BURN_FAILED, "icon_warring.png"},
                      NoteCase{"Cancelled", 2, IDS_USER_CANCELLED, "icon_warring.png"},
                      NoteCase{"VerifyFailed", 3, IDS_BURN_FAILED, "icon_warring.png"},
                      // The data was written: success text, warning icon.
                      NoteCase{"VerifyCancelled", 4, IDS_BURN_SUCCEEDED, "icon_warring.png"}),
    [](const auto& info) { return std::string(info.param.pszName); });

TEST_F(DiscDialogsTest, NoteNamesTheFileAndGrowsForIt)
{
    // The same outcome without a detail gives the height to compare with.
    CBurnNote plain(Device(QStringLiteral("dvd")), 3);
    plain.show();
    // The detail has two lines, the file that differs and the advice for write-once discs. The
    // path is put in place of the resource's %s.
    const QString strDetail = os::LoadResString(IDS_VERIFY_FILE_DIFFERS)
                                  .replace(QStringLiteral("%s"), QStringLiteral("\\album\\a.jpg")) +
                              QLatin1Char('\n') + os::LoadResString(IDS_VERIFY_WRITE_ONCE);
    CBurnNote note(Device(QStringLiteral("dvd")), 3, strDetail);
    // Shown before it is measured, so that the layout has been applied to the long text.
    note.show();
    EXPECT_TRUE(note.GetMessageLabel()->text().startsWith(os::LoadResString(IDS_BURN_FAILED)));
    EXPECT_TRUE(note.GetMessageLabel()->text().contains(QStringLiteral("\\album\\a.jpg")));
    EXPECT_GE(note.height(), plain.height());
    // The label has to end inside the window, or the added lines would be cut off.
    EXPECT_LE(note.GetMessageLabel()->geometry().bottom(), note.height());
}

TEST_F(DiscDialogsTest, EraseRewritableDiscs)
{
    for (const QString& strWriter : {QStringLiteral("dvd"), QStringLiteral("rw")})
    {
        SCOPED_TRACE(strWriter.toStdString());
        auto pRoot = MakeAlbum();
        const BX_DEVICE_TYPE dev = Device(strWriter);
        ASSERT_EQ(Burn(dev, pRoot.get(), QStringLiteral("old")), BX_OK);
        BoxAnswerer boxes;
        CEraseJob job(dev);
        CEraseDlg dlg(job);
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join('|').toStdString();
        // DVD+RW is asked for with flags 2 and needs no blank check; DVD-RW gets one.
        EXPECT_EQ(job.GetEraseFlags(), strWriter == QLatin1String("dvd") ? 2u : 0u);
        EXPECT_EQ(job.NeedsBlankCheck(), strWriter == QLatin1String("rw"));
        EXPECT_EQ(dlg.GetRemainingLabel()->text(), QStringLiteral("00:00:00"));
        EXPECT_EQ(dlg.GetPercentLabel()->text(), QStringLiteral("100%"));
        EXPECT_TRUE(dlg.GetDriveLabel()->text().endsWith(QStringLiteral("(%1:)").arg(strWriter)));
        DISC_FULL_INFO info;
        ASSERT_EQ(GetDiscInfo(dev, info), BX_OK);
        EXPECT_EQ(info.byDiscStatus & 3, 0) << "blank afterwards";
    }
}

TEST_F(DiscDialogsTest, WriteOnceAndEmptyDrivesAreNotErased)
{
    {
        BoxAnswerer boxes;
        CEraseJob job(Device(QStringLiteral("cd")));
        CEraseDlg dlg(job);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(boxes.Texts(), QStringList{os::LoadResString(IDS_DISC_NOT_REWRITABLE)});
    }
    // The tray opened: no medium.
    const BX_DEVICE_TYPE rw = Device(QStringLiteral("rw"));
    ASSERT_EQ(OpenTray(rw, true), BX_OK);
    BoxAnswerer boxes;
    CEraseJob job(rw);
    CEraseDlg dlg(job);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(boxes.Texts(), QStringList{os::LoadResString(IDS_MEDIUM_NOT_PRESENT)});
}

// At the single density the conflict dialog's icon is the skin's image and its picture the photo
// fitted into its place.
TEST_F(DiscDialogsTest, ConflictIconAndPictureAtTheSingleDensity)
{
    ASSERT_NO_FATAL_FAILURE(WriteGradientPhoto(SourcePath(QStringLiteral("new/a.jpg"))));
    auto pRoot = MakeRoot();
    CFileNode* pNew = AddLocal(pRoot.get(), SourcePath(QStringLiteral("new/a.jpg")));
    ConflictPieces pieces;
    ASSERT_NO_FATAL_FAILURE(GrabConflictPieces(pNew, nullptr, pieces));
    EXPECT_EQ(pieces.dRatio, 1.0);
    EXPECT_EQ(pieces.icon.size(), QSize(32, 32));
    ExpectConflictPieces(pieces);
}

// A keyboard-only user: Tab reaches "Apply to all.", which shows that it has the focus, Space
// ticks it, and the answer given with the keyboard then holds for all.
TEST_F(DiscDialogsTest, ApplyToAllIsReachedByTabAndTickedBySpace)
{
    WriteFile(SourcePath(QStringLiteral("new/a.jpg")), Noise(3000, 1));
    WriteFile(SourcePath(QStringLiteral("old/a.jpg")), Noise(5000, 2));
    auto pRoot = MakeRoot();
    CFileNode* pNew = AddLocal(pRoot.get(), SourcePath(QStringLiteral("new/a.jpg")));
    CFileNode* pOld = AddLocal(pRoot.get(), SourcePath(QStringLiteral("old/a.jpg")));
    CFileConflictDlg dlg(nullptr, pNew, pOld, CONFLICT_MODE_NAME, true, QStringLiteral("dvd"));
    bool bReached = false;
    auto act = [&]
    {
        CCheckBoxEx* pBox = dlg.GetApplyToAll();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        const QImage unfocused = pixels::Grab(pBox);
        for (int i = 0; i < 8 && QApplication::focusWidget() != pBox; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), pBox);
        bReached = true;
        // A mark as plain as the caption's ink, not only the paler box of a hovered one.
        const QImage focused = pixels::Grab(pBox);
        ASSERT_EQ(focused.size(), unfocused.size());
        int nMarked = 0;
        for (int y = 0; y < focused.height(); ++y)
            for (int x = 0; x < focused.width(); ++x)
                nMarked +=
                    pixels::Near(focused.pixelColor(x, y), unfocused.pixelColor(x, y), 80) ? 0 : 1;
        EXPECT_GE(nMarked, 20);
        QTest::keyClick(pBox, Qt::Key_Space);
        EXPECT_EQ(pBox->GetSate(), 1);
        QTest::keyClick(pBox, Qt::Key_Space);
        EXPECT_EQ(pBox->GetSate(), 0);
        QTest::keyClick(pBox, Qt::Key_Space);
        // On to Skip, answered with Space as well.
        for (int i = 0; i < 8 && QApplication::focusWidget() != dlg.GetButton(IDC_CONFLICT_SKIP);
             ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), dlg.GetButton(IDC_CONFLICT_SKIP));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    };
    QTimer::singleShot(0, &dlg,
                       [&]
                       {
                           act();
                           // A failed step leaves the dialog open: end it.
                           if (dlg.isVisible())
                               dlg.done(IDCANCEL);
                       });
    const CONFLICT_ANSWER answer = dlg.Ask();
    EXPECT_TRUE(bReached);
    EXPECT_EQ(answer.nAnswer, CONFLICT_SKIP);
    EXPECT_TRUE(answer.bForAll);
}

// A writer slow enough that writing, verifying and reading back a photo each take a few seconds:
// the dialogs' once-a-second times are watched while they run.
class SlowDiscDialogsTest : public DiscDialogsTest
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(LoadEnglishResources(m_module)); }

    // nSpeedKiB 0: as fast as the image goes.
    void StartSlowWriter(DWORD nSpeedKiB)
    {
        if (m_bStarted)
            Deinit();
        StartEngine({Writer{QStringLiteral("slow"), MMC_MEDIUM_DVD_PLUS_RW, 64ULL * 1024 * 1024,
                            nSpeedKiB}});
        AddBurnGroup(0);
    }
    std::unique_ptr<CFileNode> MakePhoto(qsizetype nBytes)
    {
        WriteFile(SourcePath(QStringLiteral("album/big.jpg")), Noise(nBytes, 9));
        auto pRoot = MakeRoot();
        AddLocal(pRoot.get(), SourcePath(QStringLiteral("album")));
        return pRoot;
    }
};

TEST_F(SlowDiscDialogsTest, BurnTimesCountWhileWritingAndVerifying)
{
    // About four seconds each for writing and verifying.
    StartSlowWriter(192);
    auto pRoot = MakePhoto(800000);
    timewatch::TimeDisplayWatch watch(
        []() -> std::optional<timewatch::SHOWN_TIMES>
        {
            auto* pDlg = qobject_cast<CBurnProgress*>(QApplication::activeModalWidget());
            if (!pDlg)
                return std::nullopt;
            return timewatch::SHOWN_TIMES{pDlg->GetHeadline()->text(),
                                          pDlg->GetTimeLabel(CBurnProgress::IDC_ELAPSED)->text(),
                                          pDlg->GetTimeLabel(CBurnProgress::IDC_REMAINING)->text()};
        });
    EXPECT_EQ(RunBurnDialog(QStringLiteral("slow"), pRoot.get(), false), 0);
    EXPECT_TRUE(watch.Ticked(os::LoadResString(IDS_BURNING), 2));
    EXPECT_TRUE(watch.Ticked(os::LoadResString(IDS_VERIFYING), 2));
}

TEST_F(SlowDiscDialogsTest, CheckAndRestoreTimesCountWhileReading)
{
    // Burned at full speed; then about five seconds of reading each, in several of the check's
    // and the restore's reading steps.
    StartSlowWriter(0);
    auto pRoot = MakePhoto(16 * 1024 * 1024);
    ASSERT_EQ(Burn(Device(QStringLiteral("slow")), pRoot.get(), QStringLiteral("slow")), BX_OK);
    StartSlowWriter(3072);
    const BX_DEVICE_TYPE dev = Device(QStringLiteral("slow"));
    const auto read = []() -> std::optional<timewatch::SHOWN_TIMES>
    {
        auto* pDlg = qobject_cast<CDiscReadDlg*>(QApplication::activeModalWidget());
        if (!pDlg || !pDlg->IsWorking())
            return std::nullopt;
        return timewatch::SHOWN_TIMES{QStringLiteral("reading"), pDlg->GetElapsed()->text(),
                                      pDlg->GetRemaining()->text()};
    };
    {
        timewatch::TimeDisplayWatch watch(read);
        CDiscCheckJob job(dev);
        CDiscCheckDlg dlg(job);
        // The check stays open on its result: closed as a user closes it.
        QTimer close;
        QObject::connect(&close, &QTimer::timeout,
                         [&]
                         {
                             if (dlg.isVisible() && !dlg.IsWorking())
                                 dlg.GetClose()->click();
                         });
        close.start(50);
        dlg.DoModal();
        EXPECT_EQ(dlg.GetRunResult(), 0);
        EXPECT_TRUE(watch.Ticked(QStringLiteral("reading"), 2)) << "check";
        // Done: nothing is left, whatever the last estimate said.
        EXPECT_EQ(dlg.GetRemaining()->text(), CBurnTimeEstimate::FormatTime(0));
    }
    const QString strTarget = m_dir.filePath(QStringLiteral("restored"));
    ASSERT_TRUE(QDir().mkpath(strTarget));
    timewatch::TimeDisplayWatch watch(read);
    CRestoreJob job(dev, {RESTORE_ITEM{QStringLiteral("/album"), true}}, strTarget, nullptr);
    CRestoreDlg dlg(job);
    dlg.DoModal();
    EXPECT_EQ(dlg.GetRunResult(), 0);
    EXPECT_TRUE(watch.Ticked(QStringLiteral("reading"), 2)) << "restore";
    EXPECT_EQ(dlg.GetRemaining()->text(), CBurnTimeEstimate::FormatTime(0));
    EXPECT_EQ(FileMd5(strTarget + QStringLiteral("/album/big.jpg")),
              FileMd5(SourcePath(QStringLiteral("album/big.jpg"))));
}

// Over the capacity the bar shows the overflow in the red of the text: the part beyond the disc's
// capacity is red and grows with the overflow, the part within it keeps the bar's colour.
TEST_F(DiscDialogsTest, CapacityBarShowsTheOverflowInTheTextsRed)
{
    QWidget owner;
    owner.resize(400, 40);
    auto* pBar = new CDiscCapBar(&owner);
    pBar->setGeometry(0, 0, 300, 16);
    auto* pText = new QLabel(&owner);
    pText->setGeometry(310, 0, 90, 16);
    pBar->SetTextControl(pText);
    owner.show();
    const auto red = pixels::NearTo(QColor::fromRgb(CDiscCapBar::kOverColour), 12);
    auto redColumns = [&](int nNew)
    {
        CAPACITY_MB mb;
        mb.nTotal = 1000;
        mb.nUsed = 0;
        mb.nNew = nNew;
        pBar->SetFigures(mb);
        const QImage shot = pixels::Grab(pBar);
        int nColumns = 0;
        int nFirst = -1;
        for (int x = 0; x < shot.width(); ++x)
        {
            if (red(shot.pixelColor(x, shot.height() / 2)))
            {
                ++nColumns;
                nFirst = nFirst < 0 ? x : nFirst;
            }
        }
        return std::pair{nColumns, nFirst};
    };
    EXPECT_EQ(redColumns(900).first, 0);
    EXPECT_EQ(redColumns(1000).first, 0);
    // 1250 MB on 1000: the last fifth is red; 2000 MB: the last half.
    const auto [nFifth, nFifthStart] = redColumns(1250);
    EXPECT_EQ(pText->palette().color(QPalette::WindowText),
              QColor::fromRgb(CDiscCapBar::kOverColour));
    EXPECT_NEAR(nFifth, 300 / 5, 8);
    EXPECT_NEAR(nFifthStart, 300 * 4 / 5, 8);
    const auto [nHalf, nHalfStart] = redColumns(2000);
    EXPECT_NEAR(nHalf, 300 / 2, 8);
    EXPECT_NEAR(nHalfStart, 300 / 2, 8);
}

// The conflict dialog's folders: one of the writer's disc is the path on the disc with the
// drive's name after it, never the disc's own "NAME:/" form; a local folder stays as it is.
TEST(FileConflictFolderTest, DiscFoldersAreShownByTheDrivesName)
{
    auto pRoot = MakeRoot();
    auto pTrip = std::make_unique<CFileNode>(0);
    pTrip->m_strName = QStringLiteral("Trip");
    pTrip->m_dwAttributes = FILE_ATTRIBUTE_DIRECTORY;
    pTrip->GetFolder(true);
    pTrip->SetParent(pRoot.get());
    CFileNode planned(0);
    planned.m_strName = QStringLiteral("a.jpg");
    planned.SetParent(pTrip.get());
    CFileNode atRoot(0);
    atRoot.m_strName = QStringLiteral("b.jpg");
    atRoot.SetParent(pRoot.get());
    const QString strDrive = QStringLiteral("dvd1");
    EXPECT_EQ(CFileConflictDlg::FolderText(&planned, strDrive, false),
              QStringLiteral("/Trip (dvd1)"));
    EXPECT_EQ(CFileConflictDlg::FolderText(&atRoot, strDrive, false), QStringLiteral("/ (dvd1)"));
    CFileNode burned(0);
    burned.SetSourcePath(QStringLiteral("dvd1:/Trip/Day 1/c.jpg"));
    EXPECT_EQ(CFileConflictDlg::FolderText(&burned, strDrive, true),
              QStringLiteral("/Trip/Day 1 (dvd1)"));
    burned.SetSourcePath(QStringLiteral("dvd1:/c.jpg"));
    EXPECT_EQ(CFileConflictDlg::FolderText(&burned, strDrive, true), QStringLiteral("/ (dvd1)"));
    CFileNode local(0);
    local.SetSourcePath(QStringLiteral("/home/anna/dvd1:/c.jpg"));
    EXPECT_EQ(CFileConflictDlg::FolderText(&local, strDrive, true),
              QStringLiteral("/home/anna/dvd1:"));
}

} // namespace
