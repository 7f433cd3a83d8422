#pragma once
// The erase dialog (template 106): shows an erase job (CEraseJob) by time from the engine's
// estimate, the disc's drive, and what went wrong once the job has ended. Closes with IDOK when
// the disc was erased (and, where that tells something, is blank afterwards), IDCANCEL
// otherwise; it cannot be closed before the job ends, as the erase cannot be interrupted.

#include "CEraseJob.h"
#include "CEraseProgress.h"
#include "CSkinDialog.h"
#include "brenix/BrenixTypes.h"

class CPngButtonWord;
class QLabel;
class QProgressBar;

class CEraseDlg : public CSkinDialog
{
    Q_OBJECT

public:
    enum
    {
        IDD = 106
    };
    static constexpr UINT IDC_HEADLINE = 1092;
    static constexpr UINT IDC_DRIVE = 1046;
    static constexpr UINT IDC_BAR = 1045;
    static constexpr UINT IDC_PERCENT = 1051;
    static constexpr UINT IDC_ELAPSED_LABEL = 1049;
    static constexpr UINT IDC_ELAPSED = 1050;
    static constexpr UINT IDC_REMAINING_LABEL = 1052;
    static constexpr UINT IDC_REMAINING = 1053;

    // Shows job, which outlives the dialog; bStart false shows it without starting it (the
    // gallery's picture).
    explicit CEraseDlg(CEraseJob& job, QWidget* pParent = nullptr, bool bStart = true);
    ~CEraseDlg() override;

    int DoModal() { return exec(); }
    // Erases the disc in writer with the dialog over pParent: IDOK when it was erased.
    static int Erase(brenix::BX_DEVICE_TYPE writer, QWidget* pParent);

    // "%s (%s) (%c:)" of the capabilities, or "%s (%c:)" without a fourth text.
    static QString DriveText(const brenix::DRIVE_CAPS& caps, const QString& strLetter);

    QLabel* GetDriveLabel() const { return m_pDrive; }
    QLabel* GetPercentLabel() const { return m_pPercent; }
    QLabel* GetRemainingLabel() const { return m_pRemaining; }
    QProgressBar* GetBar() const { return m_pBar; }

protected:
    BOOL OnInitDialog() override;
    QBrush OnCtlColor(QPalette* pDC, QWidget* pWnd, UINT nCtlColor) override;
    void reject() override;

private:
    void OnProgress(const DISC_JOB_PROGRESS& progress);
    void OnFinished(const DISC_JOB_RESULT& result);
    void FinishDisplay();
    void ShowPercent(const CEraseProgress::PERCENT& percent);

    CEraseJob& m_job;
    bool m_bStart;
    CEraseProgress m_progress;
    QLabel* m_pHeadline;
    QLabel* m_pDrive;
    QProgressBar* m_pBar;
    QLabel* m_pPercent;
    QLabel* m_pElapsed;
    QLabel* m_pRemaining;
    CPngButtonWord* m_btnOK;
};
