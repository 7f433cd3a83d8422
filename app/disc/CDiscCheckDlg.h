#pragma once
// The disc check (template 180): shows a check job (CDiscCheckJob) reading every file of every
// session on the disc against its recorded MD5, with progress, time and Cancel; then the window
// grows downwards to show what it found: the counts, the files that are changed or unreadable with
// their session (or every file, on request), and the read speed over the disc as a plot. A
// cancelled check shows what it checked so far. Nothing is ever written to the disc.

#include "CDiscCheckJob.h"
#include "CDiscReadDlg.h"
#include "DiscCheck.h"

#include <vector>

class CCheckBoxEx;
class CPngButtonWord;
class CReadSpeedPlot;
class QLabel;
class QTreeWidget;
class QWidget;

class CDiscCheckDlg : public CDiscReadDlg
{
    Q_OBJECT

public:
    enum
    {
        IDD = 180
    };
    // The file list's columns.
    enum
    {
        COL_FILE,
        COL_SESSION,
        COL_STATE
    };

    // job outlives the dialog; bStart false shows the dialog without starting it (the gallery's
    // pictures).
    explicit CDiscCheckDlg(CDiscCheckJob& job, QWidget* pParent = nullptr, bool bStart = true);
    ~CDiscCheckDlg() override;

    // Shows the end of a check: nResult is CDiscCheck::Run's code.
    void ShowResult(int nResult, const DISC_CHECK_RESULT& result);

    int GetRunResult() const { return m_nResult; }
    const DISC_CHECK_RESULT& GetResult() const { return m_result; }
    QLabel* GetCounts() const { return m_pCounts; }
    QTreeWidget* GetFileList() const { return m_pFiles; }
    CCheckBoxEx* GetShowAll() const { return m_pShowAll; }
    CReadSpeedPlot* GetPlot() const { return m_pPlot; }
    QLabel* GetSpeedNote() const { return m_pSpeedNote; }
    CPngButtonWord* GetClose() const { return m_btnClose; }

    // The files the list shows: the changed and unreadable ones, or with bAll every file; the
    // troubled ones first, each group in path order.
    static std::vector<DISC_CHECK_FILE> ListedFiles(const DISC_CHECK_RESULT& result, bool bAll);
    static QString StateText(DiscFileState nState);
    // The headline after the check ended with nResult.
    static QString SummaryText(int nResult, const DISC_CHECK_RESULT& result);
    // The sessions the disc should hold that could not be read, each with its blocks.
    static QString LostSessionsText(const DISC_CHECK_RESULT& result);

protected:
    BOOL OnInitDialog() override;
    void OnWorkDone(const DISC_JOB_RESULT& result) override;

private:
    void FillList();
    // The counts, the list, the plot and Close: hidden while the check reads.
    std::vector<QWidget*> ResultControls() const;
    // Grows the window from the progress to the result view and shows the result controls.
    void ShowResultView();

    CDiscCheckJob& m_job;
    bool m_bFrameMade = false; // the skin's frame exists: a new size must remake it
    int m_nResult = 0;
    DISC_CHECK_RESULT m_result;
    QLabel* m_pCounts;
    QTreeWidget* m_pFiles;
    CCheckBoxEx* m_pShowAll;
    QLabel* m_pSpeedLabel;
    CReadSpeedPlot* m_pPlot;
    QLabel* m_pSpeedNote;
    CPngButtonWord* m_btnClose;
};
