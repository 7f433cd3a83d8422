// Checking the disc in the writer and restoring files from it, from the main window on an
// emulated DVD+RW of two sessions, through the window's own controls: the disc menu and the
// compilation's context menu, the folder chooser, the progress dialogs, the conflict dialog and
// the note.

#include "CLumarchDlg.h"
#include "brenix/Brenix.h"
#include "brenix/EmulatedWriters.h"
#include "controls/CListCtrlEx1.h"
#include "controls/CMsgDlg.h"
#include "controls/CPngButtonWord.h"
#include "controls/ListEntry.h"
#include "disc/CDiscCheckDlg.h"
#include "disc/CFileConflictDlg.h"
#include "disc/CReadSpeedPlot.h"
#include "disc/CRestoreDlg.h"
#include "engine/EngineTestSupport.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"
#include "EventWait.h"
#include "MainWindowProgram.h"
#include "MenuChoice.h"

#include "CCheckBoxEx.h"
#include "CMenuEx.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QtEndian>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{

using namespace enginetest;

// Answers the folder chooser with the folder, the conflict dialog by the button asked
// for, and the note by OK, keeping what they showed.
class ModalAnswers
{
public:
    ModalAnswers(QString strFolder, UINT nConflictButton)
        : m_strFolder(std::move(strFolder)), m_nConflictButton(nConflictButton)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_timer.start(20);
    }

    QStringList m_notes;
    QStringList m_questions; // the boxes the folder chooser put up
    QStringList m_conflicts; // the file names the conflict dialog showed on both sides
    QStringList m_conflictTitles;
    int m_nChoosers = 0;
    // The chooser's questions are answered by this button (Yes); a chooser still open after
    // its folder was given is cancelled with Escape.
    UINT m_nQuestionButton = IDOK;

private:
    void Tick()
    {
        QWidget* pModal = QApplication::activeModalWidget();
        if (!pModal || !pModal->isVisible())
            return;
        if (auto* pChooser = qobject_cast<QFileDialog*>(pModal))
        {
            if (m_pChooser == pChooser)
            {
                QTest::keyClick(pChooser, Qt::Key_Escape);
                return;
            }
            m_pChooser = pChooser;
            ++m_nChoosers;
            auto* pEdit = pChooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(pEdit, nullptr);
            // Pasted rather than typed: a typed path opens the completer, whose pick Return
            // would take instead.
            pEdit->setText(m_strFolder);
            // Pressed once this tick is over: the chooser may put up a question of its own,
            // which a later tick answers.
            QTimer::singleShot(0, pEdit, [pEdit] { QTest::keyClick(pEdit, Qt::Key_Return); });
        }
        else if (auto* pConflict = qobject_cast<CFileConflictDlg*>(pModal))
        {
            m_conflicts << pConflict->GetText(IDC_CONFLICT_NEW_NAME)->text() + QLatin1Char('|') +
                               pConflict->GetText(IDC_CONFLICT_OLD_FOLDER)->toolTip();
            m_conflictTitles << pConflict->GetText(IDC_CONFLICT_OLD_TITLE)->text();
            QTest::mouseClick(pConflict->GetButton(m_nConflictButton), Qt::LeftButton);
        }
        else if (auto* pBox = qobject_cast<CMsgDlg*>(pModal);
                 pBox && qobject_cast<QFileDialog*>(pBox->parentWidget()))
        {
            m_questions << pBox->GetMessageLabel()->text();
            QTest::mouseClick(pBox->GetButton(m_nQuestionButton), Qt::LeftButton);
        }
        else if (auto* pRefusal = qobject_cast<QMessageBox*>(pModal))
        {
            // Qt's own refusal of the chooser ("Directory not found").
            m_questions << pRefusal->text();
            QTest::keyClick(pRefusal, Qt::Key_Escape);
        }
        else if (auto* pBox = qobject_cast<CMsgDlg*>(pModal))
        {
            m_notes << pBox->GetMessageLabel()->text();
            QTest::mouseClick(pBox->GetButton(IDOK), Qt::LeftButton);
        }
    }

    QString m_strFolder;
    UINT m_nConflictButton;
    QTimer m_timer;
    const QWidget* m_pChooser = nullptr;
};

