#pragma once
// The program's message box (template 149): a message beside an icon, one "OK" button, "Yes"
// and "No", or the template's "OK" and "Cancel". The message stands centred on the icon's line.
// Every question and error of the program goes through ShowMessage.

#include "os/WinTypes.h"

#include "CSkinDialog.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class CPngButtonWord;
class QLabel;

class CMsgDlg : public CSkinDialog
{
    Q_OBJECT

public:
    enum
    {
        IDD = 149
    };
    static constexpr UINT IDC_ICON = 1074;
    static constexpr UINT IDC_MESSAGE_TEXT = 1114;
    // The least space between the message and the caption band or the buttons.
    static constexpr int s_nMessageMargin = 8;

    // The button sets.
    enum ButtonSet
    {
        BUTTONS_OK = 0,
        BUTTONS_OK_CANCEL = 1,
        BUTTONS_YES_NO = 4,
    };

    // The icon kinds; any other value shows the warning icon.
    enum IconKind
    {
        ICON_WARNING = 0,
        ICON_INFO = 1,
        ICON_QUESTION = 2,
        ICON_CHECK = 3,
        ICON_ERROR = 4,
    };

    CMsgDlg(const QString& strMessage, ButtonSet nButtons, IconKind nIconKind,
            QWidget* pParent = nullptr);
    ~CMsgDlg() override;

    // Runs the box: IDOK or IDCANCEL; with BUTTONS_YES_NO IDYES or IDNO (the close button: IDNO).
    int DoModal();

    // The message box of the program: the text (or the string table's text nTextId), the button
    // set and the icon kind; the answer as DoModal gives it.
    static int ShowMessage(const QString& strText, ButtonSet nButtons = BUTTONS_OK,
                           IconKind nIconKind = ICON_WARNING, QWidget* pParent = nullptr);
    static int ShowMessage(UINT nTextId, ButtonSet nButtons = BUTTONS_OK,
                           IconKind nIconKind = ICON_WARNING, QWidget* pParent = nullptr);

    // The skin file of an icon kind.
    static QString IconFileName(int nIconKind);
    // Where the message's top goes so that a text block nTextHeight high stands centred two
    // pixels above the middle of an nIconHeight icon whose top is nIconTop.
    static int MessageTop(int nIconTop, int nIconHeight, int nTextHeight);

    QLabel* GetMessageLabel() const { return m_pMessage; }
    QLabel* GetIconPlace() const { return m_pIconPlace; }
    CPngButtonWord* GetButton(int nId) const { return nId == IDOK ? m_btnOK : m_btnCancel; }

protected:
    BOOL OnInitDialog() override;
    void OnPaint() override;
    QBrush OnCtlColor(QPalette* pDC, QWidget* pWnd, UINT nCtlColor) override;
    // The close button and Escape: Cancel.
    void reject() override;

    QString m_strMessage;
    int m_nButtons;
    CPngButtonWord* m_btnOK;     // button 1; owned by the dialog as its child
    CPngButtonWord* m_btnCancel; // button 2
    std::unique_ptr<QImage> m_pIcon;
    QLabel* m_pMessage;
    QLabel* m_pIconPlace;
};
