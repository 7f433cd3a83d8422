#include "CDiscCapBar.h"

#include "controls/SkinCatalog.h"
#include "controls/SkinImageFile.h"

#include <QLabel>
#include <QPainter>

CDiscCapBar::CDiscCapBar(QWidget* pParent)
    : QWidget(pParent), m_imgBack(LoadSkinImage(SkinPath(QStringLiteral("capacity_bg.png")))),
      m_imgBar(LoadSkinImage(SkinPath(QStringLiteral("capacity_bar.png"))))
{
    // The parent's background shows through where the images are transparent.
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

void CDiscCapBar::SetFigures(const CAPACITY_MB& mb)
{
    m_mb = mb;
    update();
    ShowText();
}

void CDiscCapBar::ShowText()
{
    if (!m_pText)
        return;
    m_pText->setText(CapacityText(m_mb));
    const bool bRed = !m_mb.Fits();
    // A valid m_clrOwnText means the label is red now, so equality means its colour is already
    // right. Without this return a second red pass would save the red as the label's own colour.
    if (bRed == m_clrOwnText.isValid())
        return;
    QPalette pal = m_pText->palette();
    if (bRed)
    {
        m_clrOwnText = pal.color(QPalette::WindowText);
        pal.setColor(QPalette::WindowText, QColor::fromRgb(kOverColour));
    }
    else
    {
        pal.setColor(QPalette::WindowText, m_clrOwnText);
        m_clrOwnText = QColor();
    }
    m_pText->setPalette(pal);
}

void CDiscCapBar::paintEvent(QPaintEvent*)
{
    // At the screen's density; the rectangles are logical pixels.
    const qreal r = devicePixelRatioF();
    QImage buffer(size() * r, QImage::Format_ARGB32_Premultiplied);
    buffer.setDevicePixelRatio(r);
    buffer.fill(Qt::transparent);
    {
        QPainter dc(&buffer);
        const QRect rc = rect();
        const int nOccupied = m_mb.nUsed + m_mb.nNew;
        if (m_mb.nUsed < 1 && m_mb.nNew < 1)
        {
            dc.drawImage(rc, m_imgBack);
        }
        else if (nOccupied < m_mb.nTotal)
        {
            dc.drawImage(rc, m_imgBack);
            const QSize szBar = SkinImageSize(m_imgBar);
            const int nWidth = CapBarFillWidth(szBar.width(), nOccupied, m_mb.nTotal);
            const QRectF rcPart(0, 0, nWidth, szBar.height());
            dc.drawImage(rcPart, m_imgBar, SkinSourceRect(m_imgBar, rcPart));
        }
        else
        {
            dc.drawImage(rc, m_imgBar);
            if (!m_mb.Fits())
            {
                // The whole bar stands for what the compilation needs; the part beyond the
                // disc's capacity takes the red of the text, in the bar's own shape.
                const int nCapacity = CapBarFillWidth(rc.width(), m_mb.nTotal, nOccupied);
                dc.setCompositionMode(QPainter::CompositionMode_SourceAtop);
                dc.fillRect(QRect(nCapacity, 0, rc.width() - nCapacity, rc.height()),
                            QColor::fromRgb(kOverColour));
            }
        }
    }
    QPainter(this).drawImage(0, 0, buffer);
    ShowText();
}
