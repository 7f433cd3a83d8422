#pragma once
// The theme's palette and the drawing primitives every skin image is made of.

#include "controls/SkinCatalog.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>

#include <functional>

namespace skin
{

// One accent, the green of the owner-drawn menu and the check marks; the rest is neutral grey.
inline const QColor s_clrAccent(127, 182, 19);      // menu highlight 0x7FB613
inline const QColor s_clrAccentLight(151, 220, 23); // menu highlight top 0x97DC17
inline const QColor s_clrAccentDark(106, 142, 28);  // check mark and pressed close cross
// The keyboard focus ring: a darker shade of the accent that stands out on white and grey faces.
inline const QColor s_clrFocus(72, 112, 16);
inline const QColor s_clrWindowLine(154, 154, 154); // dialog border and divider colour
inline const QColor s_clrDialog(240, 240, 240);     // dialog background
inline const QColor s_clrGlyph(78, 82, 88);
inline const QColor s_clrGlyphDisabled(184, 186, 190);

QColor Grey(int v, int nAlpha = 255);
QColor WithAlpha(QColor clr, int nAlpha);

// The scale every image is drawn at: 1, or 2 for the screens of twice the density. The images
// keep their catalogue size in logical pixels (the painter is scaled by the image's device pixel
// ratio), so the drawing code is the same at both scales.
void SetDrawScale(int nScale);
int DrawScale();

// A transparent image of the given logical size at the draw scale.
QImage NewImage(int nWidth, int nHeight);

// The image's size in logical pixels.
QSize LogicalSize(const QImage& img);

// Sets the device pixels of one logical pixel.
void SetLogicalPixel(QImage& img, int x, int y, const QColor& clr);

// Runs fnDraw with an antialiased painter on img.
void Paint(QImage& img, const std::function<void(QPainter&)>& fnDraw);

void FillRound(QPainter& p, const QRectF& rc, qreal r, const QColor& clrTop,
               const QColor& clrBottom);
void StrokeRound(QPainter& p, const QRectF& rc, qreal r, const QColor& clr, qreal w = 1.0);

// A soft shadow under a rounded rectangle: nSpread rings fading out from nAlpha.
void SoftShadow(QPainter& p, const QRectF& rc, qreal r, int nSpread, int nAlpha,
                QPointF ptOffset = {0, 1});

// Cuts the two top (or bottom) corners of a window band to a small round staircase made
// transparent, and closes the edge with clrBorder, so the window region built from the band's
// opaque pixels has rounded corners.
void CutWindowCorners(QImage& img, bool bTop, const QColor& clrBorder);

// The face of a light push button in one state: fill, border, glyph colour and whether the glyph
// sits one pixel lower (pressed).
struct Face
{
    QColor m_clrTop;
    QColor m_clrBottom;
    QColor m_clrBorder;
    QColor m_clrHighlight; // inner top line
    QColor m_clrGlyph;
    qreal m_dy = 0;
    bool m_bRing = false; // keyboard focus ring
    QColor m_clrRing = s_clrFocus;
};

Face ButtonFace(SkinState nState);

// Draws a face over rc (the whole image), rounded by r.
void DrawFace(QPainter& p, const QRectF& rc, qreal r, const Face& face);

} // namespace skin
