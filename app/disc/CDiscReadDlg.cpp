#include "CDiscReadDlg.h"

#include "CBurnPhase.h"
#include "DiscDialogText.h"
#include "controls/CPngButtonWord.h"
#include "controls/DialogLook.h"
#include "controls/DialogTemplate.h"
#include "controls/ProgramValues.h"
#include "controls/SkinCatalog.h"
#include "controls/SkinImageFile.h"
#include "framework/WindowMessages.h"
#include "framework/WindowTimers.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"

#include <QDateTime>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>

namespace
{

LONGLONG Now()
{
    return QDateTime::currentSecsSinceEpoch();
}

} // namespace

CDiscReadDlg::CDiscReadDlg(UINT nIDD, int cxDlu, int cyDlu, int nBarTop, CDiscJob& job, bool bStart,
                           QWidget* pParent)
    : CSkinDialog(nIDD, pParent), m_nIDD(nIDD), m_cxDlu(cxDlu), m_job(job), m_bStart(bStart),
      m_pIconPlace(new QLabel(this)), m_pHeadline(new QLabel(this)), m_pBar(new QProgressBar(this)),
      m_pPercent(new QLabel(this)), m_pElapsed(new QLabel(this)), m_pRemaining(new QLabel(this)),
      m_btnCancel(new CPngButtonWord(this))
{
    setFixedSize(TemplateWindowSize(cxDlu, cyDlu));
    m_pIconPlace->setGeometry(Dlu(14, 10, 34, 30));
    m_pHeadline->setGeometry(Dlu(44, 6, cxDlu - 14, nBarTop - 5));
    m_pHeadline->setWordWrap(true);
    m_pHeadline->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pBar->setGeometry(Dlu(14, nBarTop, cxDlu - 50, nBarTop + 9));
    m_pBar->setRange(0, 100);
    m_pBar->setValue(0);
    m_pBar->setTextVisible(false);
    m_pPercent->setGeometry(Dlu(cxDlu - 46, nBarTop - 1, cxDlu - 14, nBarTop + 10));
    m_pPercent->setText(QStringLiteral("0%"));
    const auto label = [this, nIDD](UINT nId, const char* pszText, const CRect& rc)
    {
        auto* pLabel = new QLabel(DiscDialogText(nIDD, nId, pszText), this);
        pLabel->setGeometry(TemplateRect(rc));
        return pLabel;
    };
    // 12 units tall: room for the descenders of the dialog's text face.
    label(IDC_READ_ELAPSED_LABEL, "Elapsed Time:", CRect(14, nBarTop + 12, 110, nBarTop + 24));
    m_pElapsed->setGeometry(Dlu(112, nBarTop + 12, 180, nBarTop + 24));
    label(IDC_READ_REMAINING_LABEL, "Remaining Time:", CRect(14, nBarTop + 24, 110, nBarTop + 36));
    m_pRemaining->setGeometry(Dlu(112, nBarTop + 24, 180, nBarTop + 36));
    m_pElapsed->setText(CBurnTimeEstimate::FormatTime(0));
    m_pRemaining->setText(CBurnTimeEstimate::FormatTime(0));
    m_btnCancel->setText(DiscDialogText(nIDD, IDCANCEL, "Cancel"));
    connect(m_btnCancel, &QAbstractButton::clicked, this, [this] { OnCancel(); });
    connect(&m_job, &CDiscJob::progress, this, &CDiscReadDlg::OnProgress);
    connect(&m_job, &CDiscJob::finished, this, &CDiscReadDlg::OnFinished);
    AttachMessages(this);
}

CDiscReadDlg::~CDiscReadDlg()
{
    KillTimer(this, s_nTimer);
    DetachMessages();
}

QRect CDiscReadDlg::Dlu(int l, int t, int r, int b) const
{
    return TemplateRect(CRect(l, t, r, b));
}

BOOL CDiscReadDlg::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    m_btnCancel->SetDialogImages();
    if (m_bStart)
        StartJob();
    return TRUE;
}

void CDiscReadDlg::StartJob()
{
    if (IsWorking() || !m_job.Start())
        return;
    m_bWorking = true;
    m_nDone = 0;
    m_nTotal = 0;
    ShowProgress(0, 0);
    m_tStart = Now();
    m_estimate = CBurnTimeEstimate();
    m_btnCancel->setEnabled(true);
    SetTimer(this, s_nTimer, 1000);
}

