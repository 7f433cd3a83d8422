// The 118 x 95 thumbnail tiles: photo frames, placeholders, folders, the drive and the selection
// overlays. The tiles lie on the white pane background.

#include "SkinArt.h"
#include "SkinGlyphs.h"
#include "SkinPaint.h"

#include <QLinearGradient>
#include <QPainterPath>

namespace skin
{

namespace
{

// The coordinates below are laid out for a tile of this size. DrawTile takes the image size from
// the catalogue entry and does not scale, so the entries have to agree with these numbers.
constexpr int s_nTileW = 118;
constexpr int s_nTileH = 95;

// Picture windows of the frames, where the pictures are drawn.
const QRectF s_rcLandscape(10, 12, 98, 73);
// With the 4 pixel mat of PhotoMat the portrait print runs from y = 2 to y = 93, which leaves 2
// pixels above and below it.
const QRectF s_rcPortrait(29, 6, 62, 83);
// One pixel further left than the landscape window but of the same size. It spans x 9 to 107,
// which leaves 6 pixels of the folder's back (3 to 113) on either side.
const QRectF s_rcFolderWindow(9, 12, 98, 73);
// The folder's back, around its window.
const QRectF s_rcFolderBack(3, 8, 110, 84);

bool IsName(const SkinImage& img, const char* pszName)
{
    return img.m_strName == QLatin1String(pszName);
}

// A photo print: a white mat 4 pixels round the window, a hairline and a soft shadow.
void PhotoMat(QPainter& p, const QRectF& rcWindow)
{
    // Painted from back to front: shadow, white mat, hairline, then the window. Callers that fill
    // the window themselves must do so after this call, because it ends by painting the window
    // grey.
    const QRectF rcMat = rcWindow.adjusted(-4, -4, 4, 4);
    SoftShadow(p, rcMat, 1.5, 3, 46, {0, 1});
    p.fillRect(rcMat, Grey(255));
    p.setPen(QPen(Grey(206), 1));
    p.setBrush(Qt::NoBrush);
    // Half a pixel inwards, a 1 pixel pen covers exactly the outermost pixels of the mat instead
    // of straddling two rows.
    p.drawRect(rcMat.adjusted(0.5, 0.5, -0.5, -0.5));
    p.fillRect(rcWindow, Grey(236));
}

// The selection: an accent ring round the print and a light wash over it.
void SelectionRing(QPainter& p, const QRectF& rcAround)
{
    const QRectF rc = rcAround.adjusted(-2.5, -2.5, 2.5, 2.5);
    p.setPen(Qt::NoPen);
    p.setBrush(WithAlpha(s_clrAccent, 30));
    p.drawRoundedRect(rc, 3, 3);
    p.setPen(QPen(s_clrAccentDark, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(rc, 3, 3);
    p.setPen(QPen(WithAlpha(Qt::white, 200), 1));
    p.drawRoundedRect(rc.adjusted(1.5, 1.5, -1.5, -1.5), 2, 2);
}

void LandscapePlaceholder(QPainter& p)
{
    PhotoMat(p, s_rcLandscape);
    QLinearGradient sky(s_rcLandscape.topLeft(), s_rcLandscape.bottomLeft());
    sky.setColorAt(0, QColor(238, 241, 244));
    sky.setColorAt(1, QColor(224, 228, 232));
    p.fillRect(s_rcLandscape, sky);
    // The box is centred on the window: both have their middle at (59, 48.5). Moving the window
    // means moving this box too.
    GlyphLandscape(p, QRectF(30, 28, 58, 41), QColor(196, 202, 208),
                   WithAlpha(s_clrAccentLight, 150));
}

void VideoPlaceholder(QPainter& p)
{
    PhotoMat(p, s_rcLandscape);
    QLinearGradient screen(s_rcLandscape.topLeft(), s_rcLandscape.bottomLeft());
    screen.setColorAt(0, QColor(86, 90, 96));
    screen.setColorAt(1, QColor(60, 64, 70));
    p.fillRect(s_rcLandscape, screen);
    // Sprocket holes along both edges of the film.
    p.setPen(Qt::NoPen);
    p.setBrush(Grey(255, 60));
    // The holes start at x = 14 and repeat every 9 pixels while they end 2 pixels or more before
    // the right edge. That gives ten, the last from 95 to 100; the next would end at 109, past the
    // limit of 106.
    for (qreal x = s_rcLandscape.left() + 4; x + 5 <= s_rcLandscape.right() - 2; x += 9)
    {
        p.drawRoundedRect(QRectF(x, s_rcLandscape.top() + 3, 5, 4), 1, 1);
        p.drawRoundedRect(QRectF(x, s_rcLandscape.bottom() - 7, 5, 4), 1, 1);
    }
    const QPointF c = s_rcLandscape.center();
    p.setBrush(Grey(255, 40));
    p.setPen(QPen(Grey(255, 150), 1.5));
    p.drawEllipse(c, 14, 14);
    // GlyphPlay's triangle has its centre of gravity left of the given point, by about 0.9 pixels
    // at size 12. The shift of 1.5 keeps it from looking off centre in the circle.
    GlyphPlay(p, c + QPointF(1.5, 0), 12, Grey(255, 230));
}

// The folder's back: a tab and a panel in a soft stone grey.
void FolderBack(QPainter& p, const QRectF& rcBack)
{
    // The tab rises 4 pixels above rcBack, so the caller must leave that room over the rectangle.
    // FolderSelection allows for the same 4 pixels.
    SoftShadow(p, rcBack, 4, 3, 40, {0, 1});
    QPainterPath path;
    const qreal l = rcBack.left();
    const qreal t = rcBack.top();
    path.moveTo(l, t + 3);
    path.quadTo(l, t - 4, l + 4, t - 4);
    path.lineTo(l + 36, t - 4);
    // The tab's right end slopes down to the panel's top edge between l + 36 and l + 43.
    path.quadTo(l + 39, t - 4, l + 41, t - 1);
    path.lineTo(l + 43, t);
    path.lineTo(rcBack.right() - 4, t);
    path.quadTo(rcBack.right(), t, rcBack.right(), t + 4);
    path.lineTo(rcBack.right(), rcBack.bottom() - 4);
    path.quadTo(rcBack.right(), rcBack.bottom(), rcBack.right() - 4, rcBack.bottom());
    path.lineTo(l + 4, rcBack.bottom());
    path.quadTo(l, rcBack.bottom(), l, rcBack.bottom() - 4);
    path.closeSubpath();
    // The gradient starts at the panel's top, so the tab above it simply takes the first colour.
    QLinearGradient grad(rcBack.topLeft(), rcBack.bottomLeft());
    grad.setColorAt(0, QColor(196, 202, 208));
    grad.setColorAt(1, QColor(170, 177, 184));
    p.setPen(QPen(QColor(146, 153, 161), 1));
    p.setBrush(grad);
    p.drawPath(path);
}

// The folder's front: a translucent pocket over the lower part of the preview, with its lip.
void FolderFront(QPainter& p, qreal dx)
{
    // The pocket covers y 64 to 92. dx moves it sideways for an image that is not drawn at the
    // tile's own origin.
    const QRectF rc =
        QRectF(s_rcFolderBack.left(), 64, s_rcFolderBack.width(), s_rcFolderBack.bottom() - 64)
            .translated(dx, 0);
    QPainterPath front;
    front.moveTo(rc.left(), rc.top() + 4);
    front.quadTo(rc.left(), rc.top(), rc.left() + 4, rc.top());
    front.lineTo(rc.right() - 4, rc.top());
    front.quadTo(rc.right(), rc.top(), rc.right(), rc.top() + 4);
    front.lineTo(rc.right(), rc.bottom() - 4);
    front.quadTo(rc.right(), rc.bottom(), rc.right() - 4, rc.bottom());
    front.lineTo(rc.left() + 4, rc.bottom());
    front.quadTo(rc.left(), rc.bottom(), rc.left(), rc.bottom() - 4);
    front.closeSubpath();
    QLinearGradient grad(rc.topLeft(), rc.bottomLeft());
    // The alpha grows from 120 at the lip to 245 at the bottom, so the preview shows through at
    // the top and fades out downwards. The second stop lies 7 pixels below the lip, a quarter of
    // the 28 pixel height.
    grad.setColorAt(0, QColor(226, 230, 234, 120));
    grad.setColorAt(0.25, QColor(214, 219, 224, 190));
    grad.setColorAt(1, QColor(186, 193, 200, 245));
    p.setPen(QPen(QColor(140, 147, 155, 220), 1));
    p.setBrush(grad);
    p.drawPath(front);
    p.setPen(QPen(WithAlpha(Qt::white, 210), 1));
    p.drawLine(QPointF(rc.left() + 3, rc.top() + 1.5), QPointF(rc.right() - 3, rc.top() + 1.5));
    // Light across the top of the preview, as from a glossy sleeve.
    QLinearGradient gloss(QPointF(0, s_rcFolderWindow.top()), QPointF(0, 40));
    gloss.setColorAt(0, QColor(255, 255, 255, 70));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    // The filled strip is 28 pixels high and ends at y = 40, just where the gradient reaches alpha
    // 0, so no edge shows. The gradient is vertical, so only the rectangle needs moving by dx.
    p.fillRect(
        s_rcFolderWindow.adjusted(0, 0, 0, -(s_rcFolderWindow.height() - 28)).translated(dx, 0),
        gloss);
}

void EmptyFolder(QPainter& p)
{
    // Unlike the folder base, this tile carries its own white background, and it has to come first
    // so that the folder's shadow falls on it.
    p.fillRect(QRectF(0, 0, s_nTileW, s_nTileH), Grey(255));
    FolderBack(p, s_rcFolderBack);
    // An empty album: only the inside of the folder shows, with a dashed place for pictures.
    p.fillRect(s_rcFolderWindow, QColor(150, 158, 166));
    QPen pen(Grey(255, 150), 1.2, Qt::DashLine);
    // Dash lengths count in pen widths: at 1.2 pixels they make dashes of 3.6 and gaps of 3
    // pixels.
    pen.setDashPattern({3, 2.5});
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The dashed place ends at y = 58.5, clear of the pocket that starts at 64.
    p.drawRoundedRect(s_rcFolderWindow.adjusted(12.5, 8.5, -12.5, -26.5), 3, 3);
    FolderFront(p, 0);
}

void FolderSelection(QPainter& p)
{
    // The top is raised by 4 pixels so that the ring also encloses the tab.
    SelectionRing(p, s_rcFolderBack.adjusted(0, -4, 0, 0));
}

} // namespace

// Picks the drawing by the entry's exact file name. A name that matches none gives a null image,
// which tells the caller that the tile is not drawn here.
QImage DrawTile(const SkinImage& img)
{
    QImage out = NewImage(img.m_nWidth, img.m_nHeight);
    bool bKnown = true;
    Paint(out,
          [&](QPainter& p)
          {
              if (IsName(img, "list_thumb_pic.png"))
                  PhotoMat(p, s_rcLandscape);
              else if (IsName(img, "list_thumb_picpor.png"))
                  PhotoMat(p, s_rcPortrait);
              else if (IsName(img, "list_thumb_sel.png"))
                  SelectionRing(p, s_rcLandscape.adjusted(-4, -4, 4, 4));
              else if (IsName(img, "list_thumb_picpor_sel.png"))
                  SelectionRing(p, s_rcPortrait.adjusted(-4, -4, 4, 4));
              else if (IsName(img, "list_thumb_landscape.png"))
                  LandscapePlaceholder(p);
              else if (IsName(img, "list_thumb_video.png"))
                  VideoPlaceholder(p);
              else if (IsName(img, "list_thumb_folder_base.png"))
              {
                  // The back and the front are separate images so that a preview can be painted
                  // between them. The pocket is therefore left out here.
                  FolderBack(p, s_rcFolderBack);
                  p.fillRect(s_rcFolderWindow, QColor(150, 158, 166));
              }
              else if (IsName(img, "list_thumb_folder_light.png"))
                  FolderFront(p, 2); // drawn 2 pixels to the left of the tile
              else if (IsName(img, "list_thumb_folder_sel.png"))
                  FolderSelection(p);
              else if (IsName(img, "list_thumb_folder_no_thumb.png"))
                  EmptyFolder(p);
              else if (IsName(img, "list_thumb_folder_no_thumb_sel.png"))
              {
                  // The ring comes last, as its wash has to tint the finished folder.
                  EmptyFolder(p);
                  FolderSelection(p);
              }
              else if (IsName(img, "Drive.png"))
              {
                  const QRectF rc(24, 28, 70, 38);
                  SoftShadow(p, rc, 6, 3, 50, {0, 2});
                  FillRound(p, rc, 6, QColor(236, 239, 242), QColor(196, 202, 208));
                  // Two nested outlines, a dark edge and a light one a pixel further in, whose
                  // radius is 1 smaller to keep the corners parallel.
                  StrokeRound(p, rc.adjusted(0.5, 0.5, -0.5, -0.5), 6, QColor(138, 145, 153));
                  StrokeRound(p, rc.adjusted(1.5, 1.5, -1.5, -1.5), 5, Grey(255, 180));
                  // The face plate and the activity light.
                  const QRectF rcPlate(30, 50, 58, 9);
                  FillRound(p, rcPlate, 2, QColor(168, 175, 183), QColor(186, 192, 199));
                  p.setPen(Qt::NoPen);
                  p.setBrush(s_clrAccentLight);
                  p.drawEllipse(QPointF(82, 54.5), 2.2, 2.2);
                  // A faint, wider disc over the light makes its glow. Both are centred on the
                  // plate's middle, y = 54.5.
                  p.setBrush(WithAlpha(s_clrAccentLight, 60));
                  p.drawEllipse(QPointF(82, 54.5), 4, 4);
                  p.setBrush(Grey(255, 170));
                  // Five slots, 2 pixels wide, at x = 34, 39, 44, 49 and 54. They rely on the pen
                  // having been switched off for the light.
                  for (int i = 0; i < 5; ++i)
                      p.drawRect(QRectF(34 + i * 5, 52.5, 2, 4));
              }
              else
                  bKnown = false;
          });
    return bKnown ? out : QImage();
}

} // namespace skin
