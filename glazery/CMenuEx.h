#pragma once
// An owner-drawn menu in the program's look: Arial texts, a 24-pixel icon column with a thin
// divider, grey separators with a white highlight line and a green rounded highlight. Loaded from
// a menu resource of the current resource module or built item by item.

#include "GlazeryExport.h"
#include "MenuItemRecord.h"
#include "OwnerDraw.h"
#include "framework/MenuFlags.h"
#include "framework/CResourceModule.h"

#include <QFont>
#include <QMenu>
#include <QRectF>

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

class CImageList;

using UINT_PTR = std::uintptr_t;

class GLAZERY_EXPORT CMenuEx : public QMenu
{
    Q_OBJECT

public:
    explicit CMenuEx(QWidget* pParent = nullptr);
    ~CMenuEx() override;

    // Loads menu nIDResource of the current resource module; FALSE when it has none.
    BOOL LoadMenuEx(UINT nIDResource);
    // The menu of top-level item i of a loaded resource with several top-level items; null when i
    // is not below GetBrotherCount().
    CMenuEx* GetSubMenuEx(int i);
    int GetBrotherCount() const;
    // The caption of top-level item i; empty when out of range.
    QString GetBrotherString(int i) const;

    // Appends a command, separator (MF_SEPARATOR) or popup, owner-drawn with image nImage.
    // FALSE, changing nothing, for MF_POPUP: popups are appended with the QMenu* overload.
    virtual BOOL AppendMenuW(UINT nFlags, UINT_PTR nIDNewItem = 0,
                             const QString& strNewItem = QString(), int nImage = -1);
    BOOL AppendMenuW(UINT nFlags, QMenu* pPopup, const QString& strNewItem, int nImage = -1);
    // Inserts before the item at nPosition (MF_BYPOSITION; past the end appends) or before the
    // item with command id nPosition; FALSE when there is no such item or for MF_POPUP.
    virtual BOOL InsertMenuW(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0,
                             const QString& strNewItem = QString());
    // Accepted only when the list was created. Not owned.
    void SetImageList(CImageList* pImageList);
    // The caption's extent in the item font.
    QRectF GetStringWidth(const QString& strText) const;

    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

    // The menu calls the system's menus offer.
    int GetMenuItemCount() const;
    // 0 for a separator, 0xFFFFFFFF for a popup or a position out of range.
    UINT GetMenuItemID(int nPos) const;
    // MF_* state of an item by command id (searching submenus) or by position; 0xFFFFFFFF when
    // there is no such item.
    UINT GetMenuState(UINT nID, UINT nFlags) const;
    // Both return the previous state, or 0xFFFFFFFF when there is no such item.
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
    // Shows the menu at the screen point and returns the chosen command id, 0 for none.
    UINT TrackPopupMenu(UINT nFlags, int x, int y, QWidget* pWnd);
    static UINT GetCommandId(const QAction* pAction);

protected:
    void DrawItemSingle(QPainter* pDC, const QString& strText, UINT nID, const CRect& rcItem,
                        const CRect& rcText, bool bSelected, bool bPopup, bool bChecked,
                        int nImage);
    void DrawBackground(QPainter* pDC, const QRectF& rect);
    void LoadMenuExImpl(CMenuEx* pTarget, const CResourceModule::Menu& items);
    void AddMenuEx(int nPosition, int nImage);
    void Release();

    void paintEvent(QPaintEvent* pEvent) override;

    QFont m_fontItem;
    QFont m_fontChecked;
    CImageList* m_pImageList = nullptr;
    std::list<std::unique_ptr<MenuItemRecord>> m_items;
    std::vector<std::unique_ptr<CMenuEx>> m_brothers;
    std::vector<QString> m_brotherTitles;
    std::list<std::unique_ptr<CMenuEx>> m_children;

private:
    QAction* FindAction(UINT nID, UINT nFlags) const;
    std::unique_ptr<CMenuEx> ConvertMenu(const QMenu* pSource);
    QColor MenuColor() const;
};
