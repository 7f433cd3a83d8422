/*
 * Builds and paints a menu in the manner of Win32 owner-drawn menus on top of QMenu. Each item is
 * a QAction that carries its command id and state bits as properties and, in its data, a pointer
 * to a MenuItemRecord with what is drawn. Items come from a menu resource, from the Append and
 * Insert calls or from a converted QMenu; paintEvent then turns each visible action into a
 * DRAWITEMSTRUCT for DrawItem. Actions hold plain pointers to the records, so records must live as
 * long as the actions that are painted from them.
 */
#include "CMenuEx.h"

#include "CImageList.h"
#include "GlazeryColor.h"
#include "private/CMenuExStyle.h"
#include "private/GdiFont.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace
{

// An item's command id and its MF_GRAYED, MF_DISABLED and MF_CHECKED bits live on its action;
// the check mark is not the action's own, so choosing an item never toggles it.
const char* const s_pszId = "glazeryId";
const char* const s_pszFlags = "glazeryFlags";
constexpr UINT s_nStateMask = MF_GRAYED | MF_DISABLED | MF_CHECKED;
// Stands both for the id of a submenu entry and for "not found". All its bits are set, so a state
// must be compared with it before single bits such as MF_GRAYED are tested.
constexpr UINT s_nNoItem = 0xFFFFFFFF;

// An action that never got the property gives 0, that is, no flags.
UINT ItemFlags(const QAction* pAction)
{
    return pAction->property(s_pszFlags).toUInt();
}

// Only the three state bits are stored; GetMenuState derives MF_SEPARATOR and MF_POPUP from the
// action itself. The action's enabled state follows the bits, so that QMenu does not let a grayed
// or disabled item be chosen.
void SetItemFlags(QAction* pAction, UINT nFlags)
{
    pAction->setProperty(s_pszFlags, nFlags & s_nStateMask);
    pAction->setEnabled(!(nFlags & (MF_GRAYED | MF_DISABLED)));
}

// Null for an action that was added without a record; paintEvent then uses a temporary one.
MenuItemRecord* RecordOf(const QAction* pAction)
{
    return static_cast<MenuItemRecord*>(pAction->data().value<void*>());
}

// The action is not in the menu yet: the caller adds or inserts it and then attaches its record. A
// separator loses its text and gets id 0.
QAction* MakeAction(QMenu* pOwner, UINT nFlags, UINT nID, const QString& strText)
{
    auto* pAction = new QAction(pOwner); // owned by the menu
    if (nFlags & MF_SEPARATOR)
    {
        pAction->setSeparator(true);
        nID = 0;
    }
    else
    {
        pAction->setText(strText);
    }
    pAction->setProperty(s_pszId, nID);
    SetItemFlags(pAction, nFlags);
    return pAction;
}

} // namespace

CMenuEx::CMenuEx(QWidget* pParent) : QMenu(pParent)
{
    m_fontItem = glazery::FaceFont(QStringLiteral("Arial"));
    m_fontItem.setPointSizeF(9);
    m_fontChecked = glazery::FaceFont(QStringLiteral("Arial"));
    m_fontChecked.setPointSizeF(10);
    m_fontChecked.setBold(true);
    if (CMenuExStyle* pStyle = CMenuExStyle::Instance())
        setStyle(pStyle);
}

CMenuEx::~CMenuEx()
{
    Release();
}

// A null action, as exec gives when the menu is dismissed, becomes 0. Separators have id 0 as
// well, so 0 cannot serve as the id of a real command.
UINT CMenuEx::GetCommandId(const QAction* pAction)
{
    if (!pAction)
        return 0;
    if (pAction->menu())
        return s_nNoItem;
    return pAction->property(s_pszId).toUInt();
}

// The actions go first, since their data points into m_items.
void CMenuEx::Release()
{
    clear();
    m_items.clear();
    m_brothers.clear();
    m_children.clear();
    m_brotherTitles.clear();
}

