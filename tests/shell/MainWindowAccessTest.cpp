// The main window with the keyboard and as a screen reader sees it: Tab goes left to right, pane
// by pane; every control has a name that tells its pane; the window is a frame with its caption
// buttons; the source pane lists a folder by name with the sort arrow on Name.
#include "CLumarchDlg.h"
#include "CSkinImageSet.h"
#include "EventWait.h"
#include "TempHome.h"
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

#include <memory>

namespace
{

class MainWindowAccessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        // Made out of name order, so that the scan's own order shows.
        ASSERT_TRUE(QDir(m_home.path()).mkpath(QStringLiteral("Pictures/Zoo")));
        QImage photo(64, 48, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        for (const char* pszName : {"Zoo/p.jpg", "c.jpg", "A.jpg", "b.jpg"})
            ASSERT_TRUE(photo.save(Pictures("/") + QLatin1String(pszName), "JPEG"));

        SetProgramFolder(QStringLiteral(LUMARCH_PROGRAM_DIR));
        ASSERT_TRUE(m_module.Load(ProgramFilePath(QStringLiteral("resENU.so"))));
        CResourceModule::SetCurrent(&m_module);
        os::CStringTable::Set(m_module.GetStringTable());
        ASSERT_EQ(m_images.Load(SkinFolder()), CSkinImageSet::COUNT);
        g_dScaleX = g_dScaleY = 1.0;
        m_pathFont = CreatePixelFont(QStringLiteral("Segoe UI"), 14);
        g_pPathFont = &m_pathFont;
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
        CResourceModule::SetCurrent(nullptr);
        os::CStringTable::Set({});
        SetProgramFolder({});
        g_pPathFont = nullptr;
    }
    QString Pictures(const char* pszBelow = "") const
    {
        return m_home.path() + QStringLiteral("/Pictures") + QLatin1String(pszBelow);
    }
    UINT IdOf(const QWidget* pWidget) const
    {
        for (UINT nId = 1; nId < 1200; ++nId)
            if (pWidget && m_pDlg->GetDlgItem(nId) == pWidget)
                return nId;
        return 0;
    }

    TempHome m_home;
    CResourceModule m_module;
    CSkinImageSet m_images;
    QFont m_pathFont;
    std::unique_ptr<CLumarchDlg> m_pDlg;
};

TEST_F(MainWindowAccessTest, TabGoesLeftToRightPaneByPane)
{
    // The order the controls lie in; Tab skips what is disabled or hidden.
    const UINT order[] = {IDC_SOURCE_VIEW,
                          IDC_SOURCE_EDIT,
                          IDC_SOURCE_THUMBNAILS,
                          IDC_SOURCE_REPORT,
                          IDC_SOURCE_BACK,
                          IDC_SOURCE_FORWARD,
                          IDC_SOURCE_UP,
                          IDC_SOURCE_REFRESH,
                          IDC_SOURCE_PATH,
                          IDC_SOURCE_LIST,
                          IDC_ADD_TO_ALBUM,
                          IDC_DEST_EDIT,
                          IDC_NEW_ALBUM,
                          IDC_DEST_THUMBNAILS,
                          IDC_DEST_REPORT,
                          IDC_DEST_BACK,
                          IDC_DEST_FORWARD,
                          IDC_DEST_UP,
                          IDC_WRITER_LIST,
                          IDC_DISC_MENU,
                          IDC_EJECT,
                          IDC_DEST_LIST,
                          IDC_BURN};
    std::vector<UINT> expected;
    for (const UINT nId : order)
    {
        const QWidget* pWidget = m_pDlg->GetDlgItem(nId);
        if (pWidget && pWidget->isEnabled() && pWidget->isVisible() &&
            (pWidget->focusPolicy() & Qt::TabFocus))
            expected.push_back(nId);
    }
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
