#pragma once
// Small vector pictures drawn into a box: the glyphs of buttons and icons.

#include <QColor>
#include <QPainter>
#include <QRectF>

namespace skin
{

enum class Dir
{
    Left,
    Right,
    Up,
    Down,
};

// A line arrow with its stem: the navigation buttons and "up one folder".
void GlyphArrow(QPainter& p, const QRectF& box, Dir nDir, const QColor& clr, qreal w = 1.8);
// A solid triangle of the given width, pointing nDir, centred on pt.
void GlyphTriangle(QPainter& p, QPointF pt, qreal size, Dir nDir, const QColor& clr);
void GlyphEject(QPainter& p, const QRectF& box, const QColor& clr);
void GlyphFolder(QPainter& p, const QRectF& box, const QColor& clrFill, const QColor& clrLine);
void GlyphPlus(QPainter& p, QPointF pt, qreal size, const QColor& clr, qreal w = 1.8);
void GlyphGrid(QPainter& p, const QRectF& box, const QColor& clr);
void GlyphListLines(QPainter& p, const QRectF& box, const QColor& clr);
// An optical disc: silver face, hub and hole, seen from the front.
void GlyphDisc(QPainter& p, QPointF pt, qreal radius);
void GlyphTick(QPainter& p, const QRectF& box, const QColor& clr, qreal w);
void GlyphCross(QPainter& p, const QRectF& box, const QColor& clr, qreal w);
void GlyphMinus(QPainter& p, const QRectF& box, const QColor& clr, qreal w);
void GlyphQuestion(QPainter& p, const QRectF& box, const QColor& clr);
void GlyphExclamation(QPainter& p, const QRectF& box, const QColor& clr);
void GlyphInfo(QPainter& p, const QRectF& box, const QColor& clr);
void GlyphRefresh(QPainter& p, const QRectF& box, const QColor& clr);
void GlyphPencil(QPainter& p, const QRectF& box, const QColor& clrBody, const QColor& clrTip);
void GlyphPlay(QPainter& p, QPointF pt, qreal size, const QColor& clr);
// Hills and a sun: the picture of a photo that is not loaded yet.
void GlyphLandscape(QPainter& p, const QRectF& box, const QColor& clrHill, const QColor& clrSun);
// A ticked box beside two lines: "select".
void GlyphSelect(QPainter& p, const QRectF& box, const QColor& clr, const QColor& clrTick);
// A filled circle or a rounded triangle, the base of the dialog icons, with a soft gloss.
void GlyphBadgeCircle(QPainter& p, const QRectF& box, const QColor& clrTop,
                      const QColor& clrBottom);
void GlyphBadgeTriangle(QPainter& p, const QRectF& box, const QColor& clrTop,
                        const QColor& clrBottom);

} // namespace skin
