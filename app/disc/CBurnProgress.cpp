#include "CBurnProgress.h"

#include "CBurnTimeEstimate.h"
#include "CDiscJobHandler.h"
#include "DiscDialogText.h"
#include "brenix/Brenix.h"
#include "controls/CMsgDlg.h"
#include "controls/CPngButtonWord.h"
#include "controls/DialogTemplate.h"
#include "controls/ProgramValues.h"
#include "controls/SkinCatalog.h"
#include "controls/SkinImageFile.h"
#include "framework/AppMessages.h"
#include "framework/WindowMessages.h"
#include "framework/WindowTimers.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"
#include "controls/DialogLook.h"

#include <QDateTime>
#include <QLabel>
#include <QProgressBar>

// Set in OnInitDialog and cleared at the end of the destructor. It is atomic because the engine
// callbacks may read it on another thread than the dialog's.
std::atomic<CBurnProgress*> g_pBurnDlg{nullptr};

namespace
{

// Whole seconds, the unit in which CBurnTimeEstimate calculates and formats.
LONGLONG Now()
{
    return QDateTime::currentSecsSinceEpoch();
}

} // namespace

CBurnProgress::CBurnProgress(CBurnJob* pJob, CDiscJobHandler* pHandler, QWidget* pParent)
    : CSkinDialog(IDD, pParent), m_pJob(pJob), m_pHandler(pHandler),
      m_icon(LoadSkinImage(SkinPath(QStringLiteral("icon_burning.png")))),
      m_pIconPlace(new QLabel(this)), m_pHeadline(new QLabel(this)),
      m_pBurnBar(new QProgressBar(this)), m_pVerifyBar(new QProgressBar(this)),
      m_pBurnPercent(new QLabel(this)), m_pVerifyPercent(new QLabel(this)),
      m_pElapsed(new QLabel(this)), m_pRemaining(new QLabel(this)), m_pTotal(new QLabel(this)),
      m_btnOK(new CPngButtonWord(this)), m_btnCancel(new CPngButtonWord(this))
{
    setWindowTitle(DiscDialogText(IDD, 0, "Burn Disc"));
    setFixedSize(TemplateWindowSize(300, 170));
    m_pIconPlace->setGeometry(TemplateRect(CRect(14, 26, 46, 56)));
    m_pHeadline->setGeometry(TemplateRect(CRect(56, 28, 286, 54)));
    m_pHeadline->setWordWrap(true);
    const auto label = [this](UINT nId, const char* pszText, const CRect& rc)
    {
        auto* pLabel = new QLabel(DiscDialogText(IDD, nId, pszText), this);
        pLabel->setGeometry(TemplateRect(rc));
        return pLabel;
    };
    label(1076, "Writing:", CRect(14, 61, 80, 73));
    m_pBurnBar->setGeometry(TemplateRect(CRect(82, 62, 250, 71)));
    m_pBurnPercent->setGeometry(TemplateRect(CRect(256, 61, 290, 73)));
    label(1077, "Verifying:", CRect(14, 77, 80, 89));
    m_pVerifyBar->setGeometry(TemplateRect(CRect(82, 78, 250, 87)));
    m_pVerifyPercent->setGeometry(TemplateRect(CRect(256, 77, 290, 89)));
    label(1049, "Elapsed Time:", CRect(14, 97, 120, 109));
    m_pElapsed->setGeometry(TemplateRect(CRect(124, 97, 200, 109)));
    label(1052, "Remaining Time:", CRect(14, 109, 120, 121));
    m_pRemaining->setGeometry(TemplateRect(CRect(124, 109, 200, 121)));
    label(1073, "Total Time:", CRect(14, 121, 120, 133));
    m_pTotal->setGeometry(TemplateRect(CRect(124, 121, 200, 133)));
    m_btnOK->setGeometry(TemplateRect(CRect(130, 145, 206, 160)));
    m_btnOK->setText(DiscDialogText(IDD, IDOK, "OK"));
    m_btnOK->hide();
    m_btnCancel->setGeometry(TemplateRect(CRect(210, 145, 286, 160)));
    m_btnCancel->setText(DiscDialogText(IDD, IDC_CANCEL, "Cancel"));
    for (QProgressBar* pBar : {m_pBurnBar, m_pVerifyBar})
    {
        pBar->setRange(0, 100);
        pBar->setValue(0);
        pBar->setTextVisible(false);
    }
    m_strHeadline = DiscDialogText(IDD, IDC_HEADLINE, "Burning...");
    m_strBurnPercent = DiscDialogText(IDD, IDC_BURN_PERCENT, "0%");
    m_strVerifyPercent = DiscDialogText(IDD, IDC_VERIFY_PERCENT, "0%");
    m_strElapsed = m_strRemaining = m_strTotal = DiscDialogText(IDD, IDC_ELAPSED, "000:00:00");
    connect(m_btnOK, &QAbstractButton::clicked, this, [this] { OnCommand(IDOK, BN_CLICKED); });
    connect(m_btnCancel, &QAbstractButton::clicked, this, [this] { OnCancel(); });
    if (m_pJob)
    {
        connect(m_pJob, &CDiscJob::progress, this, &CBurnProgress::ShowProgress);
        connect(m_pJob, &CDiscJob::finished, this, &CBurnProgress::OnFinished);
    }
    AttachMessages(this);
}

