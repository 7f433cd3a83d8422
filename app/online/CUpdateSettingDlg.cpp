/*
 * Builds the update settings dialog in code and connects it to an UpdateChecker that holds the
 * stored choice. The constructor creates and places the controls, OnInitDialog loads their images
 * and shows the checker's settings, and OnOK hands the selection back. Check Now takes the same
 * path as OK after starting the check, while Cancel and reject close without saving.
 */
#include "CUpdateSettingDlg.h"

#include "controls/CPngButtonWord.h"
#include "controls/CRadioButton.h"
#include "controls/DialogTemplate.h"
#include "controls/ProgramFolder.h"
#include "controls/ProgramValues.h"
#include "controls/SkinCatalog.h"
#include "framework/CResourceModule.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"
#include "controls/DialogLook.h"

#include <QComboBox>
#include <QLabel>

namespace
{

// The text comes from the current module's dialog template; without a module, or when the
// template's text is empty, the built-in English default is used.
QString TemplateText(UINT nControlId, const char* pszDefault)
{
    const CResourceModule* pModule = CResourceModule::GetCurrent();
    const QString strText =
        pModule ? pModule->GetDialogText(CUpdateSettingDlg::IDD, nControlId) : QString();
    return strText.isEmpty() ? QString::fromUtf8(pszDefault) : strText;
}

QString StringOr(UINT nId, const char* pszDefault)
{
    const QString strText = os::LoadResString(nId);
    return strText.isEmpty() ? QString::fromUtf8(pszDefault) : strText;
}

} // namespace

// Each control gets the dialog as its parent, so Qt deletes it with the dialog and the raw
// pointers need no cleanup.
CUpdateSettingDlg::CUpdateSettingDlg(OnlineRequest request, QWidget* pParent, OnlineClock pfnNow)
    : CSkinDialog(IDD, pParent), m_pChecker(std::make_unique<UpdateChecker>(
                                     GetProgramFolder(), std::move(request), std::move(pfnNow))),
      m_pMessage(new QLabel(this)), m_pAutomatic(new CRadioButton(this)),
      m_pManual(new CRadioButton(this)), m_pFrequency(new QComboBox(this)),
      m_btnCheckNow(new CPngButtonWord(this)), m_btnOK(new CPngButtonWord(this)),
      m_btnCancel(new CPngButtonWord(this))
{
    setWindowTitle(TemplateText(0, "Software Update"));
    // Sizes and positions are template units that the helpers convert, so new controls should go
    // through TemplateRect as well.
    setFixedSize(TemplateWindowSize(300, 134));
    m_pMessage->setGeometry(TemplateRect(CRect(14, 10, 286, 56)));
    m_pMessage->setWordWrap(true);
    m_pMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pMessage->setText(TemplateText(IDC_UPDATE_MESSAGE, ""));

    m_pAutomatic->setGeometry(TemplateRect(CRect(20, 62, 96, 74)));
    m_pAutomatic->setText(TemplateText(IDC_UPDATE_AUTOMATIC, "Automatically:"));
    m_pAutomatic->SetGroupStart(true);
    m_pFrequency->setGeometry(TemplateRect(CRect(100, 61, 250, 75)));
    // The order matters: OnInitDialog and OnOK both take index 0 as monthly, and index 1 is
    // weekly.
    m_pFrequency->addItem(StringOr(IDS_FREQUENCY_MONTHLY, "Monthly (recommended)"));
    m_pFrequency->addItem(StringOr(IDS_FREQUENCY_WEEKLY, "Weekly"));
    m_pManual->setGeometry(TemplateRect(CRect(20, 80, 160, 92)));
    m_pManual->setText(TemplateText(IDC_UPDATE_MANUAL, "Manually"));

    // CRect takes edges, not a size, so the width and height are added to the corner: this button
    // spans 14 to 121 across and 110 to 125 down.
    m_btnCheckNow->setGeometry(TemplateRect(CRect(14, 110, 14 + 107, 110 + 15)));
    m_btnCheckNow->setText(TemplateText(IDC_UPDATE_CHECK_NOW, "Check Now"));
    m_btnOK->setGeometry(TemplateRect(CRect(130, 110, 130 + 76, 110 + 15)));
    m_btnOK->setText(TemplateText(IDOK, "OK"));
    m_btnCancel->setGeometry(TemplateRect(CRect(210, 110, 210 + 76, 110 + 15)));
    m_btnCancel->setText(TemplateText(IDCANCEL, "Cancel"));

    connect(m_btnOK, &QAbstractButton::clicked, this, &CUpdateSettingDlg::OnOK);
    connect(m_btnCheckNow, &QAbstractButton::clicked, this, &CUpdateSettingDlg::OnCheckNow);
    connect(m_btnCancel, &QAbstractButton::clicked, this, [this] { done(IDCANCEL); });
}

CUpdateSettingDlg::~CUpdateSettingDlg() = default;

CPngButtonWord* CUpdateSettingDlg::GetButton(UINT nId) const
{
    switch (nId)
    {
    case IDOK:
        return m_btnOK;
    case IDC_UPDATE_CHECK_NOW:
        return m_btnCheckNow;
    // Any other identifier, not just IDCANCEL, yields the Cancel button, so the result is never
    // null.
    default:
        return m_btnCancel;
    }
}

BOOL CUpdateSettingDlg::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    m_pAutomatic->LoadImages();
    m_pManual->LoadImages();
    m_btnOK->SetDialogImages();
    m_btnCancel->SetDialogImages();
    const SkinStateSet names = SkinDialogButtonNames(true);
    m_btnCheckNow->SetImages(SkinPath(names.m_strNormal), SkinPath(names.m_strHover),
                             SkinPath(names.m_strPressed), SkinPath(names.m_strDisabled),
                             SkinPath(names.m_strFocus), FALSE);

    // Exactly one radio button is checked here. The frequency is shown in manual mode too, so it
    // survives a save.
    const bool bAutomatic = m_pChecker->IsAutomatic();
    (bAutomatic ? m_pAutomatic : m_pManual)->SetCheck(1);
    m_pFrequency->setCurrentIndex(m_pChecker->IsMonthly() ? 0 : 1);
    m_btnOK->setFocus();
    return TRUE;
}

QBrush CUpdateSettingDlg::OnCtlColor(QPalette* pDC, QWidget* pWnd, UINT nCtlColor)
{
    // The base class runs first and its brush is returned unchanged; static controls then get
    // their font and look on top, with the message label using a font of its own.
    const QBrush brush = CSkinDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    if (nCtlColor == CTLCOLOR_STATIC && pWnd)
    {
        SetStaticLook(pDC, pWnd, pWnd == m_pMessage ? g_fontMessage() : g_fontText());
    }
    return brush;
}

void CUpdateSettingDlg::OnOK()
{
    // The manual button is not read: automatic being unchecked means manual.
    m_pChecker->SaveSettings(m_pAutomatic->GetCheck() != 0, m_pFrequency->currentIndex() == 0);
    done(IDOK);
}

void CUpdateSettingDlg::OnCheckNow()
{
    // The check starts before the settings are saved, and its outcome does not affect the saving
    // or the IDOK result.
    m_pChecker->CheckNow();
    OnOK();
}

void CUpdateSettingDlg::reject()
{
    // QDialog calls reject on Escape and when the window is closed; this override makes both end
    // with the same IDCANCEL as the Cancel button.
    done(IDCANCEL);
}
