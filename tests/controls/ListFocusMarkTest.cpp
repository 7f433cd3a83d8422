// The lists' focus mark, from grabbed pixels: while a list has the keyboard focus, the item the
// arrow keys move from wears a ring that stands at least 3:1 against what it covers on all four
// sides, whether the item is selected or not; it follows the keys and goes with the focus, and a
// screen reader is told the same item as focused.
#include "controls/CListCtrlEx1.h"
#include "controls/ListEntry.h"
#include "controls/ProgramFolder.h"
#include "framework/CMessageTarget.h"
#include "media/MediaCache.h"
#include "WidgetPixels.h"

#include <QAccessible>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

class ParentWindow : public QWidget, public CMessageTarget
{
public:
    ParentWindow() { AttachMessages(this); }
    ~ParentWindow() override { DetachMessages(); }
    LRESULT WindowProc(UINT, WPARAM, LPARAM) override { return 0; }
};

struct MarkCase
{
    const char* pszName;
    int nView;
    std::vector<Qt::Key> keys; // pressed while the list has the focus
    int nMarked;               // the item that wears the mark
    bool bSelected;            // and whether it shows selected
};

class ListFocusMarkTest : public testing::TestWithParam<MarkCase>
{
protected:
    static void SetUpTestSuite() { SetProgramFolder(QStringLiteral(LUMARCH_PROGRAM_DIR)); }
    void SetUp() override
    {
        m_pList = new CListCtrlEx1(0, &m_parent);
        m_pList->setGeometry(0, 0, 420, 500);
        m_pOther = new QLineEdit(&m_parent);
        m_pOther->setGeometry(0, 510, 200, 24);
        m_parent.resize(420, 540);
        for (const char* pszName : {"Beach.jpg", "Harbour.jpg", "Snow.jpg", "Trees.jpg"})
        {
            const QString strKey = QStringLiteral("/nowhere/") + QLatin1String(pszName);
            const int nIndex =
                m_pList->InsertEntry(-1, strKey, GetOrCreateLight(strKey, MEDIA_PHOTO));
            m_pList->GetEntry(nIndex)->m_strName = QLatin1String(pszName);
        }
        // The report columns of a folder, as the main window sets them.
        m_pList->GetHeaderCtrl()->SetColumns({QString(), QString(), QStringLiteral("Type"),
                                              QString(), QStringLiteral("Name"),
                                              QStringLiteral("Date")},
                                             {0, 34, 56, 36, 174, 121});
        m_pList->SetView(GetParam().nView);
        m_pList->EntriesChanged();
        m_parent.show();
        m_parent.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_parent));
        ASSERT_TRUE(TilesMade());
        m_pOther->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_pOther->hasFocus(); }));
    }
    // The tiles are the placeholders of pictures that are not there, made again when the
    // selection changes; the report view draws none.
    bool TilesMade() const
    {
        return QTest::qWaitFor(
            [&]
            {
                for (int i = 0; i < m_pList->GetItemCount(); ++i)
                    if (GetParam().nView == CListCtrlEx1::VIEW_THUMBNAIL && !m_pList->HasTile(i))
                        return false;
                return !m_pList->IsPreparing();
            });
    }
    // The view once its tiles stopped changing: a selection change makes them again a moment
    // later.
    QImage Grab() const
    {
        QImage last;
        for (int i = 0; i < 40; ++i)
        {
            QTest::qWait(25);
            QImage grab =
                m_pList->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            if (grab == last && !m_pList->IsPreparing())
                break;
            last = std::move(grab);
        }
        return last;
    }
    // Where the item stands: a tile with its caption, or a report row.
    QRect ItemRect(int nItem) const
    {
        return GetParam().nView == CListCtrlEx1::VIEW_REPORT
                   ? m_pList->GetReportCellRect(nItem, -1)
                   : m_pList->GetItemBounds(nItem).united(m_pList->GetCaptionRect(nItem));
    }

    ParentWindow m_parent;
    CListCtrlEx1* m_pList = nullptr;
    QLineEdit* m_pOther = nullptr;
};

