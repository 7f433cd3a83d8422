// The skin on a screen of twice the density: the folder holds every image drawn at twice its size,
// the controls read those and paint them one device pixel for one. The whole program runs at
// QT_SCALE_FACTOR=2; the pixel tests of the other programs cover the single density.

#include "controls/CHeaderCtrlEx.h"
#include "controls/CMsgDlg.h"
#include "controls/CPngButton.h"
#include "controls/CPngButtonIconOnly.h"
#include "controls/ListHoverPreview.h"
#include "controls/ListTileDraw.h"
#include "controls/SkinCatalog.h"
#include "controls/SkinImageFile.h"
#include "media/MediaScan.h"
#include "SmallWindowsTestSupport.h"
#include "WidgetPixels.h"

#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <mutex>

namespace
{

// Before the test environment makes the application.
const bool s_bScaled = qputenv("QT_SCALE_FACTOR", "2");

const QString s_strSkinDir = QStringLiteral(LUMARCH_SKIN_DIR);

QString SkinFile(const QString& strName)
{
    return s_strSkinDir + QLatin1Char('/') + strName;
}

// How many 2 x 2 blocks of img are not one colour: none in a picture merely doubled.
int DetailedBlocks(const QImage& img)
{
    const QImage argb = img.convertToFormat(QImage::Format_ARGB32);
    int nBlocks = 0;
    for (int y = 0; y + 1 < argb.height(); y += 2)
        for (int x = 0; x + 1 < argb.width(); x += 2)
        {
            const QRgb c = argb.pixel(x, y);
            if (argb.pixel(x + 1, y) != c || argb.pixel(x, y + 1) != c ||
                argb.pixel(x + 1, y + 1) != c)
                ++nBlocks;
        }
    return nBlocks;
}

// The picture's pixels over the dialogs' grey, as a piece of a grabbed window. (Qt reads a file
// named NAME@2x.png with a device pixel ratio of 2.)
QImage OverGrey(QImage img, const QColor& clrUnder = QColor(240, 240, 240))
{
    img.setDevicePixelRatio(1.0);
    QImage out(img.size(), QImage::Format_RGB32);
    out.fill(clrUnder);
    QPainter p(&out);
    p.drawImage(0, 0, img);
    return out;
}

TEST(HiDpiSkinFolder, EveryImageHasItsDoubleAtTwiceTheSizeLikeIt)
{
    for (const SkinImage& entry : SkinImages())
    {
        SCOPED_TRACE(entry.m_strName.toStdString());
        const QImage one(SkinFile(entry.m_strName));
        const QImage two(SkinFile(SkinDoubleName(entry.m_strName)));
        ASSERT_FALSE(two.isNull());
        EXPECT_EQ(two.size(), one.size() * 2);
        EXPECT_EQ(two.hasAlphaChannel(), one.hasAlphaChannel());
        // The same picture: halved it is close to the single one on average.
        const QImage half = two.scaled(one.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_ARGB32);
        const QImage ref = one.convertToFormat(QImage::Format_ARGB32);
        qint64 nDiff = 0;
        for (int y = 0; y < ref.height(); ++y)
            for (int x = 0; x < ref.width(); ++x)
            {
                const QRgb a = half.pixel(x, y);
                const QRgb b = ref.pixel(x, y);
                nDiff += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) +
                         qAbs(qBlue(a) - qBlue(b)) + qAbs(qAlpha(a) - qAlpha(b));
            }
        EXPECT_LT(double(nDiff) / (ref.width() * ref.height() * 4), 12.0);
    }
}

// Drawn, not enlarged: edges and glyphs fall between the single image's pixels.
TEST(HiDpiSkinFolder, DrawnImagesAreSharperThanDoubled)
{
    for (const char* pszName :
         {"icon_warring.png", "btn_burn_n.png", "Logo.png", "Btn_normal.png", "btn_sys_close_n.png",
          "list_thumb_folder_base.png", "cb_check.png", "Icon_Refresh.png"})
    {
        SCOPED_TRACE(pszName);
        const QImage one(SkinFile(QLatin1String(pszName)));
        const QImage two(SkinFile(SkinDoubleName(QLatin1String(pszName))));
        const QImage doubled = one.scaled(one.size() * 2);
        ASSERT_EQ(DetailedBlocks(doubled), 0);
        EXPECT_GT(DetailedBlocks(two), one.width() * one.height() / 50);
    }
}

