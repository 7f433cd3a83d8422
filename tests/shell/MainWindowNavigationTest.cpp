#include "CLumarchDlg.h"
#include "CSkinImageSet.h"
#include "controls/CListCtrlEx1.h"
#include "controls/CMsgDlg.h"
#include "controls/CPathNavBar.h"
#include "controls/ProgramFolder.h"
#include "controls/ProgramValues.h"
#include "controls/SkinCatalog.h"
#include "EventWait.h"
#include "framework/AppMessages.h"
#include "framework/CResourceModule.h"
#include "framework/GdiFont.h"
#include "framework/WindowMessages.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"
#include "TempHome.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

// The main window that records the commands it receives; with m_bSwallow it only records them,
// so that commands opening menus or dialogs do not block the test.
class CRecordingDlg : public CLumarchDlg
{
public:
    using CLumarchDlg::CLumarchDlg;
    // The id is recorded before the choice is made, so swallowed and executed commands both show
    // up in m_commands. Returning TRUE reports the command as handled and keeps the base class
    // from acting on it.
    BOOL OnCommand(UINT nID, UINT nCode) override
    {
        m_commands.push_back(nID);
        return m_bSwallow ? TRUE : CLumarchDlg::OnCommand(nID, nCode);
    }
    std::vector<UINT> m_commands;
    bool m_bSwallow = false;
};

// Answers the next message boxes with their default button and keeps their texts.
class MessageBoxWatcher
{
public:
    // A modal box runs its own event loop, in which this timer keeps firing. Each tick looks for a
    // visible CMsgDlg on top, stores its text and ends it with IDOK; ticks without one do nothing.
    // The timer is a member, so polling stops when the watcher goes out of scope.
    MessageBoxWatcher()
    {
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this]
                         {
                             auto* pBox = qobject_cast<CMsgDlg*>(QApplication::activeModalWidget());
                             if (!pBox || !pBox->isVisible())
                                 return;
                             m_texts << pBox->GetMessageLabel()->text();
                             pBox->done(IDOK);
                         });
        m_timer.start(20);
    }
    QStringList m_texts;

private:
    QTimer m_timer;
};

