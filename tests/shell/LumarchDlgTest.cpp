#include "CLumarchApp.h"
#include "CLumarchDlg.h"
#include "CSkinImageSet.h"
#include "controls/CPathNavBar.h"
#include "controls/ProgramFolder.h"
#include "controls/SkinCatalog.h"
#include "controls/ProgramValues.h"
#include "framework/CResourceModule.h"
#include "framework/GdiFont.h"
#include "framework/WindowMessages.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"
#include "EventWait.h"
#include "WidgetPixels.h"

#include "CMenuEx.h"
#include "TempHome.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace
{

// Integer halves give a point to aim the mouse at: the close button (873, 9, 891, 27) yields (882,
// 18).
QPoint Center(const CRect& rc)
{
    return QPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
}

// A band of the skin's kind: opaque, with the outer corners cut in a three-step staircase.
QImage Band(int nWidth, int nHeight, bool bTop)
{
    QImage img(nWidth, nHeight, QImage::Format_ARGB32);
    img.fill(QColor(60, 60, 60));
    for (int nStep = 0; nStep < 3; ++nStep)
    {
        // Row 0 loses 3 pixels at each side, row 1 loses 2 and row 2 loses 1, so 6 per corner. For
        // a bottom band the same steps run upwards from its last row.
        const int y = bTop ? nStep : nHeight - 1 - nStep;
        for (int x = 0; x < 3 - nStep; ++x)
        {
            img.setPixel(x, y, qRgba(0, 0, 0, 0));
            img.setPixel(nWidth - 1 - x, y, qRgba(0, 0, 0, 0));
        }
    }
    return img;
}

TEST(LumarchDlgRegionTest, BandsCutTheCornersAndTheMiddleIsWhole)
{
    // The bottom band ends at the window's last row, 589, so its widest cut there covers x 0 to 2
    // and 897 to 899. The points below sit on both sides of these steps.
    const QRegion rgn =
        CLumarchDlg::WindowRegion(Band(900, 36, true), Band(900, 60, false), QSize(900, 590));
    for (const QPoint pt : {QPoint(0, 0), QPoint(2, 0), QPoint(1, 1), QPoint(0, 2), QPoint(899, 0),
                            QPoint(0, 589), QPoint(897, 589), QPoint(899, 587)})
        EXPECT_FALSE(rgn.contains(pt)) << pt.x() << "," << pt.y();
    for (const QPoint pt : {QPoint(3, 0), QPoint(2, 1), QPoint(1, 2), QPoint(0, 3), QPoint(450, 0),
                            QPoint(0, 300), QPoint(899, 300), QPoint(450, 589), QPoint(3, 589)})
        EXPECT_TRUE(rgn.contains(pt)) << pt.x() << "," << pt.y();
    // 6 pixels cut at each of the four corners.
    EXPECT_EQ(rgn.boundingRect(), QRect(0, 0, 900, 590));
    // The rectangles of a QRegion never overlap, so their summed areas give the exact pixel count:
    // 531000 - 24 = 530976. A stray hole inside would pass the bounding rectangle check but fail
    // this one.
    int nArea = 0;
    for (const QRect& rc : rgn)
        nArea += rc.width() * rc.height();
    EXPECT_EQ(nArea, 900 * 590 - 4 * 6);
}

TEST(LumarchDlgRegionTest, MissingBandsLeaveTheWindowRectangular)
{
    EXPECT_EQ(CLumarchDlg::WindowRegion(QImage(), QImage(), QSize(900, 590)),
              QRegion(0, 0, 900, 590));
    // The magenta key counts as transparent too.
    QImage keyed(4, 2, QImage::Format_RGB32);
    // RGB32 carries no alpha, so the pixel at (0, 0) can drop out of the region only through the
    // key colour.
    keyed.fill(QColor(10, 10, 10));
    keyed.setPixel(0, 0, qRgb(255, 8, 255));
    const QRegion rgn = CLumarchDlg::OpaqueRegion(keyed);
    EXPECT_FALSE(rgn.contains(QPoint(0, 0)));
    EXPECT_TRUE(rgn.contains(QPoint(1, 0)));
}

// The main window over the laid-out program folder's skin and English resources.
class LumarchDlgTest : public ::testing::Test
{
protected:
    // Order matters: the program folder must be set before the two paths derived from it are asked
    // for, and the module loaded before its string table is taken. Scale, font and images come
    // before the dialog because they are its surroundings at construction. A failed ASSERT skips
    // the test body, but TearDown still runs.
    void SetUp() override
    {
        // The window opens in the user's pictures folder: an empty home of its own, so what
        // the real home holds never shows in the pictures these tests look at.
        ASSERT_TRUE(m_home.isValid());
        // The skin is found in the program folder whatever the current folder is.
        SetProgramFolder(QStringLiteral(LUMARCH_PROGRAM_DIR));
        ASSERT_TRUE(m_module.Load(ProgramFilePath(QStringLiteral("resENU.so"))));
        CResourceModule::SetCurrent(&m_module);
        os::CStringTable::Set(m_module.GetStringTable());
        ASSERT_EQ(m_images.Load(SkinFolder()), CSkinImageSet::COUNT);
        g_dScaleX = g_dScaleY = 1.0;
        m_pathFont = CreatePixelFont(QStringLiteral("Segoe UI"), 14);
        g_pPathFont = &m_pathFont;
        m_pDlg = std::make_unique<CLumarchDlg>(&m_images);
        m_pFinished = std::make_unique<QSignalSpy>(m_pDlg.get(), &QDialog::finished);
    }
    // The spy goes before the dialog it watches, and the dialog before the globals it was built
    // under. The globals are then cleared because the module and font they point to die with the
    // fixture, and the scale returns to 1.0 for tests that changed it.
    void TearDown() override
    {
        m_pFinished.reset();
        m_pDlg.reset();
        CResourceModule::SetCurrent(nullptr);
        os::CStringTable::Set({});
        SetProgramFolder({});
        g_dScaleX = g_dScaleY = 1.0;
        g_pPathFont = nullptr;
    }

    void Show()
    {
        m_pDlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pDlg.get()));
    }
    QPoint ButtonCenter(CLumarchDlg::CaptionButton nButton) const
    {
        return Center(m_pDlg->GetCaptionButton(nButton).GetRect());
    }
    BUTTON_STATE State(CLumarchDlg::CaptionButton nButton) const
    {
        return m_pDlg->GetCaptionButton(nButton).GetButtonState();
    }

    // The dialog is given the address of m_images, and process-wide pointers refer to m_module and
    // m_pathFont. These are declared ahead of the dialog so that they are also destroyed after it.
    TempHome m_home;
    CResourceModule m_module;
    CSkinImageSet m_images;
    QFont m_pathFont;
    std::unique_ptr<CLumarchDlg> m_pDlg;
    std::unique_ptr<QSignalSpy> m_pFinished;
};