TEST(HiDpiSkinLoad, PicksTheDoubleByTheRatioAndFallsBackToTheSingle)
{
    const QString strPath = SkinFile(QStringLiteral("icon_info.png"));
    const QImage one = LoadSkinImage(strPath, 1.0);
    EXPECT_EQ(one.size(), QSize(32, 32));
    EXPECT_EQ(one.devicePixelRatio(), 1.0);
    EXPECT_TRUE(pixels::SameImage(one, QImage(strPath)));

    for (const qreal dRatio : {1.25, 2.0, 3.0})
    {
        SCOPED_TRACE(dRatio);
        const QImage two = LoadSkinImage(strPath, dRatio);
        EXPECT_EQ(two.size(), QSize(64, 64));
        EXPECT_EQ(two.devicePixelRatio(), 2.0);
        EXPECT_EQ(SkinImageSize(two), QSize(32, 32));
        EXPECT_TRUE(pixels::SameImage(two, QImage(SkinDoubleName(strPath))));
    }
    // The application itself runs at twice the density.
    EXPECT_EQ(SkinDeviceRatio(), 2.0);
    EXPECT_EQ(LoadSkinImage(strPath).devicePixelRatio(), 2.0);

    // A folder without doubles (an older or a user's skin) still shows its images.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strOnly = dir.filePath(QStringLiteral("only.png"));
    ASSERT_TRUE(one.save(strOnly));
    const QImage fallback = LoadSkinImage(strOnly, 2.0);
    EXPECT_EQ(fallback.size(), QSize(32, 32));
    EXPECT_EQ(fallback.devicePixelRatio(), 1.0);
    EXPECT_TRUE(LoadSkinImage(dir.filePath(QStringLiteral("missing.png")), 2.0).isNull());
    EXPECT_TRUE(LoadSkinImage(QString(), 2.0).isNull());
}

class HiDpiControls : public EnglishProgram
{
};

// A picture button keeps its logical size and paints the double pixel for pixel.
TEST_F(HiDpiControls, PictureButtonPaintsTheDoubleAtItsSize)
{
    QWidget window;
    window.resize(300, 100);
    auto* pButton = new CPngButton(&window);
    const SkinStateSet set = SkinStateNames(QStringLiteral("btn_burn"));
    pButton->SetImages(SkinPath(set.m_strNormal), SkinPath(set.m_strHover),
                       SkinPath(set.m_strPressed), SkinPath(set.m_strDisabled),
                       SkinPath(set.m_strFocus));
    pButton->move(10, 10);
    window.setFocusPolicy(Qt::StrongFocus);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.setFocus();
    const SkinImage* pEntry = FindSkinImage(set.m_strNormal);
    ASSERT_NE(pEntry, nullptr);
    EXPECT_EQ(pButton->size(), QSize(pEntry->m_nWidth, pEntry->m_nHeight));

    const QImage grab = pButton->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage two =
        QImage(SkinFile(SkinDoubleName(set.m_strNormal))).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(grab.size(), two.size());
    // The opaque pixels are the double's own (the transparent corners show the window).
    int nOpaque = 0;
    int nDiffer = 0;
    for (int y = 0; y < two.height(); ++y)
        for (int x = 0; x < two.width(); ++x)
        {
            if (qAlpha(two.pixel(x, y)) < 255)
                continue;
            ++nOpaque;
            const QColor a = grab.pixelColor(x, y);
            if (!pixels::Near(a, two.pixelColor(x, y), 3))
                ++nDiffer;
        }
    EXPECT_GT(nOpaque, two.width() * two.height() / 2);
    EXPECT_EQ(nDiffer, 0);
}

