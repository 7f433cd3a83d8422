/*
 * Checks an owner-drawn menu from two sides: its structure, by loading or editing it and reading
 * back ids, states and counts, and its look, by popping it up and examining pixels. The fixture
 * loads the test resource module and makes it the current one, which LoadMenuEx relies on. Tests
 * of sizes and pixels show the menu first, because the item rectangles they measure from exist
 * only after layout.
 */
#include "CImageList.h"
#include "CMenuEx.h"
#include "GlazeryTestSupport.h"
#include "WidgetPixels.h"
#include "framework/CResourceModule.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPointer>

#include <gtest/gtest.h>

using pixels::Grab;
using pixels::Near;

namespace
{

class Menu : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_module.Load(glazerytest::TestResourceModulePath()));
        CResourceModule::SetCurrent(&m_module);
    }
    // Clears the current module before m_module is destroyed, so no pointer to it outlives the
    // test.
    void TearDown() override { CResourceModule::SetCurrent(nullptr); }

    // Shows the menu so that its items are laid out and painted.
    static void Show(CMenuEx* pMenu)
    {
        // Returns at once, unlike exec, so the test goes on while the menu is open. Processing
        // events then lets it paint.
        pMenu->popup(QPoint(50, 50));
        QCoreApplication::processEvents();
    }

    static QAction* ActionWithText(const QMenu* pMenu, const QString& strText)
    {
        for (QAction* pAction : pMenu->actions())
            if (pAction->text() == strText)
                return pAction;
        return nullptr;
    }

    static QAction* Separator(const QMenu* pMenu)
    {
        for (QAction* pAction : pMenu->actions())
            if (pAction->isSeparator())
                return pAction;
        return nullptr;
    }

    // Dark pixels of the caption area of an item: more of them for bold text.
    static int InkInText(const QImage& img, const QRect& rcItem)
    {
        int nInk = 0;
        for (int y = rcItem.top(); y <= rcItem.bottom(); ++y)
            for (int x = rcItem.left() + 32; x <= rcItem.right(); ++x)
                if (qGray(img.pixel(x, y)) < 100)
                    ++nInk;
        return nInk;
    }

    CResourceModule m_module;
};

TEST_F(Menu, ThreePopupsBecomeBrothersInResourceOrder)
{
    CMenuEx menu;
    ASSERT_TRUE(menu.LoadMenuEx(100));
    EXPECT_EQ(menu.GetBrotherCount(), 3);
    EXPECT_EQ(menu.GetBrotherString(0), QStringLiteral("File"));
    EXPECT_EQ(menu.GetBrotherString(2), QStringLiteral("View"));
    // An index past the end gives an empty string here and a null menu from GetSubMenuEx below, as
    // does -1.
    EXPECT_TRUE(menu.GetBrotherString(3).isEmpty());

    CMenuEx* pFile = menu.GetSubMenuEx(0);
    ASSERT_NE(pFile, nullptr);
    ASSERT_EQ(pFile->GetMenuItemCount(), 3);
    EXPECT_EQ(pFile->GetMenuItemID(0), 201u);
    EXPECT_EQ(pFile->GetMenuItemID(1), 0u); // separator
    CMenuEx* pEdit = menu.GetSubMenuEx(1);
    ASSERT_NE(pEdit, nullptr);
    EXPECT_EQ(pEdit->GetMenuItemID(0), 203u);
    // A popup has no command id and reports all bits set, which keeps it apart from a separator's
    // 0.
    EXPECT_EQ(pEdit->GetMenuItemID(2), 0xFFFFFFFFu); // the nested popup
    // The cast succeeds only if nested popups are also made as CMenuEx, not as plain QMenu.
    auto* pSort = qobject_cast<CMenuEx*>(pEdit->actions().at(2)->menu());
    ASSERT_NE(pSort, nullptr);
    EXPECT_EQ(pSort->GetMenuItemID(1), 212u);
    EXPECT_EQ(menu.GetSubMenuEx(2)->GetMenuItemID(1), 206u);
    EXPECT_EQ(menu.GetSubMenuEx(3), nullptr);
    EXPECT_EQ(menu.GetSubMenuEx(-1), nullptr);

    EXPECT_EQ(pEdit->GetMenuState(203, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));
    EXPECT_EQ(pEdit->GetMenuState(204, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));
    // Item 212 belongs to the nested popup, so a search by command from the Edit menu goes down
    // into its submenus.
    EXPECT_EQ(pEdit->GetMenuState(212, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));
    EXPECT_EQ(pEdit->GetMenuState(2, MF_BYPOSITION), static_cast<UINT>(MF_POPUP));
    // An unknown command gives all bits set, because 0 is the valid state of a plain enabled item.
    EXPECT_EQ(pEdit->GetMenuState(999, MF_BYCOMMAND), 0xFFFFFFFFu);
}

