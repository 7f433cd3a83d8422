#pragma once
// The erase dialog (template 106): checks that the disc in the writer can be erased, unmounts
// it, has the engine blank it and shows the progress by time from the engine's estimate, with a
// ticker posting ten times a second. Closes with IDOK when the disc was erased (and, where that
// tells something, is blank afterwards), IDCANCEL otherwise.

#include "CEraseJob.h"
#include "CEraseProgress.h"
#include "CSkinDialog.h"
#include "brenix/BrenixTypes.h"
#include "framework/CMessageTarget.h"
#include "framework/CWorkerThread.h"

#include <atomic>

class CPngButtonWord;
class QLabel;
class QProgressBar;

class CEraseDlg : public CSkinDialog, public CMessageTarget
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
    static constexpr UINT IDC_ELAPSED = 1050;
    static constexpr UINT IDC_REMAINING = 1053;
    // Results of BeginErase besides the engine's.
    static constexpr int ERR_NOT_REWRITABLE = 0x41B;
    static constexpr int ERR_NOT_ERASABLE = 0x416;

    // bStart false shows the dialog without erasing (the gallery's picture).
    explicit CEraseDlg(brenix::BX_DEVICE_TYPE writer, QWidget* pParent = nullptr,
                       bool bStart = true);
    ~CEraseDlg() override;

    int DoModal() { return exec(); }

    // "%s (%s) (%c:)" of the capabilities, or "%s (%c:)" without a fourth text.
    static QString DriveText(const brenix::DRIVE_CAPS& caps, const QString& strLetter);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(UINT nID, UINT nCode) override;

    const CEraseJob& GetJob() const { return m_job; }
    DWORD GetEraseFlags() const { return m_dwEraseFlags; }
    DWORD GetEstimate() const { return m_nEstimate; }
    QLabel* GetDriveLabel() const { return m_pDrive; }
    QLabel* GetPercentLabel() const { return m_pPercent; }
    QLabel* GetRemainingLabel() const { return m_pRemaining; }
    QProgressBar* GetBar() const { return m_pBar; }

protected:
    BOOL OnInitDialog() override;
    QBrush OnCtlColor(QPalette* pDC, QWidget* pWnd, UINT nCtlColor) override;
    void reject() override;

private:
    int BeginErase();
    void OnStarted(int nResult);
    void OnFinished(int nResult);
    void OnTick();
    void Apply(const CEraseJob::ACTION& action);
    void ShowPercent(const CEraseProgress::PERCENT& percent);
    void StartTicker();
    void StopTicker();

    static void OnEngineStarted(void* pContext, int nResult);
    static void OnEngineFinished(void* pContext, int nResult);

    brenix::BX_DEVICE_TYPE m_pWriter;
    bool m_bStart;
    const brenix::ZEL_ERASE_TYPE m_nEraseType = brenix::ZEL_ERASE_FAST;
    CEraseJob m_job;
    CEraseProgress m_progress;
    LONGLONG m_tStart = 0;
    DWORD m_nEstimate = 0;
    LONGLONG m_nElapsed = 0;
    DWORD m_dwEraseFlags = 0;
    std::atomic_bool m_bTickerPosts{false}; // the ticker's window handle is set
    CWorkerThread m_ticker;
    QLabel* m_pHeadline;
    QLabel* m_pDrive;
    QProgressBar* m_pBar;
    QLabel* m_pPercent;
    QLabel* m_pElapsed;
    QLabel* m_pRemaining;
    CPngButtonWord* m_btnOK;
};