TEST_P(ListFocusMarkTest, TheFocusedListRingsItsCurrentItem)
{
    const MarkCase& c = GetParam();
    // Tab into the list, press the keys, grab; Tab out again and grab the same selection.
    QTest::keyClick(m_pOther, Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_pList->hasFocus(); }));
    for (const Qt::Key nKey : c.keys)
        QTest::keyClick(m_pList, nKey);
    ASSERT_EQ(m_pList->GetFocusItem(), c.nMarked);
    ASSERT_EQ(m_pList->IsItemSelected(c.nMarked), c.bSelected);
    const QImage focused = Grab();
    // A screen reader is told the same item.
    QAccessibleInterface* pAccessible = QAccessible::queryAccessibleInterface(m_pList);
    ASSERT_NE(pAccessible, nullptr);
    ASSERT_NE(pAccessible->focusChild(), nullptr);
    EXPECT_EQ(pAccessible->indexOfChild(pAccessible->focusChild()), c.nMarked);
    for (int i = 0; i < pAccessible->childCount(); ++i)
        EXPECT_EQ(pAccessible->child(i)->state().focused, i == c.nMarked) << i;
    QTest::keyClick(m_pList, Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_pOther->hasFocus(); }));
    EXPECT_EQ(pAccessible->focusChild(), nullptr);
    EXPECT_FALSE(pAccessible->child(c.nMarked)->state().focused);
    const QImage unfocused = Grab();
    ASSERT_EQ(focused.size(), unfocused.size());
    ASSERT_EQ(m_pList->IsItemSelected(c.nMarked), c.bSelected) << "the selection stayed";

    // Only the mark differs, and only around the marked item.
    QRect rcChanged;
    for (int y = 0; y < focused.height(); ++y)
        for (int x = 0; x < focused.width(); ++x)
            if (focused.pixel(x, y) != unfocused.pixel(x, y))
                rcChanged |= QRect(x, y, 1, 1);
    ASSERT_FALSE(rcChanged.isEmpty()) << "no focus mark";
    const QRect rcItem = ItemRect(c.nMarked);
    EXPECT_TRUE(rcChanged.intersects(rcItem));
    const QRect rcRoom =
        c.nView == CListCtrlEx1::VIEW_REPORT ? rcItem : rcItem.adjusted(-6, -2, 6, 6);
    EXPECT_TRUE(rcRoom.contains(rcChanged)) << "the mark strays from the item";

    // All four sides: two pixels thick, each at least 3:1 against what it covers.
    auto contrastAt = [&](int x, int y)
    { return pixels::Contrast(focused.pixelColor(x, y), unfocused.pixelColor(x, y)); };
    const QPoint ptMid = rcChanged.center();
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_GE(contrastAt(ptMid.x(), rcChanged.top() + i), 3.0) << "top " << i;
        EXPECT_GE(contrastAt(ptMid.x(), rcChanged.bottom() - i), 3.0) << "bottom " << i;
        EXPECT_GE(contrastAt(rcChanged.left() + i, ptMid.y()), 3.0) << "left " << i;
        EXPECT_GE(contrastAt(rcChanged.right() - i, ptMid.y()), 3.0) << "right " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Views, ListFocusMarkTest,
    testing::Values(MarkCase{"TileWithNothingSelected", CListCtrlEx1::VIEW_THUMBNAIL, {}, 0, false},
                    MarkCase{"SelectedTileTheKeysMovedTo",
                             CListCtrlEx1::VIEW_THUMBNAIL,
                             {Qt::Key_Right, Qt::Key_Right},
                             2,
                             true},
                    MarkCase{"RowWithNothingSelected", CListCtrlEx1::VIEW_REPORT, {}, 0, false},
                    MarkCase{"SelectedRowTheKeysMovedTo",
                             CListCtrlEx1::VIEW_REPORT,
                             {Qt::Key_Home, Qt::Key_Down},
                             1,
                             true}),
    [](const testing::TestParamInfo<MarkCase>& info) { return info.param.pszName; });

} // namespace
