#pragma once
// The disc name dialog (template 138): the name of the disc about to be burned, offered from the
// disc's last name or, when there is none, from the clock. OK only while the name is not empty;
// the volume record holds 32 characters, so no more can be typed.

#include "CSkinDialog.h"

#include <QDateTime>
#include <QImage>
#include <QString>

class CPngButtonWord;
class QLabel;
class QLineEdit;

class CDiscLabel : public CSkinDialog
{
    Q_OBJECT

public:
    enum
    {
        IDD = 138
    };
    static constexpr UINT IDC_ICON = 1074;
    static constexpr UINT IDC_PROMPT = 1094;
    static constexpr UINT IDC_EDIT = 1054;
    static constexpr int s_nMaxName = 32;

    explicit CDiscLabel(const QString& strName, QWidget* pParent = nullptr);
    ~CDiscLabel() override;

    // IDOK or IDCANCEL.
    int DoModal() { return exec(); }
    // The name entered (after OK).
    const QString& GetName() const { return m_strName; }

    // "%4d%02d%02d_%02d%02d" of a local time.
    static QString DefaultName(const QDateTime& now);

    QLineEdit* GetEdit() const { return m_pEdit; }
    CPngButtonWord* GetOK() const { return m_btnOK; }

protected:
    BOOL OnInitDialog() override;
    void OnPaint() override;
    QBrush OnCtlColor(QPalette* pDC, QWidget* pWnd, UINT nCtlColor) override;

private:
    QString m_strName;
    QImage m_icon;
    QLabel* m_pIconPlace;
    QLabel* m_pPrompt;
    QLineEdit* m_pEdit;
    CPngButtonWord* m_btnOK;
    CPngButtonWord* m_btnCancel;
};
