#pragma once
// The frame the disc check and the restore share: a headline beside an icon, a progress bar
// with its percent, the elapsed and remaining time, and Cancel, over a disc job that it only
// shows: the job's reports move the bar and name the file, its end goes to the derived dialog.
// Cancel and Escape only ask the job to stop, so the window never waits on the disc.

#include "CBurnTimeEstimate.h"
#include "CDiscJob.h"
#include "CSkinDialog.h"
#include "framework/CMessageTarget.h"
#include "os/WinGeometry.h"

#include <QImage>
#include <QString>
#include <QStringList>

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
    // derived dialog places the Cancel button. job outlives the dialog; with bStart the dialog
    // starts it as it opens.
    CDiscReadDlg(UINT nIDD, int cxDlu, int cyDlu, int nBarTop, CDiscJob& job, bool bStart,
                 QWidget* pParent);
    ~CDiscReadDlg() override;

    int DoModal() { return exec(); }
    // From the job's start until its end has been shown.
    bool IsWorking() const { return m_bWorking; }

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
    // Once the job ended (nCode its run's code); the timer has stopped.
    virtual void OnWorkDone(const DISC_JOB_RESULT& result) = 0;
    // The file the job reads now.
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
    // Starts the job with the clock and the bar at zero.
    void StartJob();
    void OnCancel();
    void OnProgress(const DISC_JOB_PROGRESS& progress);
    void OnFinished(const DISC_JOB_RESULT& result);
    void OnTimer();

    CDiscJob& m_job;
    bool m_bStart;
    bool m_bWorking = false; // the job's end has not been handled yet
    ULONGLONG m_nDone = 0;
    ULONGLONG m_nTotal = 0;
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