// The old content is released first, so a failed load leaves the menu empty. A resource with a
// single top-level popup is loaded into this menu itself and adds no brother; with several
// top-level items each gets a brother menu, reached through GetSubMenuEx.
BOOL CMenuEx::LoadMenuEx(UINT nIDResource)
{
    Release();
    const CResourceModule* pModule = CResourceModule::GetCurrent();
    const std::optional<CResourceModule::Menu> menu =
        pModule ? pModule->LoadMenu(nIDResource) : std::nullopt;
    if (!menu)
        return FALSE;
    // Walked from the last top-level item to the first, so index i is taken as count - 1 - i.
    const int nCount = static_cast<int>(menu->size());
    for (int i = nCount - 1; i >= 0; --i)
    {
        const CResourceModule::MenuItem& item = (*menu)[static_cast<size_t>(i)];
        m_brotherTitles.push_back(item.strText);
        if (item.nFlags & MF_POPUP)
        {
            CMenuEx* pTarget = this;
            if (nCount > 1)
            {
                m_brothers.push_back(std::make_unique<CMenuEx>());
                pTarget = m_brothers.back().get();
            }
            LoadMenuExImpl(pTarget, item.items);
        }
        else
        {
            // An empty menu keeps m_brothers in step with m_brotherTitles for a top-level item
            // that has no popup.
            m_brothers.push_back(std::make_unique<CMenuEx>());
        }
    }
    return TRUE;
}

// Fills pTarget, calling itself for nested popups. Records and child menus of every depth are
// stored in the menu this is called on, not in pTarget, so the loading menu owns the whole tree
// and the brothers and children depend on it.
void CMenuEx::LoadMenuExImpl(CMenuEx* pTarget, const CResourceModule::Menu& items)
{
    pTarget->clear();
    for (const CResourceModule::MenuItem& item : items)
    {
        auto pRecord = std::make_unique<MenuItemRecord>();
        pRecord->strCaption = (item.nFlags & MF_SEPARATOR) ? QString() : item.strText;
        QAction* pAction = nullptr;
        if (item.nFlags & MF_POPUP)
        {
            auto pChild = std::make_unique<CMenuEx>();
            LoadMenuExImpl(pChild.get(), item.items);
            // The entry is the child's own menuAction, so it exists only as long as the child,
            // which m_children keeps.
            pAction = pChild->menuAction();
            pAction->setText(item.strText);
            pAction->setProperty(s_pszId, s_nNoItem);
            SetItemFlags(pAction, item.nFlags);
            pRecord->nPopup = 1;
            m_children.push_back(std::move(pChild));
        }
        else
        {
            pAction = MakeAction(pTarget, item.nFlags, item.nId, item.strText);
        }
        // The record is on the heap, so this pointer stays right when the unique_ptr moves into
        // m_items and when that vector grows.
        pAction->setData(QVariant::fromValue<void*>(pRecord.get()));
        pTarget->addAction(pAction);
        m_items.push_back(std::move(pRecord));
    }
}

// Makes an independent copy of the entries as they are now; later changes to pSource do not reach
// it. Submenus are copied through the AppendMenuW overload for popups, which calls this method
// again. An action without an id property is copied with id 0.
std::unique_ptr<CMenuEx> CMenuEx::ConvertMenu(const QMenu* pSource)
{
    auto pMenu = std::make_unique<CMenuEx>();
    const QList<QAction*> actions = pSource->actions();
    for (const QAction* pSourceAction : actions)
    {
        // Separator and enabled state are read from the action itself, so menus not built by this
        // class convert too; ItemFlags adds the check mark where there is one.
        const UINT nFlags = (pSourceAction->isSeparator() ? MF_SEPARATOR : 0) |
                            (pSourceAction->isEnabled() ? 0 : MF_GRAYED) | ItemFlags(pSourceAction);
        if (const QMenu* pSub = pSourceAction->menu())
            pMenu->AppendMenuW(nFlags, const_cast<QMenu*>(pSub), pSourceAction->text());
        else
            pMenu->AppendMenuW(nFlags, pSourceAction->property(s_pszId).toUInt(),
                               pSourceAction->text());
    }
    return pMenu;
}