// Follows the check dialog while it is open (the test itself waits under its modal loop):
// cancels it on sight when asked, reads its result, ticks "Show all files" and reads again,
// then closes it.
class CheckWatcher
{
public:
    explicit CheckWatcher(QWidget* pMain, bool bCancel = false) : m_pMain(pMain), m_bCancel(bCancel)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_timer.start(20);
    }

    bool m_bClosed = false;
    bool m_bWasWorking = false;
    bool m_bEjectWhileOpen = true;
    int m_nResult = -1;
    bool m_bCancelled = false;
    int m_nBar = -1;
    int m_nShowAll = -1;
    size_t m_nStretches = 0;
    QString m_strHeadline;
    QString m_strCounts;
    QStringList m_rows;
    QStringList m_allRows;
    // The layout in each phase: the space below the lowest shown control, the labels whose line
    // does not fit, and in the result view whether the window's shape covers all of it.
    int m_nWorkingSlack = -1;
    bool m_bListShownWhileWorking = false;
    int m_nResultSlack = -1;
    bool m_bShapeCoversResult = false;
    QStringList m_clipped;

private:
    static int Slack(const QWidget* pDlg)
    {
        int nBottom = 0;
        for (const QWidget* pChild :
             pDlg->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        {
            if (!pChild->isWindow() && pChild->isVisible())
                nBottom = std::max(nBottom, pChild->geometry().bottom() + 1);
        }
        return pDlg->height() - nBottom;
    }
    void NoteClipped(const QWidget* pDlg)
    {
        for (const QLabel* pLabel : pDlg->findChildren<QLabel*>())
        {
            if (pLabel->isVisible() && !pLabel->text().isEmpty() && !pLabel->wordWrap() &&
                pLabel->height() < pLabel->fontMetrics().height() &&
                !m_clipped.contains(pLabel->text()))
                m_clipped << pLabel->text();
        }
    }
    static QStringList Rows(const CDiscCheckDlg* pCheck)
    {
        QStringList rows;
        const QTreeWidget* pList = pCheck->GetFileList();
        for (int i = 0; i < pList->topLevelItemCount(); ++i)
        {
            const QTreeWidgetItem* pItem = pList->topLevelItem(i);
            rows << pItem->text(CDiscCheckDlg::COL_FILE) + QLatin1Char(' ') +
                        pItem->text(CDiscCheckDlg::COL_SESSION) + QLatin1Char(' ') +
                        pItem->text(CDiscCheckDlg::COL_STATE);
        }
        return rows;
    }
    void Tick()
    {
        auto* pCheck = qobject_cast<CDiscCheckDlg*>(QApplication::activeModalWidget());
        if (!pCheck || !pCheck->isVisible() || m_bClosed)
            return;
        m_bEjectWhileOpen =
            m_bEjectWhileOpen &&
            m_pMain->findChild<QWidget*>(QStringLiteral("ctrl_%1").arg(IDC_EJECT))->isEnabled();
        NoteClipped(pCheck);
        if (pCheck->IsWorking())
        {
            m_bWasWorking = true;
            m_nWorkingSlack = Slack(pCheck);
            m_bListShownWhileWorking |= pCheck->GetFileList()->isVisible();
            if (m_bCancel && pCheck->GetCancel()->isEnabled())
                QTest::mouseClick(pCheck->GetCancel(), Qt::LeftButton);
            return;
        }
        if (!pCheck->GetClose()->isVisible())
            return;
        m_nResultSlack = Slack(pCheck);
        m_bShapeCoversResult = pCheck->mask().boundingRect() == pCheck->rect();
        m_nResult = pCheck->GetRunResult();
        m_bCancelled = pCheck->GetResult().bCancelled;
        m_nBar = pCheck->GetBar()->value();
        m_nShowAll = pCheck->GetShowAll()->GetSate();
        m_nStretches = pCheck->GetPlot()->GetStretches().size();
        m_strHeadline = pCheck->GetHeadline()->text();
        m_strCounts = pCheck->GetCounts()->text();
        m_rows = Rows(pCheck);
        QTest::mouseClick(pCheck->GetShowAll(), Qt::LeftButton);
        m_allRows = Rows(pCheck);
        m_bClosed = true;
        QTest::mouseClick(pCheck->GetClose(), Qt::LeftButton);
    }

    QWidget* m_pMain;
    bool m_bCancel;
    QTimer m_timer;
};

