#include "controls/CPngButtonWord.h"

#include "controls/SkinCatalog.h"
#include "controls/SkinImageFile.h"
#include "framework/GdiFont.h"

#include "GlazeryColor.h"

#include <QPainter>

CPngButtonWord::CPngButtonWord(QWidget* pParent)
    : CPngButtonBase(pParent), m_pFont(CreatePixelFont(ButtonFace(), 12)),
      m_pFontBold(CreatePixelFont(ButtonFace(), 12, QFont::Bold)),
      m_brText(QColorFromArgb(0xFF3C3C3C)), m_brDisabled(QColorFromArgb(0xFFA0A0A0))
{
}

CPngButtonWord::~CPngButtonWord() = default;

void CPngButtonWord::SetImages(const QString& strNormal, const QString& strHover,
                               const QString& strPressed, const QString& strDisabled,
                               const QString& strFocus, BOOL bFixedWidth)
{
    m_pImgNormal = LoadImageFile(strNormal);
    m_pImgHover = LoadImageFile(strHover);
    m_pImgPressed = LoadImageFile(strPressed);
    m_pImgDisabled = LoadImageFile(strDisabled);
    m_pImgFocus = LoadImageFile(strFocus);
    if (bFixedWidth)
        resize(s_nFixedWidth, SkinImageSize(*m_pImgNormal).height());
    else if (!m_pImgNormal->isNull())
        resize(SkinImageSize(*m_pImgNormal));
    update();
}

void CPngButtonWord::SetDialogImages()
{
    const SkinStateSet names = SkinDialogButtonNames(false);
    SetImages(SkinPath(names.m_strNormal), SkinPath(names.m_strHover), SkinPath(names.m_strPressed),
              SkinPath(names.m_strDisabled), SkinPath(names.m_strFocus), TRUE);
}

void CPngButtonWord::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    QPainter* pDC = lpDrawItemStruct->hDC;
    const QRect rc = lpDrawItemStruct->rcItem.ToQRect();
    pDC->setRenderHint(QPainter::SmoothPixmapTransform, false);
    const ButtonLook look = GetLook();
    const QImage* pImage =
        ImageFor(ChooseButtonImage(ButtonRule::HoverFirst, look, true), m_pImgNormal.get(),
                 m_pImgHover.get(), m_pImgPressed.get(), m_pImgDisabled.get(), m_pImgFocus.get());
    DrawSlices(pDC, pImage, rc, 8, true);

    QRectF rcText(0, 0, rc.width(), rc.height());
    // m_format also carries vertical flags, so the horizontal part is masked out before comparing.
    // Only the left edge moves: at a width of 114, a left-aligned caption gets x = 8 and 106
    // pixels of room.
    if ((m_format & Qt::AlignHorizontal_Mask) == Qt::AlignLeft)
        rcText.adjust(8, 0, 0, 0);
    // Weight and colour are chosen separately, so a bold button stays bold while disabled.
    DrawCaption(pDC, rcText, m_bBold ? m_pFontBold : m_pFont,
                look.bDisabled ? m_brDisabled : m_brText, m_format);
}
