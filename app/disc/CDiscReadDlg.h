#pragma once
// The frame the disc check and the restore share: a headline beside an icon, a progress bar
// with its percent, the elapsed and remaining time, and Cancel, over a reading job that runs on
// the dialog's own worker. The worker reports its progress by posting (WM_DISC_READ_STEP, one
// message in flight at a time) and its end (WM_DISC_READ_DONE); Cancel and Escape only raise
// the worker's cancel flag, so the window never waits on the disc.

#include "CBurnTimeEstimate.h"
#include "CSkinDialog.h"
#include "framework/CMessageTarget.h"
#include "framework/CWorkerThread.h"
#include "os/WinGeometry.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>

class CPngButtonWord;
class QLabel;
class QProgressBar;

class CDiscReadDlg : public CSkinDialog, public CMessageTarget
{
    Q_OBJECT

public:
    static constexpr UINT s_nTimer = 1; // the once-a-second time display

    // nIDD: the template whose texts the frame takes; cxDlu x cyDlu its client size; the bar's
    // top at nBarTop, the headline above it and the times below it, down to nBarTop + 36. The
    // derived dialog places the Cancel button.
    CDiscReadDlg(UINT nIDD, int cxDlu, int cyDlu, int nBarTop, QWidget* pParent);
    ~CDiscReadDlg() override;

    int DoModal() { return exec(); }
    bool IsWorking() const { return m_hWorker.IsRunning() || m_bWorking; }

    QLabel* GetHeadline() const { return m_pHeadline; }
    QProgressBar* GetBar() const { return m_pBar; }
    QLabel* GetPercent() const { return m_pPercent; }
    QLabel* GetElapsed() const { return m_pElapsed; }
    QLabel* GetRemaining() const { return m_pRemaining; }
    CPngButtonWord* GetCancel() const { return m_btnCancel; }

    // The bar and percent at done of total.
    void ShowProgress(ULONGLONG nDone, ULONGLONG nTotal);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // String nId with its printf-style conversions (%s, %d) filled from args in order.
    static QString FillText(UINT nId, const QStringList& args);

protected:
    // The job: returns its result code; reports through ReportProgress.
    using Job = std::function<int(const std::atomic_bool& bCancel)>;

    // Starts the job on the worker, with the clock and the bar at zero.
    void StartWork(Job job);
    // Stops a running job and waits for it (pumping); the derived dialog calls it before its
    // members that the job uses go.
    void StopWork();
    // From the worker: bytes done of total and, when not empty, the file being read.
    void ReportProgress(ULONGLONG nDone, ULONGLONG nTotal, const QString& strPath = QString());

    // On the window thread once the job ended (its result code); the timer has stopped.
    virtual void OnWorkDone(int nResult) = 0;
    // On the window thread: the file the worker reads now.
    virtual void OnCurrentPath(const QString& strPath) { (void)strPath; }

    void SetHeadline(const QString& strText);
    void SetIcon(const QString& strSkinFile);
    QRect Dlu(int l, int t, int r, int b) const;

    BOOL OnInitDialog() override;
    void OnPaint() override;
    QBrush OnCtlColor(QPalette* pDC, QWidget* pWnd, UINT nCtlColor) override;
    void reject() override;

    UINT m_nIDD;
    int m_cxDlu;

private:
    void OnCancel();
    void OnStep();
    void OnTimer();

    CWorkerThread m_hWorker;
    bool m_bWorking = false; // the job's end has not been handled yet
    std::atomic_bool m_bStepPosted{false};
    std::atomic<ULONGLONG> m_nDone{0};
    std::atomic<ULONGLONG> m_nTotal{0};
    std::mutex m_csPath;
    QString m_strPath; // under m_csPath
    LONGLONG m_tStart = 0;
    CBurnTimeEstimate m_estimate;
    QImage m_icon;
    QLabel* m_pIconPlace;
    QLabel* m_pHeadline;
    QProgressBar* m_pBar;
    QLabel* m_pPercent;
    QLabel* m_pElapsed;
    QLabel* m_pRemaining;
    CPngButtonWord* m_btnCancel;
};
