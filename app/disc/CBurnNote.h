#pragma once
// The result note of a burn job (template 140): the outcome's message beside the success icon
// (outcome 0) or the warning icon, centred on the icon's line; a longer text (the file the
// verification found wrong, what a write-once disc keeps) makes the note taller.

#include "CSkinDialog.h"
#include "brenix/BrenixTypes.h"

#include <QImage>
#include <QString>

class CPngButtonWord;
class QLabel;

class CBurnNote : public CSkinDialog
{
    Q_OBJECT

public:
    enum
    {
        IDD = 140
    };
    static constexpr UINT IDC_ICON = 1074;
    static constexpr UINT IDC_MESSAGE = 1060;

    // strDetail: more lines after the outcome's message; may be empty.
    CBurnNote(brenix::BX_DEVICE_TYPE writer, int nOutcome, const QString& strDetail = QString(),
              QWidget* pParent = nullptr);
    ~CBurnNote() override;

    int DoModal() { return exec(); }

    // String 101 for outcomes 0 and 4, 102 for 1 and 3, 168 for 2.
    static UINT MessageId(int nOutcome);
    static QString IconFile(int nOutcome);

    QLabel* GetMessageLabel() const { return m_pMessage; }
    CPngButtonWord* GetOK() const { return m_btnOK; }
    const QString& GetIconFile() const { return m_strIconFile; }

protected:
    BOOL OnInitDialog() override;
    void OnPaint() override;
    QBrush OnCtlColor(QPalette* pDC, QWidget* pWnd, UINT nCtlColor) override;

private:
    brenix::BX_DEVICE_TYPE m_writer;
    int m_nOutcome;
    QString m_strText;
    QString m_strIconFile;
    QImage m_icon;
    QLabel* m_pIconPlace;
    QLabel* m_pMessage;
    CPngButtonWord* m_btnOK;
};
