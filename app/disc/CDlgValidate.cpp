#include "CDlgValidate.h"

#include "DiscDialogText.h"
#include "controls/CMsgDlg.h"
#include "controls/DialogTemplate.h"
#include "controls/ProgramValues.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"
#include "controls/DialogLook.h"

#include <QLabel>

CDlgValidate::CDlgValidate(CSourceCheckJob& job, QWidget* pParent, bool bStart)
    : CSkinDialog(IDD, pParent), m_job(job), m_bStart(bStart), m_pTitle(new QLabel(this)),
      m_pPath(new QLabel(this))
{
    setWindowTitle(DiscDialogText(IDD, 0, "Checking Files"));
    setFixedSize(TemplateWindowSize(280, 70));
    m_pTitle->setGeometry(TemplateRect(CRect(14, 26, 266, 38)));
    m_pTitle->setText(DiscDialogText(IDD, IDC_TITLE, "Verifying\u2026"));
    m_pPath->setGeometry(TemplateRect(CRect(14, 42, 266, 56)));
    m_pPath->setTextFormat(Qt::PlainText);
    connect(&m_job, &CDiscJob::progress, this,
            [this](const DISC_JOB_PROGRESS& progress)
            {
                if (!progress.strFile.isEmpty())
                    ShowPath(progress.strFile);
            });
    connect(&m_job, &CDiscJob::finished, this, &CDlgValidate::OnFinished);
}

CDlgValidate::~CDlgValidate() = default;

BOOL CDlgValidate::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    DisabledCloseBt(true);
    if (m_bStart)
        m_job.Start();
    return TRUE;
}

void CDlgValidate::OnFinished(const DISC_JOB_RESULT& result)
{
    if (result.nOutcome == DiscJobOutcome::Succeeded)
    {
        done(IDOK);
        return;
    }
    if (!result.strFailedFile.isEmpty())
        CMsgDlg::ShowMessage(os::LoadResString(IDS_SOURCE_NOT_FOUND)
                                 .replace(QStringLiteral("%s"), result.strFailedFile),
                             CMsgDlg::BUTTONS_OK, CMsgDlg::ICON_WARNING, this);
    done(IDCANCEL);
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
