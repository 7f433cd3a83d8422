#pragma once
// The update settings (template 170): check automatically, monthly or weekly, or manually; Check
// Now opens the update page at once. OK writes the choice to Reg.ini, Cancel writes nothing.

#include "UpdateChecker.h"
#include "os/WinTypes.h"

#include "CSkinDialog.h"

class CPngButtonWord;
class CRadioButton;
class QComboBox;
class QLabel;

class CUpdateSettingDlg : public CSkinDialog
{
    Q_OBJECT

public:
    enum
    {
        IDD = 170
    };

    // The checker reads config.ini from the program folder; pfnNow empty: the local time.
    explicit CUpdateSettingDlg(OnlineRequest request, QWidget* pParent = nullptr,
                               OnlineClock pfnNow = {});
    ~CUpdateSettingDlg() override;

    int DoModal() { return exec(); }

    const UpdateChecker& GetChecker() const { return *m_pChecker; }
    QLabel* GetMessageLabel() const { return m_pMessage; }
    CRadioButton* GetAutomatic() const { return m_pAutomatic; }
    CRadioButton* GetManual() const { return m_pManual; }
    QComboBox* GetFrequency() const { return m_pFrequency; }
    CPngButtonWord* GetButton(UINT nId) const;

protected:
    BOOL OnInitDialog() override;
    QBrush OnCtlColor(QPalette* pDC, QWidget* pWnd, UINT nCtlColor) override;
    void reject() override;

    void OnOK();
    void OnCheckNow();

    std::unique_ptr<UpdateChecker> m_pChecker;
    // Children of the dialog, which owns them.
    QLabel* m_pMessage;
    CRadioButton* m_pAutomatic;
    CRadioButton* m_pManual;
    QComboBox* m_pFrequency;
    CPngButtonWord* m_btnCheckNow;
    CPngButtonWord* m_btnOK;
    CPngButtonWord* m_btnCancel;
};
