#pragma once
// The source check before a burn (template 166): a worker walks the compilation and makes sure
// every new file's source still exists, showing each path as it goes. A missing one is named
// with string 188 and the check ends with IDCANCEL, before anything is written.

#include "CSkinDialog.h"
#include "framework/CMessageTarget.h"
#include "framework/CWorkerThread.h"

#include <QString>

#include <mutex>

class CFileNode;
class QLabel;

class CDlgValidate : public CSkinDialog, public CMessageTarget
{
    Q_OBJECT

public:
    enum
    {
        IDD = 166
    };
    static constexpr UINT IDC_TITLE = 1098;
    static constexpr UINT IDC_PATH = 1046;
    // wParam of WM_VALIDATE_DONE while the check runs: show the path being checked.
    static constexpr WPARAM SHOW_PATH = 1;

    // bStart false shows the dialog without checking (the gallery's picture).
    explicit CDlgValidate(CFileNode* pCompilation, QWidget* pParent = nullptr, bool bStart = true);
    // The path shown, as the check does.
    void ShowPath(const QString& strPath);
    ~CDlgValidate() override;

    // IDOK when every new file's source exists.
    int DoModal() { return exec(); }

    // The first new file (not on disc, in the flat list's order) whose source path does not
    // exist; empty when all do. bCancel stops the walk early (then empty as well).
    static QString FindMissingSource(CFileNode* pRoot, const std::atomic_bool& bCancel,
                                     const std::function<void(const QString&)>& onPath = {});

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    QLabel* GetPathLabel() const { return m_pPath; }

protected:
    BOOL OnInitDialog() override;
    QBrush OnCtlColor(QPalette* pDC, QWidget* pWnd, UINT nCtlColor) override;
    void reject() override;

private:
    CFileNode* m_pCompilation;
    bool m_bStart;
    QLabel* m_pTitle;
    QLabel* m_pPath;
    std::mutex m_csPath;
    QString m_strPath;
    QString m_strMissing;
    CWorkerThread m_hThread;
};