CMenuEx* CMenuEx::GetSubMenuEx(int i)
{
    const int nCount = GetBrotherCount();
    if (i < 0 || i >= nCount)
        return nullptr;
    // Brothers are stored last to first: with three of them, i = 0 reads element 2, the first
    // top-level item.
    return m_brothers[static_cast<size_t>(nCount - 1 - i)].get();
}

int CMenuEx::GetBrotherCount() const
{
    return static_cast<int>(m_brothers.size());
}

QString CMenuEx::GetBrotherString(int i) const
{
    const int nCount = static_cast<int>(m_brotherTitles.size());
    if (i < 0 || i >= nCount)
        return {};
    return m_brotherTitles[static_cast<size_t>(nCount - 1 - i)];
}

// Popups are refused because an id names no submenu; the overload taking a QMenu handles them. The
// action must be in the menu before AddMenuEx, which finds it by its position, here the last.
BOOL CMenuEx::AppendMenuW(UINT nFlags, UINT_PTR nIDNewItem, const QString& strNewItem, int nImage)
{
    if (nFlags & MF_POPUP)
        return FALSE;
    addAction(MakeAction(this, nFlags, static_cast<UINT>(nIDNewItem), strNewItem));
    AddMenuEx(GetMenuItemCount() - 1, nImage);
    return TRUE;
}

// Only a copy is kept, so pPopup still belongs to the caller. The menu itself is refused as its
// own submenu.
BOOL CMenuEx::AppendMenuW(UINT nFlags, QMenu* pPopup, const QString& strNewItem, int nImage)
{
    if (!pPopup || pPopup == this)
        return FALSE;
    // The submenu is converted into a nested owner-drawn copy that this menu owns.
    std::unique_ptr<CMenuEx> pChild = ConvertMenu(pPopup);
    QAction* pAction = pChild->menuAction();
    pAction->setText(strNewItem);
    pAction->setProperty(s_pszId, s_nNoItem);
    SetItemFlags(pAction, nFlags);
    m_children.push_back(std::move(pChild));
    addAction(pAction);
    AddMenuEx(GetMenuItemCount() - 1, nImage);
    return TRUE;
}

// With MF_BYPOSITION a position beyond the end appends: in a menu of four items, position 9
// becomes index 4. Otherwise nPosition is the command id of the item to insert before.
BOOL CMenuEx::InsertMenuW(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem,
                          const QString& strNewItem)
{
    if (nFlags & MF_POPUP)
        return FALSE;
    const QList<QAction*> actions = this->actions();
    int nIndex = static_cast<int>(actions.size());
    if (nFlags & MF_BYPOSITION)
    {
        if (nPosition < static_cast<UINT>(actions.size()))
            nIndex = static_cast<int>(nPosition);
    }
    else
    {
        // FindAction also searches submenus, but an item found there is not among this menu's own
        // actions, so indexOf gives -1, as it does for an unknown id, and nothing is inserted.
        nIndex = static_cast<int>(actions.indexOf(FindAction(nPosition, MF_BYCOMMAND)));
        if (nIndex < 0)
            return FALSE;
    }
    QAction* pAction =
        MakeAction(this, nFlags & ~MF_BYPOSITION, static_cast<UINT>(nIDNewItem), strNewItem);
    // A null "before" action makes Qt append; in both cases the new action ends up at nIndex,
    // where AddMenuEx looks for it.
    insertAction(nIndex < actions.size() ? actions[nIndex] : nullptr, pAction);
    AddMenuEx(nIndex, -1);
    return TRUE;
}