TEST_F(LumarchDlgTest, TemplateSizeShapeAndCaptionBand)
{
    Show();
    EXPECT_EQ(m_pDlg->size(), QSize(900, 590));
    EXPECT_EQ(m_pDlg->windowTitle(), QStringLiteral("Lumarch"));
    EXPECT_EQ(m_pDlg->GetCaptionHeight(), m_images.Image(CSkinImageSet::BG_TOP).height());
    const QRegion mask = m_pDlg->mask();
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    EXPECT_FALSE(mask.contains(QPoint(899, 589)));
    EXPECT_TRUE(mask.contains(QPoint(450, 300)));
    EXPECT_TRUE(mask.contains(QPoint(450, 0)));
    EXPECT_EQ(m_pDlg->GetCaptionButton(CLumarchDlg::CAPTION_CLOSE).GetRect(),
              CRect(873, 9, 891, 27));
    EXPECT_EQ(m_pDlg->GetCaptionButton(CLumarchDlg::CAPTION_MINIMIZE).GetRect(),
              CRect(847, 9, 865, 27));
    EXPECT_EQ(m_pDlg->GetCaptionButton(CLumarchDlg::CAPTION_HELP).GetRect(),
              CRect(823, 9, 841, 27));
}

TEST_F(LumarchDlgTest, PaintsTheBands)
{
    Show();
    // The panes show their loading windows until the start folder is listed.
    ASSERT_EVENTUALLY(!m_pDlg->IsCheckingPlace() && !m_pDlg->IsSourceFilling() &&
                      !m_pDlg->IsDestFilling());
    const QImage shot = pixels::Grab(m_pDlg.get());
    const QImage& top = m_images.Image(CSkinImageSet::BG_TOP);
    const QImage& bottom = m_images.Image(CSkinImageSet::BG_BOTTOM);
    // Away from the logo, the buttons and the captions the window shows the bands' pixels.
    EXPECT_EQ(shot.pixel(600, 20), top.pixel(600, 20) | 0xFF000000);
    // Window row 580 is matched with the row 10 above the band's end, since the band is aligned to
    // the window's bottom edge. The OR forces full alpha, as the grabbed window is opaque whatever
    // alpha the skin pixel has.
    EXPECT_EQ(shot.pixel(600, 590 - 10), bottom.pixel(600, bottom.height() - 10) | 0xFF000000);
    EXPECT_EQ(shot.pixel(200, 300), m_images.Image(CSkinImageSet::BG_MAIN).pixel(200, 300));
    // The pane caption "Local" is written in the toolbar band.
    EXPECT_GT(pixels::CountPixels(shot, QRect(16, 44, 44, 20), pixels::DarkerThan(140)), 10);
}

