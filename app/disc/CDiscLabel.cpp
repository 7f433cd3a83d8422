#include "CDiscLabel.h"

#include "DiscDialogText.h"
#include "controls/CPngButtonWord.h"
#include "controls/DialogTemplate.h"
#include "controls/ProgramValues.h"
#include "controls/SkinCatalog.h"
#include "controls/SkinImageFile.h"
#include "controls/DialogLook.h"

#include <QLabel>
#include <QLineEdit>

CDiscLabel::CDiscLabel(const QString& strName, QWidget* pParent)
    : CSkinDialog(IDD, pParent), m_strName(strName),
      m_icon(LoadSkinImage(SkinPath(QStringLiteral("icon_name.png")))),
      m_pIconPlace(new QLabel(this)), m_pPrompt(new QLabel(this)), m_pEdit(new QLineEdit(this)),
      m_btnOK(new CPngButtonWord(this)), m_btnCancel(new CPngButtonWord(this))
{
    setWindowTitle(DiscDialogText(IDD, 0, "Disc Name"));
    setFixedSize(TemplateWindowSize(250, 108));
    m_pIconPlace->setGeometry(TemplateRect(CRect(14, 26, 34, 46)));
    m_pPrompt->setGeometry(TemplateRect(CRect(45, 22, 236, 48)));
    m_pPrompt->setText(DiscDialogText(IDD, IDC_PROMPT, "Enter a name for the disc:"));
    m_pPrompt->setWordWrap(true);
    m_pEdit->setGeometry(TemplateRect(CRect(45, 52, 236, 66)));
    m_pEdit->setMaxLength(s_nMaxName);
    m_btnOK->setGeometry(TemplateRect(CRect(79, 83, 155, 98)));
    m_btnOK->setText(DiscDialogText(IDD, IDOK, "OK"));
    m_btnCancel->setGeometry(TemplateRect(CRect(160, 83, 236, 98)));
    m_btnCancel->setText(DiscDialogText(IDD, IDCANCEL, "Cancel"));
    connect(m_btnOK, &QAbstractButton::clicked, this,
            [this]
            {
                m_strName = m_pEdit->text().left(s_nMaxName);
                done(IDOK);
            });
    connect(m_btnCancel, &QAbstractButton::clicked, this, [this] { done(IDCANCEL); });
    connect(m_pEdit, &QLineEdit::textChanged, this,
            [this](const QString& strText) { m_btnOK->setEnabled(!strText.isEmpty()); });
    connect(m_pEdit, &QLineEdit::returnPressed, this,
            [this]
            {
                if (m_btnOK->isEnabled())
                    m_btnOK->click();
            });
}

CDiscLabel::~CDiscLabel() = default;

// Month 3 and hour 9 become 03 and 09, so with a four-digit year the name has 13 characters, well
// within s_nMaxName, and such names sort by time.
QString CDiscLabel::DefaultName(const QDateTime& now)
{
    const QDate date = now.date();
    const QTime time = now.time();
    return QString::asprintf("%4d%02d%02d_%02d%02d", date.year(), date.month(), date.day(),
                             time.hour(), time.minute());
}

BOOL CDiscLabel::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    m_btnOK->SetDialogImages();
    m_btnCancel->SetDialogImages();
    m_pEdit->setFont(g_fontText());
    const QString strName =
        m_strName.isEmpty() ? DefaultName(QDateTime::currentDateTime()) : m_strName;
    // A longer name is cut, not refused: of 40 characters the first 32 are offered.
    m_pEdit->setText(strName.left(s_nMaxName));
    m_btnOK->setEnabled(!m_pEdit->text().isEmpty());
    // With the whole suggestion selected, the first key typed replaces it.
    m_pEdit->selectAll();
    m_pEdit->setFocus();
    return TRUE;
}

void CDiscLabel::OnPaint()
{
    SetIconPiece(*this, m_icon, m_pIconPlace);
    CSkinDialog::OnPaint();
}

QBrush CDiscLabel::OnCtlColor(QPalette* pDC, QWidget* pWnd, UINT nCtlColor)
{
    // The base class goes first, so the message font set below replaces its choice for static
    // texts, while its brush is returned as it is.
    const QBrush brush = CSkinDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    if (nCtlColor == CTLCOLOR_STATIC && pWnd)
    {
        SetStaticLook(pDC, pWnd, g_fontMessage());
    }
    return brush;
}
