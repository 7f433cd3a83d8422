#pragma once
// The source check before a burn (template 166): shows a source check job (CSourceCheckJob),
// the path it looks at, and names a missing source with IDS_SOURCE_NOT_FOUND; it closes with
// IDOK when every new file's source exists, IDCANCEL otherwise, before anything is written.

#include "CSkinDialog.h"
#include "CSourceCheckJob.h"

#include <QString>

class QLabel;

class CDlgValidate : public CSkinDialog
{
    Q_OBJECT

public:
    enum
    {
        IDD = 166
    };
    static constexpr UINT IDC_TITLE = 1098;
    static constexpr UINT IDC_PATH = 1046;

    // Shows job, which outlives the dialog and is started when the dialog opens; bStart false
    // shows it without starting it (the gallery's picture).
    explicit CDlgValidate(CSourceCheckJob& job, QWidget* pParent = nullptr, bool bStart = true);
    ~CDlgValidate() override;
    // The path shown, as the check does.
    void ShowPath(const QString& strPath);

    // IDOK when every new file's source exists.
    int DoModal() { return exec(); }

    QLabel* GetPathLabel() const { return m_pPath; }

protected:
    BOOL OnInitDialog() override;
    QBrush OnCtlColor(QPalette* pDC, QWidget* pWnd, UINT nCtlColor) override;
    void reject() override;

private:
    void OnFinished(const DISC_JOB_RESULT& result);

    CSourceCheckJob& m_job;
    bool m_bStart;
    QLabel* m_pTitle;
    QLabel* m_pPath;
};
