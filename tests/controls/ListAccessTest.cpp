// The lists with the keyboard and as a screen reader sees them: Space ticks the selection, and
// the accessible tree has one named, checkable item per tile.
#include "controls/CListCtrlEx1.h"
#include "controls/ListEntry.h"
#include "controls/ProgramFolder.h"
#include "framework/CMessageTarget.h"
#include "media/MediaCache.h"

#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

namespace
{

class ParentWindow : public QWidget, public CMessageTarget
{
public:
    ParentWindow() { AttachMessages(this); }
    ~ParentWindow() override { DetachMessages(); }
    LRESULT WindowProc(UINT, WPARAM, LPARAM) override { return 0; }
};

// A list of pane nPane with named entries; names need no files for ticking and reading.
class ListAccessTest : public testing::TestWithParam<int>
{
protected:
    static void SetUpTestSuite() { SetProgramFolder(QStringLiteral(LUMARCH_PROGRAM_DIR)); }
    ListAccessTest()
    {
        m_pList = new CListCtrlEx1(GetParam(), &m_parent);
        m_pList->setGeometry(0, 0, 420, 600);
        m_parent.resize(420, 600);
    }
    void Add(const QStringList& names, INT nType = MEDIA_PHOTO)
    {
        for (const QString& strName : names)
        {
            const QString strKey = QStringLiteral("/nowhere/") + strName;
            const int nIndex = m_pList->InsertEntry(-1, strKey, GetOrCreateLight(strKey, nType));
            m_pList->GetEntry(nIndex)->m_strName = strName;
        }
        m_pList->EntriesChanged();
        m_parent.show();
        m_parent.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_parent));
        m_pList->setFocus();
    }
    std::vector<INT> Checks() const
    {
        std::vector<INT> checks;
        for (int i = 0; i < m_pList->GetItemCount(); ++i)
            checks.push_back(m_pList->GetEntry(i)->m_nCheck);
        return checks;
    }
    void Click(int nItem, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(m_pList->viewport(), Qt::LeftButton, mods,
                          m_pList->GetTileRect(nItem).center());
    }

    ParentWindow m_parent;
    CListCtrlEx1* m_pList;
};

TEST_P(ListAccessTest, SpaceTicksTheSelectedTilesAndAgainUnticksThem)
{
    Add({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
    Click(1);
    Click(3, Qt::ControlModifier);
    ASSERT_EQ(m_pList->GetSelection(), (std::vector<int>{1, 3}));
    QTest::keyClick(m_pList, Qt::Key_Space);
    EXPECT_EQ(Checks(), (std::vector<INT>{CHECK_NONE, CHECK_FULL, CHECK_NONE, CHECK_FULL}));
    // One of them unticked by its box: Space ticks both again rather than flipping each.
    QTest::mouseClick(m_pList->viewport(), Qt::LeftButton, {},
                      m_pList->GetCheckBoxRect(3).center());
    Click(1);
    Click(3, Qt::ControlModifier);
    ASSERT_EQ(Checks()[3], CHECK_NONE);
    QTest::keyClick(m_pList, Qt::Key_Space);
    EXPECT_EQ(Checks(), (std::vector<INT>{CHECK_NONE, CHECK_FULL, CHECK_NONE, CHECK_FULL}));
    QTest::keyClick(m_pList, Qt::Key_Space);
    EXPECT_EQ(Checks(), (std::vector<INT>(4, CHECK_NONE)));

    // The report view ticks its own selection.
    m_pList->SetView(CListCtrlEx1::VIEW_REPORT);
    QTest::keyClick(m_pList, Qt::Key_Home);
    QTest::keyClick(m_pList, Qt::Key_Space);
    EXPECT_EQ(Checks(), (std::vector<INT>{CHECK_FULL, CHECK_NONE, CHECK_NONE, CHECK_NONE}));
}

TEST_P(ListAccessTest, ScreenReaderSeesOneNamedCheckableItemPerTile)
{
    Add({"Beach.jpg", "Harbour.jpg", "Snow.jpg"});
    m_pList->setAccessibleName(QStringLiteral("Local"));
    QTest::mouseClick(m_pList->viewport(), Qt::LeftButton, {},
                      m_pList->GetCheckBoxRect(2).center());
    Click(1);

    QAccessibleInterface* pList = QAccessible::queryAccessibleInterface(m_pList);
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(pList->role(), QAccessible::List);
    EXPECT_EQ(pList->text(QAccessible::Name), QStringLiteral("Local"));
    ASSERT_EQ(pList->childCount(), 3);
    QStringList names;
    for (int i = 0; i < pList->childCount(); ++i)
    {
        QAccessibleInterface* pItem = pList->child(i);
        ASSERT_NE(pItem, nullptr);
        EXPECT_EQ(pItem->role(), QAccessible::ListItem);
        EXPECT_EQ(pItem->parent(), pList);
        EXPECT_EQ(pList->indexOfChild(pItem), i);
        EXPECT_TRUE(pItem->state().checkable);
        EXPECT_EQ(pItem->state().selected, i == 1) << i;
        EXPECT_EQ(pItem->state().checked, i == 2) << i;
        EXPECT_TRUE(m_pList->viewport()
                        ->rect()
                        .translated(m_pList->viewport()->mapToGlobal(QPoint(0, 0)))
                        .contains(pItem->rect().center()));
        names << pItem->text(QAccessible::Name);
    }
    EXPECT_EQ(names, (QStringList{"Beach.jpg", "Harbour.jpg", "Snow.jpg"}));
    // Hit testing finds the tile under a point.
    EXPECT_EQ(
        pList->childAt(pList->child(2)->rect().center().x(), pList->child(2)->rect().center().y()),
        pList->child(2));

    // The toggle action ticks as the box does.
    QAccessibleActionInterface* pAction = pList->child(0)->actionInterface();
    ASSERT_NE(pAction, nullptr);
    pAction->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(m_pList->GetEntry(0)->m_nCheck, CHECK_FULL);

    // A refill with fewer items: the tree follows, the dropped item goes invalid.
    QAccessibleInterface* pLast = pList->child(2);
    m_pList->DeleteAllItems();
    Add({"Only.jpg"});
    EXPECT_EQ(pList->childCount(), 1);
    EXPECT_EQ(pList->child(0)->text(QAccessible::Name), QStringLiteral("Only.jpg"));
    EXPECT_FALSE(pLast->isValid());
    EXPECT_EQ(pList->indexOfChild(pLast), -1);
}

INSTANTIATE_TEST_SUITE_P(Panes, ListAccessTest, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& info)
                         { return info.param == 0 ? "Source" : "Compilation"; });

} // namespace
