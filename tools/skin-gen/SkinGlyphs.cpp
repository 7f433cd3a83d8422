/*
 * Draws the skin's small symbols as vector shapes into a painter supplied by the caller. A glyph
 * is placed by a box or by a centre point with a size, and mostly built from fractions of it, so
 * one routine serves several image sizes; some gaps, insets and line widths stay fixed in pixels.
 * Pen, brush, rotation and composition mode are changed between save and restore, so glyphs can be
 * drawn in any sequence without affecting one another. Within a glyph the order matters, since
 * later shapes cover earlier ones.
 */
#include "SkinGlyphs.h"

#include "SkinPaint.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace skin
{

namespace
{

// Round caps reach half the width beyond the end points, so strokes drawn to the edge of a box
// stick out by that much.
QPen RoundPen(const QColor& clr, qreal w)
{
    return QPen(clr, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Maps unit coordinates (0..1) into the box.
QPointF At(const QRectF& box, qreal x, qreal y)
{
    // Values outside 0 to 1 are not clamped and land outside the box; GlyphQuestion uses this for
    // its curve's control points.
    return {box.left() + x * box.width(), box.top() + y * box.height()};
}

} // namespace

// The arrow is drawn pointing right and then turned. The y axis points down, so a positive angle
// turns clockwise and 90 degrees gives Down.
void GlyphArrow(QPainter& p, const QRectF& box, Dir nDir, const QColor& clr, qreal w)
{
    p.save();
    p.translate(box.center());
    if (nDir == Dir::Left)
        p.rotate(180);
    else if (nDir == Dir::Up)
        p.rotate(-90);
    else if (nDir == Dir::Down)
        p.rotate(90);
    // Half the shorter side, so the arrow keeps its size in all four directions even if the box is
    // not square.
    const qreal h = qMin(box.width(), box.height()) / 2;
    p.setPen(RoundPen(clr, w));
    p.setBrush(Qt::NoBrush);
    // The shaft ends 0.3 short of the point so that its cap does not blunt the tip.
    p.drawLine(QPointF(-h, 0), QPointF(h - 0.3, 0));
    QPainterPath head;
    head.moveTo(h * 0.1, -h * 0.85);
    head.lineTo(h, 0);
    head.lineTo(h * 0.1, h * 0.85);
    p.drawPath(head);
    p.restore();
}

// The basic shape points down here, not right as in GlyphArrow, so the angles differ between the
// two. The size is the length of the base and the height is half of it: size 8 gives a triangle 8
// wide and 4 high, centred on pt.
void GlyphTriangle(QPainter& p, QPointF pt, qreal size, Dir nDir, const QColor& clr)
{
    p.save();
    p.translate(pt);
    if (nDir == Dir::Left)
        p.rotate(90);
    else if (nDir == Dir::Up)
        p.rotate(180);
    else if (nDir == Dir::Right)
        p.rotate(-90);
    const qreal h = size / 2;
    QPainterPath tri;
    tri.moveTo(-h, -h / 2);
    tri.lineTo(h, -h / 2);
    tri.lineTo(0, h / 2);
    tri.closeSubpath();
    p.fillPath(tri, clr);
    p.restore();
}

void GlyphEject(QPainter& p, const QRectF& box, const QColor& clr)
{
    QPainterPath tri;
    tri.moveTo(At(box, 0.5, 0.0));
    tri.lineTo(At(box, 1.0, 0.58));
    tri.lineTo(At(box, 0.0, 0.58));
    tri.closeSubpath();
    p.save();
    // The outline in the fill colour rounds the triangle's corners and makes it half a pixel
    // larger all round. The bar is drawn without it.
    p.setPen(QPen(clr, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(clr);
    p.drawPath(tri);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(At(box, 0.0, 0.76), At(box, 1.0, 1.0)), 0.8, 0.8);
    p.restore();
}

void GlyphFolder(QPainter& p, const QRectF& box, const QColor& clrFill, const QColor& clrLine)
{
    QPainterPath path;
    // The tab takes 42 percent of the width and a fifth of the height: in a 20 x 16 box it is 8.4
    // wide and 3.2 high. The corners are rounded by a fixed 1 pixel.
    const qreal tabW = box.width() * 0.42;
    const qreal tabH = box.height() * 0.2;
    path.moveTo(box.left(), box.top() + 1);
    path.quadTo(box.left(), box.top(), box.left() + 1, box.top());
    path.lineTo(box.left() + tabW - 1.5, box.top());
    path.lineTo(box.left() + tabW + 1, box.top() + tabH);
    path.lineTo(box.right() - 1, box.top() + tabH);
    path.quadTo(box.right(), box.top() + tabH, box.right(), box.top() + tabH + 1);
    path.lineTo(box.right(), box.bottom() - 1);
    path.quadTo(box.right(), box.bottom(), box.right() - 1, box.bottom());
    path.lineTo(box.left() + 1, box.bottom());
    path.quadTo(box.left(), box.bottom(), box.left(), box.bottom() - 1);
    path.closeSubpath();
    p.save();
    p.setPen(QPen(clrLine, 1.0));
    p.setBrush(clrFill);
    p.drawPath(path);
    p.setPen(QPen(WithAlpha(Qt::white, 150), 1.0));
    // The highlight runs 1.5 pixels below the panel's top, just inside the 1 pixel outline.
    p.drawLine(QPointF(box.left() + 1, box.top() + tabH + 1.5),
               QPointF(box.right() - 1, box.top() + tabH + 1.5));
    p.restore();
}

void GlyphPlus(QPainter& p, QPointF pt, qreal size, const QColor& clr, qreal w)
{
    p.save();
    // Flat caps keep the arms exactly as long as size.
    p.setPen(QPen(clr, w, Qt::SolidLine, Qt::FlatCap));
    const qreal h = size / 2;
    p.drawLine(QPointF(pt.x() - h, pt.y()), QPointF(pt.x() + h, pt.y()));
    p.drawLine(QPointF(pt.x(), pt.y() - h), QPointF(pt.x(), pt.y() + h));
    p.restore();
}

void GlyphGrid(QPainter& p, const QRectF& box, const QColor& clr)
{
    const qreal gap = 2;
    // The gap is fixed and the cells share what remains: a box 16 wide gives two cells of 7.
    const qreal cw = (box.width() - gap) / 2;
    const qreal ch = (box.height() - gap) / 2;
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(clr);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            p.drawRoundedRect(
                QRectF(box.left() + c * (cw + gap), box.top() + r * (ch + gap), cw, ch), 1, 1);
    p.restore();
}

void GlyphListLines(QPainter& p, const QRectF& box, const QColor& clr)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(clr);
    const qreal rowH = box.height() / 3;
    for (int r = 0; r < 3; ++r)
    {
        // Centres a 2 pixel line in each third of the height. In a box 12 high the lines start 1,
        // 5 and 9 pixels down. Each has a square bullet, a 2 pixel gap and a bar, so the box must
        // be wider than 4.
        const qreal y = box.top() + r * rowH + (rowH - 2) / 2;
        p.drawRect(QRectF(box.left(), y, 2, 2));
        p.drawRect(QRectF(box.left() + 4, y, box.width() - 4, 2));
    }
    p.restore();
}

void GlyphDisc(QPainter& p, QPointF pt, qreal radius)
{
    p.save();
    QRadialGradient face(pt, radius);
    face.setColorAt(0.0, QColor(250, 251, 252));
    face.setColorAt(0.55, QColor(214, 220, 226));
    face.setColorAt(1.0, QColor(188, 194, 202));
    // The rim grows with the disc but never drops below 1 pixel; a radius of 24 gives 2.
    p.setPen(QPen(QColor(128, 134, 142), qMax<qreal>(1.0, radius / 12)));
    p.setBrush(face);
    p.drawEllipse(pt, radius - 0.5, radius - 0.5);
    // A sheen across the face, as light catches the tracks.
    QConicalGradient sheen(pt, 35);
    // The stops are fractions of a turn, counted counter-clockwise from 35 degrees. The two bright
    // ones at 0.10 and 0.60 lie at 71 and 251 degrees, opposite each other. Both ends are
    // transparent, so no seam shows where the turn closes.
    sheen.setColorAt(0.0, QColor(255, 255, 255, 0));
    sheen.setColorAt(0.10, QColor(255, 255, 255, 170));
    sheen.setColorAt(0.22, QColor(255, 255, 255, 0));
    sheen.setColorAt(0.5, QColor(255, 255, 255, 0));
    sheen.setColorAt(0.60, QColor(255, 255, 255, 150));
    sheen.setColorAt(0.72, QColor(255, 255, 255, 0));
    sheen.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sheen);
    p.drawEllipse(pt, radius - 1.2, radius - 1.2);
    p.setPen(QPen(QColor(150, 156, 164), 1.0));
    p.setBrush(QColor(236, 239, 242));
    p.drawEllipse(pt, radius * 0.34, radius * 0.34);
    // Punches the centre hole through to transparency, which needs an image with an alpha channel.
    // It also removes any background already painted there. The final restore brings back the
    // caller's composition mode.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(pt, radius * 0.14, radius * 0.14);
    p.restore();
}

void GlyphTick(QPainter& p, const QRectF& box, const QColor& clr, qreal w)
{
    QPainterPath tick;
    // A short stroke down to the lowest point and a long one up to the right, as one path so that
    // the corner is joined smoothly.
    tick.moveTo(At(box, 0.0, 0.55));
    tick.lineTo(At(box, 0.36, 0.9));
    tick.lineTo(At(box, 1.0, 0.1));
    p.save();
    p.setPen(RoundPen(clr, w));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
    p.restore();
}

void GlyphCross(QPainter& p, const QRectF& box, const QColor& clr, qreal w)
{
    p.save();
    p.setPen(RoundPen(clr, w));
    p.drawLine(box.topLeft(), box.bottomRight());
    p.drawLine(box.topRight(), box.bottomLeft());
    p.restore();
}

void GlyphMinus(QPainter& p, const QRectF& box, const QColor& clr, qreal w)
{
    p.save();
    p.setPen(RoundPen(clr, w));
    // Only the middle height and the width of the box count, so a caller can pass a very flat box
    // to place the line.
    const qreal y = box.center().y();
    p.drawLine(QPointF(box.left(), y), QPointF(box.right(), y));
    p.restore();
}

void GlyphQuestion(QPainter& p, const QRectF& box, const QColor& clr)
{
    // The stroke is a fifth of the width and the dot's radius follows from it: a box 10 wide gives
    // a stroke of 2 and a radius of 1.24.
    const qreal w = box.width() * 0.2;
    QPainterPath hook;
    hook.moveTo(At(box, 0.12, 0.3));
    // The control points lie slightly above the box, but the curve only approaches them and its
    // top stays inside.
    hook.cubicTo(At(box, 0.12, -0.04), At(box, 0.9, -0.04), At(box, 0.88, 0.3));
    hook.cubicTo(At(box, 0.86, 0.5), At(box, 0.5, 0.5), At(box, 0.5, 0.68));
    p.save();
    p.setPen(RoundPen(clr, w));
    p.setBrush(Qt::NoBrush);
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(clr);
    p.drawEllipse(At(box, 0.5, 0.92), w * 0.62, w * 0.62);
    p.restore();
}

void GlyphExclamation(QPainter& p, const QRectF& box, const QColor& clr)
{
    const qreal w = box.width();
    QPainterPath bar;
    // The bar tapers from 90 percent of the width at the top to 55 percent at its foot. The pen
    // then adds an eighth of the width on each side and rounds the corners.
    bar.moveTo(At(box, 0.5 - 0.5 * 0.9, 0.0));
    bar.lineTo(At(box, 0.5 + 0.5 * 0.9, 0.0));
    bar.lineTo(At(box, 0.5 + 0.5 * 0.55, 0.66));
    bar.lineTo(At(box, 0.5 - 0.5 * 0.55, 0.66));
    bar.closeSubpath();
    p.save();
    p.setPen(QPen(clr, w * 0.25, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(clr);
    p.drawPath(bar);
    p.setPen(Qt::NoPen);
    p.drawEllipse(At(box, 0.5, 0.9), w * 0.5, w * 0.5);
    p.restore();
}

void GlyphInfo(QPainter& p, const QRectF& box, const QColor& clr)
{
    const qreal w = box.width();
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(clr);
    // The dot is as wide as the box. Its centre is a tenth of the height down, so it touches the
    // top edge when the box is five times as high as wide, and rises above it in a squatter one.
    p.drawEllipse(At(box, 0.5, 0.1), w * 0.5, w * 0.5);
    p.drawRoundedRect(QRectF(At(box, 0.0, 0.34), At(box, 1.0, 1.0)), w * 0.3, w * 0.3);
    p.restore();
}

void GlyphRefresh(QPainter& p, const QRectF& box, const QColor& clr)
{
    const QRectF rc = box.adjusted(1.5, 1.5, -1.5, -1.5);
    p.save();
    p.setPen(QPen(clr, 1.8, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    // Counter-clockwise from the top left round to the upper right, where the head points on.
    const qreal a0 = 120;
    const qreal span = 265;
    // drawArc counts in sixteenths of a degree. The arc ends at 120 + 265 = 385, that is 25
    // degrees.
    p.drawArc(rc, int(a0 * 16), int(span * 16));
    // Only the width gives the radius, so the head meets the end of the arc only in a square box.
    const qreal r = rc.width() / 2;
    const QPointF c = rc.center();
    const qreal a = qDegreesToRadians(a0 + span);
    // The sine is subtracted because angles run counter-clockwise while y grows downwards.
    const QPointF end(c.x() + r * std::cos(a), c.y() - r * std::sin(a));
    const QPointF along(-std::sin(a), -std::cos(a)); // direction of travel on the screen
    const QPointF out(std::cos(a), -std::sin(a));
    QPainterPath head;
    // The tip lies 3.4 pixels ahead of the arc's end and the base 0.6 behind it, which overlaps
    // the stroke and hides the joint. The base is 6 pixels wide.
    head.moveTo(end + along * 3.4);
    head.lineTo(end - along * 0.6 + out * 3.0);
    head.lineTo(end - along * 0.6 - out * 3.0);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(clr);
    p.drawPath(head);
    p.restore();
}

void GlyphPencil(QPainter& p, const QRectF& box, const QColor& clrBody, const QColor& clrTip)
{
    p.save();
    p.translate(box.center());
    // The pencil is drawn lying flat with its point to the left; this turn brings the point to the
    // lower left.
    p.rotate(-45);
    // The length is 92 percent of the box's diagonal and the thickness a fifth of that: a 16 x 16
    // box gives about 20.8 and 4.2.
    const qreal len = std::hypot(box.width(), box.height()) * 0.92;
    const qreal th = len * 0.2;
    const QRectF body(-len / 2 + th, -th / 2, len - 2 * th, th);
    p.setPen(QPen(clrBody.darker(140), 1.0));
    p.setBrush(clrBody);
    p.drawRect(body);
    p.setBrush(QColor(220, 222, 226));
    p.drawRect(QRectF(body.right(), -th / 2, th * 0.8, th));
    QPainterPath tip;
    tip.moveTo(body.left(), -th / 2);
    tip.lineTo(body.left() - th, 0);
    tip.lineTo(body.left(), th / 2);
    tip.closeSubpath();
    p.setBrush(QColor(238, 214, 170));
    p.drawPath(tip);
    QPainterPath lead;
    // The lead starts 62 percent of the way along the cone, where half its thickness is 0.5 x 0.38
    // = 0.19 of th, so its edges lie exactly on the cone's.
    lead.moveTo(body.left() - th * 0.62, -th * 0.19);
    lead.lineTo(body.left() - th, 0);
    lead.lineTo(body.left() - th * 0.62, th * 0.19);
    lead.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(clrTip);
    p.drawPath(lead);
    p.restore();
}

void GlyphPlay(QPainter& p, QPointF pt, qreal size, const QColor& clr)
{
    QPainterPath tri;
    tri.moveTo(pt.x() - size * 0.36, pt.y() - size * 0.5);
    tri.lineTo(pt.x() + size * 0.5, pt.y());
    tri.lineTo(pt.x() - size * 0.36, pt.y() + size * 0.5);
    tri.closeSubpath();
    p.save();
    // The outline rounds the corners and adds 0.75 pixels on every side, so the glyph comes out
    // slightly larger than size.
    p.setPen(QPen(clr, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(clr);
    p.drawPath(tri);
    p.restore();
}

void GlyphLandscape(QPainter& p, const QRectF& box, const QColor& clrHill, const QColor& clrSun)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(clrSun);
    // Both radii come from the height, which keeps the sun round in a wide box.
    p.drawEllipse(At(box, 0.74, 0.24), box.height() * 0.13, box.height() * 0.13);
    QPainterPath back;
    back.moveTo(At(box, 0.28, 1.0));
    back.lineTo(At(box, 0.62, 0.44));
    back.lineTo(At(box, 1.0, 1.0));
    back.closeSubpath();
    // The rear hill is lighter and drawn first, so the front one covers it where they overlap,
    // from 0.28 to 0.64 of the width along the foot.
    p.setBrush(clrHill.lighter(112));
    p.drawPath(back);
    QPainterPath front;
    front.moveTo(At(box, 0.0, 1.0));
    front.lineTo(At(box, 0.3, 0.5));
    front.lineTo(At(box, 0.64, 1.0));
    front.closeSubpath();
    p.setBrush(clrHill);
    p.drawPath(front);
    p.restore();
}

void GlyphSelect(QPainter& p, const QRectF& box, const QColor& clr, const QColor& clrTick)
{
    // The check box is a square as high as the box and stands at its left; the box's width is not
    // used.
    const qreal s = box.height();
    const QRectF rcBox(box.left() + 0.5, box.top() + 0.5, s - 1, s - 1);
    StrokeRound(p, rcBox, 2, clr, 1.2);
    // The insets are fixed pixels. For a box 14 high the square is 13 and the tick's area 8 x 6.8,
    // so much smaller boxes leave no room for it.
    GlyphTick(p, rcBox.adjusted(2.6, 3.2, -2.4, -3.0), clrTick, 1.7);
}

void GlyphBadgeCircle(QPainter& p, const QRectF& box, const QColor& clrTop, const QColor& clrBottom)
{
    p.save();
    QLinearGradient grad(box.topLeft(), box.bottomLeft());
    grad.setColorAt(0, clrTop);
    grad.setColorAt(1, clrBottom);
    p.setPen(QPen(clrBottom.darker(118), 1.0));
    p.setBrush(grad);
    p.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
    QLinearGradient gloss(box.topLeft(), QPointF(box.left(), box.center().y()));
    gloss.setColorAt(0, QColor(255, 255, 255, 110));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(gloss);
    // The gloss ellipse ends at 60 percent of the height, but its gradient is already clear at
    // half, so its lower edge does not show.
    p.drawEllipse(box.adjusted(2.5, 1.5, -2.5, -box.height() * 0.4));
    p.restore();
}

void GlyphBadgeTriangle(QPainter& p, const QRectF& box, const QColor& clrTop,
                        const QColor& clrBottom)
{
    QPainterPath tri;
    // The corners stay inside the box at top and bottom because the round pen, 8 percent of the
    // width, adds half of that around the triangle.
    tri.moveTo(At(box, 0.5, 0.06));
    tri.lineTo(At(box, 0.97, 0.92));
    tri.lineTo(At(box, 0.03, 0.92));
    tri.closeSubpath();
    p.save();
    QLinearGradient grad(box.topLeft(), box.bottomLeft());
    grad.setColorAt(0, clrTop);
    grad.setColorAt(1, clrBottom);
    p.setPen(QPen(clrBottom.darker(118), box.width() * 0.08, Qt::SolidLine, Qt::RoundCap,
                  Qt::RoundJoin));
    p.setBrush(grad);
    p.drawPath(tri);
    p.restore();
}

} // namespace skin
