/*
 * Runs one disc erase from the checks to the closing of the dialog. OnInitDialog posts IDOK to
 * itself, OnCommand takes it as the start signal, and BeginErase checks the disc, starts the
 * ticker and calls EraseDisc. The engine's callbacks and the ticker only post messages, so m_job
 * and m_progress are used in the dialog's thread and need no lock. WindowProc passes the engine's
 * reports to m_job, whose ACTION is carried out by Apply; ticks go to m_progress for the times and
 * the percent.
 */
#include "CEraseDlg.h"

#include "BurnMedia.h"
#include "DiscDialogText.h"
#include "brenix/Brenix.h"
#include "controls/CMsgDlg.h"
#include "controls/CPngButtonWord.h"
#include "controls/DialogTemplate.h"
#include "controls/ProgramValues.h"
#include "framework/AppMessages.h"
#include "framework/WindowMessages.h"
#include "os/Power.h"
#include "os/VolumeDismount.h"
#include "res/ResourceIds.h"
#include "controls/DialogLook.h"

#include <QDateTime>
#include <QLabel>
#include <QProgressBar>

#include <chrono>
#include <thread>

using namespace brenix;

namespace
{

LONGLONG Now()
{
    return QDateTime::currentSecsSinceEpoch();
}

constexpr auto kTickerPeriod = std::chrono::milliseconds(100);

} // namespace

CEraseDlg::CEraseDlg(BX_DEVICE_TYPE writer, QWidget* pParent, bool bStart)
    : CSkinDialog(IDD, pParent), m_pWriter(writer), m_bStart(bStart), m_pHeadline(new QLabel(this)),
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
    auto* pElapsedLabel = new QLabel(DiscDialogText(IDD, 1049, "Elapsed Time:"), this);
    pElapsedLabel->setGeometry(TemplateRect(CRect(14, 87, 120, 99)));
    m_pElapsed->setGeometry(TemplateRect(CRect(124, 87, 200, 99)));
    m_pElapsed->setText(DiscDialogText(IDD, IDC_ELAPSED, "00:00:00"));
    auto* pRemainingLabel = new QLabel(DiscDialogText(IDD, 1052, "Remaining Time:"), this);
    pRemainingLabel->setGeometry(TemplateRect(CRect(14, 101, 120, 113)));
    m_pRemaining->setGeometry(TemplateRect(CRect(124, 101, 200, 113)));
    m_pRemaining->setText(DiscDialogText(IDD, IDC_REMAINING, "00:00:00"));
    m_btnOK->setGeometry(TemplateRect(CRect(190, 106, 266, 121)));
    m_btnOK->setText(DiscDialogText(IDD, IDOK, "OK"));
    m_btnOK->hide();
    AttachMessages(this);
}

CEraseDlg::~CEraseDlg()
{
    // Posting ends first, then message delivery, then the thread. Sleep is allowed again here only
    // in ERASE_RUNNING, since the reports that end that state already did so through Apply.
    m_bTickerPosts = false;
    DetachMessages();
    StopTicker();
    if (m_job.GetState() == CEraseJob::ERASE_RUNNING)
        os::SetThreadExecutionState(os::ES_CONTINUOUS);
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
    if (GetDriveCapabilities(m_pWriter, caps) == BX_OK)
        m_pDrive->setText(DriveText(caps, GetDriveLetter(m_pWriter)));
    // Posted, not sent: the dialog may close at once, which it can only once it runs.
    if (m_bStart)
        PostCommand(this, IDOK);
    return TRUE;
}