class DiscCheckRestoreTest : public MainWindowProgram
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MainWindowProgram::SetUp());
        ASSERT_TRUE(QDir().mkpath(Home("/Pictures")));
        ASSERT_TRUE(QDir().mkpath(Home("/discs")));
    }
    void TearDown() override
    {
        m_pDlg.reset();
        if (m_bEngine)
            brenix::Deinit();
        qunsetenv(brenix::kEmulatedWritersVariable);
        MainWindowProgram::TearDown();
    }

    QString Image() const { return Home("/discs/disc.img"); }
    QString Source(const QString& strRel) const { return Home("/src/") + strRel; }

    // The engine on one emulated DVD+RW with two sessions burned on it: "first/" with a.jpg and
    // b.jpg, then "second/" with c.jpg (of nBigBytes). With nSpeedKiB the writer is started
    // again at that read speed once the disc is burned.
    void BurnTwoSessions(DWORD nSpeedKiB = 0, qsizetype nBigBytes = 300000)
    {
        ASSERT_NO_FATAL_FAILURE(StartEngine(0));
        WriteFile(Source(QStringLiteral("first/a.jpg")), Noise(120000, 51));
        WriteFile(Source(QStringLiteral("first/b.jpg")), Noise(7000, 52));
        auto pRoot = MakeRoot();
        AddLocal(pRoot.get(), Source(QStringLiteral("first")));
        ASSERT_EQ(Burn(m_dev, pRoot.get(), QStringLiteral("first")), brenix::BX_OK);
        pRoot->SetOnDisc(true, true);
        WriteFile(Source(QStringLiteral("second/c.jpg")), Noise(nBigBytes, 53));
        AddLocal(pRoot.get(), Source(QStringLiteral("second")));
        ASSERT_EQ(Burn(m_dev, pRoot.get(), QStringLiteral("second")), brenix::BX_OK);
        if (nSpeedKiB != 0)
        {
            brenix::Deinit();
            m_bEngine = false;
            ASSERT_NO_FATAL_FAILURE(StartEngine(nSpeedKiB));
        }
    }
    void StartEngine(DWORD nSpeedKiB)
    {
        QString strEntry = QStringLiteral("disc=%1,profile=0x1A,capacity=134217728").arg(Image());
        if (nSpeedKiB != 0)
            strEntry += QStringLiteral(",speed=%1").arg(nSpeedKiB);
        qputenv(brenix::kEmulatedWritersVariable, strEntry.toUtf8());
        ASSERT_EQ(brenix::Init(brenix::BX_INIT_EMULATED_ONLY, nullptr), brenix::BX_OK);
        m_bEngine = true;
        ASSERT_EQ(brenix::GetDeviceCount(), 1);
        m_dev = brenix::GetDevice(0);
    }
    // Flips one byte in the middle of a file's data on the disc.
    void FlipByteOf(const QString& strDiscFile)
    {
        DiscRead read = Explore(m_dev);
        ASSERT_EQ(read.nResult, 0);
        ASSERT_EQ(read.files.count(strDiscFile), 1u) << strDiscFile.toStdString();
        const CFileNode* pNode = read.files.at(strDiscFile);
        const qint64 nAt = qint64(pNode->m_nLocation) * 2048 + qint64(pNode->GetSize() / 2);
        read = DiscRead();
        QFile image(Image());
        ASSERT_TRUE(image.open(QIODevice::ReadWrite));
        ASSERT_TRUE(image.seek(nAt));
        char ch = 0;
        ASSERT_TRUE(image.getChar(&ch));
        ASSERT_TRUE(image.seek(nAt));
        ASSERT_TRUE(image.putChar(static_cast<char>(ch ^ 0x01)));
    }
    void Open()
    {
        m_pDlg = std::make_unique<CLumarchDlg>(&m_images);
        m_pDlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pDlg.get()));
        ASSERT_NO_FATAL_FAILURE(Settle());
        ASSERT_EVENTUALLY(m_pDlg->GetDiscStatus().m_bDiscLoaded);
        ASSERT_NO_FATAL_FAILURE(Settle());
    }
    bool Idle() const
    {
        return !m_pDlg->IsCheckingPlace() && !m_pDlg->IsSourceFilling() &&
               !m_pDlg->IsDestFilling() && !m_pDlg->IsDiscLoading();
    }
    void Settle()
    {
        QCoreApplication::processEvents();
        ASSERT_EVENTUALLY(Idle());
        QCoreApplication::processEvents();
        ASSERT_EVENTUALLY(Idle());
    }
    CListCtrlEx1* Dest() const { return m_pDlg->GetDestList(); }
    int IndexOf(const QString& strName) const
    {
        for (int i = 0; i < Dest()->GetItemCount(); ++i)
            if (Dest()->GetEntry(i)->m_strName == strName)
                return i;
        return -1;
    }
    // Chooses a command of the disc menu beside the writers; false when it is not offered or
    // greyed.
    bool DiscMenu(UINT nCommand)
    {
        QWidget* pEdit = m_pDlg->GetDlgItem(IDC_DISC_MENU);
        if (!QTest::qWaitFor([&] { return pEdit->isEnabled(); }, 2000))
            return false;
        MenuChoice choice(nCommand);
        QTest::mouseClick(pEdit, Qt::LeftButton);
        return QTest::qWaitFor([&] { return choice.m_bChosen; }, 1000);
    }
    // Selects the destination tile of that name by a click on its picture.
    void SelectTile(const QString& strName)
    {
        ASSERT_EVENTUALLY(IndexOf(strName) >= 0) << strName.toStdString();
        const int nItem = IndexOf(strName);
        Dest()->EnsureVisible(nItem);
        QTest::mouseClick(Dest()->viewport(), Qt::LeftButton, {},
                          Dest()->GetItemBounds(nItem).center());
        ASSERT_EVENTUALLY(Dest()->GetSelection() == std::vector<int>{nItem});
    }
    // Runs Check Disc from the Edit menu; the watcher reads the dialog and closes it.
    void RunCheck(CheckWatcher& watcher)
    {
        ASSERT_TRUE(DiscMenu(ID_EDIT_CHECK_DISC));
        ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.m_bClosed; }, 30000));
        ASSERT_EVENTUALLY(QApplication::activeModalWidget() == nullptr);
        ASSERT_NO_FATAL_FAILURE(Settle());
    }
    // Restores the selected entries into strFolder, the conflict dialog answered with
    // nConflictButton; the note's text.
    QString Restore(const QString& strFolder, ModalAnswers& answers)
    {
        const qsizetype nNotes = answers.m_notes.size();
        EXPECT_TRUE(DiscMenu(ID_EDIT_RESTORE));
        EXPECT_TRUE(QTest::qWaitFor([&] { return answers.m_notes.size() > nNotes; }, 30000))
            << "no note after restoring into " << strFolder.toStdString();
        Settle();
        return answers.m_notes.value(nNotes);
    }

    bool m_bEngine = false;
    brenix::BX_DEVICE_TYPE m_dev = -1;
    std::unique_ptr<CLumarchDlg> m_pDlg;
};

