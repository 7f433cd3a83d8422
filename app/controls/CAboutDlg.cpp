#include "controls/CAboutDlg.h"

#include "controls/CPngButtonWord.h"
#include "controls/DialogTemplate.h"
#include "controls/LumarchVersion.h"
#include "controls/ProgramFolder.h"
#include "controls/ProgramValues.h"
#include "controls/SkinCatalog.h"
#include "controls/SkinImageFile.h"
#include "framework/CResourceModule.h"
#include "framework/Shell.h"
#include "os/ProfileFile.h"
#include "res/ResourceIds.h"
#include "DialogLook.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPixmap>
#include <QUrl>

namespace
{

// The localised templates that carry the control the correction moves.
constexpr UINT IDC_ABOUT_MOVED = 1049;

// Gives an empty string when no resource module is current; the constructor covers that case for
// the caption.
QString TemplateText(UINT nControlId)
{
    const CResourceModule* pModule = CResourceModule::GetCurrent();
    return pModule ? pModule->GetDialogText(CAboutDlg::IDD, nControlId) : QString();
}

QLabel* MakeStatic(QWidget* pParent, const CRect& rcDlu, UINT nControlId)
{
    auto* pLabel = new QLabel(TemplateText(nControlId), pParent);
    pLabel->setGeometry(TemplateRect(rcDlu));
    // OnInitDialog finds the label to move by this property, not by a member.
    pLabel->setProperty("lumarch_control_id", nControlId);
    return pLabel;
}

} // namespace

