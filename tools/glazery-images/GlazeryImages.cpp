// Draws Glazery's built-in images and writes them, with a Qt resource file listing them by id,
// into the folder given on the command line. Run by the build; the library compiles the result.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <cstdio>
#include <functional>
#include <vector>

namespace
{

// Marks the cut-out pixels of the corner bitmaps, whose formats have no alpha channel. The match
// depends on the exact value, which the lossless PNG format preserves.
const QColor s_clrKey(255, 0, 255);

// The caption band's rows from the top: 115, 132, then 66 darkening to 45, 56 and 20.
QColor CaptionRow(int y, int nHeight)
{
    // The fixed rows at both ends are handled first, so the ramp below sees only the rows between
    // them.
    if (y == 0)
        return {115, 115, 115};
    if (y == 1)
        return {132, 132, 132};
    if (y == nHeight - 1)
        return {20, 20, 20};
    if (y == nHeight - 2)
        return {56, 56, 56};
    // The ramp needs a height of at least 6, since a height of 5 would make the divisor 0. At
    // height 30 there are 25 steps from row 2 to row 27.
    const int nSteps = nHeight - 5; // rows 2 .. nHeight - 3
    // Adding half the divisor rounds to the nearest step. At height 30, row 2 gives 66 - 12 / 25 =
    // 66, row 14 gives 66 - 264 / 25 = 56 and row 27 gives 66 - 537 / 25 = 45.
    const int v = 66 - (21 * (y - 2) + nSteps / 2) / nSteps;
    return {v, v, v};
}

// Every row has a single colour, so the strip can be repeated sideways without a seam.
QImage CaptionStrip(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixelColor(x, y, CaptionRow(y, h));
    return img;
}

// Keys the outer corner in a three-step staircase (3, 2, 1 pixels from the outermost row) and
// gives the first opaque pixel of each keyed row the border colour, so the edge stays closed.
void CutCorner(QImage& img, bool bRight, bool bBottom, const QColor& clrBorder)
{
    for (int step = 0; step < 3; ++step)
    {
        const int y = bBottom ? img.height() - 1 - step : step;
        const int nKeyed = 3 - step;
        for (int i = 0; i < nKeyed; ++i)
            img.setPixelColor(bRight ? img.width() - 1 - i : i, y, s_clrKey);
        // The outermost row needs no such pixel because it already has the border colour along its
        // whole length. At the top left, row 1 keys x = 0 and 1 and puts the border at x = 2; row
        // 2 keys x = 0 and puts it at x = 1.
        if (step > 0)
            img.setPixelColor(bRight ? img.width() - 1 - nKeyed : nKeyed, y, clrBorder);
    }
}

QImage CaptionCorner(bool bRight)
{
    // Starts from the same rows as the plain strip, so the corner and the band meet without a
    // visible step.
    QImage img = CaptionStrip(15, 30);
    const QColor clrBorder(115, 115, 115);
    for (int y = 0; y < img.height(); ++y)
        img.setPixelColor(bRight ? img.width() - 1 : 0, y, clrBorder);
    // The cut comes last because it overwrites part of the border column just drawn.
    CutCorner(img, bRight, false, clrBorder);
    return img;
}

QImage BottomCorner(bool bRight, QImage::Format format)
{
    QImage img(15, 15, format);
    img.fill(QColor(240, 240, 240));
    const QColor clrBorder(170, 170, 170);
    for (int i = 0; i < 15; ++i)
    {
        // The side line and the bottom line are complete before the corner is cut, which CutCorner
        // relies on for its outermost row.
        img.setPixelColor(bRight ? 14 : 0, i, clrBorder);
        img.setPixelColor(i, 14, clrBorder);
    }
    CutCorner(img, bRight, true, clrBorder);
    return img;
}

// The scale the PNG pictures are drawn at: 1, then 2 for the dense screens' NAME@2x copies. The
// painter follows the image's device pixel ratio, so the drawing code is the same at both.
int s_nScale = 1;

QImage Transparent(int w, int h)
{
    QImage img(w * s_nScale, h * s_nScale, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(s_nScale);
    img.fill(Qt::transparent);
    return img;
}

// The painter lives only inside this function, so painting has ended by the time the caller
// returns or saves the image.
void Paint(QImage& img, const std::function<void(QPainter&)>& fnDraw)
{
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    fnDraw(p);
}

// The caption emblem: a disc with a photo frame over it, white outlines.
QImage Emblem()
{
    QImage img = Transparent(21, 19);
    Paint(img,
          [](QPainter& p)
          {
              QPen pen(Qt::white, 1.3);
              p.setPen(pen);
              p.setBrush(Qt::NoBrush);
              p.drawEllipse(QPointF(12.5, 8.5), 7.6, 7.6);
              p.drawEllipse(QPointF(12.5, 8.5), 1.8, 1.8);
              QPainterPath frame;
              frame.addRoundedRect(QRectF(1.5, 8.5, 10, 8.5), 1.2, 1.2);
              p.setBrush(QColor(0, 0, 0, 0));
              // Clear mode erases the part of the disc under the frame, so its rings do not show
              // through; the black given to fillPath has no effect. The normal mode must be
              // restored before the outlines, or they would erase as well.
              p.setCompositionMode(QPainter::CompositionMode_Clear);
              p.fillPath(frame, Qt::black);
              p.setCompositionMode(QPainter::CompositionMode_SourceOver);
              p.drawPath(frame);
              QPainterPath hill;
              hill.moveTo(3, 15.2);
              hill.lineTo(6, 11.6);
              hill.lineTo(8, 13.6);
              hill.lineTo(9, 12.6);
              hill.lineTo(10.2, 15.2);
              p.drawPath(hill);
          });
    return img;
}

QImage Cross(int nSize, const QColor& clr, bool bBlurred)
{
    // nSize changes only the canvas: the strokes keep fixed coordinates centred on (8, 8), the
    // middle of a 16-pixel image.
    QImage img = Transparent(nSize, nSize);
    Paint(img,
          [&](QPainter& p)
          {
              auto draw = [&](const QColor& c, qreal w)
              {
                  p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap));
                  p.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
                  p.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
              };
              if (bBlurred)
              {
                  // A wide faint stroke under a narrow stronger one imitates a blur. Along one
                  // line the two blend to an alpha of about 126 out of 255, fading to 28 at the
                  // sides.
                  QColor halo = clr;
                  halo.setAlpha(28);
                  draw(halo, 4.2);
                  QColor core = clr;
                  core.setAlpha(110);
                  draw(core, 1.6);
              }
              else
              {
                  draw(clr, 2.0);
              }
          });
    return img;
}