TEST_F(DiscCheckRestoreTest, ATwoSessionDiscChecksGoodWithEveryFileListed)
{
    ASSERT_NO_FATAL_FAILURE(BurnTwoSessions());
    ASSERT_NO_FATAL_FAILURE(Open());
    CheckWatcher watcher(m_pDlg.get());
    ASSERT_NO_FATAL_FAILURE(RunCheck(watcher));
    EXPECT_EQ(watcher.m_nResult, 0);
    EXPECT_EQ(watcher.m_strHeadline, os::LoadResString(IDS_CHECK_ALL_GOOD));
    EXPECT_EQ(watcher.m_strCounts,
              QStringLiteral("Good: 3   Changed: 0   Unreadable: 0   Without checksum: 0"));
    EXPECT_EQ(watcher.m_nBar, 100);
    // Nothing in trouble: the list shows every file with its session.
    EXPECT_EQ(watcher.m_nShowAll, 1);
    EXPECT_EQ(watcher.m_rows,
              (QStringList{"/first/a.jpg 1 Good", "/first/b.jpg 1 Good", "/second/c.jpg 2 Good"}));
    EXPECT_GT(watcher.m_nStretches, 0u);
    // While it was open the disc stayed in: Eject waited, and is back now.
    EXPECT_FALSE(watcher.m_bEjectWhileOpen);
    EXPECT_TRUE(m_pDlg->GetDlgItem(IDC_EJECT)->isEnabled());
}

