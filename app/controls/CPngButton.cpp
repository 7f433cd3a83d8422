#include "controls/CPngButton.h"

#include "controls/SkinImageFile.h"

#include "GlazeryColor.h"

#include <QPainter>

CPngButton::CPngButton(QWidget* pParent)
    : CPngButtonBase(pParent), m_brText(QColorFromArgb(0xFFFAFAFA)),
      m_brShadow(QColorFromArgb(0xFF646464))
{
    m_pFont = font();
}

CPngButton::~CPngButton() = default;

void CPngButton::SetImages(const QString& strNormal, const QString& strHover,
                           const QString& strPressed, const QString& strDisabled,
                           const QString& strFocus)
{
    m_pImgNormal = LoadImageFile(strNormal);
    m_pImgHover = LoadImageFile(strHover);
    m_pImgPressed = LoadImageFile(strPressed);
    m_pImgDisabled = LoadImageFile(strDisabled.isEmpty() ? strNormal : strDisabled);
    m_pImgFocus = strFocus.isEmpty() ? nullptr : LoadImageFile(strFocus);
    if (!m_pImgNormal->isNull())
        resize(SkinImageSize(*m_pImgNormal));
    update();
}

void CPngButton::SetTextFont(const QString& strFace, int nPoints)
{
    m_pFontUser = PointFont(strFace, nPoints);
    update();
}

void CPngButton::SetTextFormat(Qt::Alignment nFormat)
{
    m_format = nFormat;
    update();
}

// A left or right aligned caption keeps 8 pixels from its edge unless that side has a margin of
// its own. For 100 x 30, left aligned without margins, the result is x 8, width 91, height 29; a
// left margin of 20 replaces the 8 and gives x 20, width 79. Right and bottom margins are added
// too, so negative values move those edges inwards.
QRect CPngButton::CaptionLayout(int W, int H, Qt::Alignment nFormat, const CRect& rcMargin)
{
    int x = 0;
    int nWidth = W;
    const bool bNear = (nFormat & Qt::AlignHorizontal_Mask) == Qt::AlignLeft;
    const bool bFar = (nFormat & Qt::AlignHorizontal_Mask) == Qt::AlignRight;
    if (bNear && rcMargin.left == 0)
        x = 8;
    if ((bNear && rcMargin.left == 0) || (bFar && rcMargin.right == 0))
        nWidth -= 8;
    // The right and bottom edges are taken one pixel in, then every margin is added.
    const int nLeft = x + rcMargin.left;
    const int nTop = rcMargin.top;
    const int nRight = rcMargin.right + (x + nWidth - 1);
    const int nBottom = rcMargin.bottom + (H - 1);
    return QRect(nLeft, nTop, nRight - nLeft, nBottom - nTop);
}

void CPngButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    QPainter* pDC = lpDrawItemStruct->hDC;
    const QRect rc = lpDrawItemStruct->rcItem.ToQRect();
    const ButtonLook look = GetLook();
    const QImage* pImage = ImageFor(
        ChooseButtonImage(ButtonRule::Picture, look, m_pImgFocus != nullptr), m_pImgNormal.get(),
        m_pImgHover.get(), m_pImgPressed.get(), m_pImgDisabled.get(), m_pImgFocus.get());
    DrawWhole(pDC, pImage, rc);

    const QRect rcText = CaptionLayout(rc.width(), rc.height(), m_format, m_rcTextMargin);
    const QFont& font = m_pFontUser ? *m_pFontUser : m_pFont;
    // The shadow goes first, one pixel right and down, so that the caption covers it.
    if (m_bShadow)
        DrawCaption(pDC, rcText.translated(1, 1), font, m_brShadow, m_format);
    DrawCaption(pDC, rcText, font, m_brText, m_format);
}
