#include "ListAccessible.h"

#include "CListCtrlEx1.h"

#include <QPointer>

#include <algorithm>
#include <mutex>

namespace
{

class CListItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    CListItemAccessible(CListCtrlEx1* pList, int nIndex) : m_pList(pList), m_nIndex(nIndex) {}

    bool isValid() const override { return m_pList && m_nIndex < m_pList->GetItemCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        return m_pList ? m_pList->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override
    {
        return m_pList ? QAccessible::queryAccessibleInterface(m_pList.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text nText) const override
    {
        const ListEntry* pEntry = Entry();
        if (!pEntry || nText != QAccessible::Name)
            return {};
        return pEntry->m_strName;
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect rc = m_pList->GetView() == CListCtrlEx1::VIEW_REPORT
                             ? m_pList->GetReportCellRect(m_nIndex, -1)
                             : m_pList->GetItemBounds(m_nIndex);
        return rc.translated(m_pList->viewport()->mapToGlobal(QPoint(0, 0)));
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        const ListEntry* pEntry = Entry();
        if (!pEntry)
        {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.selected = m_pList->IsItemSelected(m_nIndex);
        state.focusable = true;
        state.focused = m_pList->hasFocus() && m_pList->GetFocusItem() == m_nIndex;
        if (m_pList->HasCheckBox(*pEntry))
        {
            state.checkable = true;
            state.checked = pEntry->m_nCheck == CHECK_FULL;
            state.checkStateMixed = pEntry->m_nCheck == CHECK_PARTLY;
        }
        const QRect rcList = m_pList->viewport()->rect();
        const QRect rcItem = m_pList->GetView() == CListCtrlEx1::VIEW_REPORT
                                 ? m_pList->GetReportCellRect(m_nIndex, -1)
                                 : m_pList->GetItemBounds(m_nIndex);
        state.invisible = !m_pList->isVisible();
        state.offscreen = !rcList.intersects(rcItem);
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType nType) override
    {
        return nType == QAccessible::ActionInterface
                   ? static_cast<QAccessibleActionInterface*>(this)
                   : nullptr;
    }

    QStringList actionNames() const override
    {
        const ListEntry* pEntry = Entry();
        if (pEntry && m_pList->HasCheckBox(*pEntry))
            return {toggleAction()};
        return {};
    }
    void doAction(const QString& strAction) override
    {
        if (strAction == toggleAction() && isValid())
            m_pList->ToggleCheck(m_nIndex);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    const ListEntry* Entry() const { return m_pList ? m_pList->GetEntry(m_nIndex) : nullptr; }

    QPointer<CListCtrlEx1> m_pList;
    const int m_nIndex;
};

QAccessibleInterface* ListFactory(const QString& /*strClass*/, QObject* pObject)
{
    // The factory is asked once per class of the object's meta-object chain: answer the first.
    if (auto* pList = dynamic_cast<CListCtrlEx1*>(pObject))
        return new CListAccessible(pList);
    return nullptr;
}

} // namespace

CListAccessible::CListAccessible(CListCtrlEx1* pList) : QAccessibleWidget(pList, QAccessible::List)
{
}

CListAccessible::~CListAccessible()
{
    for (const QAccessible::Id id : m_items)
        QAccessible::deleteAccessibleInterface(id);
}

void CListAccessible::Install()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] { QAccessible::installFactory(&ListFactory); });
}

CListCtrlEx1* CListAccessible::List() const
{
    return static_cast<CListCtrlEx1*>(widget());
}

int CListAccessible::childCount() const
{
    return List()->GetItemCount();
}

QAccessibleInterface* CListAccessible::child(int nIndex) const
{
    if (nIndex < 0 || nIndex >= childCount())
        return nullptr;
    while (static_cast<int>(m_items.size()) <= nIndex)
        m_items.push_back(QAccessible::registerAccessibleInterface(
            new CListItemAccessible(List(), static_cast<int>(m_items.size()))));
    return QAccessible::accessibleInterface(m_items[static_cast<size_t>(nIndex)]);
}

int CListAccessible::indexOfChild(const QAccessibleInterface* pChild) const
{
    const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface*>(pChild));
    const auto it = std::find(m_items.begin(), m_items.end(), id);
    if (it == m_items.end() || it - m_items.begin() >= childCount())
        return -1;
    return static_cast<int>(it - m_items.begin());
}

QAccessibleInterface* CListAccessible::focusChild() const
{
    return List()->hasFocus() ? child(List()->GetFocusItem()) : nullptr;
}

QAccessibleInterface* CListAccessible::childAt(int x, int y) const
{
    const int nItem = List()->HitTest(List()->viewport()->mapFromGlobal(QPoint(x, y)));
    return nItem >= 0 ? child(nItem) : nullptr;
}