TEST_F(DiscCheckRestoreTest, AFlippedByteNamesTheFileAsChanged)
{
    ASSERT_NO_FATAL_FAILURE(BurnTwoSessions());
    ASSERT_NO_FATAL_FAILURE(FlipByteOf(QStringLiteral("second/c.jpg")));
    ASSERT_NO_FATAL_FAILURE(Open());
    CheckWatcher watcher(m_pDlg.get());
    ASSERT_NO_FATAL_FAILURE(RunCheck(watcher));
    EXPECT_EQ(watcher.m_strHeadline, os::LoadResString(IDS_CHECK_PROBLEMS));
    EXPECT_EQ(watcher.m_rows, QStringList{"/second/c.jpg 2 Changed"});
    // "Show all files" adds the good ones below it.
    EXPECT_EQ(watcher.m_allRows, (QStringList{"/second/c.jpg 2 Changed", "/first/a.jpg 1 Good",
                                              "/first/b.jpg 1 Good"}));
}

TEST_F(DiscCheckRestoreTest, ABrokenSessionHeadMakesTheDiscNotGoodAndItsFilesStayRestorable)
{
    // "CD001" of one session's volume descriptor becomes "C\xC4001". The disc still loads
    // through the newest head's copy at block 0, which shows every file.
    struct Case
    {
        size_t nBroken;    // 0-based session whose head is broken
        QString strCounts; // what the counts line holds after the counts
    };
    const Case cases[] = {
        // The first session is lost; the newest tree still lists its files, and each is good.
        {0,
         os::LoadResString(IDS_CHECK_DAMAGED) +
             QStringLiteral(
                 "\nSessions that could not be read, so their files were not checked: 1 (32-127)")},
        // The newest tree is read through the copy, as the window reads it.
        {1, os::LoadResString(IDS_CHECK_DAMAGED)},
    };
    for (const Case& one : cases)
    {
        SCOPED_TRACE(one.nBroken);
        ASSERT_NO_FATAL_FAILURE(BurnTwoSessions());
        brenix::DISC_FULL_INFO info;
        ASSERT_EQ(brenix::GetDiscInfo(m_dev, info), brenix::BX_OK);
        ASSERT_EQ(info.sessions.size(), 2u);
        {
            QFile image(Image());
            ASSERT_TRUE(image.open(QIODevice::ReadWrite));
            ASSERT_TRUE(image.seek((qint64(info.sessions[one.nBroken].dwStart) + 16) * 2048 + 2));
            ASSERT_TRUE(image.putChar('\xC4'));
        }
        ASSERT_NO_FATAL_FAILURE(Open());
        CheckWatcher watcher(m_pDlg.get());
        ASSERT_NO_FATAL_FAILURE(RunCheck(watcher));
        EXPECT_EQ(watcher.m_nResult, 0);
        EXPECT_EQ(watcher.m_strHeadline, os::LoadResString(IDS_CHECK_PROBLEMS));
        EXPECT_EQ(watcher.m_strCounts,
                  QStringLiteral("Good: 3   Changed: 0   Unreadable: 0   Without checksum: 0\n") +
                      one.strCounts);
        EXPECT_EQ(watcher.m_allRows, (QStringList{"/first/a.jpg 1 Good", "/first/b.jpg 1 Good",
                                                  "/second/c.jpg 2 Good"}));
        // What the window shows of the disc can be restored.
        const QString strTarget = Home("/restored-") + QString::number(one.nBroken);
        ASSERT_TRUE(QDir().mkpath(strTarget));
        ASSERT_NO_FATAL_FAILURE(SelectTile(QStringLiteral("second")));
        ModalAnswers answers(strTarget, IDC_CONFLICT_SKIP);
        EXPECT_EQ(Restore(strTarget, answers), QStringLiteral("Files restored: 1. Skipped: 0."));
        EXPECT_EQ(ReadAll(strTarget + QStringLiteral("/second/c.jpg")),
                  ReadAll(Source(QStringLiteral("second/c.jpg"))));
        m_pDlg.reset();
        brenix::Deinit();
        m_bEngine = false;
        QFile::remove(Image());
    }
}

