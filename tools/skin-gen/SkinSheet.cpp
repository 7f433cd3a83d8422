/*
 * Composes a preview picture of the skin from a table of finished images. ContactSheet first runs
 * the catalogue on a scratch image to learn its height, then sizes the real sheet and paints a
 * mock main window, a message box, button states and the catalogue on it. CSheet does the drawing
 * and looks images up by file name. The scenes share one painter, so a pen or font set in one step
 * stays in force for the next until it is replaced or restored.
 */
#include "SkinSheet.h"

#include "SkinArt.h"
#include "SkinPaint.h"

#include <QFont>
#include <QPainter>

#include <map>

namespace skin
{

namespace
{

// The painting methods are const and work on a borrowed image table; the painter passed in carries
// all the state that changes.
class CSheet
{
public:
    explicit CSheet(const QHash<QString, QImage>& images) : m_images(images) {}

    const QImage& Get(const char* pszName) const
    {
        // An unknown name yields this shared null image, 0 by 0 in size, so the returned reference
        // stays valid and Draw paints nothing.
        static const QImage s_none;
        auto it = m_images.find(QString::fromLatin1(pszName));
        return it == m_images.end() ? s_none : *it;
    }

    void Draw(QPainter& p, const char* pszName, qreal x, qreal y) const
    {
        p.drawImage(QPointF(x, y), Get(pszName));
    }

    // The dialog text button: 8-pixel caps, the middle tiled from x 8.
    void DrawWordButton(QPainter& p, const char* pszName, const QRect& rc, const QString& strText,
                        bool bDisabled) const
    {
        // The caps are copied 8 pixels wide at either end, so they keep their width; only the
        // height is stretched, from ih to H.
        const QImage& img = Get(pszName);
        const int iw = img.width();
        const int ih = img.height();
        const int W = rc.width();
        const int H = rc.height();
        p.save();
        p.translate(rc.topLeft());
        p.drawImage(QRect(0, 0, 8, H), img, QRect(0, 0, 8, ih));
        // A width of 114 leaves 98 pixels between the caps. The first piece lands at 114 - 98 - 8
        // = 8, and each later one starts where the last ended, until x 106. A button 16 pixels
        // wide or less gets no middle.
        int nRemaining = W - 16;
        while (nRemaining > 0)
        {
            const int nPiece = qMin(iw, nRemaining);
            p.drawImage(QRect(W - nRemaining - 8, 0, nPiece, H), img, QRect(8, 0, nPiece, ih));
            nRemaining -= nPiece;
        }
        p.drawImage(QRect(W - 8, 0, 8, H), img, QRect(iw - 8, 0, 8, ih));
        p.setPen(bDisabled ? QColor(0xA0, 0xA0, 0xA0) : QColor(0x3C, 0x3C, 0x3C));
        p.setFont(Font(12));
        p.drawText(QRect(0, 0, W, H), Qt::AlignCenter, strText);
        p.restore();
    }

    // The icon button: 6-pixel caps, the middle cropped, the icon centred.
    void DrawIconButton(QPainter& p, const char* pszFrame, const char* pszIcon,
                        const QRect& rc) const
    {
        const QImage& img = Get(pszFrame);
        const int iw = img.width();
        const int ih = img.height();
        const int W = rc.width();
        const int H = rc.height();
        p.save();
        p.translate(rc.topLeft());
        p.drawImage(QRect(0, 0, 6, H), img, QRect(0, 0, 6, ih));
        // Source and target widths match, so the texture is cropped and not squeezed: a 30-pixel
        // button takes columns 6 to 23 of the frame. A full middle needs a frame at least W - 6
        // pixels wide.
        p.drawImage(QRect(6, 0, W - 12, H), img, QRect(6, 0, W - 12, ih));
        p.drawImage(QRect(W - 6, 0, 6, H), img, QRect(iw - 6, 0, 6, ih));
        const QImage& icon = Get(pszIcon);
        // Integer division rounds an odd gap down: in a 30-pixel button a 16-pixel icon sits at x
        // 7, and so does a 15-pixel one.
        p.drawImage(QPoint((W - icon.width()) / 2, (H - icon.height()) / 2), icon);
        p.restore();
    }

