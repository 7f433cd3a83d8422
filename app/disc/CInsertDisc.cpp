#include "CInsertDisc.h"

#include "brenix/Brenix.h"
#include "controls/CMsgDlg.h"
#include "controls/CPngButtonWord.h"
#include "controls/DialogTemplate.h"
#include "controls/ProgramValues.h"
#include "controls/SkinCatalog.h"
#include "controls/SkinImageFile.h"
#include "framework/AppMessages.h"
#include "framework/CResourceModule.h"
#include "framework/WindowMessages.h"
#include "framework/WindowTimers.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"
#include "controls/DialogLook.h"

#include <QLabel>

#include <utility>

namespace
{

// Falls back to pszDefault when no resource module is current or the template has no text for the
// control. Control 0 stands for the title.
QString TemplateText(UINT nControlId, const char* pszDefault)
{
    const CResourceModule* pModule = CResourceModule::GetCurrent();
    const QString strText =
        pModule ? pModule->GetDialogText(CInsertDisc::IDD, nControlId) : QString();
    return strText.isEmpty() ? QString::fromUtf8(pszDefault) : strText;
}

} // namespace

CInsertDisc::CInsertDisc(brenix::BX_DEVICE_TYPE writer, InsertDiscMode nMode, QWidget* pParent)
    : CSkinDialog(IDD, pParent), m_writer(writer), m_nMode(nMode),
      m_pIcon(
          std::make_unique<QImage>(LoadSkinImage(SkinPath(QStringLiteral("icon_warring.png"))))),
      m_pMessage(new QLabel(this)), m_pIconPlace(new QLabel(this)),
      m_btnTray(new CPngButtonWord(this)), m_btnClose(new CPngButtonWord(this))
{
    setWindowTitle(TemplateText(0, "Insert Disc"));
    setFixedSize(TemplateWindowSize(306, 104));
    m_pIconPlace->setGeometry(TemplateRect(CRect(14, 26, 14 + 20, 26 + 20)));
    m_pMessage->setGeometry(TemplateRect(CRect(50, 24, 50 + 242, 24 + 46)));
    m_pMessage->setWordWrap(true);
    m_pMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_btnTray->setGeometry(TemplateRect(CRect(131, 80, 131 + 76, 80 + 15)));
    m_btnTray->setText(TemplateText(IDC_INSERT_DISC_TRAY, "Insert Disc"));
    m_btnClose->setGeometry(TemplateRect(CRect(212, 80, 212 + 76, 80 + 15)));
    m_btnClose->setText(TemplateText(IDOK, "Cancel"));
    connect(m_btnTray, &QAbstractButton::clicked, this,
            [this]
            {
                m_nTrayRequest = TRAY_OPEN;
                StartDriveWork();
            });
    connect(m_btnClose, &QAbstractButton::clicked, this, [this] { done(IDOK); });
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    AttachMessages(this);
}

CInsertDisc::~CInsertDisc()
{
    KillTimer(this, kPollTimer);
    // A drive still answering is waited for, the window's messages going on meanwhile; its
    // answer no longer reaches the dialog.
    DetachMessages();
    m_hDriveWorker.Stop();
}

UINT CInsertDisc::MessageId(InsertDiscMode nMode)
{
    switch (nMode)
    {
    case MODE_BLANK:
        return IDS_INSERT_BLANK_DISC;
    case MODE_NO_DISC:
        return IDS_NO_DISC;
    default:
        return IDS_NOT_ENOUGH_SPACE;
    }
}

BOOL CInsertDisc::OnInitDialog()
{
    const QString strMessage = os::LoadResString(MessageId(m_nMode));
    // The text block centred on the icon's middle, measured in the 15-point message font; a
    // longer text (the full disc's, in most languages) grows the dialog downwards.
    m_pMessage->setFont(g_fontMessage());
    KeepButtonsBelowMessage(this,
                            CentreMessageOnIcon(m_pMessage, strMessage, m_pIconPlace, *m_pIcon),
                            {m_btnTray, m_btnClose});

    CSkinDialog::OnInitDialog();
    m_btnTray->SetDialogImages();
    m_btnClose->SetDialogImages();
    m_pMessage->setText(strMessage);

    if (m_nMode == MODE_NO_SPACE)
    {
        m_btnTray->hide();
        m_btnClose->setText(os::LoadResString(IDS_OK));
    }
    if (m_nMode == MODE_BLANK)
    {
        m_nTrayRequest = TRAY_CLOSE;
        StartDriveWork();
    }
    if (IsPollingMode(m_nMode))
        SetTimer(this, kPollTimer, kPollMs);
    m_btnClose->setFocus();
    return TRUE;
}

LRESULT CInsertDisc::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && wParam == kPollTimer)
    {
        OnPoll();
        return 0;
    }
    if (message == WM_INSERT_DISC_ANSWER)
    {
        OnDriveAnswer(wParam != 0);
        return 0;
    }
    return CMessageTarget::WindowProc(message, wParam, lParam);
}

void CInsertDisc::OnPoll()
{
    StartDriveWork();
}

void CInsertDisc::StartDriveWork()
{
    // A question still out is not asked again: a slow drive gets one at a time.
    if (m_hDriveWorker.IsRunning())
        return;
    const TrayRequest nTray = std::exchange(m_nTrayRequest, TRAY_NONE);
    const bool bAsk = IsPollingMode(m_nMode);
    if (nTray == TRAY_NONE && !bAsk)
        return;
    m_hDriveWorker.Start(
        [this, writer = m_writer, nTray, bAsk](const std::atomic_bool& bCancel)
        {
            if (nTray != TRAY_NONE)
                brenix::OpenTray(writer, nTray == TRAY_OPEN);
            if (!bAsk || bCancel)
                return;
            const bool bDiscThere = brenix::TestUnitReady(writer) != brenix::BX_NOT_READY &&
                                    brenix::IsDiscPresent(writer);
            PostMessage(this, WM_INSERT_DISC_ANSWER, bDiscThere ? 1 : 0);
        });
}

void CInsertDisc::OnDriveAnswer(bool bDiscThere)
{
    // The worker has posted its last word: joined, it takes the next request at once.
    m_hDriveWorker.Wait();
    if (m_nTrayRequest != TRAY_NONE)
    {
        StartDriveWork();
        return;
    }
    if (!bDiscThere || !isVisible())
        return;
    KillTimer(this, kPollTimer);
    done(IDOK);
}

void CInsertDisc::OnPaint()
{
    SetIconPiece(*this, *m_pIcon, m_pIconPlace);
    CSkinDialog::OnPaint();
}

QBrush CInsertDisc::OnCtlColor(QPalette* pDC, QWidget* pWnd, UINT nCtlColor)
{
    const QBrush brush = CSkinDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    // The message must keep the font it was measured with in OnInitDialog, or the centring and the
    // button positions no longer fit the text.
    if (nCtlColor == CTLCOLOR_STATIC && pWnd)
    {
        SetStaticLook(pDC, pWnd, pWnd == m_pMessage ? g_fontMessage() : g_fontText());
    }
    return brush;
}

void CInsertDisc::reject()
{
    done(IDCANCEL);
}
