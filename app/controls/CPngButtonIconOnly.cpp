#include "controls/CPngButtonIconOnly.h"

#include "controls/SkinImageFile.h"
#include "framework/GdiFont.h"

#include "GlazeryColor.h"

#include <QGuiApplication>
#include <QPainter>

CPngButtonIconOnly::CPngButtonIconOnly(QWidget* pParent)
    : CPngButtonBase(pParent), m_pFont(CreatePixelFont(QStringLiteral("Arial"), 12)),
      m_pFontBold(CreatePixelFont(QStringLiteral("Arial"), 12, QFont::Bold)),
      m_brText(QColorFromArgb(0xFF323232)), m_brDisabled(QColorFromArgb(0xFFB4B4B4))
{
}

CPngButtonIconOnly::~CPngButtonIconOnly() = default;

void CPngButtonIconOnly::SetImages(const QString& strIcon, const QString& strNormal,
                                   const QString& strHover, const QString& strPressed,
                                   const QString& strDisabled, const QString& strFocus,
                                   const QString& strIconDisabled)
{
    m_pIcon = LoadImageFile(strIcon);
    m_pImgNormal = LoadImageFile(strNormal);
    m_pImgHover = LoadImageFile(strHover);
    m_pImgPressed = LoadImageFile(strPressed);
    m_pImgDisabled = LoadImageFile(strDisabled);
    m_pImgFocus = LoadImageFile(strFocus);
    m_pIconDisabled = strIconDisabled.isEmpty() ? nullptr : LoadImageFile(strIconDisabled);
    update();
}

void CPngButtonIconOnly::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    QPainter* pDC = lpDrawItemStruct->hDC;
    const QRect rc = lpDrawItemStruct->rcItem.ToQRect();
    // Icons stay sharp: no smoothing of the scaled pieces.
    pDC->setRenderHint(QPainter::SmoothPixmapTransform, false);
    const ButtonLook look = GetLook();
    const QImage* pImage =
        ImageFor(ChooseButtonImage(ButtonRule::HoverFirst, look, true), m_pImgNormal.get(),
                 m_pImgHover.get(), m_pImgPressed.get(), m_pImgDisabled.get(), m_pImgFocus.get());
    DrawSlices(pDC, pImage, rc, 6, false);

    const QImage* pIcon = look.bDisabled && m_pIconDisabled && !m_pIconDisabled->isNull()
                              ? m_pIconDisabled.get()
                              : m_pIcon.get();
    if (pIcon && !pIcon->isNull())
    {
        const QSize sz = SkinImageSize(*pIcon);
        pDC->drawImage(QPoint((rc.width() - sz.width()) / 2, (rc.height() - sz.height()) / 2),
                       *pIcon);
    }

    QRectF rcText(0, 0, rc.width(), rc.height());
    if ((m_format & Qt::AlignHorizontal_Mask) == Qt::AlignLeft)
        rcText.adjust(8, 0, 0, 0);
    if (look.bDisabled)
    {
        DrawCaption(pDC, rcText, m_pFont, m_brDisabled, m_format);
        return;
    }
    const bool bMouseDown = QGuiApplication::mouseButtons() & Qt::LeftButton;
    const bool bBold = look.bInside || (look.bFocused && bMouseDown);
    DrawCaption(pDC, rcText, bBold ? m_pFontBold : m_pFont, m_brText, m_format);
}