// Attaches a new record to the action at nPosition. The caption is copied, so what is drawn is the
// text of this moment. A record that the action had before stays in m_items until Release.
void CMenuEx::AddMenuEx(int nPosition, int nImage)
{
    const QList<QAction*> actions = this->actions();
    if (nPosition < 0 || nPosition >= actions.size())
        return;
    QAction* pAction = actions[nPosition];
    auto pRecord = std::make_unique<MenuItemRecord>();
    pRecord->strCaption = pAction->isSeparator() ? QString() : pAction->text();
    pRecord->nPopup = pAction->menu() ? 1 : 0;
    pRecord->nImage = nImage;
    pAction->setData(QVariant::fromValue<void*>(pRecord.get()));
    m_items.push_back(std::move(pRecord));
}

// Null or a list that was not created is ignored and the earlier one stays. The list is not owned
// and must outlive its use by this menu's painting.
void CMenuEx::SetImageList(CImageList* pImageList)
{
    if (pImageList && pImageList->GetSafeHandle())
        m_pImageList = pImageList;
}

QRectF CMenuEx::GetStringWidth(const QString& strText) const
{
    const QFontMetricsF fm(m_fontItem);
    return QRectF(0, 0, fm.horizontalAdvance(strText) + 2 * glazery::GdipPadding(m_fontItem),
                  fm.height());
}

// Reports the size an item needs. Without a caption, as for a separator, the height is 8 and
// itemWidth is left as the caller set it.
void CMenuEx::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    const auto* pRecord = static_cast<const MenuItemRecord*>(lpMeasureItemStruct->itemData);
    const QString strCaption = pRecord ? pRecord->strCaption : QString();
    if (strCaption.isEmpty())
    {
        lpMeasureItemStruct->itemHeight = 8;
        return;
    }
    // The text height as a fresh device context of the program measures it: the default font.
    const QFontMetrics fm(QApplication::font());
    lpMeasureItemStruct->itemHeight = static_cast<UINT>(fm.height() + 10);
    // The 24 + 8 is the image column and the gap that DrawItem skips with its 32. A text width of
    // 60.7 gives 92.7, cut to 92.
    lpMeasureItemStruct->itemWidth =
        static_cast<UINT>(std::trunc(GetStringWidth(strCaption).width() + 24 + 8));
}

void CMenuEx::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    const auto* pRecord = static_cast<const MenuItemRecord*>(lpDrawItemStruct->itemData);
    if (!pRecord || !lpDrawItemStruct->hDC)
        return;
    const CRect rcItem = lpDrawItemStruct->rcItem;
    CRect rcText = rcItem;
    rcText.left += 32;
    const bool bChecked = lpDrawItemStruct->itemState & ODS_CHECKED;
    const bool bPopup = pRecord->nPopup != 0;
    const UINT nAction = lpDrawItemStruct->itemAction;
    const UINT nID = lpDrawItemStruct->itemID;
    QPainter* pDC = lpDrawItemStruct->hDC;

    // A selected item is also drawn plain first: the highlight has rounded corners and leaves the
    // item's edges free, and this pass supplies the background that shows there.
    if (nAction & ODA_DRAWENTIRE)
        DrawItemSingle(pDC, pRecord->strCaption, nID, rcItem, rcText, false, bPopup, bChecked,
                       pRecord->nImage);
    if ((lpDrawItemStruct->itemState & ODS_SELECTED) && (nAction & (ODA_DRAWENTIRE | ODA_SELECT)))
    {
        DrawItemSingle(pDC, pRecord->strCaption, nID, rcItem, rcText, true, bPopup, bChecked,
                       pRecord->nImage);
        return;
    }
    // Puts the plain look back when only the selection was taken away. paintEvent does not get
    // here with its ODA_DRAWENTIRE; it serves callers that report ODA_SELECT.
    if ((nAction & ODA_SELECT) && !(lpDrawItemStruct->itemState & ODS_SELECTED))
        DrawItemSingle(pDC, pRecord->strCaption, nID, rcItem, rcText, false, bPopup, bChecked,
                       pRecord->nImage);
}