TEST_F(LumarchDlgTest, CloseButtonEndsTheWindow)
{
    Show();
    QTest::mouseMove(m_pDlg.get(), ButtonCenter(CLumarchDlg::CAPTION_CLOSE));
    EXPECT_EQ(State(CLumarchDlg::CAPTION_CLOSE), BUTTON_HOVER);
    // The press alone must only change the button's look; the close request belongs to the release
    // over the same button.
    QTest::mousePress(m_pDlg.get(), Qt::LeftButton, {}, ButtonCenter(CLumarchDlg::CAPTION_CLOSE));
    EXPECT_EQ(State(CLumarchDlg::CAPTION_CLOSE), BUTTON_PRESSED);
    QTest::mouseRelease(m_pDlg.get(), Qt::LeftButton, {}, ButtonCenter(CLumarchDlg::CAPTION_CLOSE));
    // WM_CLOSE is posted: the window ends once messages are processed.
    EXPECT_TRUE(m_pDlg->isVisible());
    EXPECT_EVENTUALLY_EQ(m_pFinished->count(), 1);
    EXPECT_EQ(m_pDlg->result(), IDCANCEL);
    EXPECT_FALSE(m_pDlg->isVisible());
}

TEST_F(LumarchDlgTest, PressOnAButtonAndReleaseElsewhereDoesNothing)
{
    Show();
    QTest::mousePress(m_pDlg.get(), Qt::LeftButton, {}, ButtonCenter(CLumarchDlg::CAPTION_CLOSE));
    // Leaving with the mouse button still down must already return the caption button to normal,
    // so that the release over the middle of the window finds no pressed button.
    QTest::mouseMove(m_pDlg.get(), QPoint(450, 300));
    EXPECT_EQ(State(CLumarchDlg::CAPTION_CLOSE), BUTTON_NORMAL);
    QTest::mouseRelease(m_pDlg.get(), Qt::LeftButton, {}, QPoint(450, 300));
    // A close would arrive as a posted message, so the queue has to run before a count of 0 proves
    // anything.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_pFinished->count(), 0);
    EXPECT_TRUE(m_pDlg->isVisible());

    // A press on the caption band outside the buttons drags; it ends nothing either.
    QTest::mouseMove(m_pDlg.get(), ButtonCenter(CLumarchDlg::CAPTION_MINIMIZE));
    EXPECT_EQ(State(CLumarchDlg::CAPTION_MINIMIZE), BUTTON_HOVER);
    QTest::mousePress(m_pDlg.get(), Qt::LeftButton, {}, QPoint(400, 18));
    EXPECT_EQ(State(CLumarchDlg::CAPTION_MINIMIZE), BUTTON_NORMAL);
    QTest::mouseRelease(m_pDlg.get(), Qt::LeftButton, {}, QPoint(400, 18));
    QCoreApplication::processEvents();
    EXPECT_EQ(m_pFinished->count(), 0);
}

