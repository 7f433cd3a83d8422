/*
 * Checks on a worker thread that the compilation's new files still have their sources, then closes
 * the dialog by itself with the result. OnInitDialog starts the worker, which runs
 * FindMissingSource and hands paths over in m_strPath and m_strMissing under m_csPath. A posted
 * WM_VALIDATE_DONE tells the dialog's own thread to read them, so the worker touches no label or
 * message box. wParam tells a progress post from the final one, whose lParam is 1 for success.
 */
#include "CDlgValidate.h"

#include "DiscDialogText.h"
#include "controls/CMsgDlg.h"
#include "controls/DialogTemplate.h"
#include "controls/ProgramValues.h"
#include "framework/AppMessages.h"
#include "framework/WindowMessages.h"
#include "media/CFileNode.h"
#include "media/CollectFiles.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"
#include "controls/DialogLook.h"

#include <QFileInfo>
#include <QLabel>

CDlgValidate::CDlgValidate(CFileNode* pCompilation, QWidget* pParent, bool bStart)
    : CSkinDialog(IDD, pParent), m_pCompilation(pCompilation), m_bStart(bStart),
      m_pTitle(new QLabel(this)), m_pPath(new QLabel(this))
{
    setWindowTitle(DiscDialogText(IDD, 0, "Checking Files"));
    setFixedSize(TemplateWindowSize(280, 70));
    m_pTitle->setGeometry(TemplateRect(CRect(14, 26, 266, 38)));
    m_pTitle->setText(DiscDialogText(IDD, IDC_TITLE, "Verifying\u2026"));
    m_pPath->setGeometry(TemplateRect(CRect(14, 42, 266, 56)));
    m_pPath->setTextFormat(Qt::PlainText);
    AttachMessages(this);
}

CDlgValidate::~CDlgValidate()
{
    // Detached before the worker is stopped, so that a path or result it still posts no longer
    // reaches WindowProc of a dialog being destroyed.
    DetachMessages();
    m_hThread.Stop();
}

QString CDlgValidate::FindMissingSource(CFileNode* pRoot, const std::atomic_bool& bCancel,
                                        const std::function<void(const QString&)>& onPath)
{
    NodeList<CFileNode> nodes;
    CollectFiles(pRoot, nodes);
    QString strMissing;
    // After a missing source or a cancel the loop goes on only to empty the list: the remaining
    // nodes are skipped without a look at the disk. So the first missing path is the one kept.
    while (CFileNode* pNode = nodes.RemoveHead())
    {
        if (!strMissing.isEmpty() || bCancel || pNode->IsDirectory() || pNode->IsOnDisc())
            continue;
        const QString strPath = pNode->GetSourcePath();
        if (onPath)
            onPath(strPath);
        if (!QFileInfo::exists(strPath))
            strMissing = strPath;
    }
    return strMissing;
}

BOOL CDlgValidate::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    DisabledCloseBt(true);
    if (!m_bStart)
        return TRUE;
    m_hThread.Start(
        [this](const std::atomic_bool& bCancel)
        {
            const QString strMissing =
                FindMissingSource(m_pCompilation, bCancel,
                                  [this](const QString& strPath)
                                  {
                                      {
                                          const std::lock_guard lock(m_csPath);
                                          m_strPath = strPath;
                                      }
                                      PostMessage(this, WM_VALIDATE_DONE, SHOW_PATH, 0);
                                  });
            {
                // Stored before the final post, so WindowProc finds the name when that message
                // arrives. A check cancelled before a miss sends 0 with an empty name, which
                // closes the dialog without a message box.
                const std::lock_guard lock(m_csPath);
                m_strMissing = strMissing;
            }
            PostMessage(this, WM_VALIDATE_DONE, 0, strMissing.isEmpty() && !bCancel ? 1 : 0);
        });
    return TRUE;
}

LRESULT CDlgValidate::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_VALIDATE_DONE)
        return CMessageTarget::WindowProc(message, wParam, lParam);
    QString strPath;
    QString strMissing;
    {
        // Both are copied under the lock and used after it, so the worker does not wait on a
        // message box. Several queued path posts may show the same newest path, since each reads
        // the current m_strPath.
        const std::lock_guard lock(m_csPath);
        strPath = m_strPath;
        strMissing = m_strMissing;
    }
    if (wParam == SHOW_PATH)
    {
        ShowPath(strPath);
        return 0;
    }
    if (lParam != 0)
    {
        done(IDOK);
        return 0;
    }
    if (!strMissing.isEmpty())
        CMsgDlg::ShowMessage(
            os::LoadResString(IDS_SOURCE_NOT_FOUND).replace(QStringLiteral("%s"), strMissing), 0,
            CMsgDlg::ICON_WARNING, this);
    done(IDCANCEL);
    return 0;
}

void CDlgValidate::ShowPath(const QString& strPath)
{
    m_pPath->setText(m_pPath->fontMetrics().elidedText(strPath, Qt::ElideMiddle, m_pPath->width()));
}

QBrush CDlgValidate::OnCtlColor(QPalette* pDC, QWidget* pWnd, UINT nCtlColor)
{
    const QBrush brush = CSkinDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    if (nCtlColor == CTLCOLOR_STATIC && pWnd)
    {
        SetStaticLook(pDC, pWnd, pWnd == m_pTitle ? g_fontMessage() : g_fontText());
    }
    return brush;
}

void CDlgValidate::reject()
{
    // The check is short and must finish: Escape does not end it.
}