    void DrawCaptionedButton(QPainter& p, const char* pszName, qreal x, qreal y,
                             const QString& strText, int nLeftMargin) const
    {
        const QImage& img = Get(pszName);
        Draw(p, pszName, x, y);
        // The caption is centred in what the margin leaves, so it shifts by half the margin: 28
        // moves the text 14 pixels right, -18 moves it 9 pixels left.
        const QRectF rc(x + nLeftMargin, y, img.width() - nLeftMargin, img.height());
        p.setFont(Font(13));
        p.setPen(QColor(0x64, 0x64, 0x64));
        // The dark copy, one pixel down and right, has to go first; the light text then covers it
        // and leaves a shadow at its edges.
        p.drawText(rc.translated(1, 1), Qt::AlignCenter, strText);
        p.setPen(QColor(0xFA, 0xFA, 0xFA));
        p.drawText(rc, Qt::AlignCenter, strText);
    }

    static QFont Font(int nPixels, bool bBold = false)
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        // A pixel size, unlike a point size, does not depend on the DPI of the device, so the text
        // keeps fitting the fixed coordinates used here.
        font.setPixelSize(nPixels);
        font.setBold(bBold);
        return font;
    }

    void MainWindow(QPainter& p) const;
    void MessageBox(QPainter& p, const QPoint& pt) const;
    void ButtonStates(QPainter& p, const QPoint& pt) const;
    // Returns the y below the last group; ContactSheet takes it as the height needed when it
    // starts from 0.
    int Catalogue(QPainter& p, int y, int nWidth) const;

private:
    void SourceTiles(QPainter& p) const;
    void DestRows(QPainter& p) const;
    // The entry "@" in layers marks where picture goes; the others are image names, painted from
    // back to front.
    QImage Tile(std::initializer_list<const char*> layers, const QImage& picture,
                const QRect& rcPicture) const;

    // A reference, not a copy: the table must outlive the sheet.
    const QHash<QString, QImage>& m_images;
};

QImage CSheet::Tile(std::initializer_list<const char*> layers, const QImage& picture,
                    const QRect& rcPicture) const
{
    QImage tile(118, 95, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::white);
    QPainter p(&tile);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // A null picture counts as drawn already, so tiles without a photo need no marker. Once the
    // first "@" has been used, a further one would be looked up as an image name.
    bool bPictureDrawn = picture.isNull();
    for (const char* pszLayer : layers)
    {
        if (!bPictureDrawn && QLatin1String(pszLayer) == QLatin1String("@"))
        {
            p.drawImage(rcPicture, picture);
            bPictureDrawn = true;
            continue;
        }
        // This overlay alone is shifted 2 pixels left, so the last 2 columns of the tile keep what
        // lies beneath it.
        const int dx =
            QLatin1String(pszLayer) == QLatin1String("list_thumb_folder_light.png") ? -2 : 0;
        // Layers are scaled to the full tile, whatever their own size.
        p.drawImage(QRect(dx, 0, 118, 95), Get(pszLayer));
    }
    return tile;
}

// A stand-in photograph: a sky, a sea and a low sun.
QImage SamplePhoto(int w, int h, int nHue)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor::fromHsv(nHue, 90, 235));
    sky.setColorAt(0.6, QColor::fromHsv((nHue + 20) % 360, 60, 250));
    // Stops only 0.01 apart turn the gradient into a sharp horizon; wider spacing would blur the
    // sky into the sea. The sea takes the opposite hue, wrapped at 360, so hue 280 gives 100.
    sky.setColorAt(0.61, QColor::fromHsv((nHue + 180) % 360, 120, 150));
    sky.setColorAt(1, QColor::fromHsv((nHue + 180) % 360, 140, 90));
    p.fillRect(img.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 240, 200));
    // With its centre at half the height and a radius of 0.12, the sun reaches down to 0.62 of the
    // height, just past the horizon.
    p.drawEllipse(QPointF(w * 0.7, h * 0.5), h * 0.12, h * 0.12);
    return img;
}