TEST_F(Menu, SinglePopupLoadsIntoTheMenuItself)
{
    CMenuEx menu;
    ASSERT_TRUE(menu.LoadMenuEx(101));
    // With a single popup in the resource there is no brother: its items go into the menu object
    // itself.
    EXPECT_EQ(menu.GetBrotherCount(), 0);
    EXPECT_EQ(menu.GetSubMenuEx(0), nullptr);
    ASSERT_EQ(menu.GetMenuItemCount(), 5);
    EXPECT_EQ(menu.GetMenuItemID(0), 301u);
    EXPECT_EQ(menu.GetMenuItemID(3), 303u);
}

TEST_F(Menu, PlainTopLevelItemKeepsTheIndicesAligned)
{
    CMenuEx menu;
    ASSERT_TRUE(menu.LoadMenuEx(102));
    ASSERT_EQ(menu.GetBrotherCount(), 2);
    EXPECT_EQ(menu.GetBrotherString(0), QStringLiteral("Refresh"));
    // A top-level item without a popup still gets a menu, an empty one. Without it the second
    // entry would move to index 0.
    ASSERT_NE(menu.GetSubMenuEx(0), nullptr);
    EXPECT_EQ(menu.GetSubMenuEx(0)->GetMenuItemCount(), 0);
    EXPECT_EQ(menu.GetSubMenuEx(1)->GetMenuItemID(0), 205u);
}

TEST_F(Menu, MissingResourceOrModuleFails)
{
    CMenuEx menu;
    EXPECT_FALSE(menu.LoadMenuEx(999));
    CResourceModule::SetCurrent(nullptr);
    // Other tests load this id with success, so the failure here comes from the absent module
    // alone.
    EXPECT_FALSE(menu.LoadMenuEx(100));
}

TEST_F(Menu, LoadingAgainFreesTheFirstMenus)
{
    CMenuEx menu;
    ASSERT_TRUE(menu.LoadMenuEx(100));
    // QPointer turns null when its object is deleted, so it can be asked safely after the second
    // load.
    QPointer<CMenuEx> pFirstBrother = menu.GetSubMenuEx(1);
    QPointer<QMenu> pNested = pFirstBrother->actions().at(2)->menu();
    ASSERT_TRUE(pFirstBrother && pNested);
    ASSERT_TRUE(menu.LoadMenuEx(101));
    EXPECT_TRUE(pFirstBrother.isNull());
    // The nested popup must go too, not just the brother that held it.
    EXPECT_TRUE(pNested.isNull());
    EXPECT_EQ(menu.GetBrotherCount(), 0);
    EXPECT_EQ(menu.GetMenuItemCount(), 5);
}

TEST_F(Menu, SeparatorIsEightHighAndItemsTheirTextHeightPlusTen)
{
    CMenuEx menu;
    ASSERT_TRUE(menu.LoadMenuEx(101));
    Show(&menu);
    // The height comes from the application font, so the expectation holds whatever font the
    // machine has.
    const int nTextHeight = QFontMetrics(QApplication::font()).height();
    EXPECT_EQ(menu.actionGeometry(Separator(&menu)).height(), 8);
    for (QAction* pAction : menu.actions())
    {
        if (!pAction->isSeparator())
        {
            EXPECT_EQ(menu.actionGeometry(pAction).height(), nTextHeight + 10)
                << qPrintable(pAction->text());
        }
    }
    const QRectF rcWidest = menu.GetStringWidth(QStringLiteral("Add to Album"));
    // An item must hold its caption plus 32 pixels to the left of it, the same offset InkInText
    // skips.
    EXPECT_GE(menu.actionGeometry(menu.actions().at(0)).width(),
              static_cast<int>(rcWidest.width() + 32));
}

