#include "CEraseDlg.h"

#include "DiscDialogText.h"
#include "brenix/Brenix.h"
#include "controls/CMsgDlg.h"
#include "controls/CPngButtonWord.h"
#include "controls/DialogLook.h"
#include "controls/DialogTemplate.h"
#include "controls/ProgramValues.h"
#include "res/ResourceIds.h"

#include <QLabel>
#include <QProgressBar>

using namespace brenix;

CEraseDlg::CEraseDlg(CEraseJob& job, QWidget* pParent, bool bStart)
    : CSkinDialog(IDD, pParent), m_job(job), m_bStart(bStart), m_pHeadline(new QLabel(this)),
      m_pDrive(new QLabel(this)), m_pBar(new QProgressBar(this)), m_pPercent(new QLabel(this)),
      m_pElapsed(new QLabel(this)), m_pRemaining(new QLabel(this)),
      m_btnOK(new CPngButtonWord(this))
{
    setWindowTitle(DiscDialogText(IDD, 0, "Erase Disc"));
    setFixedSize(TemplateWindowSize(280, 128));
    m_pHeadline->setGeometry(TemplateRect(CRect(14, 18, 266, 52)));
    m_pHeadline->setWordWrap(true);
    m_pHeadline->setText(DiscDialogText(IDD, IDC_HEADLINE, "Erasing the disc. Please wait..."));
    m_pDrive->setGeometry(TemplateRect(CRect(14, 53, 266, 65)));
    m_pBar->setGeometry(TemplateRect(CRect(14, 68, 232, 77)));
    m_pBar->setRange(0, 100);
    m_pBar->setValue(0);
    m_pBar->setTextVisible(false);
    m_pPercent->setGeometry(TemplateRect(CRect(236, 66, 266, 78)));
    m_pPercent->setText(DiscDialogText(IDD, IDC_PERCENT, "100%"));
    auto* pElapsedLabel = new QLabel(DiscDialogText(IDD, IDC_ELAPSED_LABEL, "Elapsed Time:"), this);
    pElapsedLabel->setGeometry(TemplateRect(CRect(14, 87, 120, 99)));
    m_pElapsed->setGeometry(TemplateRect(CRect(124, 87, 200, 99)));
    m_pElapsed->setText(DiscDialogText(IDD, IDC_ELAPSED, "00:00:00"));
    auto* pRemainingLabel =
        new QLabel(DiscDialogText(IDD, IDC_REMAINING_LABEL, "Remaining Time:"), this);
    pRemainingLabel->setGeometry(TemplateRect(CRect(14, 101, 120, 113)));
    m_pRemaining->setGeometry(TemplateRect(CRect(124, 101, 200, 113)));
    m_pRemaining->setText(DiscDialogText(IDD, IDC_REMAINING, "00:00:00"));
    m_btnOK->setGeometry(TemplateRect(CRect(190, 106, 266, 121)));
    m_btnOK->setText(DiscDialogText(IDD, IDOK, "OK"));
    m_btnOK->hide();
    connect(&m_job, &CDiscJob::progress, this, &CEraseDlg::OnProgress);
    connect(&m_job, &CDiscJob::finished, this, &CEraseDlg::OnFinished);
}

CEraseDlg::~CEraseDlg() = default;

int CEraseDlg::Erase(BX_DEVICE_TYPE writer, QWidget* pParent)
{
    CEraseJob job(writer);
    CEraseDlg dlg(job, pParent);
    return dlg.DoModal();
}

QString CEraseDlg::DriveText(const DRIVE_CAPS& caps, const QString& strLetter)
{
    // The texts go in with one arg call, so a percent sign in the drive's name is not taken for a
    // place marker. Name DVD, revision 1.0 and letter E give "DVD (1.0) (E:)".
    if (caps.strRevision.isEmpty())
        return QStringLiteral("%1 (%2:)").arg(caps.strName, strLetter);
    return QStringLiteral("%1 (%2) (%3:)").arg(caps.strName, caps.strRevision, strLetter);
}

BOOL CEraseDlg::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    DisabledCloseBt(true);
    m_btnOK->SetDialogImages();
    DRIVE_CAPS caps;
    if (GetDriveCapabilities(m_job.GetWriter(), caps) == BX_OK)
        m_pDrive->setText(DriveText(caps, GetDriveLetter(m_job.GetWriter())));
    // Its end is delivered to the dialog's own loop, so the dialog can close at once.
    if (m_bStart)
        m_job.Start();
    return TRUE;
}

void CEraseDlg::OnProgress(const DISC_JOB_PROGRESS& progress)
{
    if (progress.nTotal != m_progress.GetEstimate())
        m_progress.SetEstimate(static_cast<DWORD>(progress.nTotal));
    // The job decides the time-out; the display only follows the time.
    const CEraseProgress::TICK tick = m_progress.Tick(static_cast<LONGLONG>(progress.nDone), false);
    if (tick.bTimedOut)
        return;
    if (tick.strRemaining)
        m_pRemaining->setText(*tick.strRemaining);
    if (tick.percent)
        ShowPercent(*tick.percent);
    m_pElapsed->setText(tick.strElapsed);
}

void CEraseDlg::OnFinished(const DISC_JOB_RESULT& result)
{
    const bool bSucceeded = result.nOutcome == DiscJobOutcome::Succeeded;
    // The engine came to its end: the display goes to its end too.
    if (bSucceeded || result.nFailure == CEraseJob::FAIL_ERASE)
        FinishDisplay();
    if (const UINT nText = CEraseJob::FailureText(result.nFailure))
    {
        const bool bEraseFailed = nText == IDS_ERASE_FAILED;
        CMsgDlg::ShowMessage(nText, CMsgDlg::BUTTONS_OK,
                             bEraseFailed ? CMsgDlg::ICON_ERROR : CMsgDlg::ICON_WARNING, this);
    }
    done(bSucceeded ? IDOK : IDCANCEL);
}

void CEraseDlg::FinishDisplay()
{
    const DWORD nEstimate = m_job.GetEstimate();
    m_progress.SetEstimate(nEstimate);
    m_pRemaining->setText(CEraseProgress::FormatTime(0));
    if (const auto percent = m_progress.Progress(nEstimate, nEstimate))
        ShowPercent(*percent);
    else
        m_pPercent->setText(QStringLiteral("100%"));
    m_pBar->setValue(0);
}

void CEraseDlg::ShowPercent(const CEraseProgress::PERCENT& percent)
{
    if (percent.bResetRange)
        m_pBar->setRange(0, 100);
    else
        m_pBar->setValue(percent.nPercent);
    m_pPercent->setText(percent.strText);
}

QBrush CEraseDlg::OnCtlColor(QPalette* pDC, QWidget* pWnd, UINT nCtlColor)
{
    const QBrush brush = CSkinDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    if (nCtlColor == CTLCOLOR_STATIC && pWnd)
    {
        SetStaticLook(pDC, pWnd, pWnd == m_pHeadline ? g_fontMessage() : g_fontText());
    }
    return brush;
}

void CEraseDlg::reject()
{
    // The erase cannot be interrupted; the dialog closes itself.
}
