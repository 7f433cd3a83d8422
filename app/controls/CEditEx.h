#pragma once
// The in-place name editor: one for the whole program (GetNameEditor). StartEdit opens its
// window over a list item's name with the name before its extension selected; Enter, Escape or
// a click elsewhere ends the edit. An acceptable changed name is sent to the list's parent as
// 0x83F1 (wParam: the QString, lParam: two ints, the item and the list's control id); a refused
// one is reported through the refusal handler (string 105 "Invalid file name!") and put back.
//
// The editor object lives to the end of the program; its window is a child of the list and is
// destroyed when an edit ends (the list, its Qt parent, owns it meanwhile).

#include "framework/AppMessages.h"
#include "os/WinTypes.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>

constexpr int IDC_NAME_EDITOR = 108;

class CEditExWindow;

class CEditEx
{
public:
    CEditEx();
    ~CEditEx();
    CEditEx(const CEditEx&) = delete;
    CEditEx& operator=(const CEditEx&) = delete;

    // Opens the editor window over rcName of pList (a child of it); TRUE when it opened or was
    // open already. An empty strAllowed allows every character. The list's control id is its
    // "DlgCtrlID" property.
    BOOL StartEdit(int nItem, const QRect& rcName, QWidget* pList, const QString& strName,
                   const QString& strAllowed);
    bool IsEditing() const { return !m_pWnd.isNull(); }
    // The editor window while an edit runs; null otherwise.
    QPlainTextEdit* GetWindow() const;

    // Shows the refusal; the default shows the program's message box, modal.
    void SetRefusalHandler(std::function<void(QWidget*)> fnRefuse);

    int m_nItem = -1;
    QString m_strAllowedChars;
    QString m_strOriginal;
    int m_bCancelled = 0;

private:
    friend class CEditExWindow;
    void OnKillFocus();
    bool IsAllowed(const QString& strText) const;

    QPointer<CEditExWindow> m_pWnd;
    QPointer<QWidget> m_pList;
    std::function<void(QWidget*)> m_fnRefuse;
    bool m_bEnding = false;
};

// The program's editor, made on the first call.
CEditEx* GetNameEditor();
