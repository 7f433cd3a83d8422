#pragma once
// An off-screen drawing surface over a target painter and rectangle: everything drawn between
// construction and destruction goes to a back buffer of the rectangle's size, which the
// destructor copies to the target at the rectangle's place. The buffer starts transparent: Qt
// composites a child over its parent already, so no snapshot of the parent's pixels is taken.

#include <QImage>
#include <QPainter>
#include <QRect>

#include <memory>

class CMemDC
{
public:
    CMemDC(QPainter* pDC, const QRect& rc);
    ~CMemDC();
    CMemDC(const CMemDC&) = delete;
    CMemDC& operator=(const CMemDC&) = delete;

    // The painter of the back buffer; its origin is the rectangle's top-left corner.
    QPainter* GetDC() { return m_pDC.get(); }
    QPainter* operator->() { return m_pDC.get(); }

private:
    QPainter* m_pTarget;
    QRect m_rect;
    QImage m_bitmap;
    std::unique_ptr<QPainter> m_pDC;
};