CBurnProgress::~CBurnProgress()
{
    DetachMessages();
    CBurnProgress* pSelf = this;
    g_pBurnDlg.compare_exchange_strong(pSelf, nullptr);
}

// Serves the two percent labels as well as the times. Any other id gives null, which the caller
// must expect.
QLabel* CBurnProgress::GetTimeLabel(UINT nId) const
{
    switch (nId)
    {
    case IDC_ELAPSED:
        return m_pElapsed;
    case IDC_REMAINING:
        return m_pRemaining;
    case IDC_TOTAL:
        return m_pTotal;
    case IDC_BURN_PERCENT:
        return m_pBurnPercent;
    case IDC_VERIFY_PERCENT:
        return m_pVerifyPercent;
    default:
        return nullptr;
    }
}

BOOL CBurnProgress::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    m_btnOK->SetDialogImages();
    m_btnCancel->SetDialogImages();
    g_pBurnDlg = this;
    DisabledCloseBt(true);
    m_btnCancel->setEnabled(false);
    RefreshTexts();
    // A dialog that shows no burn has no times to show.
    if (m_pJob && m_pJob->IsRunning())
        SetTimer(this, s_nTimer, 1000);
    return TRUE;
}

BOOL CBurnProgress::OnCommand(UINT nID, UINT nCode)
{
    if (nID == IDC_CANCEL)
    {
        OnCancel();
        return TRUE;
    }
    return CMessageTarget::OnCommand(nID, nCode);
}

LRESULT CBurnProgress::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER)
    {
        if (wParam == s_nTimer)
            OnTimer();
        return 0;
    }
    return CMessageTarget::WindowProc(message, wParam, lParam);
}

void CBurnProgress::ShowProgress(const DISC_JOB_PROGRESS& progress)
{
    if (progress.nPhase != m_nShownPhase)
    {
        switch (progress.nPhase)
        {
        case DiscJobPhase::Writing:
            m_strHeadline = os::LoadResString(IDS_BURNING);
            break;
        case DiscJobPhase::Closing:
            m_strHeadline = os::LoadResString(IDS_CLOSING);
            break;
        case DiscJobPhase::Verifying:
            m_strHeadline = os::LoadResString(IDS_VERIFYING);
            // The verification's time counts from its own start: shown with its headline, not
            // a second later with the next tick.
            m_strElapsed = CBurnTimeEstimate::FormatTime(0);
            // The write's last figures, which may have been folded into this report.
            if (m_pJob && m_pJob->GetBurnTotal() != 0)
                ShowBurnProgress(m_pJob->GetBurnDone(), m_pJob->GetBurnTotal());
            break;
        default:
            break;
        }
        m_nShownPhase = progress.nPhase;
    }
    if (progress.bCanCancel && !m_bCancelOffered)
    {
        m_bCancelOffered = true;
        DisabledCloseBt(false);
        m_btnCancel->setEnabled(!m_pJob || !m_pJob->IsCancelRequested());
    }
    if (progress.nTotal != 0)
    {
        if (progress.nPhase == DiscJobPhase::Verifying)
        {
            m_nVerifyDone = progress.nDone;
            m_nTotal = progress.nTotal;
            const int nPercent = CBurnPhase::Percent(m_nVerifyDone, m_nTotal);
            m_strVerifyPercent = QString::asprintf("%2d%%", nPercent);
            m_pVerifyBar->setValue(std::min(100, nPercent));
        }
        else if (progress.nPhase == DiscJobPhase::Writing ||
                 progress.nPhase == DiscJobPhase::Closing)
        {
            ShowBurnProgress(progress.nDone, progress.nTotal);
        }
    }
    RefreshTexts();
}

