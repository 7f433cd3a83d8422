// Push buttons, switches, dialog text buttons, radio buttons and check boxes.

#include "SkinArt.h"
#include "SkinGlyphs.h"
#include "SkinPaint.h"

#include <QPainterPath>

namespace skin
{

namespace
{

// Matches the whole stem, case included. The state is not part of the comparison; it is read from
// m_nState.
bool Is(const SkinImage& img, const char* pszStem)
{
    return img.m_strStem == QLatin1String(pszStem);
}

// The view menu carries a light caption, so its face is the dark grey of the caption band.
Face DarkFace(SkinState nState)
{
    // The values are positional and must follow the member order of Face. Hover lightens the face,
    // and focus keeps the normal gradient but takes the accent colour.
    switch (nState)
    {
    case SkinHover:
        return {Grey(116), Grey(86), Grey(56), Grey(255, 50), Grey(255), 0, false};
    case SkinPressed:
        // Pressing turns the gradient round, dark above and lighter below, and the 1 shifts the
        // glyph down by a pixel.
        return {Grey(58), Grey(74), Grey(40), Grey(0, 60), Grey(235), 1, false};
    case SkinFocus:
        return {Grey(98), Grey(70), s_clrAccent, Grey(255, 40), Grey(250), 0, true};
    default:
        break;
    }
    // Serves the disabled state as well as the normal one.
    return {Grey(98), Grey(70), Grey(52), Grey(255, 40), Grey(250), 0, false};
}

// Burn is the one call to action, in the accent colour.
Face AccentFace(SkinState nState)
{
    switch (nState)
    {
    case SkinHover:
        return {QColor(80, 132, 22),
                QColor(64, 110, 16),
                QColor(50, 88, 10),
                Grey(255, 90),
                Grey(255),
                0,
                false};
    case SkinPressed:
        return {QColor(56, 98, 12),
                QColor(70, 118, 18),
                QColor(42, 76, 8),
                Grey(0, 40),
                Grey(250),
                1,
                false};
    case SkinDisabled:
        return {QColor(214, 220, 204),
                QColor(200, 206, 190),
                QColor(176, 182, 166),
                Grey(255, 90),
                Grey(246),
                0,
                false};
    case SkinFocus:
        return {QColor(76, 128, 20),
                QColor(60, 104, 14),
                QColor(30, 56, 6),
                Grey(255, 70),
                Grey(255),
                0,
                true,
                Grey(255, 230)};
    default:
        break;
    }
    return {QColor(76, 128, 20),
            QColor(60, 104, 14),
            QColor(48, 84, 10),
            Grey(255, 70),
            Grey(255),
            0,
            false};
}

void DrawGlyph(QPainter& p, const SkinImage& img, const Face& face)
{
    const qreal w = img.m_nWidth;
    const qreal h = img.m_nHeight;
    const qreal dy = face.m_dy;
    const QPointF c(w / 2, h / 2 + dy);
    const QColor& clr = face.m_clrGlyph;
    if (Is(img, "btn_nav_back") || Is(img, "btn_nav_next"))
        GlyphArrow(p, QRectF(c.x() - 6, c.y() - 5, 12, 10),
                   Is(img, "btn_nav_back") ? Dir::Left : Dir::Right, clr);
    else if (Is(img, "btn_eject"))
        GlyphEject(p, QRectF(c.x() - 6, c.y() - 5.5, 12, 11), clr);
    else if (Is(img, "btn_tool_menu"))
    {
        const QColor clrTick = img.m_nState == SkinDisabled ? clr : s_clrAccentDark;
        GlyphSelect(p, QRectF(9, 7 + dy, 12, 12), clr, clrTick);
        GlyphTriangle(p, QPointF(29.5, 13.5 + dy), 7, Dir::Down, clr);
    }
    else if (Is(img, "btn_disc_menu"))
    {
        // A small disc with the drop-down mark: the commands that act on the whole disc.
        p.save();
        if (img.m_nState == SkinDisabled)
            p.setOpacity(0.5);
        GlyphDisc(p, QPointF(15, 13 + dy), 7.5);
        p.restore();
        GlyphTriangle(p, QPointF(29.5, 13.5 + dy), 7, Dir::Down, clr);
    }
    else if (Is(img, "btn_tool_add_folder"))
    {
        GlyphFolder(p, QRectF(7.5, 7.5 + dy, 14, 11), Grey(255, 0), clr);
        const QColor clrPlus = s_clrAccentDark;
        p.setPen(Qt::NoPen);
        p.setBrush(Grey(255));
        p.drawEllipse(QPointF(21, 17 + dy), 4.6, 4.6);
        GlyphPlus(p, QPointF(21, 17 + dy), 6, clrPlus, 1.7);
    }
    else if (Is(img, "view_bg"))
    {
        p.setPen(QPen(Grey(0, 70), 1));
        p.drawLine(QPointF(w - 20.5, 5), QPointF(w - 20.5, h - 5));
        p.setPen(QPen(Grey(255, 36), 1));
        p.drawLine(QPointF(w - 19.5, 5), QPointF(w - 19.5, h - 5));
        GlyphTriangle(p, QPointF(w - 10, h / 2 + 0.5 + dy), 7, Dir::Down, clr);
    }
    else if (Is(img, "btn_choose"))
    {
        const QColor clrArrow = img.m_nState == SkinDisabled  ? s_clrGlyphDisabled
                                : img.m_nState == SkinPressed ? s_clrAccentDark
                                                              : s_clrAccent;
        GlyphArrow(p, QRectF(c.x() - 7, c.y() - 7, 14, 14), Dir::Right, clrArrow, 2.6);
    }
    else if (Is(img, "btn_burn"))
    {
        p.save();
        if (img.m_nState == SkinDisabled)
            p.setOpacity(0.55);
        GlyphDisc(p, QPointF(18, h / 2 + dy), 10);
        p.restore();
    }
}

Face SwitchFace(bool bOn, SkinState nState)
{
    if (!bOn)
    {
        // The view that is not shown stays flat until the mouse comes.
        Face face = ButtonFace(nState);
        if (nState == SkinNormal || nState == SkinFocus)
        {
            face.m_clrTop = Grey(255, 0);
            face.m_clrBottom = Grey(255, 0);
            face.m_clrHighlight = Grey(255, 0);
            if (nState == SkinNormal)
                face.m_clrBorder = Grey(255, 0);
        }
        face.m_clrGlyph = nState == SkinNormal || nState == SkinFocus ? Grey(120) : Grey(60);
        return face;
    }
    switch (nState)
    {
    case SkinHover:
        return {Grey(232), Grey(242), Grey(140), Grey(0, 14), s_clrAccentDark, 0, false};
    case SkinPressed:
        return {Grey(210), Grey(224), Grey(132), Grey(0, 24), s_clrAccentDark, 1, false};
    case SkinFocus:
        return {Grey(224), Grey(236), s_clrFocus, Grey(0, 18), s_clrAccentDark, 0, true};
    default:
        break;
    }
    return {Grey(224), Grey(236), Grey(150), Grey(0, 18), s_clrAccentDark, 0, false};
}

} // namespace

QImage DrawButton(const SkinImage& img)
{
    // The cast checks nothing; a value without a case ends in the default branch of AccentFace or
    // DarkFace.
    const SkinState nState = SkinState(img.m_nState);
    const Face face = Is(img, "btn_burn")  ? AccentFace(nState)
                      : Is(img, "view_bg") ? DarkFace(nState)
                                           : ButtonFace(nState);
    QImage out = NewImage(img.m_nWidth, img.m_nHeight);
    Paint(out,
          [&](QPainter& p)
          {
              const qreal r = Is(img, "btn_choose") ? 6 : 3.5;
              // Face and glyph are drawn from the same Face value, so the colours and the press
              // offset always belong to one state. The glyph comes second because the face would
              // cover it.
              DrawFace(p, QRectF(0, 0, img.m_nWidth, img.m_nHeight), r, face);
              DrawGlyph(p, img, face);
          });
    return out;
}

QImage DrawSwitch(const SkinImage& img)
{
    // The stem alone decides the picture: the ending "_on" marks the active view and "thumb"
    // anywhere in it selects the grid. Other stems get the list lines.
    const bool bOn = img.m_strStem.endsWith(QLatin1String("_on"));
    const bool bThumb = img.m_strStem.contains(QLatin1String("thumb"));
    const Face face = SwitchFace(bOn, SkinState(img.m_nState));
    QImage out = NewImage(img.m_nWidth, img.m_nHeight);
    Paint(out,
          [&](QPainter& p)
          {
              DrawFace(p, QRectF(0, 0, img.m_nWidth, img.m_nHeight), 3.5, face);
              const QPointF c(img.m_nWidth / 2.0, img.m_nHeight / 2.0 + face.m_dy);
              if (bThumb)
                  GlyphGrid(p, QRectF(c.x() - 6, c.y() - 6, 12, 12), face.m_clrGlyph);
              else
                  GlyphListLines(p, QRectF(c.x() - 6.5, c.y() - 6, 13, 12), face.m_clrGlyph);
          });
    return out;
}

QImage DrawButtonIcon(const SkinImage& img)
{
    // Only the disabled state changes the picture; hover, pressed and focus give the same icon as
    // normal.
    const QColor clr = img.m_nState == SkinDisabled ? s_clrGlyphDisabled : s_clrGlyph;
    QImage out = NewImage(img.m_nWidth, img.m_nHeight);
    Paint(out,
          [&](QPainter& p)
          {
              if (Is(img, "Icon_Refresh"))
                  GlyphRefresh(p, QRectF(0, 0, 16, 16), clr);
              else
              {
                  // Every stem other than Icon_Refresh gets this arrow below a bar. The bar, 1.6
                  // wide at y 1.5, ends at 2.3, and the arrow starts at 3, so a narrow gap stays
                  // between them.
                  GlyphArrow(p, QRectF(2.5, 3, 11, 11), Dir::Up, clr, 1.8);
                  p.setPen(QPen(clr, 1.6, Qt::SolidLine, Qt::RoundCap));
                  p.drawLine(QPointF(3, 1.5), QPointF(13, 1.5));
              }
          });
    return out;
}

QImage DrawDialogButton(const SkinImage& img)
{
    QImage out = NewImage(img.m_nWidth, img.m_nHeight);
    Paint(out,
          [&](QPainter& p)
          {
              DrawFace(p, QRectF(0, 0, img.m_nWidth, img.m_nHeight), 3.5,
                       ButtonFace(SkinState(img.m_nState)));
          });
    return out;
}

QImage DrawRadio(const SkinImage& img)
{
    // Any other stem is drawn as an empty circle.
    const bool bChecked = img.m_strStem == QLatin1String("radio_checked");
    const SkinState nState = SkinState(img.m_nState);
    // The check box colours of the dialogs: white, grey under the mouse, faded when disabled.
    QColor clrFill = Grey(255);
    QColor clrBorder = Grey(128);
    QColor clrDot = s_clrAccentDark;
    // Focus has no branch and so keeps the normal colours, but it does not get the inner shade
    // drawn below.
    if (nState == SkinHover)
    {
        clrFill = Grey(238);
        clrBorder = Grey(100);
        clrDot = s_clrAccent;
    }
    else if (nState == SkinPressed)
    {
        clrFill = Grey(218);
        clrBorder = Grey(96);
    }
    else if (nState == SkinDisabled)
    {
        // Fill, border and dot are translucent here, so the background shows through a disabled
        // button.
        clrFill = Grey(255, 90);
        clrBorder = Grey(128, 90);
        clrDot = Grey(150, 110);
    }
    QImage out = NewImage(img.m_nWidth, img.m_nHeight);
    Paint(out,
          [&](QPainter& p)
          {
              // The geometry is fixed for 16 pixels: radius 6.5 plus half the pen reaches from 1
              // to 15 and leaves a free pixel on each side.
              const QPointF c(8, 8);
              p.setPen(QPen(clrBorder, 1));
              p.setBrush(clrFill);
              p.drawEllipse(c, 6.5, 6.5);
              if (nState == SkinHover || nState == SkinNormal)
              {
                  p.setPen(QPen(Grey(0, 16), 1));
                  p.setBrush(Qt::NoBrush);
                  // Qt counts arc angles in sixteenths of a degree, anticlockwise from three
                  // o'clock. This arc runs from 30 to 150 degrees, over the top, one pixel inside
                  // the border, and gives a faint inner shadow.
                  p.drawArc(QRectF(2.5, 2.5, 11, 11), 30 * 16, 120 * 16);
              }
              if (bChecked)
              {
                  p.setPen(Qt::NoPen);
                  p.setBrush(clrDot);
                  p.drawEllipse(c, 3.4, 3.4);
              }
          });
    return out;
}

QImage DrawCheckBox(const SkinImage& img)
{
    QImage out = NewImage(img.m_nWidth, img.m_nHeight);
    Paint(out,
          [&](QPainter& p)
          {
              // The same box as the dialogs' check box.
              p.setPen(QPen(Grey(128), 1.0));
              p.setBrush(Grey(255));
              // With a pen of 1 the outline covers pixels 0 to 13, a box of 14 pixels.
              p.drawRoundedRect(QRectF(0.5, 0.5, 13, 13), 2, 2);
              // Compares the full file name with its extension, unlike the stem comparisons above.
              // A name that matches neither branch leaves the box empty.
              if (img.m_strName == QLatin1String("cb_check.png"))
              {
                  QPainterPath tick;
                  tick.moveTo(3.2, 7.2);
                  tick.lineTo(5.8, 9.9);
                  tick.lineTo(10.9, 3.9);
                  p.setPen(QPen(s_clrAccentDark, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                  p.setBrush(Qt::NoBrush);
                  p.drawPath(tick);
              }
              else if (img.m_strName == QLatin1String("cb_pacheck.png"))
              {
                  p.setPen(Qt::NoPen);
                  p.setBrush(s_clrAccentDark);
                  // The square runs from 3.5 to 10.5 and is thus centred in the 14 pixel box.
                  p.drawRoundedRect(QRectF(3.5, 3.5, 7, 7), 1.2, 1.2);
              }
          });
    return out;
}

} // namespace skin
