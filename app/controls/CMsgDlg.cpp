#include "controls/CMsgDlg.h"

#include "controls/CPngButtonWord.h"
#include "controls/DialogTemplate.h"
#include "controls/ProgramValues.h"
#include "controls/SkinCatalog.h"
#include "controls/SkinImageFile.h"
#include "framework/CResourceModule.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"
#include "DialogLook.h"

#include <QLabel>

#include <cmath>

namespace
{

// Falls back to pszDefault both when no resource module is current and when the template's text is
// empty. Control id 0 is used for the window title.
QString TemplateText(UINT nControlId, const char* pszDefault)
{
    const CResourceModule* pModule = CResourceModule::GetCurrent();
    const QString strText = pModule ? pModule->GetDialogText(CMsgDlg::IDD, nControlId) : QString();
    return strText.isEmpty() ? QString::fromUtf8(pszDefault) : strText;
}

} // namespace

CMsgDlg::CMsgDlg(const QString& strMessage, ButtonSet nButtons, IconKind nIconKind,
                 QWidget* pParent)
    : CSkinDialog(IDD, pParent), m_strMessage(strMessage), m_nButtons(nButtons),
      m_btnOK(new CPngButtonWord(this)), m_btnCancel(new CPngButtonWord(this)),
      m_pIcon(std::make_unique<QImage>(LoadSkinImage(SkinPath(IconFileName(nIconKind))))),
      m_pMessage(new QLabel(this)), m_pIconPlace(new QLabel(this))
{
    setWindowTitle(TemplateText(0, "Lumarch"));
    setFixedSize(TemplateWindowSize(306, 119));
    m_pMessage->setGeometry(TemplateRect(CRect(63, 38, 63 + 229, 38 + 51)));
    m_pMessage->setWordWrap(true);
    m_pMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pIconPlace->setGeometry(TemplateRect(CRect(14, 33, 14 + 20, 33 + 20)));
    m_btnOK->setGeometry(TemplateRect(CRect(131, 94, 131 + 76, 94 + 15)));
    m_btnOK->setText(TemplateText(IDOK, "OK"));
    m_btnCancel->setGeometry(TemplateRect(CRect(212, 94, 212 + 76, 94 + 15)));
    m_btnCancel->setText(TemplateText(IDCANCEL, "Cancel"));
    connect(m_btnOK, &QAbstractButton::clicked, this, [this] { done(IDOK); });
    connect(m_btnCancel, &QAbstractButton::clicked, this, [this] { done(IDCANCEL); });
}

CMsgDlg::~CMsgDlg() = default;

QString CMsgDlg::IconFileName(int nIconKind)
{
    switch (nIconKind)
    {
    case ICON_INFO:
        return QStringLiteral("icon_info.png");
    case ICON_QUESTION:
        return QStringLiteral("icon_question.png");
    case ICON_CHECK:
        return QStringLiteral("icon_check.png");
    case ICON_ERROR:
        return QStringLiteral("icon_error.png");
    default:
        return QStringLiteral("icon_warring.png");
    }
}

int CMsgDlg::MessageTop(int nIconTop, int nIconHeight, int nTextHeight)
{
    // The icon's half height is an integer division. With icon top 33, icon height 20 and text
    // height 51, c is 33 + 10 - 2 = 41, and 41 - 25.5 = 15.5 is cut to 15.
    const int c = nIconTop + nIconHeight / 2 - 2;
    return static_cast<int>(std::trunc(c - nTextHeight * 0.5));
}

BOOL CMsgDlg::OnInitDialog()
{
    // The text block centred on the icon's line; a message taller than the template's place
    // keeps all its lines: it grows about that line, though never into the caption band, and
    // the box grows downwards when the buttons are in the way. Done before the frame is made,
    // which keeps the dialog's size.
    m_pMessage->setFont(g_fontMessage());
    KeepButtonsBelowMessage(this,
                            CentreMessageOnIcon(m_pMessage, m_strMessage, m_pIconPlace, *m_pIcon),
                            {m_btnOK, m_btnCancel});

    CSkinDialog::OnInitDialog();
    m_btnOK->SetDialogImages();
    m_btnCancel->SetDialogImages();
    m_pMessage->setText(m_strMessage);

    if (m_nButtons == BUTTONS_OK)
    {
        m_btnCancel->hide();
        m_btnOK->move(m_btnCancel->pos());
        m_btnOK->setText(os::LoadResString(IDS_OK));
    }
    else if (m_nButtons == BUTTONS_YES_NO)
    {
        m_btnOK->setText(os::LoadResString(IDS_YES));
        m_btnCancel->setText(os::LoadResString(IDS_NO));
    }
    m_btnOK->setFocus();
    return TRUE;
}

void CMsgDlg::OnPaint()
{
    SetIconPiece(*this, *m_pIcon, m_pIconPlace);
    CSkinDialog::OnPaint();
}

QBrush CMsgDlg::OnCtlColor(QPalette* pDC, QWidget* pWnd, UINT nCtlColor)
{
    // The base class's brush is what gets returned; the static look is applied after its call,
    // with the message label told apart by pointer to get its own font.
    const QBrush brush = CSkinDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    if (nCtlColor == CTLCOLOR_STATIC && pWnd)
    {
        SetStaticLook(pDC, pWnd, pWnd == m_pMessage ? g_fontMessage() : g_fontText());
    }
    return brush;
}

void CMsgDlg::reject()
{
    // QDialog's own reject() would end with 0, which is not one of the results DoModal promises.
    done(IDCANCEL);
}

int CMsgDlg::DoModal()
{
    const int nResult = exec();
    if (m_nButtons == BUTTONS_YES_NO)
        return nResult == IDOK ? IDYES : IDNO;
    return nResult;
}

int CMsgDlg::ShowMessage(const QString& strText, ButtonSet nButtons, IconKind nIconKind,
                         QWidget* pParent)
{
    CMsgDlg dlg(strText, nButtons, nIconKind, pParent);
    return dlg.DoModal();
}

int CMsgDlg::ShowMessage(UINT nTextId, ButtonSet nButtons, IconKind nIconKind, QWidget* pParent)
{
    return ShowMessage(os::LoadResString(nTextId), nButtons, nIconKind, pParent);
}