BOOL CEraseDlg::OnCommand(UINT nID, UINT nCode)
{
    if (nID != IDOK)
        return CMessageTarget::OnCommand(nID, nCode);
    // A further IDOK after the erase was begun or refused is swallowed. After a successful begin
    // the started report waits in the queue until this handler returns, so OnBegun has set
    // ERASE_STARTING by then.
    if (m_job.GetState() != CEraseJob::ERASE_IDLE)
        return TRUE;
    const int nResult = BeginErase();
    m_job.OnBegun(nResult);
    if (nResult == BX_OK)
        return TRUE;
    if (nResult == BX_NO_MEDIUM)
        CMsgDlg::ShowMessage(IDS_MEDIUM_NOT_PRESENT, 0, CMsgDlg::ICON_WARNING, this);
    done(IDCANCEL);
    return TRUE;
}

int CEraseDlg::BeginErase()
{
    int nResult = TestUnitReady(m_pWriter);
    if (nResult != BX_OK)
        return nResult;
    DISC_FULL_INFO info;
    // Only these two results end the attempt here. With another failure the checks go on: nWhy
    // then names an unknown disc type, and the medium type comes from GetMediumType instead of
    // info.
    const int nInfo = GetDiscInfo(m_pWriter, info);
    if (nInfo == BX_NOT_READY || nInfo == BX_NO_MEDIUM)
        return nInfo;
    const UINT nWhy = nInfo == BX_OK ? IDS_DISC_NOT_REWRITABLE : IDS_DISC_TYPE_UNKNOWN;
    if (!IsCurrentRecordable(m_pWriter))
    {
        CMsgDlg::ShowMessage(nWhy, 0, CMsgDlg::ICON_WARNING, this);
        return ERR_NOT_REWRITABLE;
    }
    const MMC_MEDIUM_TYPE nMedium = nInfo == BX_OK ? info.dwMediumType : GetMediumType(m_pWriter);
    if (!IsBlankableMedium(nMedium) && !IsOverwritableMedium(nMedium))
    {
        CMsgDlg::ShowMessage(nWhy, 0, CMsgDlg::ICON_WARNING, this);
        return ERR_NOT_ERASABLE;
    }
    // Asked once more right before the volume is dismounted, as the disc may have been taken out
    // since the first test.
    if (TestUnitReady(m_pWriter) == BX_NO_MEDIUM)
        return BX_NO_MEDIUM;
    DRIVE_CAPS caps;
    if (GetDriveCapabilities(m_pWriter, caps) == BX_OK)
        os::DismountVolume(caps.strDevice);

    // The clock starts before EraseDisc, so the elapsed time includes that call. Ticks posted
    // meanwhile wait in the queue, and m_progress gets its estimate before OnTick uses it.
    m_tStart = Now();
    StartTicker();
    ERASE_INFO erase;
    erase.pfnStarted = &CEraseDlg::OnEngineStarted;
    erase.pfnFinished = &CEraseDlg::OnEngineFinished;
    erase.pContext = this;
    erase.dwFlags = EraseFlagsFor(nMedium);
    m_dwEraseFlags = erase.dwFlags;
    nResult = EraseDisc(m_pWriter, m_nEraseType, erase);
    // Read after the call because EraseDisc fills in the seconds and may change the flags;
    // m_dwEraseFlags keeps those that were asked for.
    m_nEstimate = erase.dwSeconds;
    m_progress.SetEstimate(m_nEstimate);
    m_job.SetBlankCheck((erase.dwFlags & ERASE_FLAG_CHECK_BLANK) != 0);
    if (nResult != BX_OK)
        StopTicker();
    return nResult;
}

void CEraseDlg::OnEngineStarted(void* pContext, int nResult)
{
    // pContext is the CEraseDlg pointer set in BeginErase. The cast from void* to QObject* is
    // right only while the QObject part lies at the start of the object, so CSkinDialog has to
    // stay the first base.
    PostMessage(static_cast<QObject*>(pContext), WM_ERASE_STARTED, 0, nResult);
}

void CEraseDlg::OnEngineFinished(void* pContext, int nResult)
{
    PostMessage(static_cast<QObject*>(pContext), WM_ERASE_FINISHED, 0, nResult);
}

