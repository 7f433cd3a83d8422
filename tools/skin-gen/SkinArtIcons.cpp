// Report view icons and rows, the list header, the capacity bar, the dialog icons and the
// loading animation.

#include "SkinArt.h"
#include "SkinGlyphs.h"
#include "SkinPaint.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainterPath>

#include <cmath>

namespace skin
{

namespace
{

// Matches the full file name, extension and case included.
bool IsName(const SkinImage& img, const char* pszName)
{
    return img.m_strName == QLatin1String(pszName);
}

void FillRows(QImage& img, const QColor& clrTop, const QColor& clrBottom)
{
    QPainter p(&img);
    const QRect rc(QPoint(0, 0), LogicalSize(img));
    QLinearGradient grad(0, 0, 0, rc.height());
    grad.setColorAt(0, clrTop);
    grad.setColorAt(1, clrBottom);
    p.fillRect(rc, grad);
}

// The on-disc mark: a small disc with an accent tick.
void OnDiscMark(QPainter& p)
{
    GlyphDisc(p, QPointF(7, 7), 6.5);
    // The white outline separates the badge from the disc it overlaps, so the disc has to be
    // painted first.
    p.setPen(QPen(Grey(255), 1.2));
    p.setBrush(s_clrAccentDark);
    p.drawEllipse(QPointF(11.5, 11.5), 4, 4);
    GlyphTick(p, QRectF(9.6, 9.8, 3.9, 3.4), Grey(255), 1.3);
}

// Fill and outline use the same rectangle, half a pixel inside rc, so the outline runs through
// pixel centres and is not cut off at the image edge.
void Track(QPainter& p, const QRectF& rc, const QColor& clrTop, const QColor& clrBottom,
           const QColor& clrBorder)
{
    FillRound(p, rc.adjusted(0.5, 0.5, -0.5, -0.5), 4, clrTop, clrBottom);
    StrokeRound(p, rc.adjusted(0.5, 0.5, -0.5, -0.5), 4, clrBorder);
}

} // namespace

QImage DrawListIcon(const SkinImage& img)
{
    QImage out = NewImage(img.m_nWidth, img.m_nHeight);
    // A return inside the lambda would leave only the lambda, so an unknown name is carried out
    // through this flag.
    bool bKnown = true;
    Paint(out,
          [&](QPainter& p)
          {
              if (IsName(img, "icon_list_folder.png"))
                  GlyphFolder(p, QRectF(1.5, 2.5, 13, 11), QColor(190, 197, 204),
                              QColor(126, 134, 143));
              else if (IsName(img, "icon_list_pic.png"))
              {
                  const QRectF rc(1.5, 2.5, 13, 11);
                  FillRound(p, rc, 1.5, QColor(238, 242, 245), QColor(222, 228, 233));
                  GlyphLandscape(p, rc.adjusted(1.5, 2.5, -1.5, -1), QColor(150, 160, 170),
                                 s_clrAccent);
                  // The frame is stroked last so that neither the paper nor the landscape covers
                  // it.
                  StrokeRound(p, rc, 1.5, QColor(126, 134, 143));
              }
              else if (IsName(img, "icon_list_video.png"))
              {
                  const QRectF rc(1.5, 2.5, 13, 11);
                  FillRound(p, rc, 1.5, QColor(92, 96, 102), QColor(64, 68, 74));
                  StrokeRound(p, rc, 1.5, QColor(52, 56, 62));
                  // The triangle sits half a pixel to the right of the frame's centre, which is
                  // (8, 8).
                  GlyphPlay(p, QPointF(8.5, 8), 5, Grey(255));
              }
              else if (IsName(img, "BurnDisc.png"))
                  OnDiscMark(p);
              else
                  bKnown = false;
          });
    // For an unknown name the blank image is dropped and a null one returned, so the caller can
    // tell it from a picture.
    return bKnown ? out : QImage();
}

QImage DrawListRow(const SkinImage& img)
{
    QImage out = NewImage(img.m_nWidth, img.m_nHeight);
    if (IsName(img, "list_item_bg.png"))
        FillRows(out, Grey(255), Grey(255));
    else if (IsName(img, "list_item_bg_sel.png"))
        FillRows(out, QColor(76, 128, 20), QColor(62, 106, 14));
    else if (IsName(img, "list_head_bg.png"))
    {
        // A dark strip whose lines are the separators' two greys.
        FillRows(out, Grey(112), Grey(88));
        for (int x = 0; x < img.m_nWidth; ++x)
        {
            SetLogicalPixel(out, x, 0, Grey(156));
            SetLogicalPixel(out, x, img.m_nHeight - 1, Grey(82));
        }
    }
    else
        return {};
    return out;
}

QImage DrawCapacity(const SkinImage& img)
{
    QImage out = NewImage(img.m_nWidth, img.m_nHeight);
    const QRectF rc(0, 0, img.m_nWidth, img.m_nHeight);
    const bool bBar = IsName(img, "capacity_bar.png");
    // Unknown names are turned away before any painting, which leaves the lambda with just two
    // cases.
    if (!bBar && !IsName(img, "capacity_bg.png"))
        return {};
    Paint(out,
          [&](QPainter& p)
          {
              if (!bBar)
              {
                  Track(p, rc, Grey(214), Grey(236), Grey(168));
                  // Inner shadow along the top: the track is sunk into the band.
                  p.setPen(QPen(Grey(0, 24), 1));
                  // The line starts and ends 4 pixels in, the corner radius, so that it stays
                  // clear of the rounded corners.
                  p.drawLine(QPointF(4, 1.5), QPointF(rc.width() - 4, 1.5));
                  return;
              }
              Track(p, rc, s_clrAccentLight, QColor(100, 150, 22), QColor(88, 130, 20));
              // The shine fades from alpha 120 near the top to 10 at half the height. The
              // rectangle below ends there too: for a bar 12 high the gradient runs from 1 to 6
              // and the rectangle from 1.5 to 6.
              QLinearGradient gloss(0, 1, 0, rc.height() / 2);
              gloss.setColorAt(0, QColor(255, 255, 255, 120));
              gloss.setColorAt(1, QColor(255, 255, 255, 10));
              p.setPen(Qt::NoPen);
              p.setBrush(gloss);
              p.drawRoundedRect(rc.adjusted(1.5, 1.5, -1.5, -rc.height() / 2), 3, 3);
          });
    return out;
}

QImage DrawDialogIcon(const SkinImage& img)
{
    QImage out = NewImage(img.m_nWidth, img.m_nHeight);
    // Nearly all positions are fractions of the width, so one set of numbers serves every icon
    // size. The icons are square; the height plays no part in the drawing.
    const qreal s = img.m_nWidth;
    const QRectF rc(0, 0, s, s);
    bool bKnown = true;
    Paint(out,
          [&](QPainter& p)
          {
              const QRectF rcBadge = rc.adjusted(1, 1, -1, -1);
              if (IsName(img, "icon_warring.png"))
              {
                  GlyphBadgeTriangle(p, rcBadge, QColor(250, 200, 80), QColor(232, 160, 30));
                  // Left edge plus half the width is 0.44 + 0.06 = 0.5, so the mark is centred.
                  // The other badge symbols are centred across in the same way and need both
                  // numbers changed together.
                  GlyphExclamation(p, QRectF(s * 0.44, s * 0.32, s * 0.12, s * 0.52), Grey(255));
              }
              else if (IsName(img, "icon_info.png"))
              {
                  GlyphBadgeCircle(p, rcBadge, s_clrAccentLight, s_clrAccentDark);
                  GlyphInfo(p, QRectF(s * 0.43, s * 0.22, s * 0.14, s * 0.56), Grey(255));
              }
              else if (IsName(img, "icon_question.png"))
              {
                  GlyphBadgeCircle(p, rcBadge, s_clrAccentLight, s_clrAccentDark);
                  GlyphQuestion(p, QRectF(s * 0.33, s * 0.22, s * 0.34, s * 0.58), Grey(255));
              }
              else if (IsName(img, "icon_check.png"))
              {
                  GlyphBadgeCircle(p, rcBadge, s_clrAccentLight, s_clrAccentDark);
                  GlyphTick(p, QRectF(s * 0.27, s * 0.32, s * 0.46, s * 0.36), Grey(255), s * 0.1);
              }
              else if (IsName(img, "icon_error.png"))
              {
                  GlyphBadgeCircle(p, rcBadge, QColor(232, 96, 80), QColor(190, 52, 42));
                  GlyphCross(p, QRectF(s * 0.33, s * 0.33, s * 0.34, s * 0.34), Grey(255), s * 0.1);
              }
              else if (IsName(img, "icon_success.png") || IsName(img, "icon_name.png"))
              {
                  // The disc covers 0.02 to 0.86 of the size, which leaves the lower right corner
                  // for the tick badge or the pencil that overlaps it.
                  GlyphDisc(p, QPointF(s * 0.44, s * 0.44), s * 0.42);
                  if (IsName(img, "icon_success.png"))
                  {
                      const QRectF rcTick(s * 0.5, s * 0.5, s * 0.48, s * 0.48);
                      p.setPen(QPen(Grey(255), 1.5));
                      p.setBrush(Qt::NoBrush);
                      // This white ring goes down before the badge in the same rectangle, so its
                      // outer half can stay visible as a light edge against the disc. Painted
                      // later, it would cover the rim of the badge.
                      p.drawEllipse(rcTick);
                      GlyphBadgeCircle(p, rcTick, s_clrAccentLight, s_clrAccentDark);
                      GlyphTick(p, rcTick.adjusted(s * 0.12, s * 0.15, -s * 0.12, -s * 0.14),
                                Grey(255), s * 0.07);
                  }
                  else
                      GlyphPencil(p, QRectF(s * 0.44, s * 0.4, s * 0.52, s * 0.52), s_clrAccent,
                                  Grey(60));
              }
              else if (IsName(img, "about_logo.png"))
              {
                  // A disc with a photo leaning on it: what the program keeps. Drawn for 48
                  // pixels and scaled with the size, as it is the program's icon too.
                  const qreal u = s / 48;
                  GlyphDisc(p, QPointF(s * 0.42, s * 0.42), s * 0.4);
                  const QRectF rcPhoto(s * 0.46, s * 0.5, s * 0.46, s * 0.36);
                  // Pen widths and corners go through u to keep their proportions: 2 pixels at
                  // size 48, about 10.7 at 256.
                  p.setPen(QPen(Grey(255), 2 * u));
                  p.setBrush(s_clrAccent);
                  p.drawRoundedRect(rcPhoto, 2 * u, 2 * u);
                  p.setPen(Qt::NoPen);
                  p.setBrush(WithAlpha(Grey(255), 200));
                  QPolygonF hill;
                  // A triangle inside the photo. At size 48 its corners are about (25.1, 38.3),
                  // (33.1, 30) and (41.2, 38.3), 3 pixels from the sides and the bottom.
                  hill << QPointF(rcPhoto.left() + 3 * u, rcPhoto.bottom() - 3 * u)
                       << QPointF(rcPhoto.center().x(), rcPhoto.top() + 6 * u)
                       << QPointF(rcPhoto.right() - 3 * u, rcPhoto.bottom() - 3 * u);
                  p.drawPolygon(hill);
              }
              else if (IsName(img, "icon_burning.png"))
              {
                  const QPointF c(s / 2, s / 2);
                  GlyphDisc(p, c, s * 0.42);
                  // The written part of the disc, growing round the hub.
                  QConicalGradient arc(c, 90);
                  // The gradient starts at the top and runs anticlockwise. The stops at 0.62 and
                  // 0.63 lie so close together that the colour breaks off sharply there, and the
                  // rest of the ring stays transparent.
                  arc.setColorAt(0.0, WithAlpha(s_clrAccentLight, 230));
                  arc.setColorAt(0.62, WithAlpha(s_clrAccent, 150));
                  arc.setColorAt(0.63, QColor(0, 0, 0, 0));
                  arc.setColorAt(1.0, QColor(0, 0, 0, 0));
                  QPainterPath ring;
                  ring.addEllipse(c, s * 0.47, s * 0.47);
                  QPainterPath hole;
                  hole.addEllipse(c, s * 0.38, s * 0.38);
                  p.fillPath(ring.subtracted(hole), arc);
                  p.setPen(QPen(Grey(255), 2));
                  p.setBrush(s_clrAccentDark);
                  // The 0.62 must equal the gradient stop above, or the dot leaves the end of the
                  // arc. It gives 313.2 degrees, at the lower right. The radius 0.425 is midway
                  // between the ring's edges at 0.38 and 0.47, and the sine is subtracted because
                  // y grows downwards.
                  const qreal a = qDegreesToRadians(90.0 + 0.62 * 360.0);
                  const QPointF head(c.x() + s * 0.425 * std::cos(a),
                                     c.y() - s * 0.425 * std::sin(a));
                  p.drawEllipse(head, s * 0.07, s * 0.07);
              }
              else
                  bKnown = false;
          });
    return bKnown ? out : QImage();
}

QImage DrawLoading(const SkinImage& img)
{
    // LOADING_n.png: eight dots round a circle, the bright one a step further on each frame.
    const QString strNumber = img.m_strName.mid(8, img.m_strName.size() - 12);
    // The name is cut by position, 8 characters in front and 4 behind: "LOADING_3.png" has 13
    // characters and leaves "3". An empty or non-numeric rest makes toInt clear bOk.
    bool bOk = false;
    const int nFrame = strNumber.toInt(&bOk);
    // Frames count from 1, and the last number equals the number of dots.
    if (!bOk || nFrame < 1 || nFrame > SkinLoadingFrameCount())
        return {};
    QImage out = NewImage(img.m_nWidth, img.m_nHeight);
    const qreal s = img.m_nWidth;
    Paint(out,
          [&](QPainter& p)
          {
              const QRectF rc(0.5, 0.5, s - 1, s - 1);
              FillRound(p, rc, 12, QColor(58, 58, 58, 225), QColor(38, 38, 38, 225));
              StrokeRound(p, rc, 12, Grey(255, 40));
              const QPointF c(s / 2, s / 2);
              const int nCount = SkinLoadingFrameCount();
              for (int i = 0; i < nCount; ++i)
              {
                  // Dot 0 sits at the top; the head moves clockwise.
                  const int nAge = (nFrame - 1 - i + nCount) % nCount;
                  // nAge tells how many steps a dot lies behind the head; adding nCount keeps the
                  // remainder from going negative. With eight dots, frame 3 has its head at dot 2,
                  // dot 1 has age 1 and dot 3, just ahead, has age 7. Subtracting the angle makes
                  // the order clockwise: dot 2 is at 0 degrees, on the right.
                  const qreal a = qDegreesToRadians(90.0 - 360.0 * i / nCount);
                  const QPointF pt(c.x() + s * 0.27 * std::cos(a), c.y() - s * 0.27 * std::sin(a));
                  // With eight dots the alpha falls from 184 at age 1 to 28 at age 7. The step of
                  // 26 suits at most nine dots; with ten the oldest would drop below zero.
                  QColor clr = nAge == 0 ? s_clrAccentLight : Grey(255, 210 - nAge * 26);
                  p.setPen(Qt::NoPen);
                  p.setBrush(clr);
                  // Older dots also shrink: at size 48 the radius goes from 3.12 for the head to
                  // 1.37 for the last one. The 0.25 does not scale with the image, so a much
                  // smaller size needs a smaller step.
                  p.drawEllipse(pt, s * 0.065 - nAge * 0.25, s * 0.065 - nAge * 0.25);
              }
          });
    return out;
}

} // namespace skin
