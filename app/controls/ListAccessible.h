#pragma once
// What a screen reader sees of a pane's list: a list with one item per tile or row, named by the
// entry's display name, checkable where the tile has a check box, selected as the pane shows it,
// focused where the list's focus mark stands.
// The list paints its items itself, so without this it would be an empty filler.

#include <QAccessibleWidget>

#include <vector>

class CListCtrlEx1;

class CListAccessible : public QAccessibleWidget
{
public:
    explicit CListAccessible(CListCtrlEx1* pList);
    ~CListAccessible() override;

    // Makes the list controls answer with this interface; once per program, any thread.
    static void Install();

    int childCount() const override;
    QAccessibleInterface* child(int nIndex) const override;
    int indexOfChild(const QAccessibleInterface* pChild) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    // The item that wears the focus mark, while the list has the focus.
    QAccessibleInterface* focusChild() const override;

private:
    CListCtrlEx1* List() const;

    // The item interfaces made so far, by item index; registered with QAccessible, which hands
    // out their ids to the assistive technology. An item beyond the list's count is invalid.
    mutable std::vector<QAccessible::Id> m_items;
};
