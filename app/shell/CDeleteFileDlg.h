#pragma once
// The removal question of the compilation (template 147): string 104 beside the question icon.
// For several items "Yes to all", "Yes" and the cancel button labelled "No"; for one item the
// "Yes" button labelled "OK" and the cancel button. The template's own "No" (1101) is never
// shown.

#include "os/WinTypes.h"

#include "CSkinDialog.h"

#include <QImage>

#include <memory>

class CPngButtonWord;
class QLabel;

class CDeleteFileDlg : public CSkinDialog
{
    Q_OBJECT

public:
    enum
    {
        IDD = 147
    };
    // The answers of DoModal.
    enum Answer
    {
        ANSWER_YES_TO_ALL = 0,
        ANSWER_YES = 1,
        ANSWER_NO = 2, // the hidden button's
        ANSWER_CANCEL = 3,
    };

    CDeleteFileDlg(QWidget* pParent, bool bMultiple);
    ~CDeleteFileDlg() override;

    int DoModal();

    CPngButtonWord* GetYesToAllButton() const { return m_btnYesToAll; }
    CPngButtonWord* GetYesButton() const { return m_btnYes; }
    CPngButtonWord* GetCancelButton() const { return m_btnCancel; }
    QLabel* GetMessageLabel() const { return m_pMessage; }

protected:
    BOOL OnInitDialog() override;
    void OnPaint() override;
    QBrush OnCtlColor(QPalette* pDC, QWidget* pWnd, UINT nCtlColor) override;
    void reject() override;

private:
    bool m_bMultiple;
    CPngButtonWord* m_btnYesToAll; // children of the dialog
    CPngButtonWord* m_btnYes;
    CPngButtonWord* m_btnNo;
    CPngButtonWord* m_btnCancel;
    QLabel* m_pMessage;
    QLabel* m_pIconPlace;
    std::unique_ptr<QImage> m_pIcon;
};