TEST_F(Menu, SeparatorIconColumnAndHighlightPixels)
{
    CMenuEx menu;
    ASSERT_TRUE(menu.LoadMenuEx(101));
    Show(&menu);
    QAction* pAdd = menu.actions().at(0);
    // Selected before the grab, so one image shows both the highlighted item and the plain ones.
    menu.setActiveAction(pAdd);
    const QImage img = Grab(&menu);

    const QRect rcSep = menu.actionGeometry(Separator(&menu));
    // The separator is a groove two pixels high, centred in the item. With a height of 8 it starts
    // at (8 - 2) / 2 = 3, so row 3 is grey and row 4 white.
    const int y = rcSep.top() + (rcSep.height() - 2) / 2;
    EXPECT_EQ(img.pixelColor(rcSep.left() + 40, y), QColor(200, 200, 200));
    EXPECT_EQ(img.pixelColor(rcSep.left() + 40, y + 1), QColor(255, 255, 255));

    const QRect rcPlain = menu.actionGeometry(menu.actions().at(1));
    // The divider of the icon column is two pixels wide: grey at 25 and white at 26.
    EXPECT_EQ(img.pixelColor(rcPlain.left() + 25, rcPlain.center().y()), QColor(200, 200, 200));
    EXPECT_EQ(img.pixelColor(rcPlain.left() + 26, rcPlain.center().y()), QColor(255, 255, 255));
    EXPECT_EQ(img.pixelColor(rcPlain.left() + 10, rcPlain.center().y()),
              menu.palette().color(QPalette::Window));

    // The selected item: a green gradient, no icon column divider.
    const QRect rcSel = menu.actionGeometry(pAdd);
    const QColor clrSel = img.pixelColor(rcSel.left() + 25, rcSel.center().y());
    // Both ends of the gradient meet these margins: 0x97DC17 is (151, 220, 23) and 0x7FB613 is
    // (127, 182, 19), and 182 is still above 127 + 40. The grey divider, with equal channels,
    // would not.
    EXPECT_GT(clrSel.green(), clrSel.red() + 40);
    EXPECT_GT(clrSel.green(), clrSel.blue() + 80);
    // Both samples lie 3 pixels inside the item, clear of its edges.
    const QColor clrTop = img.pixelColor(rcSel.left() + 12, rcSel.top() + 3);
    const QColor clrBottom = img.pixelColor(rcSel.left() + 12, rcSel.bottom() - 3);
    EXPECT_GT(clrTop.green(), clrBottom.green()); // 0x97DC17 above, 0x7FB613 below
}

TEST_F(Menu, CheckedItemIsBoldAndDisabledItemGreyEvenWhenSelected)
{
    CMenuEx menu;
    // All three items have the same caption, so a difference in ink comes from how they are drawn.
    menu.AppendMenuW(MF_STRING, 1, QStringLiteral("Sample text"));
    menu.AppendMenuW(MF_STRING | MF_CHECKED, 2, QStringLiteral("Sample text"));
    menu.AppendMenuW(MF_STRING | MF_GRAYED, 3, QStringLiteral("Sample text"));
    Show(&menu);
    QAction* pGrayed = menu.actions().at(2);
    menu.setActiveAction(pGrayed);
    ASSERT_EQ(menu.activeAction(), pGrayed);
    const QImage img = Grab(&menu);

    const QRect rcPlain = menu.actionGeometry(menu.actions().at(0));
    const QRect rcChecked = menu.actionGeometry(menu.actions().at(1));
    // Bold must give over a quarter more ink: with 200 dark pixels in the plain item, the checked
    // one needs more than 250.
    EXPECT_GT(InkInText(img, rcChecked), InkInText(img, rcPlain) * 5 / 4);

    const QRect rcGrayed = menu.actionGeometry(pGrayed);
    // The caption is drawn in grey 128, so nothing is darker than 100 even though the item is
    // selected.
    EXPECT_EQ(InkInText(img, rcGrayed), 0);
    int nGreyInk = 0;
    for (int y = rcGrayed.top(); y <= rcGrayed.bottom(); ++y)
        for (int x = rcGrayed.left(); x <= rcGrayed.right(); ++x)
        {
            const QColor clr = img.pixelColor(x, y);
            // White and grey have equal channels, while the highlight's red and green differ by 55
            // or more (182 - 127), so any trace of it fails here.
            ASSERT_LE(std::abs(clr.red() - clr.green()), 8) << x << "," << y; // no green
            if (Near(clr, QColor(128, 128, 128), 12))
                ++nGreyInk;
        }
    EXPECT_GT(nGreyInk, 10);
}

