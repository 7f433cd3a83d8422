// The disc menu of the main window on an emulated DVD+RW holding one session labelled "Summer":
// its button beside the writers and the compilation's context menu offer Erase, Check and
// Restore, the Select menu keeps only its selection commands, and Erase asks first with a
// warning that names the disc, whose default is Cancel.

#include "CEraseWarningDlg.h"
#include "CLumarchDlg.h"
#include "brenix/Brenix.h"
#include "brenix/EmulatedWriters.h"
#include "controls/CListCtrlEx1.h"
#include "controls/CPngButtonWord.h"
#include "controls/ListEntry.h"
#include "disc/CDiscCheckDlg.h"
#include "disc/CEraseDlg.h"
#include "engine/EngineTestSupport.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"
#include "EventWait.h"
#include "MainWindowProgram.h"
#include "MenuChoice.h"
#include "ShownWidgets.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace
{

using namespace enginetest;
using Offered = std::vector<std::pair<UINT, bool>>;

// Follows the modal windows that open over the main window: the erase warning is read and
// answered by its Enter key or its Erase button, any other is recorded and closed with Escape
// (the erase dialog is left to end by itself).
class ModalWatch
{
public:
    explicit ModalWatch(bool bEraseByButton) : m_bEraseByButton(bEraseByButton)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_timer.start(20);
    }

    QString m_strWarning;
    QString m_strVerb; // the warning's first button
    bool m_bCancelFocused = false;
    bool m_bWarningDone = false;
    QStringList m_closed; // class names of the other windows closed
    int m_nErases = 0;

private:
    void Tick()
    {
        QWidget* pModal = QApplication::activeModalWidget();
        if (!pModal || !pModal->isVisible())
            return;
        if (auto* pWarning = qobject_cast<CEraseWarningDlg*>(pModal))
        {
            if (m_bWarningDone)
                return;
            m_bWarningDone = true;
            m_strWarning = pWarning->GetMessageLabel()->text();
            m_strVerb = pWarning->GetButton(IDOK)->text();
            m_bCancelFocused = pWarning->GetButton(IDCANCEL)->hasFocus();
            if (m_bEraseByButton)
                QTest::mouseClick(pWarning->GetButton(IDOK), Qt::LeftButton);
            else
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        else if (qobject_cast<CEraseDlg*>(pModal))
        {
        }
        else
        {
            if (std::exchange(m_pLast, pModal) != pModal)
                m_closed << QString::fromLatin1(pModal->metaObject()->className());
            QTest::keyClick(pModal, Qt::Key_Escape);
        }
    }

    bool m_bEraseByButton;
    QTimer m_timer;
    const QWidget* m_pLast = nullptr;
    ShownWidgets m_shown{[this](QWidget* pWidget)
                         {
                             if (qobject_cast<CEraseDlg*>(pWidget))
                                 ++m_nErases;
                         }};
};

class DiscMenuTest : public MainWindowProgram
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MainWindowProgram::SetUp());
        ASSERT_TRUE(QDir().mkpath(Home("/Pictures")));
        ASSERT_TRUE(QDir().mkpath(Home("/discs")));
        const QString strEntry =
            QStringLiteral("disc=%1,profile=0x1A,capacity=134217728").arg(Home("/discs/disc.img"));
        qputenv(brenix::kEmulatedWritersVariable, strEntry.toUtf8());
        ASSERT_EQ(brenix::Init(brenix::BX_INIT_EMULATED_ONLY, nullptr), brenix::BX_OK);
        m_bEngine = true;
        ASSERT_EQ(brenix::GetDeviceCount(), 1);
        WriteFile(Home("/src/trip/a.jpg"), Noise(60000, 7));
        auto pRoot = MakeRoot();
        AddLocal(pRoot.get(), Home("/src/trip"));
        ASSERT_EQ(Burn(brenix::GetDevice(0), pRoot.get(), QStringLiteral("Summer")), brenix::BX_OK);
        m_pDlg = std::make_unique<CLumarchDlg>(&m_images);
        m_pDlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pDlg.get()));
        ASSERT_EVENTUALLY(m_pDlg->GetDiscStatus().m_bDiscLoaded && Idle());
        ASSERT_EVENTUALLY(IndexOf(QStringLiteral("trip")) >= 0);
    }
    void TearDown() override
    {
        m_pDlg.reset();
        if (m_bEngine)
            brenix::Deinit();
        qunsetenv(brenix::kEmulatedWritersVariable);
        MainWindowProgram::TearDown();
    }

    bool Idle() const
    {
        return !m_pDlg->IsCheckingPlace() && !m_pDlg->IsSourceFilling() &&
               !m_pDlg->IsDestFilling() && !m_pDlg->IsDiscLoading();
    }
    CListCtrlEx1* Dest() const { return m_pDlg->GetDestList(); }
    int IndexOf(const QString& strName) const
    {
        for (int i = 0; i < Dest()->GetItemCount(); ++i)
            if (Dest()->GetEntry(i)->m_strName == strName)
                return i;
        return -1;
    }
    // Clicks button nButton and picks nCommand from the menu it opens (0: only reads it).
    Offered ClickMenu(UINT nButton, UINT nCommand, bool* pChosen = nullptr)
    {
        MenuChoice choice(nCommand);
        QTest::mouseClick(m_pDlg->GetDlgItem(nButton), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return choice.m_bSeen; }, 5000)) << "no menu";
        if (pChosen)
            *pChosen = choice.m_bChosen;
        return choice.m_offered;
    }
    // The context menu a right click at pt of the destination list opens, read and closed.
    Offered ContextMenu(const QPoint& pt)
    {
        MenuChoice choice(0);
        QContextMenuEvent click(QContextMenuEvent::Mouse, pt, Dest()->viewport()->mapToGlobal(pt));
        QApplication::sendEvent(Dest()->viewport(), &click);
        EXPECT_TRUE(QTest::qWaitFor([&] { return choice.m_bSeen; }, 2000)) << "no menu";
        return choice.m_offered;
    }
    void SelectTile(const QString& strName)
    {
        const int nItem = IndexOf(strName);
        ASSERT_GE(nItem, 0);
        QTest::mouseClick(Dest()->viewport(), Qt::LeftButton, {},
                          Dest()->GetItemBounds(nItem).center());
        ASSERT_EVENTUALLY(Dest()->GetSelection() == std::vector<int>{nItem});
    }

    bool m_bEngine = false;
    std::unique_ptr<CLumarchDlg> m_pDlg;
};