LRESULT CEraseDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_ERASE_STARTED:
        OnStarted(static_cast<int>(lParam));
        return 0;
    case WM_ERASE_FINISHED:
        OnFinished(static_cast<int>(lParam));
        return 0;
    case WM_ERASE_TICK:
        OnTick();
        return 0;
    default:
        return CMessageTarget::WindowProc(message, wParam, lParam);
    }
}

void CEraseDlg::OnStarted(int nResult)
{
    Apply(m_job.OnStarted(nResult));
}

void CEraseDlg::OnFinished(int nResult)
{
    bool bNotBlank = false;
    if (m_job.NeedsBlankCheck())
    {
        MMC_DISC_INFO info;
        // A drive that is not ready or a disc that cannot be read leaves bNotBlank false, so only
        // a disc that was read and has a status other than 0 counts against the erase.
        bNotBlank = TestUnitReady(m_pWriter) == BX_OK && GetDiscInfo(m_pWriter, info) == BX_OK &&
                    info.DiscStatus() != 0;
    }
    Apply(m_job.OnFinished(nResult, bNotBlank));
}

void CEraseDlg::OnTick()
{
    // Ticks posted before the stop can still arrive; they are dropped so that they do not
    // overwrite the final display.
    if (!m_ticker.IsRunning() || !m_bTickerPosts)
        return;
    m_nElapsed = std::max<LONGLONG>(0, Now() - m_tStart);
    const CEraseProgress::TICK tick = m_progress.Tick(m_nElapsed, m_job.IsFailed());
    if (tick.bTimedOut)
    {
        Apply(m_job.OnTimedOut());
        return;
    }
    if (tick.strRemaining)
        m_pRemaining->setText(*tick.strRemaining);
    if (tick.percent)
        ShowPercent(*tick.percent);
    m_pElapsed->setText(tick.strElapsed);
}

void CEraseDlg::ShowPercent(const CEraseProgress::PERCENT& percent)
{
    if (percent.bResetRange)
        m_pBar->setRange(0, 100);
    else
        m_pBar->setValue(percent.nPercent);
    m_pPercent->setText(percent.strText);
}

// The order counts: the ticker is stopped and the final figures are set before the message box,
// and done comes last so that the failure is reported while the dialog is still open.
void CEraseDlg::Apply(const CEraseJob::ACTION& action)
{
    if (action.bKeepAwake)
        os::SetThreadExecutionState(os::ES_CONTINUOUS | os::ES_SYSTEM_REQUIRED);
    if (action.bStopTicker)
        StopTicker();
    if (action.bAllowSleep)
        os::SetThreadExecutionState(os::ES_CONTINUOUS);
    if (action.bFinishDisplay)
    {
        m_pRemaining->setText(CEraseProgress::FormatTime(0));
        // Progress returns nothing when 100 was the last percent or the estimate is 0; the label
        // is then set directly.
        if (const auto percent = m_progress.Progress(m_nEstimate, m_nEstimate))
            ShowPercent(*percent);
        else
            m_pPercent->setText(QStringLiteral("100%"));
        m_bTickerPosts = false;
        m_pBar->setValue(0);
    }
    if (action.bShowFailed)
        CMsgDlg::ShowMessage(IDS_ERASE_FAILED, 0, CMsgDlg::ICON_ERROR, this);
    if (action.nClose != 0)
        done(action.nClose);
}

void CEraseDlg::StartTicker()
{
    m_bTickerPosts = true;
    m_ticker.Start(
        [this](const std::atomic_bool& bCancel)
        {
            while (!bCancel)
            {
                std::this_thread::sleep_for(kTickerPeriod);
                // Checked again after the sleep, so a stop during these 100 ms posts no further
                // tick. WindowProc ignores the two 0x80 values.
                if (m_bTickerPosts && !bCancel)
                    PostMessage(this, WM_ERASE_TICK, 0x80, 0x80);
            }
        });
}

void CEraseDlg::StopTicker()
{
    // The one worker stop: the flag, then a wait that keeps this window's messages flowing.
    m_ticker.Stop();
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
