#pragma once
// The burn progress dialog (template 105): a controller thread runs the burn worker, then the
// read-back verification, while the engine's status and error callbacks reach the dialog through
// g_pBurnDlg as WM_USER + 0x453 messages; the bars, percents and the time estimate follow them.
// Cancel (string 103) is possible once writing has started. The dialog closes itself when the
// controller ends; m_nResult is then the outcome code of the burn job.

#include "BurnWorker.h"
#include "CBurnJob.h"
#include "CDiscVerifier.h"
#include "CSkinDialog.h"
#include "brenix/BrenixTypes.h"
#include "framework/CMessageTarget.h"
#include "framework/CWorkerThread.h"
#include "morvane/MorvaneTypes.h"

#include <QImage>
#include <QString>

#include <atomic>
#include <memory>

class CFileNode;
class CPngButtonWord;
class QLabel;
class QProgressBar;

// What the burn is made of: the main window's values; the callbacks are the dialog's own.
struct BURN_JOB_INPUT : BURN_REQUEST
{
    // False shows the dialog without starting the burn (the gallery's picture).
    bool bStart = true;
};

// A status record, made by the sender and freed by the dialog.
struct BURN_STATUS_RECORD
{
    DWORD bOwned = 1;
    WORD wStatus = 0;
    DWORD dwDone = 0;
    DWORD dwTotal = 0;
    DWORD dwValue = 0;
};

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
    // wParam of WM_BURN_STATUS.
    static constexpr WPARAM STATUS_ERROR = 0x66;
    static constexpr WPARAM STATUS_RECORD = 0x67;
    static constexpr WPARAM STATUS_HEADLINE = 0x68; // lParam: the headline's string id
    static constexpr UINT s_nTimer = 1;             // the once-a-second time display

    CBurnProgress(const BURN_JOB_INPUT& input, QWidget* pParent = nullptr);
    ~CBurnProgress() override;

    int DoModal() { return exec(); }
    int GetResult() const { return m_nResult; }
    // After verification failed: why and which file (for the note).
    CDiscVerifier::Failure GetVerifyFailure() const { return m_nVerifyFailure; }
    const QString& GetVerifyFailedPath() const { return m_strVerifyFailedPath; }
    int GetPhase() const { return m_job.GetPhase(); }

    // The engine callbacks: they reach the open dialog (g_pBurnDlg) by posting only.
    static int OnStatus(brenix::STATUS_CALLBACK_PARAM param);
    static int OnError(const brenix::ERROR_CALLBACK_PARAM& param);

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
    void RunController();
    void OnStatusRecord(BURN_STATUS_RECORD* pRecord);
    void OnEngineError();
    void ShowBurnProgress(DWORD dwDone, DWORD dwTotal);
    void OnCancel();
    void OnTimer();
    void RefreshTexts();
    void PostVerifyProgress(DWORD nDone, DWORD nTotal);
    bool IsWorkerRunning() const { return m_bBurnRunning || m_bVerifyRunning; }

    BURN_JOB_INPUT m_input;
    CBurnJob m_job;
    std::atomic_int m_nResult{0};
    std::atomic<LONGLONG> m_tBurnStart{0};
    std::atomic<LONGLONG> m_tVerifyStart{0};
    std::atomic_bool m_bBurnRunning{false};
    std::atomic_bool m_bVerifyRunning{false};
    std::atomic_bool m_bAbortSignalled{false};
    ULONGLONG m_nBurnDone = 0;
    ULONGLONG m_nTotal = 0;
    ULONGLONG m_nVerifyDone = 0;
    QString m_strHeadline;
    QString m_strElapsed;
    QString m_strRemaining;
    QString m_strTotal;
    QString m_strBurnPercent;
    QString m_strVerifyPercent;
    CDiscVerifier m_verifier;
    CDiscVerifier::Failure m_nVerifyFailure = CDiscVerifier::Failure::None;
    QString m_strVerifyFailedPath;
    bool m_bAsking = false;        // the cancel question is open
    bool m_bCloseAfterAsk = false; // the controller ended meanwhile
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
    CWorkerThread m_hController;
};

// The open burn progress dialog; null when none is.
extern std::atomic<CBurnProgress*> g_pBurnDlg;