void CSheet::SourceTiles(QPainter& p) const
{
    // The photo sizes equal the rectangles they are drawn into below, so the photos are not
    // scaled.
    const QImage photo = SamplePhoto(98, 73, 200);
    const QImage photo2 = SamplePhoto(98, 73, 20);
    const QImage portrait = SamplePhoto(62, 83, 280);
    struct Cell
    {
        QImage tile;
        QString strName;
        bool bChecked;
    };
    // Order and names matter here: index 0 gets cb_pacheck.png, index 2 the disc badge, and a name
    // starting with "Data" is treated as a drive.
    const Cell cells[] = {
        {Tile({"list_thumb_folder_base.png", "@", "list_thumb_folder_light.png"}, photo,
              QRect(9, 12, 98, 73)),
         QStringLiteral("Holidays 2012"), false},
        {Tile({"list_thumb_folder_base.png", "list_thumb_landscape.png",
               "list_thumb_folder_light.png", "list_thumb_folder_sel.png"},
              {}, {}),
         QStringLiteral("Family"), true},
        {Tile({"list_thumb_pic.png", "@"}, photo2, QRect(10, 12, 98, 73)),
         QStringLiteral("IMG_0412.JPG"), true},
        {Tile({"list_thumb_picpor.png", "@", "list_thumb_picpor_sel.png"}, portrait,
              QRect(29, 6, 62, 83)),
         QStringLiteral("IMG_0413.JPG"), false},
        {Tile({"list_thumb_pic.png", "@", "list_thumb_sel.png"}, photo, QRect(10, 12, 98, 73)),
         QStringLiteral("IMG_0415.JPG"), false},
        {Tile({"list_thumb_landscape.png"}, {}, {}), QStringLiteral("IMG_0416.JPG"), false},
        {Tile({"list_thumb_video.png"}, {}, {}), QStringLiteral("MOV_0417.MP4"), false},
        {Tile({"Drive.png"}, {}, {}), QStringLiteral("Data (/media/data)"), false},
        {Tile({"list_thumb_pic.png", "@"}, photo2, QRect(10, 12, 98, 73)),
         QStringLiteral("IMG_0418.JPG"), false},
    };
    const int x0 = s_nSourceLeft + 6;
    // 31 is the height of the list header that MainWindow paints; the tiles begin 6 pixels below
    // it.
    const int y0 = s_nListTop + 31 + 6;
    int i = 0;
    for (const Cell& cell : cells)
    {
        // Three tiles go in a row: index 4 lands in column 1 of row 1, at x0 + 136 and y0 + 118.
        const int x = x0 + (i % 3) * 136;
        const int y = y0 + (i / 3) * 118;
        p.drawImage(QPoint(x + 6, y), cell.tile);
        const bool bBurned = i == 2;
        // 114 and 91 are the tile's 118 by 95 less 4, so a 16-pixel badge keeps 4 pixels away from
        // the right and bottom edges.
        if (bBurned)
            Draw(p, "BurnDisc.png", x + 6 + 114 - 16, y + 91 - 16);
        const bool bDrive = cell.strName.startsWith(QLatin1String("Data"));
        // A drive has no check box, and its caption is centred across the space the box would
        // take.
        if (!bDrive)
            Draw(p, cell.bChecked ? "cb_check.png" : (i == 0 ? "cb_pacheck.png" : "cb_uncheck.png"),
                 x + 10, y + 95 + 2);
        p.setPen(Qt::black);
        p.setFont(Font(11));
        p.drawText(QRect(x + (bDrive ? 4 : 28), y + 95, 100, 18),
                   Qt::AlignVCenter | (bDrive ? Qt::AlignHCenter : Qt::AlignLeft), cell.strName);
        ++i;
    }
}