class MainWindowNavigationTest : public ::testing::Test
{
protected:
    // The folders and their photos must exist before the dialog is built, since it starts in
    // Pictures of this home. The resource globals come next, then the window is shown, activated
    // and left to finish its first listing, so that a test starts from a filled and idle source
    // pane.
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(QDir(m_home.path()).mkpath(QStringLiteral("Pictures/A")));
        ASSERT_TRUE(QDir(m_home.path()).mkpath(QStringLiteral("Pictures/B")));
        ASSERT_TRUE(QDir(m_home.path()).mkpath(QStringLiteral("Pictures/C")));
        // Folders are listed when they hold media.
        QImage photo(64, 48, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        for (const char* pszFolder : {"A", "B", "C"})
            ASSERT_TRUE(photo.save(Pictures("/") + QLatin1String(pszFolder) + "/p.jpg", "JPEG"));

        SetProgramFolder(QStringLiteral(LUMARCH_PROGRAM_DIR));
        ASSERT_TRUE(m_module.Load(ProgramFilePath(QStringLiteral("resENU.so"))));
        CResourceModule::SetCurrent(&m_module);
        os::CStringTable::Set(m_module.GetStringTable());
        ASSERT_EQ(m_images.Load(SkinFolder()), CSkinImageSet::COUNT);
        g_dScaleX = g_dScaleY = 1.0;
        m_pathFont = CreatePixelFont(QStringLiteral("Segoe UI"), 14);
        g_pPathFont = &m_pathFont;
        m_pDlg = std::make_unique<CRecordingDlg>(&m_images);
        m_pFinished = std::make_unique<QSignalSpy>(m_pDlg.get(), &QDialog::finished);
        m_pDlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pDlg.get()));
        Activate();
        ASSERT_EVENTUALLY(Idle());
    }
    // The window takes focus events only while it is active; a message box takes that away.
    void Activate()
    {
        m_pDlg->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_pDlg.get()));
    }
    // Neither a place check nor a fill runs.
    bool Idle() const { return !m_pDlg->IsCheckingPlace() && !m_pDlg->IsSourceFilling(); }
    // The spy is released before the dialog, and the globals are cleared last because they refer
    // to members of this fixture.
    void TearDown() override
    {
        m_pFinished.reset();
        m_pDlg.reset();
        CResourceModule::SetCurrent(nullptr);
        os::CStringTable::Set({});
        SetProgramFolder({});
        g_pPathFont = nullptr;
    }

    // The tail is appended exactly as given, separators included, so a test can build odd
    // spellings such as a trailing slash or backslashes.
    QString Pictures(const char* pszBelow = "") const
    {
        return m_home.path() + QStringLiteral("/Pictures") + QLatin1String(pszBelow);
    }
    // Types into the path combo as the user does after clicking the path bar, then Enter.
    void TypePath(const QString& strText)
    {
        // An earlier message box may have taken the activation away, and without it the edit field
        // would not receive the focus set below.
        Activate();
        PostMessage(m_pDlg.get(), WM_PATHBAR_SHOW, 0);
        QLineEdit* pEdit = m_pDlg->GetPathCombo()->lineEdit();
        ASSERT_EVENTUALLY(pEdit->isVisible());
        pEdit->setFocus();
        // The field already holds the current path; selecting it makes the typed text replace it
        // rather than extend it.
        pEdit->selectAll();
        QTest::keyClicks(pEdit, strText);
        QTest::keyClick(pEdit, Qt::Key_Return);
        // The command is posted; then the place is checked and filled.
        QCoreApplication::processEvents();
        // Waiting for Idle alone would not do: before the posted command has run, no check has
        // begun and Idle is already true. The queue is therefore run first, then the wait covers
        // the check and the fill, and a last pass handles what they left queued.
        ASSERT_EVENTUALLY(Idle());
        QCoreApplication::processEvents();
    }
    // Uses the same sequence as TypePath: run the queue so the command starts, wait for idle, then
    // run the queue again. After it returns, the path and the history can be read directly.
    void Click(UINT nId)
    {
        QWidget* pButton = m_pDlg->GetDlgItem(nId);
        ASSERT_NE(pButton, nullptr);
        QTest::mouseClick(pButton, Qt::LeftButton, {}, pButton->rect().center());
        QCoreApplication::processEvents();
        ASSERT_EVENTUALLY(Idle());
        QCoreApplication::processEvents();
    }

    TempHome m_home;
    CResourceModule m_module;
    CSkinImageSet m_images;
    QFont m_pathFont;
    std::unique_ptr<CRecordingDlg> m_pDlg;
    std::unique_ptr<QSignalSpy> m_pFinished;
};

TEST_F(MainWindowNavigationTest, StartsInThePicturesFolderWithBackAndForwardDisabled)
{
    EXPECT_EQ(m_pDlg->GetSourcePath(), Pictures());
    // The start folder itself is the first history entry. With a single entry there is nowhere to
    // go in either direction, hence both buttons are disabled.
    EXPECT_EQ(m_pDlg->GetSourceHistory().Count(), 1);
    EXPECT_EQ(m_pDlg->GetPathCombo()->count(), 1);
    EXPECT_TRUE(m_pDlg->IsPathBarShown());
    EXPECT_FALSE(m_pDlg->GetDlgItem(IDC_SOURCE_BACK)->isEnabled());
    EXPECT_FALSE(m_pDlg->GetDlgItem(IDC_SOURCE_FORWARD)->isEnabled());
    EXPECT_TRUE(m_pDlg->GetDlgItem(IDC_SOURCE_UP)->isEnabled());
    EXPECT_FALSE(m_pDlg->GetDlgItem(IDC_BURN)->isEnabled());
    // The three folders are listed.
    EXPECT_EQ(m_pDlg->GetSourceList()->GetItemCount(), 3);
    // The layout placeholders exist, with their places, and stay hidden.
    for (UINT nId = IDC_PLACEHOLDER_1; nId <= IDC_PLACEHOLDER_9; ++nId)
    {
        const QWidget* pPlaceholder = m_pDlg->GetDlgItem(nId);
        ASSERT_NE(pPlaceholder, nullptr) << nId;
        EXPECT_FALSE(pPlaceholder->isVisible()) << nId;
        EXPECT_FALSE(m_pDlg->ControlRect(nId).isEmpty()) << nId;
    }
}