TEST_F(LumarchDlgTest, MinimizeButtonMinimizes)
{
    Show();
    QTest::mouseClick(m_pDlg.get(), Qt::LeftButton, {},
                      ButtonCenter(CLumarchDlg::CAPTION_MINIMIZE));
    EXPECT_EVENTUALLY(m_pDlg->isMinimized());
    EXPECT_EQ(m_pFinished->count(), 0);
    // Restoring goes through the message queue as a system command, so the result is waited for
    // just as the minimizing was.
    PostMessage(m_pDlg.get(), WM_SYSCOMMAND, SC_RESTORE);
    EXPECT_EVENTUALLY(!m_pDlg->isMinimized());
}

TEST_F(LumarchDlgTest, KeysNeverEndTheWindowAndClosingTwiceEndsOnce)
{
    Show();
    QTest::keyClick(m_pDlg.get(), Qt::Key_Escape);
    QTest::keyClick(m_pDlg.get(), Qt::Key_Return);
    QTest::keyClick(m_pDlg.get(), Qt::Key_Enter);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_pFinished->count(), 0);

    PostMessage(m_pDlg.get(), WM_CLOSE);
    PostMessage(m_pDlg.get(), WM_CLOSE);
    // Three requests to close compete here: two queued messages and one direct call. Once
    // IsClosing reports true the remaining messages are still delivered, and finished must stay at
    // one emission.
    m_pDlg->close();
    EXPECT_EVENTUALLY(m_pDlg->IsClosing());
    QCoreApplication::processEvents();
    EXPECT_EQ(m_pFinished->count(), 1);
}

// Records the pages the desktop would open.
class CUrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> m_urls;

public slots:
    // QDesktopServices calls this by its name through Qt's meta-object system, so it has to remain
    // a slot of a Q_OBJECT class, and the name must match the string given to setUrlHandler.
    void Open(const QUrl& url) { m_urls << url; }
};