// The disc's commands have a button of their own between the writers and Eject; the Select
// menu of the compilation keeps only the selection commands.
TEST_F(DiscMenuTest, TheDiscButtonBesideTheWritersOffersTheDiscCommands)
{
    const QRect rcWriters = m_pDlg->GetDlgItem(IDC_WRITER_LIST)->geometry();
    const QRect rcButton = m_pDlg->GetDlgItem(IDC_DISC_MENU)->geometry();
    const QRect rcEject = m_pDlg->GetDlgItem(IDC_EJECT)->geometry();
    EXPECT_TRUE(rcWriters.right() < rcButton.left() && rcButton.right() < rcEject.left())
        << "writers, disc menu, Eject from left to right";
    EXPECT_LT(std::abs(rcButton.center().y() - rcWriters.center().y()), 3);

    EXPECT_EQ(ClickMenu(IDC_DISC_MENU, 0), (Offered{{ID_EDIT_ERASE_DISC, true},
                                                    {ID_EDIT_CHECK_DISC, true},
                                                    {ID_EDIT_RESTORE, false},
                                                    {ID_EDIT_DISC_LIBRARY, true}}))
        << "Restore waits for a selection on the disc";
    ASSERT_NO_FATAL_FAILURE(SelectTile(QStringLiteral("trip")));
    EXPECT_EQ(ClickMenu(IDC_DISC_MENU, 0), (Offered{{ID_EDIT_ERASE_DISC, true},
                                                    {ID_EDIT_CHECK_DISC, true},
                                                    {ID_EDIT_RESTORE, true},
                                                    {ID_EDIT_DISC_LIBRARY, true}}));
    EXPECT_EQ(ClickMenu(IDC_DEST_EDIT, 0), (Offered{{ID_EDIT_SELECT_ALL, true},
                                                    {ID_EDIT_DESELECT_ALL, false},
                                                    {ID_EDIT_REMOVE, false}}));
}

// The context menu of the compilation's empty area: a new album, and the disc menu after it
// (an entry of the disc offers the disc menu alone).
TEST_F(DiscMenuTest, TheEmptyAreasContextMenuOffersTheDiscCommands)
{
    const QPoint ptEmpty(Dest()->viewport()->width() - 5, Dest()->viewport()->height() - 5);
    ASSERT_LT(Dest()->HitTest(ptEmpty), 0);
    EXPECT_EQ(ContextMenu(ptEmpty), (Offered{{ID_ALBUM_NEW, true},
                                             {0, true},
                                             {ID_EDIT_ERASE_DISC, true},
                                             {ID_EDIT_CHECK_DISC, true},
                                             {ID_EDIT_RESTORE, false},
                                             {ID_EDIT_DISC_LIBRARY, true}}));
}

