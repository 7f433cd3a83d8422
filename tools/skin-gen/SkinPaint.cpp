#include "SkinPaint.h"

#include <QLinearGradient>
#include <QPainterPath>

namespace skin
{

QColor Grey(int v, int nAlpha)
{
    return QColor(v, v, v, nAlpha);
}

QColor WithAlpha(QColor clr, int nAlpha)
{
    clr.setAlpha(nAlpha);
    return clr;
}

namespace
{
int s_nDrawScale = 1;
}

void SetDrawScale(int nScale)
{
    s_nDrawScale = qMax(1, nScale);
}

int DrawScale()
{
    return s_nDrawScale;
}

QImage NewImage(int nWidth, int nHeight)
{
    QImage img(nWidth * s_nDrawScale, nHeight * s_nDrawScale, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(s_nDrawScale);
    img.fill(Qt::transparent);
    return img;
}

QSize LogicalSize(const QImage& img)
{
    return img.deviceIndependentSize().toSize();
}

void SetLogicalPixel(QImage& img, int x, int y, const QColor& clr)
{
    const int s = qRound(img.devicePixelRatio());
    for (int dy = 0; dy < s; ++dy)
        for (int dx = 0; dx < s; ++dx)
            img.setPixelColor(x * s + dx, y * s + dy, clr);
}

void Paint(QImage& img, const std::function<void(QPainter&)>& fnDraw)
{
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The painter ends when this function returns, so img is free for other painters only
    // afterwards.
    fnDraw(p);
}

void FillRound(QPainter& p, const QRectF& rc, qreal r, const QColor& clrTop,
               const QColor& clrBottom)
{
    QLinearGradient grad(rc.topLeft(), rc.bottomLeft());
    grad.setColorAt(0, clrTop);
    grad.setColorAt(1, clrBottom);
    QPainterPath path;
    path.addRoundedRect(rc, r, r);
    p.fillPath(path, grad);
}

void StrokeRound(QPainter& p, const QRectF& rc, qreal r, const QColor& clr, qreal w)
{
    p.save();
    p.setPen(QPen(clr, w));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(rc, r, r);
    p.restore();
}

void SoftShadow(QPainter& p, const QRectF& rc, qreal r, int nSpread, int nAlpha, QPointF ptOffset)
{
    p.save();
    p.setPen(Qt::NoPen);
    for (int i = nSpread; i >= 1; --i)
    {
        // The filled rings overlap, so the shadow darkens towards rc. The divisor keeps the sum of
        // the alphas at or below nAlpha: spread 4 and alpha 110 divide by 11 and give 10, 20, 30,
        // 40 from the outermost ring inwards.
        const int a = nAlpha * (nSpread - i + 1) / (nSpread * (nSpread + 1) / 2 + 1);
        p.setBrush(QColor(0, 0, 0, a));
        const QRectF rcRing = rc.translated(ptOffset).adjusted(-i, -i, i, i);
        p.drawRoundedRect(rcRing, r + i, r + i);
    }
    p.restore();
}

void CutWindowCorners(QImage& img, bool bTop, const QColor& clrBorder)
{
    // Rows from the outer edge inwards: 3, 2, 1 transparent pixels, the first opaque one in the
    // border colour; the same staircase as the dialogs' frame corners.
    const int w = LogicalSize(img).width();
    const int h = LogicalSize(img).height();
    for (int step = 0; step < 3; ++step)
    {
        const int y = bTop ? step : h - 1 - step;
        const int nCut = 3 - step;
        for (int i = 0; i < nCut; ++i)
        {
            SetLogicalPixel(img, i, y, Qt::transparent);
            SetLogicalPixel(img, w - 1 - i, y, Qt::transparent);
        }
        if (step > 0)
        {
            SetLogicalPixel(img, nCut, y, clrBorder);
            SetLogicalPixel(img, w - 1 - nCut, y, clrBorder);
        }
    }
}

Face ButtonFace(SkinState nState)
{
    switch (nState)
    {
    case SkinHover:
        return {Grey(255), Grey(246), Grey(158), Grey(255), QColor(40, 44, 50), 0, false};
    case SkinPressed:
        return {Grey(218), Grey(230), Grey(146), Grey(0, 22), QColor(40, 44, 50), 1, false};
    case SkinDisabled:
        return {Grey(248), Grey(243), Grey(212), Grey(255, 0), s_clrGlyphDisabled, 0, false};
    case SkinFocus:
        return {Grey(252), Grey(238), s_clrFocus, Grey(255), s_clrGlyph, 0, true};
    case SkinNormal:
        break;
    }
    return {Grey(252), Grey(236), Grey(182), Grey(255), s_clrGlyph, 0, false};
}

void DrawFace(QPainter& p, const QRectF& rc, qreal r, const Face& face)
{
    const QRectF rcOuter = rc.adjusted(0.5, 0.5, -0.5, -0.5);
    FillRound(p, rcOuter, r, face.m_clrTop, face.m_clrBottom);
    // Inner top line: a highlight on raised faces, a shadow on the pressed one.
    p.save();
    p.setClipRect(QRectF(rc.left(), rc.top(), rc.width(), 2.5));
    StrokeRound(p, rcOuter.adjusted(1, 1, -1, -1), qMax<qreal>(r - 1, 0), face.m_clrHighlight);
    p.restore();
    StrokeRound(p, rcOuter, r, face.m_clrBorder);
    // Two pixels wide, so that the focus is seen beside the face's own lines.
    if (face.m_bRing)
    {
        StrokeRound(p, rcOuter.adjusted(1, 1, -1, -1), qMax<qreal>(r - 1, 0), face.m_clrRing);
        StrokeRound(p, rcOuter.adjusted(2, 2, -2, -2), qMax<qreal>(r - 2, 0), face.m_clrRing);
    }
}

} // namespace skin