TEST_F(LumarchDlgTest, HelpButtonOffersTheHelpMenu)
{
    // The help page comes from the application's program folder and language.
    os::CLocale english(
        [](const char* pszName)
        { return qstrcmp(pszName, "LANG") == 0 ? QStringLiteral("en_GB") : QString(); });
    CLumarchApp::Services services;
    services.strProgramFolder = QStringLiteral(LUMARCH_PROGRAM_DIR);
    services.pLocale = &english;
    CLumarchApp app(services);
    CUrlRecorder recorder;
    // From here on, opening a file URL ends in the recorder and starts no browser. The handler is
    // process-wide and must be unset before the recorder goes out of scope.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "Open");

    Show();
    QStringList items;
    // Queued before the click because the menu runs while the click is still being handled. The
    // zero timer fires from the menu's own event loop, finds the popup, picks the topic by command
    // id and lets Enter close the menu.
    QTimer::singleShot(0,
                       [&]
                       {
                           auto* pMenu = qobject_cast<CMenuEx*>(QApplication::activePopupWidget());
                           ASSERT_NE(pMenu, nullptr);
                           // Just under the help button (moved left where the screen ends).
                           const QPoint ptButton = m_pDlg->mapToGlobal(QPoint(823, 27));
                           // Only y is compared: 27 is the bottom edge of the help button's
                           // rectangle, while x may be shifted to keep the menu on the screen.
                           EXPECT_EQ(pMenu->pos().y(), ptButton.y());
                           QAction* pTopics = nullptr;
                           for (QAction* pAction : pMenu->actions())
                           {
                               items << pAction->text();
                               if (CMenuEx::GetCommandId(pAction) == ID_HELP_TOPICS)
                                   pTopics = pAction;
                           }
                           ASSERT_NE(pTopics, nullptr);
                           pMenu->setActiveAction(pTopics);
                           QTest::keyClick(pMenu, Qt::Key_Return);
                       });
    QTest::mouseClick(m_pDlg.get(), Qt::LeftButton, {}, ButtonCenter(CLumarchDlg::CAPTION_HELP));
    EXPECT_EVENTUALLY_EQ(recorder.m_urls.size(), 1);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_EQ(
        recorder.m_urls[0].toLocalFile(),
        QDir(QStringLiteral(LUMARCH_PROGRAM_DIR)).filePath(QStringLiteral("help/LMAenu.html")));
    EXPECT_EQ(State(CLumarchDlg::CAPTION_HELP), BUTTON_NORMAL);
    EXPECT_EQ(m_pFinished->count(), 0);
}

// A control's rectangle in the window.
QRect Geometry(const CLumarchDlg& dlg, UINT nId)
{
    const QWidget* pControl = dlg.GetDlgItem(nId);
    return pControl ? pControl->geometry() : QRect();
}

