// The main window with the keyboard and as a screen reader sees it: Tab goes left to right, pane
// by pane; every control has a name that tells its pane; the window is a frame with its caption
// buttons; the source pane lists a folder by name with the sort arrow on Name.
#include "CLumarchDlg.h"
#include "CSkinImageSet.h"
#include "EventWait.h"
#include "MainWindowProgram.h"
#include "controls/CHeaderCtrlEx.h"
#include "controls/CListCtrlEx1.h"
#include "controls/HeaderLayout.h"
#include "controls/ListEntry.h"
#include "controls/ProgramFolder.h"
#include "controls/ProgramValues.h"
#include "controls/SkinCatalog.h"
#include "framework/CResourceModule.h"
#include "framework/GdiFont.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <tuple>

namespace
{

class MainWindowAccessTest : public MainWindowProgram
{
protected:
    void SetUp() override
    {
        MainWindowProgram::SetUp();
        // Made out of name order, so that the scan's own order shows.
        ASSERT_TRUE(QDir(m_home.path()).mkpath(QStringLiteral("Pictures/Zoo")));
        QImage photo(64, 48, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        for (const char* pszName : {"Zoo/p.jpg", "c.jpg", "A.jpg", "b.jpg"})
            ASSERT_TRUE(photo.save(Pictures("/") + QLatin1String(pszName), "JPEG"));

        m_pDlg = std::make_unique<CLumarchDlg>(&m_images);
        m_pDlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pDlg.get()));
        m_pDlg->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_pDlg.get()));
        ASSERT_EVENTUALLY(!m_pDlg->IsCheckingPlace() && !m_pDlg->IsSourceFilling());
    }
    void TearDown() override
    {
        m_pDlg.reset();
        MainWindowProgram::TearDown();
    }
    QString Pictures(const char* pszBelow = "") const
    {
        return Home("/Pictures") + QLatin1String(pszBelow);
    }
    UINT IdOf(const QWidget* pWidget) const
    {
        for (UINT nId = 1; nId < 1200; ++nId)
            if (pWidget && m_pDlg->GetDlgItem(nId) == pWidget)
                return nId;
        return 0;
    }

    std::unique_ptr<CLumarchDlg> m_pDlg;
};

TEST_F(MainWindowAccessTest, TabGoesLeftToRightPaneByPane)
{
    // The order is read off where the controls lie: the source pane, the arrow between the
    // panes, the compilation's pane, then the bottom band; in a pane its tool row, its
    // navigation row, then its list; in a row from left to right. Tab skips what is disabled or
    // hidden.
    const auto onWindow = [this](const QWidget* pWidget)
    { return QRect(pWidget->mapTo(m_pDlg.get(), QPoint(0, 0)), pWidget->size()); };
    const QRect rcSource = onWindow(m_pDlg->GetDlgItem(IDC_SOURCE_LIST));
    const QRect rcDest = onWindow(m_pDlg->GetDlgItem(IDC_DEST_LIST));
    // The navigation row is the band of the Back button.
    const QRect rcNavigation = onWindow(m_pDlg->GetDlgItem(IDC_SOURCE_BACK));
    struct Place
    {
        int nBand; // 0 source pane, 1 between the panes, 2 compilation's pane, 3 bottom band
        int nRow;  // 0 tool row, 1 navigation row, 2 the list
        int nLeft;
        UINT nId;
        bool operator<(const Place& o) const
        {
            return std::tie(nBand, nRow, nLeft) < std::tie(o.nBand, o.nRow, o.nLeft);
        }
    };
    std::vector<Place> places;
    for (UINT nId = 1; nId < 1200; ++nId)
    {
        const QWidget* pWidget = m_pDlg->GetDlgItem(nId);
        if (!pWidget || !pWidget->isEnabled() || !pWidget->isVisible() ||
            !(pWidget->focusPolicy() & Qt::TabFocus))
            continue;
        const QRect rc = onWindow(pWidget);
        int nBand = rc.center().x() < rcSource.right() ? 0 : rc.left() < rcDest.left() ? 1 : 2;
        if (rc.top() > rcSource.bottom())
            nBand = 3;
        const int nCentre = rc.center().y();
        const bool bNavigation = nCentre >= rcNavigation.top() && nCentre <= rcNavigation.bottom();
        const int nRow = rc.top() >= rcSource.top() ? 2 : bNavigation ? 1 : 0;
        places.push_back(Place{nBand, nBand == 1 ? 0 : nRow, rc.left(), nId});
    }
    std::sort(places.begin(), places.end());
    std::vector<UINT> expected;
    for (const Place& place : places)
        expected.push_back(place.nId);
    ASSERT_GE(expected.size(), 8u);
    m_pDlg->GetDlgItem(expected.front())->setFocus(Qt::TabFocusReason);
    std::vector<UINT> visited{IdOf(QApplication::focusWidget())};
    for (size_t i = 1; i < expected.size(); ++i)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.push_back(IdOf(QApplication::focusWidget()));
    }
    EXPECT_EQ(visited, expected);
    // And back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(IdOf(QApplication::focusWidget()), expected[expected.size() - 2]);
}

