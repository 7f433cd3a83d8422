#include "CBurnProgress.h"

#include "BurnWorker.h"
#include "CBurnTimeEstimate.h"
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

std::atomic<CBurnProgress*> g_pBurnDlg{nullptr};

namespace
{

LONGLONG Now()
{
    return QDateTime::currentSecsSinceEpoch();
}

void PostRecord(QObject* pDlg, WORD wStatus, DWORD dwDone, DWORD dwTotal, DWORD dwValue)
{
    auto pRecord = std::make_unique<BURN_STATUS_RECORD>();
    pRecord->wStatus = wStatus;
    pRecord->dwDone = dwDone;
    pRecord->dwTotal = dwTotal;
    pRecord->dwValue = dwValue;
    // The dialog frees the record it receives.
    if (PostMessage(pDlg, WM_BURN_STATUS, CBurnProgress::STATUS_RECORD,
                    reinterpret_cast<LPARAM>(pRecord.get())))
        pRecord.release();
}

} // namespace

CBurnProgress::CBurnProgress(const BURN_JOB_INPUT& input, QWidget* pParent)
    : CSkinDialog(IDD, pParent), m_input(input), m_verifier(this),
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
    AttachMessages(this);
}

CBurnProgress::~CBurnProgress()
{
    DetachMessages();
    if (IsWorkerRunning())
    {
        // Destroyed while a worker runs: it is told to stop, and waited for.
        const int nWas = m_job.Apply(CBurnJob::Event::CancelConfirmed);
        if (nWas == CBurnJob::PHASE_BURNING)
            brenix::AbortBurn(m_input.group, m_input.writer, brenix::BX_ABORTED, false);
        m_job.Apply(CBurnJob::Event::CancelDelivered);
    }
    m_hController.Stop();
    CBurnProgress* pSelf = this;
    g_pBurnDlg.compare_exchange_strong(pSelf, nullptr);
}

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
    // A dialog that runs no burn has no times to show.
    if (m_input.bStart)
    {
        PostCommand(this, IDOK);
        SetTimer(this, s_nTimer, 1000);
    }
    return TRUE;
}

BOOL CBurnProgress::OnCommand(UINT nID, UINT nCode)
{
    if (nID == IDOK)
    {
        if (!m_hController.IsRunning() && !IsWorkerRunning())
            m_hController.Start([this](const std::atomic_bool&) { RunController(); });
        return TRUE;
    }
    if (nID == IDC_CANCEL)
    {
        OnCancel();
        return TRUE;
    }
    return CMessageTarget::OnCommand(nID, nCode);
}

void CBurnProgress::RunController()
{
    using namespace brenix;
    LockUnit(m_input.writer, true);
    m_nResult = 0;
    PostMessage(this, WM_BURN_STATUS, STATUS_HEADLINE, IDS_BURNING);

    m_bBurnRunning = true;
    m_job.Apply(CBurnJob::Event::BurnStarted);
    m_tBurnStart = Now();
    BURN_REQUEST request = m_input;
    request.pfnStatus = &CBurnProgress::OnStatus;
    request.pfnError = &CBurnProgress::OnError;
    const int nBurn = RunBurnWorker(request);
    m_bBurnRunning = false;

    if (nBurn != 0)
    {
        m_nResult = nBurn;
    }
    else
    {
        // Its start before its flag, and both before its headline: a tick in between then shows
        // the verification's times, never the burn's under the new headline.
        m_tVerifyStart = Now();
        m_bVerifyRunning = true;
        m_job.Apply(CBurnJob::Event::VerifyStarted);
        PostMessage(this, WM_BURN_STATUS, STATUS_HEADLINE, IDS_VERIFYING);
        // A cancel confirmed while the burn ended carries over to the verification.
        if (m_bAbortSignalled)
        {
            m_job.Apply(CBurnJob::Event::CancelConfirmed);
            m_job.Apply(CBurnJob::Event::CancelDelivered);
        }
        const int nInternal = m_verifier.Run(
            m_input.writer, m_input.pRoot, m_input.nFileSystem, m_job,
            [this](DWORD nDone, DWORD nTotal) { PostVerifyProgress(nDone, nTotal); });
        m_nResult = CBurnJob::VerifyOutcome(nInternal);
        m_bVerifyRunning = false;
    }
    LockUnit(m_input.writer, false);
    PostMessage(this, WM_CLOSE);
}

