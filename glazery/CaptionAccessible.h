#pragma once
// What a screen reader sees of a skinned window: a window that lists its child widgets and the
// pieces it paints itself (the caption buttons, painted captions), which are no widgets. The
// layout marks the window keeps as hidden widgets are left out.

#include "GlazeryExport.h"

#include <QAccessibleWidget>

#include <functional>
#include <vector>

// One painted piece: its role, name and rectangle (window coordinates) when asked; with fnPress
// it is a button that can be pressed.
struct CAPTION_PIECE
{
    QAccessible::Role nRole = QAccessible::PushButton;
    std::function<QString()> fnName;
    std::function<QRect()> fnRect;
    std::function<bool()> fnEnabled;
    std::function<void()> fnPress;
};

class GLAZERY_EXPORT CCaptionAccessible : public QAccessibleWidget
{
public:
    // nRole: the window's own role (a main window is a frame, QAccessible::Window; a dialog
    // QAccessible::Dialog). fnLeaveOut tells the child widgets that are layout marks.
    CCaptionAccessible(QWidget* pWindow, QAccessible::Role nRole, std::vector<CAPTION_PIECE> pieces,
                       std::function<bool(const QWidget*)> fnLeaveOut = {});
    ~CCaptionAccessible() override;

    // Makes every skinned dialog (CSkinDialog) answer with this interface, its close button named
    // strClose. The last name given holds; dialogs already asked keep theirs.
    static void InstallForSkinDialogs(const QString& strClose);

    // A main window that runs its own event loop is no modal dialog to the user.
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int nIndex) const override;
    int indexOfChild(const QAccessibleInterface* pChild) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

private:
    std::vector<QWidget*> Widgets() const;

    const QAccessible::Role m_nRole;
    std::function<bool(const QWidget*)> m_fnLeaveOut;
    std::vector<QAccessible::Id> m_pieces; // registered with QAccessible, deleted here
};
