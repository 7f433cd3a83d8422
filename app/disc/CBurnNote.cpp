#include "CBurnNote.h"

#include "CBurnJob.h"
#include "DiscDialogText.h"
#include "controls/CPngButtonWord.h"
#include "controls/DialogTemplate.h"
#include "controls/ProgramValues.h"
#include "controls/SkinCatalog.h"
#include "controls/SkinImageFile.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"
#include "controls/DialogLook.h"

#include <QLabel>

CBurnNote::CBurnNote(brenix::BX_DEVICE_TYPE writer, int nOutcome, const QString& strDetail,
                     QWidget* pParent)
    : CSkinDialog(IDD, pParent), m_writer(writer), m_nOutcome(nOutcome),
      m_strIconFile(IconFile(nOutcome)), m_icon(LoadSkinImage(SkinPath(m_strIconFile))),
      m_pIconPlace(new QLabel(this)), m_pMessage(new QLabel(this)),
      m_btnOK(new CPngButtonWord(this))
{
    m_strText = os::LoadResString(MessageId(nOutcome));
    if (!strDetail.isEmpty())
        m_strText += QLatin1Char('\n') + strDetail;
    setWindowTitle(DiscDialogText(IDD, 0, "Burn Result"));
    setFixedSize(TemplateWindowSize(306, 119));
    m_pIconPlace->setGeometry(TemplateRect(CRect(14, 33, 34, 53)));
    m_pMessage->setGeometry(TemplateRect(CRect(63, 38, 292, 89)));
    m_pMessage->setWordWrap(true);
    m_pMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_btnOK->setGeometry(TemplateRect(CRect(212, 94, 288, 109)));
    m_btnOK->setText(DiscDialogText(IDD, IDOK, "OK"));
    connect(m_btnOK, &QAbstractButton::clicked, this, [this] { done(IDOK); });
}

CBurnNote::~CBurnNote() = default;

UINT CBurnNote::MessageId(int nOutcome)
{
    switch (nOutcome)
    {
    // The data is on the disc in both cases, so a stopped verification reads as a success too.
    case CBurnJob::OUTCOME_SUCCESS:
    case CBurnJob::OUTCOME_VERIFY_ABORTED:
        return IDS_BURN_SUCCEEDED;
    case CBurnJob::OUTCOME_BURN_ABORTED:
        return IDS_USER_CANCELLED;
    // Takes a failed burn, a failed verification and any unknown code.
    default:
        return IDS_BURN_FAILED;
    }
}

QString CBurnNote::IconFile(int nOutcome)
{
    // Stricter than MessageId: outcome 4 shows the success message beside the warning icon.
    return nOutcome == CBurnJob::OUTCOME_SUCCESS ? QStringLiteral("icon_success.png")
                                                 : QStringLiteral("icon_warring.png");
}

BOOL CBurnNote::OnInitDialog()
{
    // Centred on the icon's line as in the message box; a longer text grows the note downwards.
    m_pMessage->setFont(g_fontMessage());
    // The text is passed in because the label is still empty here. The result of the centring goes
    // straight on to the step that places the OK button.
    KeepButtonsBelowMessage(this, CentreMessageOnIcon(m_pMessage, m_strText, m_pIconPlace, m_icon),
                            {m_btnOK});
    CSkinDialog::OnInitDialog();
    m_btnOK->SetDialogImages();
    m_pMessage->setText(m_strText);
    m_btnOK->setFocus();
    return TRUE;
}

void CBurnNote::OnPaint()
{
    // Set before the base class paints, so that the icon is known by then.
    SetIconPiece(*this, m_icon, m_pIconPlace);
    CSkinDialog::OnPaint();
}

QBrush CBurnNote::OnCtlColor(QPalette* pDC, QWidget* pWnd, UINT nCtlColor)
{
    // The base class's brush is returned unchanged; static controls only get their look adjusted.
    const QBrush brush = CSkinDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    if (nCtlColor == CTLCOLOR_STATIC && pWnd)
    {
        SetStaticLook(pDC, pWnd, g_fontMessage());
    }
    return brush;
}