void CSheet::DestRows(QPainter& p) const
{
    const int l = s_nDestLeft;
    const int r = s_nDestRight;
    // Rows start under the 31-pixel header. The offsets used below, 8, 30, 54, 80 and 300 from l,
    // fall between the header separators that MainWindow draws at 24, 48, 72 and 290, so both sets
    // have to change together.
    int y = s_nListTop + 31;
    struct Row
    {
        const char* pszIcon;
        QString strName;
        QString strDate;
        bool bOnDisc;
        bool bSelected;
    };
    const Row rows[] = {
        {"icon_list_folder.png", QStringLiteral("Holidays 2012"), QStringLiteral("2012-07"), true,
         false},
        {"icon_list_pic.png", QStringLiteral("IMG_0412.JPG"), QStringLiteral("2012-07-14"), true,
         false},
        {"icon_list_pic.png", QStringLiteral("IMG_0415.JPG"), QStringLiteral("2012-07-15"), false,
         true},
        {"icon_list_video.png", QStringLiteral("MOV_0417.MP4"), QStringLiteral("2012-07-15"), false,
         false},
        {"icon_list_folder.png", QStringLiteral("New Album"), QStringLiteral("2024-03-02"), false,
         false},
    };
    for (const Row& row : rows)
    {
        p.drawImage(QRect(l, y, r - l, 24),
                    Get(row.bSelected ? "list_item_bg_sel.png" : "list_item_bg.png"));
        // An item already on the disc shows the disc mark instead of a check box.
        if (!row.bOnDisc)
            Draw(p, "cb_uncheck.png", l + 8, y + 5);
        Draw(p, row.pszIcon, l + 30, y + 4);
        if (row.bOnDisc)
            Draw(p, "BurnDisc.png", l + 54, y + 4);
        p.setFont(Font(12));
        // Selection is tested first, so a selected row is white whether or not it is on the disc;
        // the others are black when on the disc and grey when not.
        p.setPen(row.bSelected ? QColor(255, 255, 255)
                 : row.bOnDisc ? QColor(0, 0, 0)
                               : QColor(110, 110, 110));
        p.drawText(QRect(l + 80, y, 200, 24), Qt::AlignVCenter, row.strName);
        p.drawText(QRect(l + 300, y, 100, 24), Qt::AlignVCenter, row.strDate);
        y += 24;
    }
}