TEST_F(LumarchDlgTest, ControlsKeepToTheirEdgesAsTheWindowGrows)
{
    Show();
    EXPECT_EQ(m_pDlg->minimumSize(), QSize(900, 590));
    const UINT ids[] = {IDC_SOURCE_LIST, IDC_DEST_LIST,    IDC_SOURCE_BACK, IDC_SOURCE_VIEW,
                        IDC_SOURCE_PATH, IDC_ADD_TO_ALBUM, IDC_DEST_BACK,   IDC_WRITER_LIST,
                        IDC_EJECT,       IDC_DEST_REPORT,  IDC_BURN,        IDC_CAPACITY_BAR};
    std::map<UINT, QRect> before;
    for (const UINT nId : ids)
        before[nId] = Geometry(*m_pDlg, nId);
    const CRect rcClose = m_pDlg->GetCaptionButton(CLumarchDlg::CAPTION_CLOSE).GetRect();

    m_pDlg->resize(1300, 790); // 400 wider, 200 taller
    QCoreApplication::processEvents();
    auto now = [&](UINT nId) { return Geometry(*m_pDlg, nId); };
    // Each pane takes half the width, the lists all the height.
    EXPECT_EQ(now(IDC_SOURCE_LIST), before[IDC_SOURCE_LIST].adjusted(0, 0, 200, 200));
    EXPECT_EQ(now(IDC_DEST_LIST), before[IDC_DEST_LIST].adjusted(200, 0, 400, 200));
    EXPECT_EQ(now(IDC_SOURCE_PATH), before[IDC_SOURCE_PATH].adjusted(0, 0, 200, 0));
    EXPECT_EQ(m_pDlg->GetPathBar()->geometry(), now(IDC_SOURCE_PATH));
    EXPECT_EQ(now(IDC_WRITER_LIST), before[IDC_WRITER_LIST].adjusted(200, 0, 400, 0));
    // Buttons keep their size at their edge: the left, where the panes meet, the right, the foot.
    EXPECT_EQ(now(IDC_SOURCE_BACK), before[IDC_SOURCE_BACK]);
    EXPECT_EQ(now(IDC_SOURCE_VIEW), before[IDC_SOURCE_VIEW].translated(200, 0));
    EXPECT_EQ(now(IDC_DEST_BACK), before[IDC_DEST_BACK].translated(200, 0));
    EXPECT_EQ(now(IDC_ADD_TO_ALBUM), before[IDC_ADD_TO_ALBUM].translated(200, 100));
    EXPECT_EQ(now(IDC_EJECT), before[IDC_EJECT].translated(400, 0));
    EXPECT_EQ(now(IDC_DEST_REPORT), before[IDC_DEST_REPORT].translated(400, 0));
    EXPECT_EQ(now(IDC_BURN), before[IDC_BURN].translated(400, 200));
    EXPECT_EQ(now(IDC_CAPACITY_BAR), before[IDC_CAPACITY_BAR].adjusted(0, 200, 200, 200));
    EXPECT_EQ(m_pDlg->GetCaptionButton(CLumarchDlg::CAPTION_CLOSE).GetRect(),
              CRect(rcClose.left + 400, rcClose.top, rcClose.right + 400, rcClose.bottom));
    // The shape follows: rounded corners at the new size, nothing cut inside.
    const QRegion mask = m_pDlg->mask();
    EXPECT_EQ(mask.boundingRect(), QRect(0, 0, 1300, 790));
    EXPECT_FALSE(mask.contains(QPoint(1299, 789)));
    EXPECT_TRUE(mask.contains(QPoint(650, 789)));
    EXPECT_TRUE(mask.contains(QPoint(1290, 400)));

    // Painted, the background keeps its bands at the top and the bottom and the frames of the
    // lists around the lists.
    ASSERT_EVENTUALLY(!m_pDlg->IsCheckingPlace() && !m_pDlg->IsSourceFilling() &&
                      !m_pDlg->IsDestFilling());
    const QImage shot = pixels::Grab(m_pDlg.get());
    const QImage& bottom = m_images.Image(CSkinImageSet::BG_BOTTOM);
    EXPECT_EQ(shot.pixel(1000, 790 - 10), bottom.pixel(600, bottom.height() - 10) | 0xFF000000);
    const QImage& main = m_images.Image(CSkinImageSet::BG_MAIN);
    // The gap between the panes: the background's middle, at the middle, and the frames'
    // shadow at the lists' foot.
    EXPECT_EQ(shot.pixel(650, 140), main.pixel(450, 140));
    EXPECT_EQ(shot.pixel(300, 790 - (590 - 525)), main.pixel(200, 525));

    // Smaller than designed is refused: the designed size is the least.
    m_pDlg->resize(600, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_pDlg->size(), QSize(900, 590));
    EXPECT_EQ(now(IDC_BURN), before[IDC_BURN]);
}

TEST_F(LumarchDlgTest, DoubleClickOnTheCaptionMaximisesAndRestores)
{
    Show();
    const QRect rcBurn = Geometry(*m_pDlg, IDC_BURN);
    const QPoint ptCaption(450, m_pDlg->GetCaptionHeight() / 2);
    QTest::mouseDClick(m_pDlg.get(), Qt::LeftButton, Qt::NoModifier, ptCaption);
    ASSERT_EVENTUALLY(m_pDlg->isMaximized());
    const QRect rcScreen = m_pDlg->screen()->availableGeometry();
    ASSERT_EVENTUALLY(m_pDlg->size() == rcScreen.size());
    EXPECT_EQ(Geometry(*m_pDlg, IDC_BURN),
              rcBurn.translated(rcScreen.width() - 900, rcScreen.height() - 590));
    QTest::mouseDClick(m_pDlg.get(), Qt::LeftButton, Qt::NoModifier, ptCaption);
    ASSERT_EVENTUALLY(!m_pDlg->isMaximized() && m_pDlg->size() == QSize(900, 590));
    // Below the caption band a double click is no maximise.
    QTest::mouseDClick(m_pDlg.get(), Qt::LeftButton, Qt::NoModifier,
                       QPoint(450, m_pDlg->GetCaptionHeight() + 60));
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_pDlg->isMaximized());
}

