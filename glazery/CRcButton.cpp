/*
 * Paints an image-and-text button into a painter supplied by the host, taking the image from the
 * current state and the caption's place from the style. A change through SetButtonState only asks
 * the host widget for a repaint; the new look appears when the host next calls Draw. The other
 * setters store their values without repainting. Images, font and text colour are kept as raw
 * pointers, so they must stay alive for as long as Draw may run.
 */
#include "CRcButton.h"

#include "private/GdiFont.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QWidget>

namespace
{

// The close button's colour key: near-white greys from 0xC8C8C8 to 0xDEDEE1 become transparent.
QImage ApplyCloseKey(const QImage& img)
{
    // The caller's bitmap stays untouched: the conversion yields a separate QImage, and scanLine
    // detaches it if the pixels are still shared.
    QImage keyed = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < keyed.height(); ++y)
    {
        auto* pRow = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x)
        {
            const int r = qRed(pRow[x]), g = qGreen(pRow[x]), b = qBlue(pRow[x]);
            // All three channels must be in range, and blue reaches slightly higher: (0xD0, 0xD0,
            // 0xE0) is cleared, while (0xE0, 0xD0, 0xD0) stays.
            if (r >= 0xC8 && r <= 0xDE && g >= 0xC8 && g <= 0xDE && b >= 0xC8 && b <= 0xE1)
                pRow[x] = 0;
        }
    }
    return keyed;
}

Qt::Alignment HorizontalAlignment(StringAlignment align)
{
    switch (align)
    {
    case StringAlignmentCenter:
        return Qt::AlignHCenter;
    case StringAlignmentFar:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

} // namespace

CRcButton::CRcButton(const QString& strCaption, const CRect* pRect, UINT nID, DWORD dwStyle,
                     QWidget* pParent)
    : m_strCaption(strCaption), m_nID(nID), m_pParent(pParent), m_style(dwStyle)
{
    if (pRect)
        m_rect = *pRect;
}

CRcButton::~CRcButton() = default;

void CRcButton::SetButtonState(BUTTON_STATE state)
{
    // Mouse moves set the same state again and again; the early return keeps them from causing a
    // repaint each time.
    if (state == m_state)
        return;
    m_state = state;
    Invalidate();
}

void CRcButton::Invalidate()
{
    if (m_pParent)
        m_pParent->update(m_rect.ToQRect());
}

void CRcButton::SetDrawImage(QImage* pNormal, QImage* pPressed, QImage* pDisabled, QImage* pHover)
{
    m_pImgNormal = pNormal;
    m_pImgPressed = pPressed;
    m_pImgDisabled = pDisabled;
    m_pImgHover = pHover;
}

void CRcButton::SetButtonCaption(QString strCaption)
{
    m_strCaption = std::move(strCaption);
}

void CRcButton::SetCaption(const QString& strCaption, int nFlag)
{
    m_strCaption = strCaption;
    m_nCaptionFlag = nFlag;
}

void CRcButton::SetFont(QFont* pFont)
{
    m_pFont = pFont;
}

void CRcButton::SetTextColor(QColor* pColor)
{
    m_pTextColor = pColor;
}

void CRcButton::SetStringAlign(StringAlignment align)
{
    m_align = align;
}

void CRcButton::SetButtonStyle(DWORD dwStyle)
{
    m_style = dwStyle;
}

QImage* CRcButton::ChooseImage() const
{
    switch (m_state)
    {
    case BUTTON_PRESSED:
        return m_pImgPressed;
    case BUTTON_DISABLED:
        // The normal image is a precondition for the disabled and hover looks: without it nothing
        // is drawn, even if their own image is set. With it, it also stands in for a missing one.
        if (!m_pImgNormal)
            return nullptr;
        return m_pImgDisabled ? m_pImgDisabled : m_pImgNormal;
    case BUTTON_HOVER:
        if (!m_pImgNormal)
            return nullptr;
        return m_pImgHover ? m_pImgHover : m_pImgNormal;
    default:
        return m_pImgNormal;
    }
}

void CRcButton::Draw(QPainter& graphics, CSize offset, CSize textOffset)
{
    const QRectF rcDest(m_rect.left + offset.cx, m_rect.top + offset.cy, m_rect.Width(),
                        m_rect.Height());
    if (QImage* pImage = ChooseImage())
    {
        if (m_nID == SC_CLOSE)
        {
            // The source is the normal image's size, so a larger disabled image is cropped.
            const QImage* pSize = m_pImgNormal ? m_pImgNormal : pImage;
            const QRectF rcSource(0, 0, pSize->width(), pSize->height());
            graphics.drawImage(rcDest, ApplyCloseKey(*pImage), rcSource);
        }
        else
        {
            graphics.drawImage(rcDest, *pImage);
        }
    }
    if (!m_strCaption.isEmpty())
        DrawCaption(graphics, offset, textOffset);
}

void CRcButton::DrawCaption(QPainter& graphics, CSize offset, CSize textOffset)
{
    QFont font;
    // A caller's font wins; the fallback is built again for each call and never stored.
    if (m_pFont)
    {
        font = *m_pFont;
    }
    else
    {
        font = glazery::FaceFont(QStringLiteral("Tahoma"));
        font.setPointSizeF(8.0); // 10.666667 pixels at 96 dpi
    }
    QColor clrText = m_pTextColor ? *m_pTextColor : QColor(0, 0, 0);
    // Grey replaces even a colour set with SetTextColor, so a disabled caption always looks
    // disabled.
    if (m_state == BUTTON_DISABLED)
        clrText = QColor(0x80, 0x80, 0x80);

    const QFontMetricsF fm(font);
    // The line height is cut to whole pixels and the caption centred by it: in a button 30 high, a
    // line of 13 starts (30 - 13) / 2 = 8 pixels below the top.
    const int fh = static_cast<int>(fm.lineSpacing());
    QRectF rcLayout(m_rect.left + offset.cx, m_rect.top + offset.cy + (m_rect.Height() - fh) / 2,
                    m_rect.Width(), fh);

    // Font, pen and clip are undone by the restore at the end, so the host's later drawing is not
    // confined to the caption.
    graphics.save();
    graphics.setFont(font);
    graphics.setPen(clrText);
    if (m_style == 2)
    {
        rcLayout.translate(m_rect.Width() + offset.cx + textOffset.cx, offset.cy + textOffset.cy);
        // This drawText overload takes the baseline, not the top edge, hence the added ascent.
        // Nothing wraps or clips the caption here.
        graphics.drawText(
            QPointF(rcLayout.left() + glazery::GdipPadding(font), rcLayout.top() + fm.ascent()),
            m_strCaption);
    }
    else
    {
        // The caption sinks by one pixel while pressed; the image stays in place.
        if (m_state == BUTTON_PRESSED)
            rcLayout.translate(0, 1);
        const qreal dPad = glazery::GdipPadding(font);
        const QRectF rcText = rcLayout.adjusted(dPad, 0, -dPad, 0);
        // Word trimming: words that do not fit the one line wrap below it and are clipped.
        graphics.setClipRect(rcText, Qt::IntersectClip);
        graphics.drawText(rcText, HorizontalAlignment(m_align) | Qt::AlignTop | Qt::TextWordWrap,
                          m_strCaption);
    }
    graphics.restore();
}