TEST_F(MainWindowAccessTest, EveryControlHasANameThatTellsItsPane)
{
    QAccessibleInterface* pWindow = QAccessible::queryAccessibleInterface(m_pDlg.get());
    ASSERT_NE(pWindow, nullptr);
    EXPECT_EQ(pWindow->role(), QAccessible::Window);
    EXPECT_FALSE(pWindow->state().modal);

    QStringList names;
    QStringList captionButtons;
    QStringList texts;
    QStringList buttons;
    for (int i = 0; i < pWindow->childCount(); ++i)
    {
        QAccessibleInterface* pChild = pWindow->child(i);
        ASSERT_NE(pChild, nullptr) << i;
        EXPECT_EQ(pWindow->indexOfChild(pChild), i);
        if (pChild->state().invisible)
            continue;
        const QString strName = pChild->text(QAccessible::Name);
        EXPECT_FALSE(strName.isEmpty()) << "role " << pChild->role() << " child " << i;
        EXPECT_FALSE(strName.contains(QLatin1String("Album"))) << strName.toStdString();
        names << strName;
        if (pChild->role() == QAccessible::PushButton)
            buttons << strName;
        if (!pChild->object() && pChild->role() == QAccessible::PushButton)
            captionButtons << strName;
        if (!pChild->object() && pChild->role() == QAccessible::StaticText)
            texts << strName;
    }
    EXPECT_EQ(captionButtons, (QStringList{"Help", "Minimize", "Close"}));
    EXPECT_EQ(texts, (QStringList{"Local", "Disc", "Capacity"}));
    // No two buttons share a name: each says its pane.
    EXPECT_EQ(buttons.size(), QSet<QString>(buttons.begin(), buttons.end()).size())
        << buttons.join(", ").toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("Back (Local)")));
    EXPECT_TRUE(names.contains(QStringLiteral("Back (Disc)")));
    EXPECT_TRUE(names.contains(QStringLiteral("Up (Local)")));

    // The caption buttons act: Minimize minimises the window.
    const int nMinimize = [&]
    {
        for (int i = 0; i < pWindow->childCount(); ++i)
            if (pWindow->child(i)->text(QAccessible::Name) == QLatin1String("Minimize"))
                return i;
        return -1;
    }();
    ASSERT_GE(nMinimize, 0);
    QAccessibleInterface* pMinimize = pWindow->child(nMinimize);
    EXPECT_TRUE(QRect(QPoint(0, 0), m_pDlg->size())
                    .translated(m_pDlg->mapToGlobal(QPoint(0, 0)))
                    .contains(pMinimize->rect()));
    ASSERT_NE(pMinimize->actionInterface(), nullptr);
    pMinimize->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_pDlg->isMinimized(); }));
}

TEST_F(MainWindowAccessTest, TheSourcePaneListsByNameWithTheArrowOnName)
{
    const CListCtrlEx1* pList = m_pDlg->GetSourceList();
    QStringList names;
    for (int i = 0; i < pList->GetItemCount(); ++i)
        names << pList->GetEntry(i)->m_strName;
    EXPECT_EQ(names, (QStringList{"Zoo", "A.jpg", "b.jpg", "c.jpg"}));
    EXPECT_EQ(pList->GetHeaderCtrl()->GetSortKey(), 4);
    const HeaderCell cell = LayoutHeaderCell(CListCtrlEx1::COL_NAME, QRect(0, 0, 174, 31), false,
                                             pList->GetHeaderCtrl()->GetSortKey(), QSize(16, 16));
    EXPECT_TRUE(cell.bArrow);
    EXPECT_TRUE(cell.bArrowUp);
    EXPECT_EQ(m_pDlg->GetDestList()->GetHeaderCtrl()->GetSortKey(), 4);
}

} // namespace