// The icon of an icon button sits centred at its logical size, drawn from the double.
TEST_F(HiDpiControls, IconButtonCentresTheDoublesIcon)
{
    QWidget window;
    window.resize(100, 60);
    auto* pButton = new CPngButtonIconOnly(&window);
    const SkinStateSet frame = SkinStateNames(QStringLiteral("Btn"));
    const SkinStateSet icon = SkinStateNames(QStringLiteral("Icon_Refresh"));
    pButton->SetImages(SkinPath(icon.m_strNormal), SkinPath(frame.m_strNormal),
                       SkinPath(frame.m_strHover), SkinPath(frame.m_strPressed),
                       SkinPath(frame.m_strDisabled), SkinPath(frame.m_strFocus),
                       SkinPath(icon.m_strDisabled));
    pButton->setGeometry(10, 10, 40, 30);
    window.setFocusPolicy(Qt::StrongFocus);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.setFocus();
    const QImage grab = pButton->grab().toImage();
    EXPECT_EQ(grab.size(), QSize(80, 60));
    const QImage iconTwo(SkinFile(SkinDoubleName(icon.m_strNormal)));
    // The icon's dark glyph, in device pixels inside the frame: as wide as the double's, about
    // the centre.
    const QRect rcInner(8, 8, 64, 44);
    const QRect rcInk =
        pixels::PixelBox(grab.copy(rcInner), pixels::DarkerThan(120)).translated(rcInner.topLeft());
    const QRect rcIconInk =
        pixels::PixelBox(iconTwo.convertToFormat(QImage::Format_ARGB32),
                         [](const QColor& c) { return c.alpha() > 200 && c.lightness() < 120; });
    ASSERT_FALSE(rcInk.isNull());
    ASSERT_FALSE(rcIconInk.isNull());
    EXPECT_NEAR(rcInk.width(), rcIconInk.width(), 2);
    EXPECT_NEAR(rcInk.center().x(), 40, 3);
    EXPECT_NEAR(rcInk.center().y(), 30, 3);
    EXPECT_GT(DetailedBlocks(grab.copy(rcInk)), 20);
}

// The message box shows the double of its icon at the icon's place.
TEST_F(HiDpiControls, MessageBoxShowsTheDoubleIcon)
{
    CMsgDlg dlg(QStringLiteral("Text"), CMsgDlg::BUTTONS_OK, CMsgDlg::ICON_WARNING);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    const QImage two(SkinFile(SkinDoubleName(QStringLiteral("icon_warring.png"))));
    const QImage expected = OverGrey(two);
    const QLabel* pPlace = dlg.GetIconPlace();
    const QImage grab = pixels::Grab(&dlg);
    ASSERT_EQ(grab.size(), dlg.size() * 2);
    const QImage painted = grab.copy(QRect((pPlace->pos() + QPoint(3, 0)) * 2, two.size()));
    EXPECT_TRUE(pixels::SameImage(painted, expected, 1));
    // The caption's emblem and the close cross are drawn for the density too: the caption band
    // itself is one colour per logical pixel, so only drawn detail breaks its 2 x 2 blocks.
    EXPECT_GT(DetailedBlocks(grab.copy(16, 0, 40, 60)), 40);
    EXPECT_GT(DetailedBlocks(grab.copy(grab.width() - 60, 0, 60, 60)), 20);
}

// A tile is made at the density its request asks for, from the skin's doubles; at the single
// density it is the tile it always was.
TEST_F(HiDpiControls, TileIsMadeAtTheRequestsDensity)
{
    const TileImages images = TileImages::Load();
    TileRequest request;
    request.nType = MEDIA_PHOTO;
    request.dRatio = 2.0;
    const QImage two = MakeTile(request, nullptr, images);
    EXPECT_EQ(two.size(), QSize(236, 190));
    EXPECT_EQ(two.devicePixelRatio(), 2.0);
    const QString strPlaceholder = SkinFile(QStringLiteral("list_thumb_landscape.png"));
    QImage tile = two;
    tile.setDevicePixelRatio(1.0);
    EXPECT_TRUE(pixels::SameImage(tile.convertToFormat(QImage::Format_RGB32),
                                  OverGrey(QImage(SkinDoubleName(strPlaceholder)), Qt::white), 1));

    request.dRatio = 1.0;
    const QImage one = MakeTile(request, nullptr, images);
    EXPECT_EQ(one.size(), QSize(118, 95));
    EXPECT_EQ(one.devicePixelRatio(), 1.0);
    // Read for this screen, the images are the doubles; a single-density tile scales them down.
    EXPECT_EQ(images.imgLandscape.devicePixelRatio(), 2.0);
}