void CBurnProgress::PostVerifyProgress(DWORD nDone, DWORD nTotal)
{
    PostRecord(this, CBurnJob::STATUS_VERIFY_PROGRESS, nDone, nTotal, 0);
}

int CBurnProgress::OnStatus(brenix::STATUS_CALLBACK_PARAM param)
{
    CBurnProgress* pDlg = g_pBurnDlg.load();
    if (!pDlg)
        return 0;
    if (param.dwStatus != brenix::BX_STATUS_PHASE)
        PostRecord(pDlg, static_cast<WORD>(param.dwStatus), param.dwDone, param.dwTotal,
                   param.dwReserved);
    return pDlg->m_job.StatusAnswer();
}

int CBurnProgress::OnError(const brenix::ERROR_CALLBACK_PARAM&)
{
    if (CBurnProgress* pDlg = g_pBurnDlg.load())
        PostMessage(pDlg, WM_BURN_STATUS, STATUS_ERROR, 0);
    return 0;
}

LRESULT CBurnProgress::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_BURN_STATUS:
        if (wParam == STATUS_RECORD)
            OnStatusRecord(reinterpret_cast<BURN_STATUS_RECORD*>(lParam));
        else if (wParam == STATUS_ERROR)
            OnEngineError();
        else if (wParam == STATUS_HEADLINE)
        {
            m_strHeadline = os::LoadResString(static_cast<UINT>(lParam));
            // The verification's time counts from its own start: shown with its headline, not a
            // second later with the next tick.
            if (static_cast<UINT>(lParam) == IDS_VERIFYING)
                m_strElapsed = CBurnTimeEstimate::FormatTime(0);
            RefreshTexts();
        }
        return 0;
    case WM_TIMER:
        if (wParam == s_nTimer)
            OnTimer();
        return 0;
    case WM_CLOSE:
        KillTimer(this, s_nTimer);
        m_nVerifyFailure = m_verifier.GetFailure();
        m_strVerifyFailedPath = m_verifier.GetFailedPath();
        if (m_bAsking)
            m_bCloseAfterAsk = true;
        else
            done(IDOK);
        return 0;
    default:
        return CMessageTarget::WindowProc(message, wParam, lParam);
    }
}

void CBurnProgress::OnEngineError()
{
    const int nCode = brenix::GetErrorCode(m_input.writer);
    if (nCode == 0)
        return;
    if (nCode != brenix::BX_ABORTED)
    {
        m_job.Apply(CBurnJob::Event::EngineError);
        brenix::AbortBurn(m_input.group, m_input.writer, false);
    }
    m_job.Apply(CBurnJob::Event::ErrorHandled);
    RefreshTexts();
}