TEST_F(Menu, AppendAndInsertMakeOwnerDrawnItems)
{
    CMenuEx menu;
    // MF_POPUP with a number in place of a menu is refused, and the count below shows that nothing
    // was added.
    EXPECT_FALSE(menu.AppendMenuW(MF_POPUP, 5, QStringLiteral("Popup")));
    EXPECT_EQ(menu.GetMenuItemCount(), 0);
    EXPECT_TRUE(menu.AppendMenuW(MF_STRING, 10, QStringLiteral("First")));
    EXPECT_TRUE(menu.AppendMenuW(MF_SEPARATOR));
    EXPECT_TRUE(menu.AppendMenuW(MF_STRING, 12, QStringLiteral("Last")));
    // From 10, 0, 12 the list becomes 10, 11, 0, 12 by position, then 10, 11, 0, 13, 12 by
    // inserting before command 12. Command 99 does not exist, so that insert is refused. Position
    // 50 is past the end, so 15 is appended.
    EXPECT_TRUE(menu.InsertMenuW(1, MF_BYPOSITION | MF_STRING, 11, QStringLiteral("Second")));
    EXPECT_TRUE(menu.InsertMenuW(12, MF_BYCOMMAND | MF_STRING, 13, QStringLiteral("Before last")));
    EXPECT_FALSE(menu.InsertMenuW(99, MF_BYCOMMAND | MF_STRING, 14, QStringLiteral("Nowhere")));
    EXPECT_TRUE(menu.InsertMenuW(50, MF_BYPOSITION | MF_STRING, 15, QStringLiteral("End")));
    const UINT expected[] = {10, 11, 0, 13, 12, 15};
    ASSERT_EQ(menu.GetMenuItemCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(menu.GetMenuItemID(i), expected[i]) << i;

    QMenu plain;
    plain.addAction(QStringLiteral("Inner"));
    EXPECT_TRUE(menu.AppendMenuW(MF_POPUP, &plain, QStringLiteral("More")));
    // The appended menu is a plain QMenu, so this cast finds a CMenuEx only if the items were put
    // into a new menu of that type.
    auto* pNested = qobject_cast<CMenuEx*>(menu.actions().last()->menu());
    ASSERT_NE(pNested, nullptr);
    EXPECT_EQ(pNested->actions().at(0)->text(), QStringLiteral("Inner"));

    // Returns the state before the change, which is why the next line asks again to see the new
    // one. EnableMenuItem does the same, and its 0 means the item was enabled.
    EXPECT_EQ(menu.CheckMenuItem(11, MF_BYCOMMAND | MF_CHECKED), static_cast<UINT>(MF_UNCHECKED));
    EXPECT_EQ(menu.GetMenuState(11, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));
    EXPECT_EQ(menu.EnableMenuItem(11, MF_BYCOMMAND | MF_GRAYED), 0u);
    EXPECT_FALSE(menu.actions().at(1)->isEnabled());
}

TEST_F(Menu, ItemImagesAreCentredInTheIconColumn)
{
    QPixmap icon(16, 16);
    icon.fill(QColor(20, 60, 220));
    // Create is never called on this list: the menu must accept it and draw no picture.
    CImageList notCreated;
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16));
    ASSERT_EQ(images.Add(icon), 0);

    CMenuEx menu;
    // The last argument is the index of the item's picture in the image list.
    menu.AppendMenuW(MF_STRING, 1, QStringLiteral("With icon"), 0);
    menu.SetImageList(&notCreated);
    Show(&menu);
    const QRect rcItem = menu.actionGeometry(menu.actions().at(0));
    // The middle of the picture. It starts 4 pixels in, as (25 - 16) / 2 = 4 centres it in the
    // column left of the divider, and 8 is half its size.
    const QPoint ptIcon(rcItem.left() + 4 + 8, rcItem.top() + (rcItem.height() - 16) / 2 + 8);
    EXPECT_NE(Grab(&menu).pixelColor(ptIcon), QColor(20, 60, 220));

    menu.SetImageList(&images);
    // The menu is already open, so this grab also shows that a list set later is used at the next
    // paint.
    const QImage img = Grab(&menu);
    EXPECT_EQ(img.pixelColor(ptIcon), QColor(20, 60, 220));
    // The picture covers columns 4 to 19, so 3 and 20 are the first columns outside it.
    EXPECT_EQ(img.pixelColor(rcItem.left() + 4, ptIcon.y()), QColor(20, 60, 220));
    EXPECT_NE(img.pixelColor(rcItem.left() + 3, ptIcon.y()), QColor(20, 60, 220));
    EXPECT_NE(img.pixelColor(rcItem.left() + 20, ptIcon.y()), QColor(20, 60, 220));
}

} // namespace