TEST_F(DiscCheckRestoreTest, ADiscWhoseNewestTreeLeadsBackIntoItselfSaysItsFileSystemIsDamaged)
{
    ASSERT_NO_FATAL_FAILURE(BurnTwoSessions());
    {
        // The newest root's record of "second" made to point at that root.
        QFile image(Image());
        ASSERT_TRUE(image.open(QIODevice::ReadWrite));
        ASSERT_TRUE(image.seek(16 * 2048 + 158));
        const QByteArray rootAt = image.read(4);
        const quint32 nRoot = qFromLittleEndian<quint32>(rootAt.constData());
        ASSERT_TRUE(image.seek(qint64(nRoot) * 2048));
        const QByteArray root = image.read(2048);
        const qsizetype nName = root.indexOf(QByteArray("\x06SECOND", 7));
        ASSERT_GT(nName, 32);
        const qint64 nRecord = qint64(nRoot) * 2048 + nName - 32;
        QByteArray extent(8, 0);
        qToLittleEndian(nRoot, extent.data());
        qToBigEndian(nRoot, extent.data() + 4);
        ASSERT_TRUE(image.seek(nRecord + 2));
        ASSERT_EQ(image.write(extent), 8);
    }
    ModalAnswers answers(QString(), IDOK);
    m_pDlg = std::make_unique<CLumarchDlg>(&m_images);
    m_pDlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pDlg.get()));
    ASSERT_NO_FATAL_FAILURE(Settle());
    ASSERT_EVENTUALLY(m_pDlg->GetDiscStatus().m_bDiscUnreadable);
    ASSERT_NO_FATAL_FAILURE(Settle());
    // Nothing of the disc can be listed: the window says why instead of showing an empty disc.
    EXPECT_EQ(answers.m_notes, QStringList{os::LoadResString(IDS_DISC_TREE_DAMAGED)});
    EXPECT_EQ(Dest()->GetItemCount(), 0);
    EXPECT_TRUE(m_pDlg->GetDiscStatus().m_bDiscDamaged);
    // Check Disc still reads the first session and names the second.
    CheckWatcher watcher(m_pDlg.get());
    ASSERT_NO_FATAL_FAILURE(RunCheck(watcher));
    EXPECT_EQ(watcher.m_strHeadline, os::LoadResString(IDS_CHECK_PROBLEMS));
    EXPECT_TRUE(watcher.m_strCounts.startsWith(QStringLiteral("Good: 2   Changed: 0")))
        << watcher.m_strCounts.toStdString();
    EXPECT_TRUE(watcher.m_strCounts.contains(QStringLiteral("not checked: 2 (128-")))
        << watcher.m_strCounts.toStdString();
    EXPECT_EQ(watcher.m_allRows, (QStringList{"/first/a.jpg 1 Good", "/first/b.jpg 1 Good"}));
}

TEST_F(DiscCheckRestoreTest, CancelStopsTheCheckAndShowsWhatWasChecked)
{
    // A slow drive: 4 MB at 1 MiB/s.
    ASSERT_NO_FATAL_FAILURE(BurnTwoSessions(1024, 4 * 1024 * 1024));
    ASSERT_NO_FATAL_FAILURE(Open());
    CheckWatcher watcher(m_pDlg.get(), true);
    ASSERT_NO_FATAL_FAILURE(RunCheck(watcher));
    EXPECT_TRUE(watcher.m_bWasWorking);
    EXPECT_EQ(watcher.m_strHeadline, os::LoadResString(IDS_CHECK_CANCELLED));
    EXPECT_TRUE(watcher.m_bCancelled || watcher.m_nResult == brenix::BX_ABORTED);
    EXPECT_LT(watcher.m_nBar, 100);
    // While it read, the window held the progress only, Cancel near its bottom; the result grew
    // it to the full view with its shape remade, Close near the new bottom; no label cut its
    // line short in either.
    EXPECT_FALSE(watcher.m_bListShownWhileWorking);
    EXPECT_GE(watcher.m_nWorkingSlack, 0);
    EXPECT_LT(watcher.m_nWorkingSlack, 20);
    EXPECT_GE(watcher.m_nResultSlack, 0);
    EXPECT_LT(watcher.m_nResultSlack, 20);
    EXPECT_TRUE(watcher.m_bShapeCoversResult);
    EXPECT_TRUE(watcher.m_clipped.isEmpty())
        << watcher.m_clipped.join(QStringLiteral(", ")).toStdString();
}