// Check and Restore of the disc menu open their windows.
TEST_F(DiscMenuTest, CheckAndRestoreRunFromTheDiscMenu)
{
    ModalWatch watch(false);
    bool bChosen = false;
    ClickMenu(IDC_DISC_MENU, ID_EDIT_CHECK_DISC, &bChosen);
    ASSERT_TRUE(bChosen);
    ASSERT_EVENTUALLY(watch.m_closed.contains(QStringLiteral("CDiscCheckDlg")));
    ASSERT_EVENTUALLY(!QApplication::activeModalWidget() && Idle());

    ASSERT_NO_FATAL_FAILURE(SelectTile(QStringLiteral("trip")));
    ClickMenu(IDC_DISC_MENU, ID_EDIT_RESTORE, &bChosen);
    ASSERT_TRUE(bChosen);
    ASSERT_EVENTUALLY(watch.m_closed.contains(QStringLiteral("CRestoreFolderDlg")))
        << watch.m_closed.join(QLatin1Char(' ')).toStdString();
}

// Disc Library opens the library window over the main window (a library of the test's home).
TEST_F(DiscMenuTest, DiscLibraryOpensTheLibraryWindow)
{
    ModalWatch watch(false);
    bool bChosen = false;
    ClickMenu(IDC_DISC_MENU, ID_EDIT_DISC_LIBRARY, &bChosen);
    ASSERT_TRUE(bChosen);
    ASSERT_EVENTUALLY(watch.m_closed.contains(QStringLiteral("CLibraryDlg")))
        << watch.m_closed.join(QLatin1Char(' ')).toStdString();
    ASSERT_EVENTUALLY(!QApplication::activeModalWidget() && Idle());
}

// Erase asks first. The warning names the disc by its label and medium, its verb is "Erase",
// and Cancel has the focus: Enter keeps the disc. Its Erase button erases.
TEST_F(DiscMenuTest, EraseWarnsByTheDiscsNameAndEnterCancels)
{
    {
        ModalWatch watch(false);
        bool bChosen = false;
        ClickMenu(IDC_DISC_MENU, ID_EDIT_ERASE_DISC, &bChosen);
        ASSERT_TRUE(bChosen);
        ASSERT_EVENTUALLY(watch.m_bWarningDone);
        ASSERT_EVENTUALLY(!QApplication::activeModalWidget() && Idle());
        EXPECT_EQ(
            watch.m_strWarning,
            QStringLiteral("Erase the disc \"Summer\" (DVD+RW)? All data on it will be lost."));
        EXPECT_EQ(watch.m_strVerb, QStringLiteral("Erase"));
        EXPECT_TRUE(watch.m_bCancelFocused);
        EXPECT_EQ(watch.m_nErases, 0);
        EXPECT_GE(IndexOf(QStringLiteral("trip")), 0) << "the disc keeps its files";
        EXPECT_GT(m_pDlg->GetDiscStatus().m_dwUsed, 0u);
    }
    ModalWatch watch(true);
    bool bChosen = false;
    ClickMenu(IDC_DISC_MENU, ID_EDIT_ERASE_DISC, &bChosen);
    ASSERT_TRUE(bChosen);
    ASSERT_EVENTUALLY(watch.m_nErases == 1);
    ASSERT_EVENTUALLY(!QApplication::activeModalWidget() && m_pDlg->GetDiscStatus().m_bDiscLoaded &&
                      Idle());
    EXPECT_LT(IndexOf(QStringLiteral("trip")), 0);
    EXPECT_EQ(m_pDlg->GetDiscStatus().m_dwUsed, 0u);
}

// A disc without a label is named by its medium alone.
TEST_F(DiscMenuTest, TheWarningOfADiscWithoutALabelNamesItsMedium)
{
    EXPECT_EQ(
        CEraseWarningDlg::MessageText(QString(), QStringLiteral("CD-RW")),
        QStringLiteral("Erase the disc without a name (CD-RW)? All data on it will be lost."));
    // A label's own "%s" is shown as it is, not filled.
    EXPECT_EQ(CEraseWarningDlg::MessageText(QStringLiteral("100%s"), QStringLiteral("BD-RE")),
              QStringLiteral("Erase the disc \"100%s\" (BD-RE)? All data on it will be lost."));
}

} // namespace
