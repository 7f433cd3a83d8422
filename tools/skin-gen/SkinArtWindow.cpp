// The main window: background bands, logo and caption buttons.

#include "SkinArt.h"
#include "SkinGlyphs.h"
#include "SkinPaint.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainterPath>

namespace skin
{

namespace
{

// The dialogs' caption gradient, so the main window and every dialog share one caption band.
QColor CaptionRow(int y, int nHeight)
{
    // The two light rows at the top and the two dark ones at the bottom are fixed; the rows
    // between them form the gradient.
    if (y == 0)
        return Grey(115);
    if (y == 1)
        return Grey(132);
    if (y == nHeight - 1)
        return Grey(20);
    if (y == nHeight - 2)
        return Grey(56);
    // The middle rows run from y = 2 to nHeight - 3, so y - 2 goes from 0 to nSteps and the grey
    // from 66 to 45. Adding nSteps / 2 rounds to the nearest step: at height 35, row 17 gives 330
    // / 30 = 11 and so grey 55. The height must be more than 5, or nSteps is no valid divisor.
    const int nSteps = nHeight - 5;
    return Grey(66 - (21 * (y - 2) + nSteps / 2) / nSteps);
}

void Rows(QImage& img, int y0, int y1, const QColor& clrTop, const QColor& clrBottom)
{
    const int n = qMax(1, y1 - y0 - 1);
    for (int y = y0; y < y1; ++y)
    {
        const qreal t = qreal(y - y0) / n;
        const QColor clr =
            QColor::fromRgbF(clrTop.redF() + (clrBottom.redF() - clrTop.redF()) * t,
                             clrTop.greenF() + (clrBottom.greenF() - clrTop.greenF()) * t,
                             clrTop.blueF() + (clrBottom.blueF() - clrTop.blueF()) * t);
        for (int x = 0; x < LogicalSize(img).width(); ++x)
            SetLogicalPixel(img, x, y, clr);
    }
}

void SideBorders(QImage& img, int y0, int y1, const QColor& clr)
{
    for (int y = y0; y < y1; ++y)
    {
        SetLogicalPixel(img, 0, y, clr);
        SetLogicalPixel(img, LogicalSize(img).width() - 1, y, clr);
    }
}

QImage CaptionBand(int w, int h)
{
    QImage img = NewImage(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            SetLogicalPixel(img, x, y, CaptionRow(y, h));
    SideBorders(img, 0, h, Grey(115));
    CutWindowCorners(img, true, Grey(115));
    return img;
}

QImage ToolbarBand(int w, int h)
{
    QImage img = NewImage(w, h);
    Rows(img, 0, h - 1, Grey(250), Grey(237));
    Rows(img, h - 1, h, Grey(206), Grey(206));
    SideBorders(img, 0, h, s_clrWindowLine);
    // The two panes' toolbars meet above the arrow between the lists.
    const int xMid = (s_nSourceRight + s_nDestLeft) / 2;
    for (int y = 10; y < h - 10; ++y)
    {
        SetLogicalPixel(img, xMid - 1, y, Grey(214));
        SetLogicalPixel(img, xMid, y, Grey(255));
    }
    return img;
}

QImage BottomBand(int w, int h)
{
    QImage img = NewImage(w, h);
    // From the top: a dark line, a highlight, the gradient and the closing line. The ranges join
    // without overlap, so each row is written once.
    Rows(img, 0, 1, Grey(206), Grey(206));
    Rows(img, 1, 2, Grey(252), Grey(252));
    Rows(img, 2, h - 1, Grey(242), Grey(230));
    Rows(img, h - 1, h, Grey(170), Grey(170));
    SideBorders(img, 0, h, Grey(170));
    CutWindowCorners(img, false, Grey(170));
    return img;
}

QImage MainBackground(int w, int h)
{
    QImage img = NewImage(w, h);
    Rows(img, 0, h, Grey(238), Grey(232));
    SideBorders(img, 0, h, s_clrWindowLine);
    Paint(img,
          [](QPainter& p)
          {
              for (const auto& [l, r] :
                   {std::pair{s_nSourceLeft, s_nSourceRight}, std::pair{s_nDestLeft, s_nDestRight}})
              {
                  // The list constants are used directly as coordinates in this image. Right and
                  // bottom are exclusive, so the lists' area is exactly r - l wide.
                  const QRectF rc(l, s_nListTop, r - l, s_nListBottom - s_nListTop);
                  SoftShadow(p, rc.adjusted(-1, -1, 1, 1), 2, 3, 40);
                  p.fillRect(rc.adjusted(-1, -1, 1, 1), Grey(255));
                  p.setPen(QPen(Grey(190), 1));
                  p.setBrush(Qt::NoBrush);
                  // Grown by half a pixel, the 1 pixel pen covers just the ring outside the list's
                  // area, which therefore stays white up to its edge.
                  p.drawRect(rc.adjusted(-0.5, -0.5, 0.5, 0.5));
              }
          });
    return img;
}

// The caption emblem of the dialogs, larger: a disc behind a photo frame, white outlines.
void Emblem(QPainter& p, qreal s, const QColor& clr)
{
    p.save();
    // The shapes below use the emblem's own small grid. The pens scale too: at 1.2, as in Logo, a
    // width of 1.25 becomes 1.5 pixels.
    p.scale(s, s);
    p.setPen(QPen(clr, 1.25));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(12.5, 8.5), 7.6, 7.6);
    p.drawEllipse(QPointF(12.5, 8.5), 1.8, 1.8);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(1.5, 8.5, 10, 8.5), 1.2, 1.2);
    // Erases the disc where the frame will stand, so that its outline does not run through the
    // picture. This clears whatever else lies there as well, so the emblem must be drawn before
    // anything that overlaps it.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillPath(frame, Qt::black);
    // Without the return to normal drawing, the outlines below would erase instead of paint.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawPath(frame);
    QPainterPath hill;
    hill.moveTo(3, 15.2);
    hill.lineTo(6, 11.6);
    hill.lineTo(8, 13.6);
    hill.lineTo(9, 12.6);
    hill.lineTo(10.2, 15.2);
    p.setPen(QPen(s_clrAccentLight, 1.25, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(hill);
    p.restore();
}

QImage Logo(int w, int h)
{
    QImage img = NewImage(w, h);
    Paint(img,
          [&](QPainter& p)
          {
              p.translate(1, 1);
              Emblem(p, 1.2, Grey(255));
              // Undoes the emblem's offset, so the text position is in plain image pixels.
              p.translate(-1, -1);
              QFont font(QStringLiteral("DejaVu Sans"));
              font.setPixelSize(16);
              font.setWeight(QFont::DemiBold);
              font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
              font.setHintingPreference(QFont::PreferFullHinting);
              QPainterPath text;
              // The point is the left end of the baseline, not the top of the text. Outlines let
              // the same shape be filled twice, first as a shadow one pixel lower.
              text.addText(QPointF(34, 17.5), font, QStringLiteral("Lumarch"));
              p.fillPath(text.translated(0, 1), QColor(0, 0, 0, 90));
              p.fillPath(text, Grey(248));
          });
    return img;
}

} // namespace

// Chooses by exact file name, and a name not listed gives a null image.
QImage DrawBand(const SkinImage& img)
{
    const int w = img.m_nWidth;
    const int h = img.m_nHeight;
    if (img.m_strName == QLatin1String("BG_Top.png"))
        return CaptionBand(w, h);
    if (img.m_strName == QLatin1String("BG_Top2.png"))
        return ToolbarBand(w, h);
    if (img.m_strName == QLatin1String("BG_Bottom.png"))
        return BottomBand(w, h);
    if (img.m_strName == QLatin1String("bg_main.png"))
        return MainBackground(w, h);
    if (img.m_strName == QLatin1String("Logo.png"))
        return Logo(w, h);
    return {};
}

QImage DrawCaptionButton(const SkinImage& img)
{
    QImage out = NewImage(img.m_nWidth, img.m_nHeight);
    const QRectF rc(0, 0, img.m_nWidth, img.m_nHeight);
    // The dialogs' close button colours: grey, white under the mouse, green when pressed.
    QColor clrGlyph = Grey(168);
    if (img.m_nState == SkinHover)
        clrGlyph = Grey(255);
    else if (img.m_nState == SkinPressed)
        clrGlyph = s_clrAccent;
    else if (img.m_nState == SkinDisabled)
        clrGlyph = Grey(96);
    Paint(out,
          [&](QPainter& p)
          {
              if (img.m_nState == SkinHover)
                  FillRound(p, rc.adjusted(0.5, 0.5, -0.5, -0.5), 3, Grey(255, 38), Grey(255, 22));
              else if (img.m_nState == SkinPressed)
                  FillRound(p, rc.adjusted(0.5, 0.5, -0.5, -0.5), 3, Grey(0, 90), Grey(0, 60));
              // A pressed button shifts its glyph down by half a pixel. dy is added to both the
              // top and bottom insets, so the glyph moves without changing its size.
              const qreal dy = img.m_nState == SkinPressed ? 0.5 : 0;
              const QRectF box = rc.adjusted(5, 5 + dy, -5, -5 + dy);
              // Compares the stem and not the full name, because the state is held separately in
              // the entry. Any stem other than these two gets the question mark, so this function
              // has no null result for an unknown name.
              if (img.m_strStem == QLatin1String("btn_sys_close"))
                  GlyphCross(p, box, clrGlyph, 1.8);
              else if (img.m_strStem == QLatin1String("btn_sys_mini"))
                  GlyphMinus(p, QRectF(box.left(), box.bottom() - 1.5, box.width(), 1), clrGlyph,
                             1.8);
              else
                  GlyphQuestion(p, rc.adjusted(6, 3.5 + dy, -6, -3.5 + dy), clrGlyph);
          });
    return out;
}

} // namespace skin