LRESULT CDiscReadDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER)
    {
        if (wParam == s_nTimer)
            OnTimer();
        return 0;
    }
    return CMessageTarget::WindowProc(message, wParam, lParam);
}

void CDiscReadDlg::OnProgress(const DISC_JOB_PROGRESS& progress)
{
    m_nDone = progress.nDone;
    m_nTotal = progress.nTotal;
    ShowProgress(m_nDone, m_nTotal);
    if (!progress.strFile.isEmpty())
        OnCurrentPath(progress.strFile);
}

void CDiscReadDlg::OnFinished(const DISC_JOB_RESULT& result)
{
    KillTimer(this, s_nTimer);
    // The last tick shows the full elapsed time and nothing left, not the running estimate's rest.
    m_bWorking = false;
    OnTimer();
    m_btnCancel->setEnabled(true);
    OnWorkDone(result);
}

void CDiscReadDlg::ShowProgress(ULONGLONG nDone, ULONGLONG nTotal)
{
    const int nPercent = nTotal == 0 ? 0 : std::min(100, CBurnPhase::Percent(nDone, nTotal));
    m_pBar->setValue(nPercent);
    m_pPercent->setText(QString::asprintf("%d%%", nPercent));
}

void CDiscReadDlg::OnTimer()
{
    const LONGLONG tNow = Now();
    m_pElapsed->setText(CBurnTimeEstimate::FormatTime(tNow - m_tStart));
    // A read pass like the burn's verification: its estimate follows done against total.
    if (const std::optional<BURN_TIMES> times =
            m_estimate.VerifyTick(tNow, m_tStart, m_tStart, m_nDone, m_nTotal))
        m_pRemaining->setText(CBurnTimeEstimate::FormatTime(m_bWorking ? times->nRemaining : 0));
    else if (!m_bWorking || m_job.IsCancelRequested())
        m_pRemaining->setText(CBurnTimeEstimate::FormatTime(0));
}

void CDiscReadDlg::OnCancel()
{
    if (!IsWorking())
    {
        done(IDCANCEL);
        return;
    }
    // Only the request: the job stops at its next step and its end follows.
    m_job.Cancel();
    m_btnCancel->setEnabled(false);
}

// Qt calls this on Escape; the base version would close the dialog while the job still runs.
void CDiscReadDlg::reject()
{
    OnCancel();
}

// Surplus arguments are dropped and surplus conversions stay in the text. "%s of %d" with "a%s"
// and "5" gives "a%s of 5": after the first replacement the search resumes at 3, behind the
// inserted text.
QString CDiscReadDlg::FillText(UINT nId, const QStringList& args)
{
    QString strText = os::LoadResString(nId);
    static const QRegularExpression s_conversion(QStringLiteral("%[sd]"));
    qsizetype nFrom = 0;
    for (const QString& strArg : args)
    {
        const qsizetype nAt = strText.indexOf(s_conversion, nFrom);
        if (nAt < 0)
            break;
        strText.replace(nAt, 2, strArg);
        // An argument that holds "%s" itself stays as it is.
        nFrom = nAt + strArg.size();
    }
    return strText;
}

void CDiscReadDlg::SetHeadline(const QString& strText)
{
    m_pHeadline->setText(strText);
}

void CDiscReadDlg::SetIcon(const QString& strSkinFile)
{
    m_icon = LoadSkinImage(SkinPath(strSkinFile));
    update();
}

void CDiscReadDlg::OnPaint()
{
    SetIconPiece(*this, m_icon, m_pIconPlace);
    CSkinDialog::OnPaint();
}

QBrush CDiscReadDlg::OnCtlColor(QPalette* pDC, QWidget* pWnd, UINT nCtlColor)
{
    const QBrush brush = CSkinDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    if (nCtlColor == CTLCOLOR_STATIC && pWnd)
    {
        // The headline in the dialog's text face, bold: it may take a few lines.
        QFont font = g_fontText();
        font.setBold(pWnd == m_pHeadline);
        SetStaticLook(pDC, pWnd, font);
    }
    return brush;
}