void CBurnProgress::OnFinished(const DISC_JOB_RESULT& result)
{
    KillTimer(this, s_nTimer);
    m_result = result;
    if (m_bAsking)
        m_bCloseAfterAsk = true;
    else
        done(IDOK);
}

void CBurnProgress::ShowBurnProgress(ULONGLONG nDone, ULONGLONG nTotal)
{
    m_nBurnDone = nDone;
    m_nTotal = nTotal;
    const int nPercent = CBurnPhase::Percent(m_nBurnDone, m_nTotal);
    m_strBurnPercent = QString::asprintf("%2d%%", nPercent);
    m_pBurnBar->setValue(std::min(100, nPercent));
}

bool CBurnProgress::AskCancel(UINT nQuestion, QWidget* pParent)
{
    return CMsgDlg::ShowMessage(nQuestion, CMsgDlg::BUTTONS_YES_NO, CMsgDlg::ICON_QUESTION,
                                pParent) == IDYES;
}

void CBurnProgress::OnCancel()
{
    if (!m_pJob || !m_pJob->IsRunning())
    {
        done(IDCANCEL);
        return;
    }
    // Nothing can be cancelled before the engine began writing (status 13).
    if (!m_btnCancel->isEnabled() || !m_pJob->CanCancelNow() || m_bAsking)
        return;
    m_bAsking = true;
    const bool bYes = m_pHandler ? m_pHandler->ConfirmCancel(IDS_CONFIRM_CANCEL_BURN)
                                 : AskCancel(IDS_CONFIRM_CANCEL_BURN, this);
    m_bAsking = false;
    if (bYes && m_pJob->CanCancelNow())
    {
        m_btnCancel->setEnabled(false);
        m_pJob->Cancel();
    }
    if (m_bCloseAfterAsk)
        done(IDOK);
}

// QDialog::reject would end the dialog at once, with the controller still running.
void CBurnProgress::reject()
{
    // Escape and the close button: the cancel question while the job runs.
    OnCancel();
}

void CBurnProgress::OnTimer()
{
    CBurnTimeEstimate& estimate = CBurnTimeEstimate::Process();
    if (!m_pJob)
        return;
    const std::optional<BURN_TIMES> times =
        m_pJob->IsVerifying()
            ? estimate.VerifyTick(Now(), m_pJob->GetBurnStart(), m_pJob->GetVerifyStart(),
                                  m_nVerifyDone, m_nTotal)
            : estimate.BurnTick(Now(), m_pJob->GetBurnStart(), m_nBurnDone, m_nTotal,
                                m_pJob->GetPhase() == CBurnPhase::PHASE_BURNING);
    if (!times)
        return;
    m_strElapsed = CBurnTimeEstimate::FormatTime(times->nElapsed);
    m_strRemaining = CBurnTimeEstimate::FormatTime(times->nRemaining);
    m_strTotal = CBurnTimeEstimate::FormatTime(times->nTotal);
    RefreshTexts();
}

// The text members are what counts and the labels just mirror them, so handlers change the member
// and then call this.
void CBurnProgress::RefreshTexts()
{
    m_pHeadline->setText(m_strHeadline);
    m_pBurnPercent->setText(m_strBurnPercent);
    m_pVerifyPercent->setText(m_strVerifyPercent);
    m_pElapsed->setText(m_strElapsed);
    m_pRemaining->setText(m_strRemaining);
    m_pTotal->setText(m_strTotal);
}

void CBurnProgress::OnPaint()
{
    SetIconPiece(*this, m_icon, m_pIconPlace);
    CSkinDialog::OnPaint();
}

// The look is set after the base class has handled the palette, so that its values are not
// overwritten. The brush returned is the base class's in every case.
QBrush CBurnProgress::OnCtlColor(QPalette* pDC, QWidget* pWnd, UINT nCtlColor)
{
    const QBrush brush = CSkinDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    if (nCtlColor == CTLCOLOR_STATIC && pWnd)
    {
        SetStaticLook(pDC, pWnd, pWnd == m_pHeadline ? g_fontTitle() : g_fontText());
    }
    return brush;
}