QColor CMenuEx::MenuColor() const
{
    return palette().color(QPalette::Window);
}

// Draws one item in one look. The state is looked up by command id, so items sharing an id all get
// the state of the first one found. Popups skip the lookup's result, as their id is s_nNoItem.
void CMenuEx::DrawItemSingle(QPainter* pDC, const QString& strText, UINT nID, const CRect& rcItem,
                             const CRect& rcText, bool bSelected, bool bPopup, bool bChecked,
                             int nImage)
{
    const UINT nState = GetMenuState(nID, MF_BYCOMMAND);
    pDC->save();
    // The test against s_nNoItem comes first, since an unknown item would otherwise pass as a
    // separator.
    if (!bPopup && nState != s_nNoItem && (nState & MF_SEPARATOR))
    {
        // Two lines, gray over white, form a groove in the middle: at height 8 they lie 3 and 4
        // pixels below the top.
        const int y = rcText.top + (rcText.Height() - 2) / 2;
        pDC->fillRect(QRect(rcText.left, y, rcText.Width(), 1), QColorFromArgb(0xFFC8C8C8));
        pDC->fillRect(QRect(rcText.left, y + 1, rcText.Width(), 1), QColorFromArgb(0xFFFFFFFF));
    }
    else
    {
        const QFont* pFont = &m_fontItem;
        QColor clrText = QColorFromArgb(0xFF000000);
        // A grayed item gets neither the highlight nor the bold font, even when it is selected or
        // checked. MF_DISABLED alone does not change the look.
        if (!bPopup && nState != s_nNoItem && (nState & MF_GRAYED))
        {
            pDC->fillRect(rcItem.ToQRect(), MenuColor());
            clrText = QColorFromArgb(0xFF808080);
        }
        else
        {
            if (bSelected)
                DrawBackground(pDC, QRectF(rcItem.left, rcItem.top + 1, rcItem.Width() - 1,
                                           rcItem.Height() - 2));
            else
                pDC->fillRect(rcItem.ToQRect(), MenuColor());
            // Checked items have no tick: the larger bold font is their mark.
            if (bChecked)
                pFont = &m_fontChecked;
        }
        pDC->setFont(*pFont);
        pDC->setPen(clrText);
        const qreal dPad = glazery::GdipPadding(*pFont);
        pDC->drawText(
            QRectF(rcText.left + dPad, rcText.top, rcText.Width() - dPad, rcText.Height()),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, strText);

        CRect rcImage;
        // The handle is asked for again because the list may have been deleted since SetImageList;
        // GetImageInfo turns away indices out of range.
        if (nImage != -1 && m_pImageList && m_pImageList->GetSafeHandle() &&
            m_pImageList->GetImageInfo(nImage, &rcImage))
        {
            const int w = rcImage.Width();
            const int h = rcImage.Height();
            // Centred in the 24 pixel column: a 16 x 16 image in an item 22 high is moved 4 right
            // and 3 down. A larger image starts at the edge and is cut by the clip below.
            const int x = rcItem.left + (w < 24 ? (24 - w) / 2 : 0);
            const int y = rcItem.top + (h < rcItem.Height() ? (rcItem.Height() - h) / 2 : 0);
            pDC->setClipRect(QRect(rcItem.left, rcItem.top, 24, rcItem.Height()),
                             Qt::IntersectClip);
            m_pImageList->Draw(pDC, nImage, CPoint(x, y));
        }
    }
    // This must come before the divider is drawn: the image clip ends at column 23, and the
    // divider lies in columns 25 and 26.
    pDC->restore();
    // Left out on a selected item, where it would run across the highlight.
    if (!bSelected)
    {
        pDC->fillRect(QRect(rcItem.left + 25, rcText.top, 1, rcText.Height()),
                      QColorFromArgb(0xFFC8C8C8));
        pDC->fillRect(QRect(rcItem.left + 26, rcText.top, 1, rcText.Height()),
                      QColorFromArgb(0xFFFFFFFF));
    }
}