void CBurnProgress::OnStatusRecord(BURN_STATUS_RECORD* pRecord)
{
    if (!pRecord)
        return;
    const std::unique_ptr<BURN_STATUS_RECORD> pOwned(pRecord->bOwned ? pRecord : nullptr);
    switch (CBurnJob::Classify(pRecord->wStatus, pRecord->dwDone, pRecord->dwTotal))
    {
    case CBurnJob::StatusKind::Closing:
        m_strHeadline = os::LoadResString(IDS_CLOSING);
        break;
    case CBurnJob::StatusKind::CancelAllowed:
        DisabledCloseBt(false);
        m_btnCancel->setEnabled(!m_bAbortSignalled);
        break;
    case CBurnJob::StatusKind::Finished:
        m_job.Apply(CBurnJob::Event::WritingFinished);
        // The session's sectors come with it: a burn too short for a progress report still
        // ends on a full bar.
        if (pRecord->dwTotal != 0)
            ShowBurnProgress(pRecord->dwDone, pRecord->dwTotal);
        break;
    case CBurnJob::StatusKind::VerifyProgress:
        m_nVerifyDone = pRecord->dwDone;
        m_nTotal = pRecord->dwTotal;
        m_strVerifyPercent = QString::asprintf("%2d%%", CBurnJob::Percent(m_nVerifyDone, m_nTotal));
        m_pVerifyBar->setValue(std::min(100, CBurnJob::Percent(m_nVerifyDone, m_nTotal)));
        break;
    case CBurnJob::StatusKind::BurnProgress:
        ShowBurnProgress(pRecord->dwDone, pRecord->dwTotal);
        break;
    case CBurnJob::StatusKind::Ignore:
        break;
    }
    RefreshTexts();
}

void CBurnProgress::ShowBurnProgress(DWORD dwDone, DWORD dwTotal)
{
    m_nBurnDone = dwDone;
    m_nTotal = dwTotal;
    m_strBurnPercent = QString::asprintf("%2d%%", CBurnJob::Percent(m_nBurnDone, m_nTotal));
    m_pBurnBar->setValue(std::min(100, CBurnJob::Percent(m_nBurnDone, m_nTotal)));
}

void CBurnProgress::OnCancel()
{
    if (!IsWorkerRunning() && !m_hController.IsRunning())
    {
        done(IDCANCEL);
        return;
    }
    // Nothing can be cancelled before the engine began writing (status 13).
    if (!m_btnCancel->isEnabled() || !m_job.CanCancel() || m_bAsking)
        return;
    m_bAsking = true;
    const int nAnswer =
        CMsgDlg::ShowMessage(IDS_CONFIRM_CANCEL_BURN, 4, CMsgDlg::ICON_QUESTION, this);
    m_bAsking = false;
    if (nAnswer == IDYES && m_job.CanCancel())
    {
        m_btnCancel->setEnabled(false);
        m_bAbortSignalled = true;
        const int nWas = m_job.Apply(CBurnJob::Event::CancelConfirmed);
        if (nWas == CBurnJob::PHASE_BURNING)
            brenix::AbortBurn(m_input.group, m_input.writer, brenix::BX_ABORTED, false);
        m_job.Apply(CBurnJob::Event::CancelDelivered);
    }
    if (m_bCloseAfterAsk)
        done(IDOK);
}

void CBurnProgress::reject()
{
    // Escape and the close button: the cancel question while a worker runs.
    OnCancel();
}

void CBurnProgress::OnTimer()
{
    CBurnTimeEstimate& estimate = CBurnTimeEstimate::Process();
    const std::optional<BURN_TIMES> times =
        m_bVerifyRunning
            ? estimate.VerifyTick(Now(), m_tBurnStart, m_tVerifyStart, m_nVerifyDone, m_nTotal)
            : estimate.BurnTick(Now(), m_tBurnStart, m_nBurnDone, m_nTotal,
                                m_job.GetPhase() == CBurnJob::PHASE_BURNING);
    if (!times)
        return;
    m_strElapsed = CBurnTimeEstimate::FormatTime(times->nElapsed);
    m_strRemaining = CBurnTimeEstimate::FormatTime(times->nRemaining);
    m_strTotal = CBurnTimeEstimate::FormatTime(times->nTotal);
    RefreshTexts();
}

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

QBrush CBurnProgress::OnCtlColor(QPalette* pDC, QWidget* pWnd, UINT nCtlColor)
{
    const QBrush brush = CSkinDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    if (nCtlColor == CTLCOLOR_STATIC && pWnd)
    {
        SetStaticLook(pDC, pWnd, pWnd == m_pHeadline ? g_fontTitle() : g_fontText());
    }
    return brush;
}
