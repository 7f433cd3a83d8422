#pragma once
// The burn progress dialog (template 105): shows a burn job (CBurnJob: the write, the read-back
// verification, the eject) and nothing else. The headline, the bars, the percents and the time
// estimate follow the job's progress; Cancel (string 103, asked through the handler) is
// possible once writing has started. The dialog closes itself when the job has finished;
// GetResult is then the job's outcome code.

#include "CBurnJob.h"
#include "CSkinDialog.h"
#include "framework/CMessageTarget.h"

#include <QImage>
#include <QString>

#include <atomic>

class CDiscJobHandler;
class CPngButtonWord;
class QLabel;
class QProgressBar;

class CBurnProgress : public CSkinDialog, public CMessageTarget
{
    Q_OBJECT

public:
    enum
    {
        IDD = 105
    };
    static constexpr UINT IDC_ICON = 1074;
    static constexpr UINT IDC_HEADLINE = 1046;
    static constexpr UINT IDC_BURN_BAR = 1047;
    static constexpr UINT IDC_VERIFY_BAR = 1048;
    static constexpr UINT IDC_ELAPSED = 1055;
    static constexpr UINT IDC_REMAINING = 1056;
    static constexpr UINT IDC_TOTAL = 1057;
    static constexpr UINT IDC_BURN_PERCENT = 1058;
    static constexpr UINT IDC_VERIFY_PERCENT = 1059;
    static constexpr UINT IDC_CANCEL = 1078;
    static constexpr UINT s_nTimer = 1; // the once-a-second time display

    // pJob: the job shown, started by the caller before the dialog runs; null shows the dialog
    // without a burn (the gallery's picture). pHandler asks the cancel question; without one the
    // dialog asks it itself.
    explicit CBurnProgress(CBurnJob* pJob, CDiscJobHandler* pHandler = nullptr,
                           QWidget* pParent = nullptr);
    ~CBurnProgress() override;

    int DoModal() { return exec(); }
    int GetResult() const { return m_result.nCode; }
    // After verification failed: why and which file (for the note).
    CDiscVerifier::Failure GetVerifyFailure() const
    {
        return static_cast<CDiscVerifier::Failure>(m_result.nFailure);
    }
    const QString& GetVerifyFailedPath() const { return m_result.strFailedFile; }
    int GetPhase() const { return m_pJob ? m_pJob->GetPhase() : CBurnPhase::PHASE_FINISHED; }

    // The job's progress as the dialog shows it.
    void ShowProgress(const DISC_JOB_PROGRESS& progress);
    // The cancel question (string nQuestion, Yes and No) over pParent: true for Yes.
    static bool AskCancel(UINT nQuestion, QWidget* pParent);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(UINT nID, UINT nCode) override;

    QLabel* GetHeadline() const { return m_pHeadline; }
    QProgressBar* GetBurnBar() const { return m_pBurnBar; }
    QProgressBar* GetVerifyBar() const { return m_pVerifyBar; }
    QLabel* GetTimeLabel(UINT nId) const;
    CPngButtonWord* GetCancel() const { return m_btnCancel; }

protected:
    BOOL OnInitDialog() override;
    void OnPaint() override;
    QBrush OnCtlColor(QPalette* pDC, QWidget* pWnd, UINT nCtlColor) override;
    void reject() override;

private:
    void OnFinished(const DISC_JOB_RESULT& result);
    void ShowBurnProgress(ULONGLONG nDone, ULONGLONG nTotal);
    void OnCancel();
    void OnTimer();
    void RefreshTexts();

    CBurnJob* m_pJob;
    CDiscJobHandler* m_pHandler;
    DISC_JOB_RESULT m_result;
    DiscJobPhase m_nShownPhase = DiscJobPhase::Idle;
    bool m_bCancelOffered = false; // writing began: Cancel became usable
    ULONGLONG m_nBurnDone = 0;
    ULONGLONG m_nTotal = 0;
    ULONGLONG m_nVerifyDone = 0;
    QString m_strHeadline;
    QString m_strElapsed;
    QString m_strRemaining;
    QString m_strTotal;
    QString m_strBurnPercent;
    QString m_strVerifyPercent;
    bool m_bAsking = false;        // the cancel question is open
    bool m_bCloseAfterAsk = false; // the job ended meanwhile
    QImage m_icon;
    QLabel* m_pIconPlace;
    QLabel* m_pHeadline;
    QProgressBar* m_pBurnBar;
    QProgressBar* m_pVerifyBar;
    QLabel* m_pBurnPercent;
    QLabel* m_pVerifyPercent;
    QLabel* m_pElapsed;
    QLabel* m_pRemaining;
    QLabel* m_pTotal;
    CPngButtonWord* m_btnOK;
    CPngButtonWord* m_btnCancel;
};

// The open burn progress dialog; null when none is.
extern std::atomic<CBurnProgress*> g_pBurnDlg;