TEST_F(DiscCheckRestoreTest, RestoringAFolderGivesItsFilesByteForByteWithTheirDates)
{
    ASSERT_NO_FATAL_FAILURE(BurnTwoSessions());
    ASSERT_NO_FATAL_FAILURE(Open());
    const QString strTarget = Home("/restored");
    ASSERT_TRUE(QDir().mkpath(strTarget));
    // Restore is offered once an entry of the disc is selected.
    EXPECT_FALSE(DiscMenu(ID_EDIT_RESTORE));
    ASSERT_NO_FATAL_FAILURE(SelectTile(QStringLiteral("first")));
    ModalAnswers answers(strTarget, IDC_CONFLICT_SKIP);
    const QString strNote = Restore(strTarget, answers);
    EXPECT_EQ(answers.m_nChoosers, 1);
    EXPECT_TRUE(answers.m_conflicts.isEmpty());
    EXPECT_EQ(strNote, QStringLiteral("Files restored: 2. Skipped: 0."));
    for (const char* pszFile : {"first/a.jpg", "first/b.jpg"})
    {
        const QString strCopy = strTarget + QLatin1Char('/') + QLatin1String(pszFile);
        const QString strOriginal = Source(QLatin1String(pszFile));
        EXPECT_EQ(ReadAll(strCopy), ReadAll(strOriginal)) << pszFile;
        // The disc keeps whole seconds.
        EXPECT_EQ(QFileInfo(strCopy).lastModified().toSecsSinceEpoch(),
                  QFileInfo(strOriginal).lastModified().toSecsSinceEpoch())
            << pszFile;
    }
    EXPECT_FALSE(QFileInfo::exists(strTarget + QStringLiteral("/second"))) << "not chosen";
}

// A folder typed into the chooser that does not exist yet is made there once the user agrees,
// and the files go into it; declined, nothing is made and nothing restored.
TEST_F(DiscCheckRestoreTest, TheChooserMakesAFolderThatDoesNotExistYet)
{
    ASSERT_NO_FATAL_FAILURE(BurnTwoSessions());
    ASSERT_NO_FATAL_FAILURE(Open());
    const QString strTarget = Home("/restored/new one");
    ASSERT_NO_FATAL_FAILURE(SelectTile(QStringLiteral("first")));
    {
        ModalAnswers answers(strTarget, IDC_CONFLICT_SKIP);
        answers.m_nQuestionButton = IDCANCEL;
        ASSERT_TRUE(DiscMenu(ID_EDIT_RESTORE));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !answers.m_questions.isEmpty() && !QApplication::activeModalWidget(); },
            10000));
        EXPECT_TRUE(answers.m_notes.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(Home("/restored")));
    }
    ASSERT_NO_FATAL_FAILURE(Settle());
    ModalAnswers answers(strTarget, IDC_CONFLICT_SKIP);
    const QString strNote = Restore(strTarget, answers);
    EXPECT_EQ(answers.m_questions.join(QLatin1Char('|')).toStdString(),
              QStringLiteral("The folder %1 does not exist. Do you want to create it?")
                  .arg(strTarget)
                  .toStdString());
    EXPECT_EQ(strNote, QStringLiteral("Files restored: 2. Skipped: 0."));
    EXPECT_EQ(ReadAll(strTarget + QStringLiteral("/first/b.jpg")),
              ReadAll(Source(QStringLiteral("first/b.jpg"))));
}

