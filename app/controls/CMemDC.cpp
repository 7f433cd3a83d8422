/*
 * Buffers drawing in an image scaled to the target's pixel ratio, then paints it in one go.
 */
#include "controls/CMemDC.h"

CMemDC::CMemDC(QPainter* pDC, const QRect& rc) : m_pTarget(pDC), m_rect(rc)
{
    const qreal dRatio = pDC && pDC->device() ? pDC->device()->devicePixelRatioF() : 1.0;
    m_bitmap = QImage(rc.size() * dRatio, QImage::Format_ARGB32_Premultiplied);
    m_bitmap.setDevicePixelRatio(dRatio);
    m_bitmap.fill(Qt::transparent);
    m_pDC = std::make_unique<QPainter>(&m_bitmap);
}

CMemDC::~CMemDC()
{
    // The painter must end before the image it draws on is read.
    m_pDC.reset();
    if (m_pTarget)
        m_pTarget->drawImage(m_rect.topLeft(), m_bitmap);
}