TEST_F(LumarchDlgTest, SizeAndPlaceComeBackAtTheNextStart)
{
    Show();
    const QRect rcList = Geometry(*m_pDlg, IDC_DEST_LIST);
    m_pDlg->setGeometry(120, 80, 1200, 760);
    QCoreApplication::processEvents();
    const QRect rcSet = m_pDlg->geometry();
    PostMessage(m_pDlg.get(), WM_CLOSE);
    ASSERT_EVENTUALLY(m_pFinished->count() == 1);
    m_pFinished.reset();
    m_pDlg = std::make_unique<CLumarchDlg>(&m_images);
    Show();
    EXPECT_EQ(m_pDlg->geometry(), rcSet);
    EXPECT_EQ(Geometry(*m_pDlg, IDC_DEST_LIST), rcList.adjusted(150, 0, 300, 170));

    // Closed maximised, it opens maximised, and gives back the size it had before.
    m_pDlg->showMaximized();
    ASSERT_EVENTUALLY(m_pDlg->isMaximized());
    PostMessage(m_pDlg.get(), WM_CLOSE);
    QCoreApplication::processEvents();
    m_pDlg = std::make_unique<CLumarchDlg>(&m_images);
    Show();
    EXPECT_TRUE(m_pDlg->isMaximized());
    m_pDlg->showNormal();
    ASSERT_EVENTUALLY(m_pDlg->geometry() == rcSet);
}

TEST_F(LumarchDlgTest, ATooSmallScreenTakesTheWholeWindowWithEveryControl)
{
    // At scale 2 the designed 1800 x 1180 is taller than the screen.
    g_dScaleX = g_dScaleY = 2.0;
    CLumarchDlg dlg(&m_images);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    const QRect rcScreen = dlg.screen()->availableGeometry();
    ASSERT_LT(rcScreen.height(), 1180);
    EXPECT_TRUE(rcScreen.contains(dlg.geometry())) << dlg.geometry().height();
    EXPECT_EQ(dlg.height(), rcScreen.height());
    for (const UINT nId :
         {IDC_SOURCE_LIST, IDC_DEST_LIST, IDC_SOURCE_VIEW, IDC_SOURCE_EDIT, IDC_SOURCE_REPORT,
          IDC_SOURCE_BACK, IDC_SOURCE_REFRESH, IDC_ADD_TO_ALBUM, IDC_DEST_EDIT, IDC_NEW_ALBUM,
          IDC_DEST_REPORT, IDC_DEST_BACK, IDC_WRITER_LIST, IDC_EJECT, IDC_CAPACITY_BAR,
          IDC_CAPACITY_TEXT, IDC_BURN})
    {
        const QWidget* pControl = dlg.GetDlgItem(nId);
        if (!pControl || pControl->isHidden())
            continue;
        SCOPED_TRACE(nId);
        EXPECT_TRUE(dlg.rect().contains(pControl->geometry()));
        EXPECT_FALSE(pControl->geometry().isEmpty());
    }
    EXPECT_TRUE(
        dlg.rect().contains(dlg.GetCaptionButton(CLumarchDlg::CAPTION_CLOSE).GetRect().ToQRect()));
    dlg.hide();
}

TEST_F(LumarchDlgTest, ScaledScreenScalesTheWindowAndItsButtons)
{
    // The fixture's dialog was already built at 1.0, so a second one is made after the change.
    // Sizes round to the nearest pixel: 590 * 1.25 = 737.5 gives 738, the left edge 873 * 1.25 =
    // 1091.25 gives 1091 and the right edge 891 * 1.25 = 1113.75 gives 1114.
    g_dScaleX = g_dScaleY = 1.25;
    CLumarchDlg dlg(&m_images);
    EXPECT_EQ(dlg.size(), QSize(1125, 738));
    EXPECT_EQ(dlg.GetCaptionButton(CLumarchDlg::CAPTION_CLOSE).GetRect(),
              CRect(1091, 11, 1114, 34));
}

} // namespace

#include "LumarchDlgTest.moc"