void CSheet::MainWindow(QPainter& p) const
{
    // The backgrounds go down first, since everything after is painted over them. Coordinates
    // count from the window's own corner; ContactSheet moves the painter there.
    Draw(p, "bg_main.png", 0, 0);
    Draw(p, "BG_Top.png", 0, 0);
    Draw(p, "BG_Top2.png", 0, s_nCaptionHeight);
    Draw(p, "BG_Bottom.png", 0, s_nBottomBandTop);
    Draw(p, "Logo.png", 12, 6);
    Draw(p, "btn_sys_help_n.png", 823, 9);
    Draw(p, "btn_sys_mini_m.png", 847, 9);
    Draw(p, "btn_sys_close_n.png", 873, 9);

    // Toolbars: the pane's name and its view controls, then navigation.
    p.setFont(Font(14, true));
    p.setPen(QColor(70, 70, 70));
    p.drawText(QRect(18, 44, 120, 26), Qt::AlignVCenter, QStringLiteral("Local"));
    p.drawText(QRect(469, 44, 120, 26), Qt::AlignVCenter, QStringLiteral("Disc"));
    DrawCaptionedButton(p, "view_bg_n.png", 197, 44, QStringLiteral("Folder view"), -18);
    Draw(p, "btn_tool_menu_n.png", 331, 44);
    Draw(p, "btn_tool_view_thumb_on_n.png", 377, 45);
    Draw(p, "btn_tool_view_list_off_n.png", 405, 45);
    Draw(p, "btn_nav_back_n.png", 12, 82);
    Draw(p, "btn_nav_next_d.png", 44, 82);
    p.fillRect(QRect(80, 82, 252, 26), Qt::white);
    p.setPen(QColor(0xAC, 0xAC, 0xAC));
    // An outline is one pen width larger than its rectangle, so 251 by 25 fits the 252 by 26 fill.
    p.drawRect(QRect(80, 82, 251, 25));
    p.setFont(Font(13));
    p.setPen(Qt::black);
    p.drawText(QRect(96, 82, 230, 26), Qt::AlignVCenter,
               QStringLiteral("\u25B8  home  \u25B8  Pictures  \u25B8  2012"));
    DrawIconButton(p, "Btn_normal.png", "Icon_Upward.png", QRect(338, 82, 30, 26));
    DrawIconButton(p, "Btn_hover.png", "Icon_Refresh.png", QRect(372, 82, 30, 26));
    Draw(p, "btn_tool_menu_d.png", 751, 44);
    Draw(p, "btn_tool_add_folder_n.png", 795, 44);
    Draw(p, "btn_tool_view_thumb_off_m.png", 829, 45);
    Draw(p, "btn_tool_view_list_on_n.png", 857, 45);
    Draw(p, "btn_nav_back_d.png", 463, 82);
    Draw(p, "btn_nav_next_d.png", 495, 82);
    p.setFont(Font(13));
    p.setPen(QColor(70, 70, 70));
    p.drawText(QRect(533, 82, 300, 26), Qt::AlignVCenter, QStringLiteral("sr0:/"));
    DrawIconButton(p, "Btn_diabled.png", "Icon_Upward_Disabled.png", QRect(855, 82, 30, 26));

    // The lists with their headers.
    for (const auto& [l, r] :
         {std::pair{s_nSourceLeft, s_nSourceRight}, std::pair{s_nDestLeft, s_nDestRight}})
    {
        const QImage& head = Get("list_head_bg.png");
        // Only the first 30 columns of the header image are used, stretched across the list and 2
        // pixels beyond r.
        p.drawImage(QRect(l, s_nListTop, r - l + 2, 31), head, QRect(0, 0, 30, head.height()));
        // The left edge is what tells the two lists apart, so the two values must differ.
        const bool bDest = l == s_nDestLeft;
        const int cols[] = {l, l + 24, l + 48, l + 72, l + 290};
        p.setFont(Font(12));
        for (int i = 1; i < 5; ++i)
        {
            // The thumbnail list gets a single separator, at l + 290; cols[0] is the list's edge
            // and gets none in either list.
            if (!bDest && i < 4)
                continue;
            p.setPen(QColor(109, 109, 109));
            p.drawLine(cols[i], s_nListTop + 1, cols[i], s_nListTop + 30);
            // A lighter line to the right of the dark one makes the separator look carved.
            p.setPen(QColor(177, 177, 177));
            p.drawLine(cols[i] + 1, s_nListTop + 1, cols[i] + 1, s_nListTop + 30);
        }
        p.setPen(Qt::white);
        if (bDest)
        {
            Draw(p, "BurnDisc.png", l + 52, s_nListTop + 7);
            p.drawText(QRect(l + 80, s_nListTop, 200, 31), Qt::AlignVCenter,
                       QStringLiteral("Name"));
            p.drawText(QRect(l + 296, s_nListTop, 100, 31), Qt::AlignVCenter,
                       QStringLiteral("Date"));
        }
        else
            p.drawText(QRect(l + 8, s_nListTop, 200, 31), Qt::AlignVCenter,
                       QStringLiteral("Thumbnails"));
    }
    SourceTiles(p);
    DestRows(p);
    // Subtracting 32 centres an image 64 pixels high on the middle of the lists.
    Draw(p, "btn_choose_m.png", 434, (s_nListTop + s_nListBottom) / 2 - 32);

    // The bottom band: writer, eject, capacity and Burn.
    p.fillRect(QRect(14, 547, 240, 26), Qt::white);
    p.setPen(QColor(0xAC, 0xAC, 0xAC));
    p.drawRect(QRect(14, 547, 239, 25));
    p.setPen(Qt::black);
    p.setFont(Font(12));
    p.drawText(QRect(22, 547, 220, 26), Qt::AlignVCenter, QStringLiteral("DVD-RW Writer (sr0)"));
    Draw(p, "btn_eject_n.png", 260, 547);
    p.setFont(Font(14));
    p.setPen(QColor(70, 70, 70));
    p.drawText(QRect(302, 547, 70, 26), Qt::AlignVCenter, QStringLiteral("Capacity"));
    const QImage& bg = Get("capacity_bg.png");
    const QImage& bar = Get("capacity_bar.png");
    const QRect rcBar(376, 552, bg.width(), bg.height());
    p.drawImage(rcBar, bg);
    // The filled part is cropped from the left of the bar, not stretched, and covers the
    // background at the same origin. For a bar 316 pixels wide, 310 * 0.38 is 117.8, cut to 117,
    // and 2 more make 119; a ratio of 1 would give the width less 4.
    const int nFill = 2 + int((bar.width() - 6) * 0.38f);
    p.drawImage(QPoint(rcBar.left(), rcBar.top()), bar, QRect(0, 0, nFill, bar.height()));
    // This text still uses the font and pen set for the capacity label.
    p.drawText(QRect(704, 547, 70, 26), Qt::AlignVCenter, QStringLiteral("2.71 GB"));
    DrawCaptionedButton(p, "btn_burn_n.png", 774, 543, QStringLiteral("Burn"), 28);
}