// A 14 x 14 check box: the box, and a tick when checked.
QImage CheckBox(const QColor& clrFill, const QColor& clrBorder, const QColor& clrTick)
{
    QImage img = Transparent(14, 14);
    Paint(img,
          [&](QPainter& p)
          {
              p.setPen(QPen(clrBorder, 1.0));
              p.setBrush(clrFill);
              // With the half-pixel offset, the one-pixel border covers whole pixels, 0 to 13, and
              // stays sharp under antialiasing.
              p.drawRoundedRect(QRectF(0.5, 0.5, 13, 13), 2, 2);
              // A fully transparent tick colour means unchecked. This leaves only the drawing
              // function; the box is still returned.
              if (clrTick.alpha() == 0)
                  return;
              QPainterPath tick;
              tick.moveTo(3.2, 7.2);
              tick.lineTo(5.8, 9.9);
              tick.lineTo(10.9, 3.9);
              p.setPen(QPen(clrTick, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
              // The tick is an open path, which the fill brush still set from the box would
              // otherwise fill.
              p.setBrush(Qt::NoBrush);
              p.drawPath(tick);
          });
    return img;
}

// The kind and the id together form the file path and the resource alias, so each pair may occur
// only once.
struct Entry
{
    int nId;
    const char* pszKind; // "BITMAP" or "PNG"
    QImage img;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: glazery-images OUTDIR\n");
        return 2;
    }
    const QString strOut = QString::fromLocal8Bit(argv[1]);
    const QColor clrNone(0, 0, 0, 0);
    const QColor clrTick(106, 142, 28);
    std::vector<Entry> entries = {
        {1002, "BITMAP", BottomCorner(false, QImage::Format_RGB32)},
        {1003, "BITMAP", CaptionCorner(false)},
        {1004, "BITMAP", BottomCorner(true, QImage::Format_RGB888)},
        {1005, "BITMAP", CaptionCorner(true)},
        {1007, "BITMAP", CaptionStrip(15, 30)},
    };
    // The PNG pictures, drawn at the scale s_nScale says.
    const auto pictures = [&]
    {
        return std::vector<Entry>{
            {1006, "PNG", Cross(16, Qt::white, false)},
            {1008, "PNG", Cross(16, QColor(168, 168, 168), false)},
            {1009, "PNG", Cross(16, clrTick, false)},
            {1023, "PNG", Cross(18, QColor(168, 168, 168), true)},
            {1022, "PNG", Emblem()},
            {1012, "PNG", CheckBox(Qt::white, QColor(128, 128, 128), clrTick)},
            {1011, "PNG", CheckBox(QColor(226, 226, 226), QColor(110, 110, 110), clrTick)},
            {1010, "PNG",
             CheckBox(QColor(255, 255, 255, 90), QColor(128, 128, 128, 90),
                      QColor(150, 150, 150, 110))},
            {1020, "PNG", CheckBox(Qt::white, QColor(128, 128, 128), clrNone)},
            {1019, "PNG", CheckBox(QColor(226, 226, 226), QColor(110, 110, 110), clrNone)},
            {1018, "PNG", CheckBox(QColor(255, 255, 255, 90), QColor(128, 128, 128, 90), clrNone)},
        };
    };
    const std::vector<Entry> singles = pictures();
    entries.insert(entries.end(), singles.begin(), singles.end());

    // The PNG pictures once more at twice the size; the frame bitmaps, whose pixels shape the
    // window, stay single.
    const std::size_t nSingle = entries.size();
    s_nScale = 2;
    const std::vector<Entry> doubles = pictures();
    s_nScale = 1;
    entries.insert(entries.end(), doubles.begin(), doubles.end());

    QDir().mkpath(strOut);
    QFile qrc(strOut + QStringLiteral("/glazery_images.qrc"));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    QTextStream out(&qrc);
    out << "<RCC>\n  <qresource prefix=\"/glazery\">\n";
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const Entry& e = entries[i];
        const QString strId = QString::number(e.nId) + (i < nSingle ? "" : "@2x");
        const QString strName = QStringLiteral("%1/%2.png").arg(e.pszKind, strId);
        QDir().mkpath(strOut + QLatin1Char('/') + QLatin1String(e.pszKind));
        if (!e.img.save(strOut + QLatin1Char('/') + strName, "PNG"))
            return 1;
        out << "    <file alias=\"" << e.pszKind << '/' << strId << "\">" << strName << "</file>\n";
    }
    out << "  </qresource>\n</RCC>\n";
    return 0;
}