// Paints the highlight: a green outline, a light line inside it, then the gradient.
void CMenuEx::DrawBackground(QPainter* pDC, const QRectF& rect)
{
    const qreal x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    auto rounded = [](const QRectF& rc, qreal r)
    {
        QPainterPath path;
        path.addRoundedRect(rc, r, r);
        return path;
    };
    pDC->save();
    pDC->setRenderHint(QPainter::Antialiasing);
    pDC->setBrush(Qt::NoBrush);
    pDC->setPen(QPen(QColorFromArgb(0xFF7FB613), 1));
    pDC->drawPath(rounded(QRectF(x, y, w, h), 4));
    pDC->setPen(QPen(QColorFromArgb(0xFFF4F4F4), 1));
    pDC->drawPath(rounded(QRectF(x + 1, y + 1, w - 2, h - 2), 8));
    // The fill comes last and starts 1.5 below the top. Each line is 1 wide and centred on y and y
    // + 1, so along the top both stay visible, while the fill covers most of the inner line
    // elsewhere.
    const QRectF rcFill(x, y + 1.5, w, h - 1);
    QLinearGradient gradient(rcFill.topLeft(), rcFill.bottomLeft());
    gradient.setColorAt(0, QColorFromArgb(0xFF97DC17));
    gradient.setColorAt(1, QColorFromArgb(0xFF7FB613));
    pDC->fillPath(rounded(rcFill, 2), gradient);
    pDC->restore();
}

// Replaces QMenu's own painting altogether: background and frame first, then the actions that
// touch the area to repaint, each through DrawItem.
void CMenuEx::paintEvent(QPaintEvent* pEvent)
{
    QPainter painter(this);
    painter.fillRect(rect(), MenuColor());
    painter.setPen(QColor(151, 151, 151));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    const QList<QAction*> actions = this->actions();
    for (QAction* pAction : actions)
    {
        const QRect rcAction = actionGeometry(pAction);
        if (!pAction->isVisible() || !rcAction.isValid() || !pEvent->rect().intersects(rcAction))
            continue;
        // Actions added without this class still draw, from a record made for the moment.
        MenuItemRecord tempRecord{pAction->isSeparator() ? QString() : pAction->text(),
                                  pAction->menu() ? 1 : 0, -1};
        MenuItemRecord* pRecord = RecordOf(pAction);
        DRAWITEMSTRUCT dis;
        dis.itemID = GetCommandId(pAction);
        dis.itemAction = ODA_DRAWENTIRE;
        const UINT nFlags = ItemFlags(pAction);
        // The selection is QMenu's active action; check and gray come from the stored flags.
        dis.itemState = (activeAction() == pAction ? ODS_SELECTED : 0) |
                        ((nFlags & MF_CHECKED) ? ODS_CHECKED : 0) |
                        ((nFlags & MF_GRAYED) ? ODS_GRAYED : 0) |
                        (pAction->isEnabled() ? 0 : ODS_DISABLED);
        dis.hDC = &painter;
        dis.rcItem = CRect::FromQRect(rcAction);
        dis.itemData = pRecord ? pRecord : &tempRecord;
        // The clip keeps an item's drawing inside its own rectangle, and save and restore keep its
        // painter settings from the next item.
        painter.save();
        painter.setClipRect(rcAction);
        DrawItem(&dis);
        painter.restore();

        if (pAction->menu())
        {
            // The submenu arrow, drawn by the system after the owner's drawing.
            const QPointF ptTip(rcAction.right() - 7.5, rcAction.center().y() + 0.5);
            // For an item whose right edge is 99 and centre 10, the tip is at (91.5, 10.5) and the
            // back corners at (87.5, 6.5) and (87.5, 14.5).
            QPainterPath arrow;
            arrow.moveTo(ptTip + QPointF(-4, -4));
            arrow.lineTo(ptTip);
            arrow.lineTo(ptTip + QPointF(-4, 4));
            arrow.closeSubpath();
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(arrow,
                             pAction->isEnabled() ? QColor(40, 40, 40) : QColor(128, 128, 128));
            painter.restore();
        }
    }
}