void CSheet::MessageBox(QPainter& p, const QPoint& pt) const
{
    // The dialog is laid out from 0, 0; save and restore keep its shift, pen and font from
    // reaching the caller.
    p.save();
    p.translate(pt);
    const int w = 459;
    const int h = 193;
    p.fillRect(QRect(0, 0, w, h), QColor(240, 240, 240));
    for (int y = 0; y < 30; ++y)
    {
        // Two light rows, a ramp and two darker rows form the title bar. The ramp falls from 66 at
        // y 2 to 45 at y 27, and the + 12 rounds to the nearest step: y 10 gives 66 - 180 / 25 =
        // 59.
        int v = y == 0    ? 115
                : y == 1  ? 132
                : y == 29 ? 20
                : y == 28 ? 56
                          : 66 - (21 * (y - 2) + 12) / 25;
        p.fillRect(QRect(0, y, w, 1), QColor(v, v, v));
    }
    p.setPen(QColor(154, 154, 154));
    // The frame comes after both fills, which would otherwise cover it.
    p.drawRect(QRect(0, 0, w - 1, h - 1));
    p.setPen(Qt::white);
    p.setFont(Font(13));
    p.drawText(QRect(10, 0, 200, 30), Qt::AlignVCenter, QStringLiteral("Lumarch"));
    Draw(p, "icon_question.png", 21, 54);
    p.setPen(QColor(70, 70, 70));
    p.setFont(Font(15));
    p.drawText(QRect(94, 52, 340, 36), Qt::AlignVCenter,
               QStringLiteral("Some files were not burned to disc. Do you want to exit?"));
    DrawWordButton(p, "Btn_focus.png", QRect(196, 152, 114, 24), QStringLiteral("OK"), false);
    DrawWordButton(p, "Btn_normal.png", QRect(318, 152, 114, 24), QStringLiteral("Cancel"), false);
    p.restore();
}

void CSheet::ButtonStates(QPainter& p, const QPoint& pt) const
{
    p.save();
    p.translate(pt);
    p.fillRect(QRect(0, 0, 459, 256), QColor(240, 240, 240));
    // Both arrays list the states in the same order, and index 3 has to stay the disabled one,
    // since i == 3 picks the grey text.
    const char* words[] = {"Btn_normal.png", "Btn_hover.png", "Btn_press.png", "Btn_diabled.png",
                           "Btn_focus.png"};
    const char* longs[] = {"Btn_normal_long.png", "Btn_hover_long.png", "Btn_press_long.png",
                           "Btn_diabled_long.png", "Btn_focus_long.png"};
    for (int i = 0; i < 5; ++i)
    {
        DrawWordButton(p, words[i], QRect(10, 10 + i * 30, 114, 24), QStringLiteral("Erase"),
                       i == 3);
        DrawWordButton(p, longs[i], QRect(134, 10 + i * 30, 114, 24), QStringLiteral("Check Now"),
                       i == 3);
    }
    // The first four are unchecked and fill the left column, the other four the right one: index 5
    // goes to x 362, y 36. The caption changes at index 4 too.
    const char* radios[] = {"radio_normal.png",         "radio_hover.png",
                            "radio_press.png",          "radio_diabled.png",
                            "radio_checked_normal.png", "radio_checked_hover.png",
                            "radio_checked_press.png",  "radio_checked_diabled.png"};
    p.setFont(Font(14));
    for (int i = 0; i < 8; ++i)
    {
        const int x = 262 + (i / 4) * 100;
        const int y = 10 + (i % 4) * 26;
        Draw(p, radios[i], x, y + 4);
        p.setPen(QColor(0x46, 0x46, 0x46));
        p.drawText(QRect(x + 20, y, 80, 24), Qt::AlignVCenter,
                   i < 4 ? QStringLiteral("Manually") : QStringLiteral("Automatically"));
    }
    const char* states[] = {"btn_burn_n.png", "btn_burn_m.png", "btn_burn_p.png", "btn_burn_d.png",
                            "btn_burn_f.png"};
    // Three buttons go in a row, so the fifth wraps to x 132, y 210.
    for (int i = 0; i < 5; ++i)
        DrawCaptionedButton(p, states[i], 10 + (i % 3) * 122, 168 + (i / 3) * 42,
                            QStringLiteral("Burn"), 28);
    p.restore();
}