// The list header paints its strip and captions at the device pixels: its text is not a doubled
// picture of the single-density one.
TEST_F(HiDpiControls, ListHeaderPaintsAtTheDevicePixels)
{
    CHeaderCtrlEx header;
    header.SetColumns({"", "", "Type", "", "Name", "Date"}, {0, 24, 50, 24, 200, 120});
    header.resize(440, 31);
    header.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&header));
    const QImage grab = pixels::Grab(header.viewport());
    EXPECT_EQ(grab.size(), header.viewport()->size() * 2);
    const QRect rcName(header.sectionViewportPosition(4) * 2, 0, header.sectionSize(4) * 2,
                       grab.height());
    EXPECT_GT(DetailedBlocks(grab.copy(rcName)), 40);
}

// How many neighbouring columns of img's middle row differ: a picture merely doubled changes at
// most every other column.
int ColumnChanges(const QImage& img)
{
    const int y = img.height() / 2;
    int nChanges = 0;
    for (int x = 1; x < img.width(); ++x)
        nChanges += img.pixel(x, y) != img.pixel(x - 1, y) ? 1 : 0;
    return nChanges;
}

// The hover preview cuts its start from the list's tile in logical pixels and composes every
// frame as dense as that area: at twice the density a photo's frame keeps twice the columns.
TEST_F(HiDpiControls, HoverPreviewFramesAreMadeAtTheAreasDensity)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A gradient across: every device column of the fitted picture its own colour.
    QImage photo(480, 360, QImage::Format_RGB32);
    for (int x = 0; x < photo.width(); ++x)
        for (int y = 0; y < photo.height(); ++y)
            photo.setPixel(x, y, qRgb(x * 255 / 479, 255 - x * 255 / 479, 128));
    const QString strPhoto = dir.filePath(QStringLiteral("gradient.jpg"));
    ASSERT_TRUE(photo.save(strPhoto, "JPEG", 100));

    for (const int nRatio : {1, 2})
    {
        SCOPED_TRACE(nRatio);
        // A tile marked at the area's corner: the area starts there, in logical pixels.
        QImage tile(QSize(118, 95) * nRatio, QImage::Format_RGB32);
        tile.setDevicePixelRatio(nRatio);
        tile.fill(Qt::white);
        QPainter(&tile).fillRect(
            QRect(ListHoverPreview::kAreaLeft, ListHoverPreview::kAreaTop, 1, 1), Qt::red);
        const QImage area = ListHoverPreview::AreaOf(tile, nRatio);
        EXPECT_EQ(area.size(), QSize(98, 73) * nRatio);
        EXPECT_EQ(area.devicePixelRatio(), nRatio);
        EXPECT_EQ(area.pixel(0, 0), qRgb(255, 0, 0));
        EXPECT_EQ(area.pixel(nRatio, nRatio), qRgb(255, 255, 255));
        EXPECT_EQ(ListHoverPreview::AreaOf(QImage(), nRatio).pixel(0, 0), qRgb(70, 70, 70));

        std::mutex mutex;
        QImage last;
        bool bEnded = false;
        ListHoverPreview preview(0, QString(), {strPhoto}, area, QImage(),
                                 [&](int, const QImage& frame)
                                 {
                                     const std::lock_guard lock(mutex);
                                     if (frame.isNull())
                                         bEnded = true;
                                     else
                                         last = frame;
                                 });
        ASSERT_TRUE(QTest::qWaitFor(
            [&]
            {
                const std::lock_guard lock(mutex);
                return bEnded;
            },
            10000));
        EXPECT_EQ(last.size(), QSize(98, 73) * nRatio);
        EXPECT_EQ(last.devicePixelRatio(), nRatio);
        EXPECT_GT(ColumnChanges(last), last.width() * 8 / 10);
    }
}

} // namespace