int CMenuEx::GetMenuItemCount() const
{
    return static_cast<int>(actions().size());
}

// Submenu entries and positions out of range both give s_nNoItem; a separator gives 0.
UINT CMenuEx::GetMenuItemID(int nPos) const
{
    const QList<QAction*> actions = this->actions();
    if (nPos < 0 || nPos >= actions.size())
        return s_nNoItem;
    return GetCommandId(actions[nPos]);
}

// By position, nID is an index into this menu alone. By command, the search goes depth first in
// menu order and the first match wins; submenu entries never match themselves, and only submenus
// that are CMenuEx are searched.
QAction* CMenuEx::FindAction(UINT nID, UINT nFlags) const
{
    const QList<QAction*> actions = this->actions();
    if (nFlags & MF_BYPOSITION)
        return nID < static_cast<UINT>(actions.size()) ? actions[static_cast<int>(nID)] : nullptr;
    for (QAction* pAction : actions)
    {
        if (!pAction->menu() && pAction->property(s_pszId).toUInt() == nID)
            return pAction;
        if (const auto* pSub = qobject_cast<const CMenuEx*>(pAction->menu()))
        {
            if (QAction* pFound = pSub->FindAction(nID, nFlags))
                return pFound;
        }
    }
    return nullptr;
}

UINT CMenuEx::GetMenuState(UINT nID, UINT nFlags) const
{
    const QAction* pAction = FindAction(nID, nFlags);
    if (!pAction)
        return s_nNoItem;
    return ItemFlags(pAction) | (pAction->isSeparator() ? MF_SEPARATOR : 0) |
           (pAction->menu() ? MF_POPUP : 0);
}

// nCheck carries both the lookup mode (MF_BYPOSITION) and the new MF_CHECKED bit. The gray and
// disabled bits stay, and the previous check bit is returned, or s_nNoItem when nothing was found.
UINT CMenuEx::CheckMenuItem(UINT nIDCheckItem, UINT nCheck)
{
    QAction* pAction = FindAction(nIDCheckItem, nCheck);
    if (!pAction)
        return s_nNoItem;
    const UINT nOld = ItemFlags(pAction);
    pAction->setProperty(s_pszFlags, (nOld & ~MF_CHECKED) | (nCheck & MF_CHECKED));
    update();
    return nOld & MF_CHECKED;
}

// Replaces the gray and disabled bits and keeps the check mark. For a checked and grayed item,
// nEnable 0 leaves MF_CHECKED, enables the action and returns MF_GRAYED.
UINT CMenuEx::EnableMenuItem(UINT nIDEnableItem, UINT nEnable)
{
    QAction* pAction = FindAction(nIDEnableItem, nEnable);
    if (!pAction)
        return s_nNoItem;
    const UINT nOld = ItemFlags(pAction);
    SetItemFlags(pAction, (nOld & MF_CHECKED) | (nEnable & (MF_GRAYED | MF_DISABLED)));
    update();
    return nOld & (MF_GRAYED | MF_DISABLED);
}

// Blocks in exec until the menu closes and returns the chosen command id, also for an item of a
// submenu, or 0 when it was dismissed. x and y are screen coordinates; the flags and the owner
// widget are not used.
UINT CMenuEx::TrackPopupMenu(UINT, int x, int y, QWidget*)
{
    return GetCommandId(exec(QPoint(x, y)));
}