int CSheet::Catalogue(QPainter& p, int y, int nWidth) const
{
    // Images grouped by kind, each on the surface it is drawn on.
    std::map<int, std::vector<const SkinImage*>> groups;
    // std::map walks the kinds by rising enum value, and within a kind the catalogue order is
    // kept. Only pointers are stored, so the entries behind SkinImages() have to outlive the loops
    // below.
    for (const SkinImage& img : SkinImages())
        groups[int(img.m_nKind)].push_back(&img);
    p.setFont(Font(9));
    for (const auto& [nKind, images] : groups)
    {
        int x = 10;
        int nRowHeight = 0;
        for (const SkinImage* pImg : images)
        {
            const QImage& img = Get(pImg->m_strName.toLatin1().constData());
            // The minimum of 96 pixels leaves room for the name under a narrow image: one 30
            // pixels wide still gets a 96-pixel cell, and the next starts 102 pixels further on.
            const int nCellW = qMax(img.width() + 8, 96);
            // A cell that would pass the right margin opens a new row, placed below the tallest
            // cell of the row before.
            if (x + nCellW > nWidth - 10)
            {
                x = 10;
                y += nRowHeight + 6;
                nRowHeight = 0;
            }
            // These images are shown on a dark surface like the window's title bar, where light
            // shapes stay visible.
            const bool bDark = pImg->m_nKind == SkinKind::CaptionButton ||
                               pImg->m_strName == QLatin1String("Logo.png");
            const QRect rcCell(x, y, nCellW, img.height() + 8);
            p.fillRect(rcCell, bDark                                 ? QColor(56, 56, 56)
                               : pImg->m_nKind == SkinKind::Tile     ? QColor(255, 255, 255)
                               : pImg->m_nKind == SkinKind::ListIcon ? QColor(255, 255, 255)
                                                                     : QColor(240, 240, 240));
            p.drawImage(QPoint(x + (nCellW - img.width()) / 2, y + 4), img);
            p.setPen(QColor(60, 60, 60));
            p.drawText(QRect(x, y + img.height() + 8, nCellW, 14), Qt::AlignCenter,
                       pImg->m_strName);
            x += nCellW + 6;
            // The image height plus 8 for padding, 14 for the name and 2 to spare.
            nRowHeight = qMax(nRowHeight, img.height() + 24);
        }
        y += nRowHeight + 14;
    }
    return y;
}

} // namespace

QImage ContactSheet(const QHash<QString, QImage>& images)
{
    const CSheet sheet(images);
    // 459 is the width of both the message box and the button panel; each 20 is a margin.
    const int nWidth = 20 + s_nWindowWidth + 20 + 459 + 20;
    // Measure the catalogue part on a scratch image first.
    QImage scratch(nWidth, 4000, QImage::Format_ARGB32_Premultiplied);
    int nHeight = 0;
    {
        QPainter p(&scratch);
        // Only the returned y matters. It follows from the image sizes and nWidth, so whatever is
        // painted past the 4000 rows of the scratch image is clipped without changing the result;
        // both catalogue calls must therefore use the same width.
        nHeight = sheet.Catalogue(p, 0, nWidth);
    }
    // The height has to agree with the offsets used below: 20 above the window, 30 between it and
    // the catalogue, and 20 at the bottom.
    QImage out(nWidth, 20 + s_nWindowHeight + 30 + nHeight + 20,
               QImage::Format_ARGB32_Premultiplied);
    out.fill(QColor(200, 204, 208));
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // MainWindow takes no offset and leaves its pen and font behind, so the shift is set and
    // everything undone around the call.
    p.save();
    p.translate(20, 20);
    sheet.MainWindow(p);
    p.restore();
    sheet.MessageBox(p, QPoint(20 + s_nWindowWidth + 20, 20));
    // 193 is the height of the message box, so the panel starts 20 pixels under it.
    sheet.ButtonStates(p, QPoint(20 + s_nWindowWidth + 20, 20 + 193 + 20));
    sheet.Catalogue(p, 20 + s_nWindowHeight + 30, nWidth);
    return out;
}

} // namespace skin
