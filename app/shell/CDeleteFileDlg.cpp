#include "CDeleteFileDlg.h"

#include "controls/CMsgDlg.h"
#include "controls/CPngButtonWord.h"
#include "controls/DialogTemplate.h"
#include "controls/ProgramValues.h"
#include "controls/SkinCatalog.h"
#include "controls/SkinImageFile.h"
#include "framework/CResourceModule.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"
#include "controls/DialogLook.h"

#include <QLabel>

namespace
{

// Takes the text from the current resource module's template and falls back to the given English
// word when there is no module or the text is empty. The constructor passes 0 for the window
// title.
QString TemplateText(UINT nControlId, const char* pszDefault)
{
    const CResourceModule* pModule = CResourceModule::GetCurrent();
    const QString strText =
        pModule ? pModule->GetDialogText(CDeleteFileDlg::IDD, nControlId) : QString();
    return strText.isEmpty() ? QString::fromUtf8(pszDefault) : strText;
}

// The template's buttons: 76 x 15 dialog units on one row.
constexpr int kButtonTop = 94;
constexpr int kButtonWidth = 76;
constexpr int kButtonHeight = 15;
// The left edges are 81 units apart, the width of 76 and a gap of 5; the last button ends at 288
// of the window's 306.
constexpr int kButtonLeft[3] = {50, 131, 212};

QRect ButtonRect(int nSlot)
{
    // CRect takes edges, not sizes: slot 1 runs from 131 to 207 and from 94 to 109.
    return TemplateRect(CRect(kButtonLeft[nSlot], kButtonTop, kButtonLeft[nSlot] + kButtonWidth,
                              kButtonTop + kButtonHeight));
}

} // namespace

CDeleteFileDlg::CDeleteFileDlg(QWidget* pParent, bool bMultiple)
    : CSkinDialog(IDD, pParent), m_bMultiple(bMultiple), m_btnYesToAll(new CPngButtonWord(this)),
      m_btnYes(new CPngButtonWord(this)), m_btnNo(new CPngButtonWord(this)),
      m_btnCancel(new CPngButtonWord(this)), m_pMessage(new QLabel(this)),
      m_pIconPlace(new QLabel(this)), m_pIcon(std::make_unique<QImage>(LoadSkinImage(
                                          SkinPath(CMsgDlg::IconFileName(CMsgDlg::ICON_WARNING)))))
{
    setWindowTitle(TemplateText(0, "Lumarch"));
    setFixedSize(TemplateWindowSize(306, 119));
    m_pMessage->setGeometry(TemplateRect(CRect(63, 38, 63 + 229, 38 + 51)));
    m_pMessage->setWordWrap(true);
    m_pIconPlace->setGeometry(TemplateRect(CRect(14, 33, 14 + 20, 33 + 20)));
    m_btnYesToAll->setGeometry(ButtonRect(0));
    m_btnYesToAll->setText(TemplateText(IDC_DELETE_YES_TO_ALL, "Yes to all"));
    m_btnYes->setGeometry(ButtonRect(1));
    m_btnYes->setText(TemplateText(IDC_DELETE_YES, "Yes"));
    m_btnNo->setText(TemplateText(IDC_DELETE_NO, "No"));
    m_btnNo->hide();
    m_btnCancel->setGeometry(ButtonRect(2));
    m_btnCancel->setText(TemplateText(IDCANCEL, "Cancel"));
    connect(m_btnYesToAll, &QAbstractButton::clicked, this, [this] { done(ANSWER_YES_TO_ALL); });
    connect(m_btnYes, &QAbstractButton::clicked, this, [this] { done(ANSWER_YES); });
    connect(m_btnNo, &QAbstractButton::clicked, this, [this] { done(ANSWER_NO); });
    connect(m_btnCancel, &QAbstractButton::clicked, this, [this] { done(ANSWER_CANCEL); });
}

CDeleteFileDlg::~CDeleteFileDlg() = default;

BOOL CDeleteFileDlg::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    for (CPngButtonWord* pButton : {m_btnYesToAll, m_btnYes, m_btnNo, m_btnCancel})
        pButton->SetDialogImages();
    // Beside the icon, its lines centred on the icon's line as in the message box.
    const QString strMessage = os::LoadResString(IDS_CONFIRM_REMOVE);
    // The font is set before the message is placed, so the label already has it when its lines are
    // centred.
    m_pMessage->setFont(g_fontMessage());
    CentreMessageOnIcon(m_pMessage, strMessage, m_pIconPlace, *m_pIcon);
    m_pMessage->setText(strMessage);
    if (m_bMultiple)
    {
        // Only the label changes: this button still ends with ANSWER_CANCEL, so a caller gets that
        // value, not ANSWER_NO, for a "No" pressed here.
        m_btnCancel->setText(os::LoadResString(IDS_NO));
    }
    else
    {
        // The two buttons left keep slots 1 and 2, and the one now reading OK still answers
        // ANSWER_YES.
        m_btnYesToAll->hide();
        m_btnYes->setText(os::LoadResString(IDS_OK));
    }
    m_btnYes->setFocus();
    return TRUE;
}

void CDeleteFileDlg::OnPaint()
{
    SetIconPiece(*this, *m_pIcon, m_pIconPlace);
    CSkinDialog::OnPaint();
}

QBrush CDeleteFileDlg::OnCtlColor(QPalette* pDC, QWidget* pWnd, UINT nCtlColor)
{
    // The base class goes first, so the font chosen below has the last word for static controls;
    // the brush stays the base's.
    const QBrush brush = CSkinDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    if (nCtlColor == CTLCOLOR_STATIC && pWnd)
    {
        SetStaticLook(pDC, pWnd, pWnd == m_pMessage ? g_fontMessage() : g_fontText());
    }
    return brush;
}

void CDeleteFileDlg::reject()
{
    // Qt calls reject for Escape and for closing the window. Going through done with ANSWER_CANCEL
    // makes them equal to the Cancel button instead of returning QDialog's own Rejected code.
    done(ANSWER_CANCEL);
}

int CDeleteFileDlg::DoModal()
{
    return exec();
}