TEST_F(MainWindowNavigationTest, EnterOnEachListedButtonPostsItsCommandAndNeverEnds)
{
    m_pDlg->m_bSwallow = true;
    for (UINT nId :
         {IDC_SOURCE_VIEW, IDC_SOURCE_EDIT, IDC_SOURCE_THUMBNAILS, IDC_SOURCE_REPORT, IDC_NEW_ALBUM,
          IDC_DEST_EDIT, IDC_DEST_THUMBNAILS, IDC_DEST_REPORT, IDC_SOURCE_BACK, IDC_SOURCE_FORWARD,
          IDC_DEST_BACK, IDC_DEST_FORWARD, IDC_ADD_TO_ALBUM, IDC_EJECT, IDC_BURN})
    {
        QWidget* pButton = m_pDlg->GetDlgItem(nId);
        // Some of these, such as Back and Burn, are disabled at the start, and a disabled widget
        // cannot take the focus. Swallowing the commands keeps the forced buttons from acting.
        pButton->setEnabled(true);
        pButton->setFocus();
        // Cleared after the focus change, so that exactly one recorded command can be attributed
        // to the Enter key.
        m_pDlg->m_commands.clear();
        QTest::keyClick(pButton, Qt::Key_Return);
        ASSERT_EVENTUALLY(!m_pDlg->m_commands.empty());
        EXPECT_EQ(m_pDlg->m_commands.size(), size_t(1));
        EXPECT_EQ(m_pDlg->m_commands[0], nId);
    }
    // Enter on a button of no command, and Escape, do nothing.
    m_pDlg->m_commands.clear();
    QTest::keyClick(m_pDlg->GetDlgItem(IDC_SOURCE_REFRESH), Qt::Key_Return);
    QTest::keyClick(m_pDlg->GetSourceList(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_pDlg->m_commands.empty());
    EXPECT_EQ(m_pFinished->count(), 0);
    EXPECT_TRUE(m_pDlg->isVisible());
}

TEST_F(MainWindowNavigationTest, ClosingAnEmptyCompilationTwiceAsksNothingAndEndsOnce)
{
    MessageBoxWatcher boxes;
    PostMessage(m_pDlg.get(), WM_CLOSE);
    PostMessage(m_pDlg.get(), WM_CLOSE);
    ASSERT_EVENTUALLY(m_pFinished->count() > 0);
    // The second close, posted behind the first, has been handled by now.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_pFinished->count(), 1);
    EXPECT_TRUE(boxes.m_texts.isEmpty());
}

TEST_F(MainWindowNavigationTest, TheViewButtonOfTheShownViewDoesNothing)
{
    CListCtrlEx1* pList = m_pDlg->GetSourceList();
    ASSERT_EQ(pList->GetView(), CListCtrlEx1::VIEW_THUMBNAIL);
    m_pDlg->m_commands.clear();
    Click(IDC_SOURCE_THUMBNAILS);
    QCoreApplication::processEvents();
    EXPECT_EQ(pList->GetView(), CListCtrlEx1::VIEW_THUMBNAIL);
    EXPECT_EQ(pList->GetItemCount(), 3);

    Click(IDC_SOURCE_REPORT);
    ASSERT_EVENTUALLY(pList->GetView() == CListCtrlEx1::VIEW_REPORT);
    // Changing the view may list the folder again, so the item count is read only once the fill is
    // over and the three folders are back.
    ASSERT_EVENTUALLY(Idle() && pList->GetItemCount() == 3);
    Click(IDC_SOURCE_REPORT);
    EXPECT_EQ(pList->GetView(), CListCtrlEx1::VIEW_REPORT);
}

TEST_F(MainWindowNavigationTest, TypedPathsGoWhereTheySay)
{
    MessageBoxWatcher boxes;
    TypePath(QStringLiteral("~"));
    EXPECT_EQ(m_pDlg->GetSourcePath(), m_home.path());
    TypePath(QStringLiteral("~/Pictures"));
    EXPECT_EQ(m_pDlg->GetSourcePath(), Pictures());
    // A trailing separator is dropped (a listing of /tmp itself would walk the whole of it).
    TypePath(Pictures("/C/"));
    EXPECT_EQ(m_pDlg->GetSourcePath(), Pictures("/C"));
    TypePath(QStringLiteral("Computer"));
    EXPECT_TRUE(m_pDlg->IsMyComputer());
    EXPECT_FALSE(m_pDlg->GetDlgItem(IDC_SOURCE_UP)->isEnabled());
    TypePath(Pictures("\\A\\"));
    EXPECT_EQ(m_pDlg->GetSourcePath(), Pictures("/A"));
    EXPECT_TRUE(boxes.m_texts.isEmpty());

    // A missing folder: string 131, nothing else changes.
    const int nCount = m_pDlg->GetSourceHistory().Count();
    TypePath(Pictures("/missing"));
    ASSERT_EVENTUALLY(!boxes.m_texts.isEmpty());
    EXPECT_EQ(boxes.m_texts, QStringList{os::LoadResString(IDS_INVALID_DIRECTORY)});
    EXPECT_EQ(m_pDlg->GetSourcePath(), Pictures("/A"));
    EXPECT_EQ(m_pDlg->GetSourceHistory().Count(), nCount);

    // The same path again adds nothing.
    TypePath(Pictures("/A/"));
    EXPECT_EQ(m_pDlg->GetSourceHistory().Count(), nCount);
    EXPECT_EQ(boxes.m_texts.size(), 1);
    // The edit field shows the current path again once it loses the focus.
    Activate();
    m_pDlg->GetSourceList()->setFocus();
    EXPECT_EVENTUALLY(m_pDlg->IsPathBarShown());
    EXPECT_EQ(m_pDlg->GetPathCombo()->currentText(), Pictures("/A"));
}

// The keyboard user's way: a click into the path bar's free space, the path typed into whatever
// took the focus, then Enter.
TEST_F(MainWindowNavigationTest, APathTypedIntoTheClickedPathBarOpensOnEnter)
{
    MessageBoxWatcher boxes;
    CPathNavBar* pBar = m_pDlg->GetPathBar();
    auto typeIntoBar = [&](const QString& strText)
    {
        Activate();
        ASSERT_EVENTUALLY(m_pDlg->IsPathBarShown());
        const QPoint ptFree(pBar->width() - 30, pBar->height() / 2);
        ASSERT_EQ(pBar->HitTestComponent(ptFree), -2);
        QTest::mouseClick(pBar, Qt::LeftButton, {}, ptFree);
        // The editable combo keeps the focus itself and hands the keys to its edit field.
        QComboBox* pCombo = m_pDlg->GetPathCombo();
        ASSERT_EVENTUALLY(pCombo->isVisible() &&
                          (QApplication::focusWidget() == pCombo ||
                           QApplication::focusWidget() == pCombo->lineEdit()));
        QTest::keyClicks(QApplication::focusWidget(), strText);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        ASSERT_EVENTUALLY(Idle());
        QCoreApplication::processEvents();
    };
    for (const char* pszFolder : {"/A", "/B", ""})
    {
        typeIntoBar(Pictures(pszFolder));
        EXPECT_EQ(m_pDlg->GetSourcePath().toStdString(), Pictures(pszFolder).toStdString());
        EXPECT_EQ(pBar->GetPath().toStdString(), Pictures(pszFolder).toStdString());
    }
    EXPECT_TRUE(boxes.m_texts.isEmpty());
    typeIntoBar(Pictures("/missing"));
    ASSERT_EVENTUALLY(!boxes.m_texts.isEmpty());
    EXPECT_EQ(boxes.m_texts, QStringList{os::LoadResString(IDS_INVALID_DIRECTORY)});
    EXPECT_EQ(m_pDlg->GetSourcePath().toStdString(), Pictures().toStdString());
}

TEST_F(MainWindowNavigationTest, EnterOnAFolderTileOpensIt)
{
    CListCtrlEx1* pList = m_pDlg->GetSourceList();
    ASSERT_EQ(pList->GetItemCount(), 3);
    int nB = -1;
    for (int i = 0; i < pList->GetItemCount(); ++i)
        nB = pList->GetEntry(i)->m_strName == QLatin1String("B") ? i : nB;
    ASSERT_GE(nB, 0);
    QTest::mouseClick(pList->viewport(), Qt::LeftButton, {}, pList->GetTileRect(nB).center());
    ASSERT_EQ(pList->GetSelection(), std::vector<int>{nB});
    ASSERT_TRUE(pList->hasFocus());
    QTest::keyClick(pList, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EVENTUALLY(Idle());
    EXPECT_EQ(m_pDlg->GetSourcePath().toStdString(), Pictures("/B").toStdString());
    EXPECT_EQ(m_pFinished->count(), 0);
}

TEST_F(MainWindowNavigationTest, BackToADeletedFolderShowsTheMessageAndStaysOneStepBack)
{
    MessageBoxWatcher boxes;
    TypePath(Pictures("/A"));
    TypePath(Pictures("/B"));
    // The entries are now Pictures, A and B at indexes 0, 1 and 2.
    ASSERT_EQ(m_pDlg->GetSourceHistory().CurrentIndex(), 2);
    ASSERT_TRUE(QDir(Pictures("/A")).removeRecursively());
    // The history steps from 2 to 1 before the folder proves to be gone, and it is not put back,
    // while the pane keeps showing B. That is why the next Back goes from 1 to 0 and reaches
    // Pictures instead of trying A again.
    Click(IDC_SOURCE_BACK);
    ASSERT_EVENTUALLY(!boxes.m_texts.isEmpty());
    EXPECT_EQ(boxes.m_texts, QStringList{os::LoadResString(IDS_INVALID_DIRECTORY)});
    EXPECT_EQ(m_pDlg->GetSourceHistory().CurrentIndex(), 1);
    EXPECT_EQ(m_pDlg->GetSourcePath(), Pictures("/B"));
    // One more step back reaches the start folder.
    Click(IDC_SOURCE_BACK);
    EXPECT_EQ(m_pDlg->GetSourcePath(), Pictures());
    EXPECT_FALSE(m_pDlg->GetDlgItem(IDC_SOURCE_BACK)->isEnabled());
    EXPECT_TRUE(m_pDlg->GetDlgItem(IDC_SOURCE_FORWARD)->isEnabled());
}

TEST_F(MainWindowNavigationTest, GoingSomewhereAfterBackDropsTheForwardEntries)
{
    TypePath(Pictures("/A"));
    TypePath(Pictures("/B"));
    Click(IDC_SOURCE_BACK);
    EXPECT_EQ(m_pDlg->GetSourcePath(), Pictures("/A"));
    EXPECT_TRUE(m_pDlg->GetDlgItem(IDC_SOURCE_FORWARD)->isEnabled());
    // Up counts as going to a new place. From index 1 of Pictures, A, B it drops B and appends the
    // parent, giving Pictures, A, Pictures. The history may thus hold one place twice, as long as
    // it is a separate visit.
    Click(IDC_SOURCE_UP);
    EXPECT_EQ(m_pDlg->GetSourcePath(), Pictures());
    EXPECT_EQ(m_pDlg->GetSourceHistory().Entries(),
              QStringList({Pictures(), Pictures("/A"), Pictures()}));
    EXPECT_FALSE(m_pDlg->GetDlgItem(IDC_SOURCE_FORWARD)->isEnabled());
}

TEST_F(MainWindowNavigationTest, TheComboNeverHoldsTheSameTextTwice)
{
    // Four moves, but two lead to places the combo already lists under their normalized text.
    // Entries keep the order of their first appearance and are not moved when visited again,
    // unlike the history, which records the visits.
    TypePath(Pictures("/A"));
    TypePath(Pictures("/B"));
    TypePath(Pictures("/A/"));
    TypePath(QStringLiteral("~/Pictures"));
    QStringList texts;
    for (int i = 0; i < m_pDlg->GetPathCombo()->count(); ++i)
        texts << m_pDlg->GetPathCombo()->itemText(i);
    EXPECT_EQ(texts, QStringList({Pictures(), Pictures("/A"), Pictures("/B")}));
}

TEST_F(MainWindowNavigationTest, APhotoCopiedIntoTheOpenFolderAppearsWithoutARefresh)
{
    ASSERT_EQ(m_pDlg->GetSourceList()->GetItemCount(), 3);
    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    // No command is sent after saving: the window has to notice the new file by itself, taking the
    // list from three folders to four items.
    ASSERT_TRUE(photo.save(Pictures("/new.jpg"), "JPEG"));
    EXPECT_EVENTUALLY(m_pDlg->GetSourceList()->GetItemCount() == 4);
}

} // namespace