CAboutDlg::CAboutDlg(QWidget* pParent) : CSkinDialog(IDD, pParent)
{
    const QString strCaption = TemplateText(0);
    setWindowTitle(strCaption.isEmpty() ? QStringLiteral("Lumarch") : strCaption);
    setFixedSize(TemplateWindowSize(306, 119));
    m_pLogo = MakeStatic(this, CRect(14, 10, 14 + 32, 10 + 30), IDC_ABOUT_LOGO);
    m_pLogo->setPixmap(
        QPixmap::fromImage(LoadSkinImage(SkinPath(QStringLiteral("about_logo.png")))));
    m_pLogo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pProduct = MakeStatic(this, CRect(52, 8, 302, 8 + 11), IDC_ABOUT_PRODUCT);
    m_pVersion = MakeStatic(this, CRect(52, 20, 302, 20 + 10), IDC_ABOUT_VERSION);
    m_pRights = MakeStatic(this, CRect(52, 31, 302, 31 + 10), IDC_ABOUT_RIGHTS);
    m_pLink = MakeStatic(this, CRect(52, 42, 302, 42 + 10), IDC_ABOUT_LINK);
    m_pLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    m_pLink->setFocusPolicy(Qt::StrongFocus);
    m_pDivider = new QWidget(this);
    m_pDivider->setGeometry(TemplateRect(CRect(18, 65, 18 + 269, 65 + 1)));
    m_pDivider->hide();
    m_pWarning = MakeStatic(this, CRect(18, 70, 18 + 269, 70 + 44), IDC_ABOUT_WARNING);
    m_pWarning->setWordWrap(true);
    m_pWarning->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_btnOK = new CPngButtonWord(this);
    m_btnOK->setGeometry(TemplateRect(CRect(230, 94, 230 + 76, 94 + 15)));
    m_btnOK->setText(TemplateText(IDOK));
    m_btnOK->hide();
    connect(m_btnOK, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(m_pLink, &QLabel::linkActivated, this, &CAboutDlg::OnClickLink);
}

CAboutDlg::~CAboutDlg() = default;

QString CAboutDlg::ReadVersion()
{
    os::CProfileFile config;
    config.Load(ProgramFilePath(QStringLiteral("config.ini")));
    return config.GetString(QStringLiteral("VER"), QStringLiteral("Version"),
                            QStringLiteral(LUMARCH_VERSION_TEXT));
}

std::optional<CAboutDlg::LayoutFix> CAboutDlg::LayoutFixFor(const QString& strLangCode,
                                                            double dScaleX, double dScaleY)
{
    // 1.25 has an exact binary value, so a plain comparison matches a scale set to just that. Any
    // other scale on either axis gets no correction.
    if (dScaleX != 1.25 || dScaleY != 1.25)
        return std::nullopt;
    static const struct
    {
        const char* pszCode;
        LayoutFix fix;
    } s_fixes[] = {{"GRE", {26, -29}},
                   {"ITA", {59, -22}},
                   {"SPA", {55, -27}},
                   {"FRA", {47, -23}},
                   {"RUS", {20, -33}}};
    for (const auto& row : s_fixes)
        if (strLangCode.compare(QLatin1String(row.pszCode), Qt::CaseInsensitive) == 0)
            return row.fix;
    return std::nullopt;
}

BOOL CAboutDlg::OnInitDialog()
{
    // The warning keeps every line: the box grows downwards for a translation that needs more
    // than the template's place. Done before the frame is made, which keeps the dialog's size.
    m_pWarning->setFont(g_fontText());
    // The width is the box's own and the 10000 is only room to wrap in, so the result is the
    // height the text needs. A need of 84 pixels in a box of 60 makes both the box and the dialog
    // 24 pixels taller.
    const int nNeeded = QFontMetrics(m_pWarning->font())
                            .boundingRect(QRect(0, 0, m_pWarning->width(), 10000),
                                          Qt::AlignLeft | Qt::TextWordWrap, m_pWarning->text())
                            .height();
    if (nNeeded > m_pWarning->height())
    {
        const int nMore = nNeeded - m_pWarning->height();
        m_pWarning->resize(m_pWarning->width(), nNeeded);
        setFixedSize(width(), height() + nMore);
    }

    CSkinDialog::OnInitDialog();
    m_btnOK->SetDialogImages();
    m_pVersion->setText(ReadVersion());
    m_pLink->setFont(g_fontText());
    // The address is shown as the template has it and opened on the web.
    const QString strAddress = m_pLink->text();
    // One arg() call fills both places of %1. The https prefix also lets the link pass the scheme
    // test in OnClickLink.
    m_pLink->setText(QStringLiteral("<a href=\"https://%1\" style=\"color:#2a6fb0\">%1</a>")
                         .arg(strAddress.toHtmlEscaped()));

    const std::optional<LayoutFix> fix = LayoutFixFor(g_strLangCode(), g_dScaleX, g_dScaleY);
    QLabel* pMoved = nullptr;
    // A label without the property reads as 0 and does not match. When no label has the id, pMoved
    // stays null and the correction is skipped.
    for (QLabel* pLabel : findChildren<QLabel*>())
        if (pLabel->property("lumarch_control_id").toUInt() == IDC_ABOUT_MOVED)
            pMoved = pLabel;
    if (fix && pMoved)
    {
        const QString strWarning = m_pWarning->text();
        // Capped at the length of the warning. For GRE, a warning of 200 characters keeps its
        // first 174, the last 26 go in front of the other label's text, and that label moves up 29
        // pixels.
        const int n = std::min<int>(fix->n, strWarning.size());
        pMoved->setText(strWarning.right(n) + pMoved->text());
        m_pWarning->setText(strWarning.left(strWarning.size() - n));
        pMoved->move(pMoved->x(), pMoved->y() + fix->d);
    }
    return TRUE;
}

void CAboutDlg::OnClickLink(const QString& strLink)
{
    // QUrl gives the scheme in lower case, so "HTTPS" matches too; a link without a scheme is
    // ignored.
    const QUrl url(strLink);
    // Only web addresses are opened.
    if (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
        ShellOpen(strLink);
}

void CAboutDlg::OnPaint()
{
    m_lines.clear();
    const QRect rc = m_pDivider->geometry();
    // right() is the last pixel inside the rectangle, so + 1 gives the end just past it: a left
    // edge of 30 and a width of 400 give 430.
    SetLinePoint(CPoint(rc.left(), rc.top()), CPoint(rc.right() + 1, rc.top()));
    CSkinDialog::OnPaint();
}

QBrush CAboutDlg::OnCtlColor(QPalette* pDC, QWidget* pWnd, UINT nCtlColor)
{
    // The base class goes first, so SetStaticLook has the last word on a static control; the brush
    // returned is the base class's either way.
    const QBrush brush = CSkinDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    if (nCtlColor == CTLCOLOR_STATIC && pWnd)
    {
        SetStaticLook(pDC, pWnd, g_fontText());
    }
    return brush;
}