// A right click on an entry of the disc offers the disc's commands and nothing else.
TEST_F(DiscCheckRestoreTest, TheContextMenuOfADiscEntryOffersTheDiscCommands)
{
    ASSERT_NO_FATAL_FAILURE(BurnTwoSessions());
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_EVENTUALLY(IndexOf(QStringLiteral("second")) >= 0);
    const int nItem = IndexOf(QStringLiteral("second"));
    MenuChoice menu(0);
    // The right button's press as the window system reports it: a context menu event there.
    const QPoint pt = Dest()->GetItemBounds(nItem).center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, pt, Dest()->viewport()->mapToGlobal(pt));
    QApplication::sendEvent(Dest()->viewport(), &click);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.m_bSeen; }, 2000));
    EXPECT_EQ(menu.m_offered, (std::vector<std::pair<UINT, bool>>{{ID_EDIT_ERASE_DISC, true},
                                                                  {ID_EDIT_CHECK_DISC, true},
                                                                  {ID_EDIT_RESTORE, true},
                                                                  {ID_EDIT_DISC_LIBRARY, true}}));
    EXPECT_EQ(Dest()->GetSelection(), std::vector<int>{nItem}) << "the clicked entry is chosen";
}

TEST_F(DiscCheckRestoreTest, RestoringOntoAnExistingFileAsksFirstAndSkipKeepsIt)
{
    ASSERT_NO_FATAL_FAILURE(BurnTwoSessions());
    ASSERT_NO_FATAL_FAILURE(Open());
    const QString strTarget = Home("/restored");
    const QByteArray mine("the user's own a.jpg");
    WriteFile(strTarget + QStringLiteral("/first/a.jpg"), mine);
    ASSERT_NO_FATAL_FAILURE(SelectTile(QStringLiteral("first")));
    ModalAnswers answers(strTarget, IDC_CONFLICT_SKIP);
    const QString strNote = Restore(strTarget, answers);
    ASSERT_EQ(answers.m_conflicts.size(), 1);
    EXPECT_EQ(answers.m_conflicts.first(), QStringLiteral("a.jpg|") + strTarget + "/first");
    EXPECT_EQ(answers.m_conflictTitles.first(), os::LoadResString(IDS_RESTORE_CONFLICT_LOCAL));
    EXPECT_EQ(strNote, QStringLiteral("Files restored: 1. Skipped: 1."));
    EXPECT_EQ(ReadAll(strTarget + QStringLiteral("/first/a.jpg")), mine);
    EXPECT_EQ(ReadAll(strTarget + QStringLiteral("/first/b.jpg")),
              ReadAll(Source(QStringLiteral("first/b.jpg"))));
}

} // namespace

TEST_F(DiscCheckRestoreTest, ChoosingAnotherWriterTakesTheOldDiscsEntriesOffAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(BurnTwoSessions());
    brenix::Deinit();
    m_bEngine = false;
    const QString strSpec =
        QStringLiteral("disc=%1,profile=0x1A,capacity=134217728;other=%2,profile=0x1A,"
                       "capacity=134217728")
            .arg(Image(), Home("/discs/other.img"));
    qputenv(brenix::kEmulatedWritersVariable, strSpec.toUtf8());
    ASSERT_EQ(brenix::Init(brenix::BX_INIT_EMULATED_ONLY, nullptr), brenix::BX_OK);
    m_bEngine = true;
    ASSERT_EQ(brenix::GetDeviceCount(), 2);
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_GE(IndexOf(QStringLiteral("first")), 0);
    auto* pCombo = qobject_cast<QComboBox*>(m_pDlg->GetDlgItem(IDC_WRITER_LIST));
    ASSERT_NE(pCombo, nullptr);
    ASSERT_EQ(pCombo->count(), 2);
    ASSERT_EQ(pCombo->currentIndex(), 0);
    pCombo->setFocus();
    QTest::keyClick(pCombo, Qt::Key_Down);
    ASSERT_EQ(pCombo->currentIndex(), 1);
    // The old disc's entries are gone from the compilation: no tile may stand for them while
    // the other writer's disc is read.
    EXPECT_EQ(IndexOf(QStringLiteral("first")), -1);
    EXPECT_EQ(IndexOf(QStringLiteral("second")), -1);
    ASSERT_NO_FATAL_FAILURE(Settle());
    EXPECT_EQ(IndexOf(QStringLiteral("first")), -1);
}
