#include "media/MediaItem.h"
#include "media/ThumbnailDraw.h"
#include "media/ThumbnailGeometry.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <memory>

namespace
{

const QRgb kBackground = qRgb(10, 10, 10);
const QRgb kLandscapeFrame = qRgb(200, 0, 200);
const QRgb kPortraitFrame = qRgb(0, 200, 200);
// The tile's place in the canvas: drawing must follow it.
constexpr CRect kTile(30, 20, 30 + 118, 20 + 95);

QImage Solid(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(colour);
    return image;
}

// A picture whose pixel at column x says x: red = x mod 256, green = x / 256.
QImage ColumnCoded(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x & 0xFF, x >> 8, 0));
    }
    return image;
}

class DrawPictureTest : public ::testing::Test
{
protected:
    DrawPictureTest()
        : m_item(1, QStringLiteral("/photos/a.jpg"), QString(), MEDIA_PHOTO),
          m_canvas(200, 150, QImage::Format_RGB32)
    {
        m_canvas.fill(kBackground);
        m_frames.m_imgLandscape = Solid(118, 95, kLandscapeFrame);
        m_frames.m_imgPortrait = Solid(118, 95, kPortraitFrame);
    }

    void SetSmall(QImage image) { m_item.m_pSmallPicture = std::make_unique<QImage>(image); }

    BOOL Draw()
    {
        m_rc = kTile;
        m_nPortrait = -1;
        QPainter painter(&m_canvas);
        return DrawPicture(m_item, painter, m_rc, m_nPortrait, m_frames);
    }

    QRgb At(int x, int y) const { return m_canvas.pixel(x, y); }

    // Every pixel of rc (canvas coordinates) passes the check.
    ::testing::AssertionResult All(const CRect& rc, const std::function<bool(QRgb)>& check) const
    {
        for (LONG y = rc.top; y < rc.bottom; ++y)
        {
            for (LONG x = rc.left; x < rc.right; ++x)
            {
                if (!check(At(x, y)))
                    return ::testing::AssertionFailure()
                           << "pixel (" << x << ", " << y << ") is " << std::hex << At(x, y);
            }
        }
        return ::testing::AssertionSuccess();
    }
    static std::function<bool(QRgb)> Is(QRgb colour)
    {
        return [colour](QRgb c) {
            return qRed(c) == qRed(colour) && qGreen(c) == qGreen(colour) &&
                   qBlue(c) == qBlue(colour);
        };
    }

    // The window in canvas coordinates.
    static CRect InCanvas(CRect rc)
    {
        rc.OffsetRect(kTile.left, kTile.top);
        return rc;
    }

    // The frame is drawn around the window: the ring of pixels just outside it is the frame's.
    void ExpectFrameAround(const CRect& rcWindow, QRgb frame) const
    {
        EXPECT_TRUE(
            All({rcWindow.left - 1, rcWindow.top, rcWindow.left, rcWindow.bottom}, Is(frame)));
        EXPECT_TRUE(
            All({rcWindow.right, rcWindow.top, rcWindow.right + 1, rcWindow.bottom}, Is(frame)));
        EXPECT_TRUE(
            All({rcWindow.left, rcWindow.top - 1, rcWindow.right, rcWindow.top}, Is(frame)));
        EXPECT_TRUE(
            All({rcWindow.left, rcWindow.bottom, rcWindow.right, rcWindow.bottom + 1}, Is(frame)));
        // The tile's corners, and nothing outside the tile.
        EXPECT_EQ(At(kTile.left, kTile.top), frame);
        EXPECT_EQ(At(kTile.right - 1, kTile.bottom - 1), frame);
        EXPECT_EQ(At(kTile.left - 1, kTile.top), kBackground);
        EXPECT_EQ(At(kTile.right, kTile.bottom - 1), kBackground);
    }

    MediaItem m_item;
    QImage m_canvas;
    ThumbFrames m_frames;
    CRect m_rc;
    INT m_nPortrait = -1;
};

TEST_F(DrawPictureTest, LandscapeSmallPictureFillsTheWindowExactly)
{
    SetSmall(Solid(320, 240, qRgb(255, 0, 0)));
    ASSERT_TRUE(Draw());
    EXPECT_EQ(m_nPortrait, 0);
    const CRect rcWindow = InCanvas(kLandscapeWindow);
    EXPECT_EQ(m_rc, rcWindow);
    EXPECT_TRUE(All(rcWindow, Is(qRgb(255, 0, 0))));
    ExpectFrameAround(rcWindow, kLandscapeFrame);
}

TEST_F(DrawPictureTest, PortraitSmallPictureFillsThePortraitWindowExactly)
{
    SetSmall(Solid(180, 240, qRgb(0, 0, 255)));
    ASSERT_TRUE(Draw());
    EXPECT_EQ(m_nPortrait, 1);
    const CRect rcWindow = InCanvas(kPortraitWindow);
    EXPECT_EQ(m_rc, rcWindow);
    EXPECT_TRUE(All(rcWindow, Is(qRgb(0, 0, 255))));
    ExpectFrameAround(rcWindow, kPortraitFrame);
}

TEST_F(DrawPictureTest, PanoramaShowsItsMiddle)
{
    // Red, green and blue thirds: scaled to 365 x 73 the bands meet at 114 and 251, so the
    // window (columns 134 to 231 of the copy) shows green only. A window cut at either end
    // would show red or blue.
    QImage panorama(320, 64, QImage::Format_RGB888);
    for (int x = 0; x < 320; ++x)
    {
        const QRgb c = x < 100 ? qRgb(255, 0, 0) : (x < 220 ? qRgb(0, 255, 0) : qRgb(0, 0, 255));
        for (int y = 0; y < 64; ++y)
            panorama.setPixel(x, y, c);
    }
    SetSmall(panorama);
    ASSERT_TRUE(Draw());
    EXPECT_EQ(m_nPortrait, 0);
    const CRect rcWindow = InCanvas(kLandscapeWindow);
    EXPECT_TRUE(All(rcWindow, Is(qRgb(0, 255, 0))));
    ExpectFrameAround(rcWindow, kLandscapeFrame);
}

TEST_F(DrawPictureTest, WindowStartsHalfTheExcessIn)
{
    // 640 x 73 needs no scaling: the window must show exactly columns 271 (ceil(542 / 2)) to
    // 368 of the picture.
    SetSmall(ColumnCoded(640, 73));
    ASSERT_TRUE(Draw());
    const CRect rcWindow = InCanvas(kLandscapeWindow);
    for (LONG x = rcWindow.left; x < rcWindow.right; ++x)
    {
        const int nColumn = 271 + (x - rcWindow.left);
        ASSERT_EQ(At(x, rcWindow.top), qRgb(nColumn & 0xFF, nColumn >> 8, 0)) << x;
        ASSERT_EQ(At(x, rcWindow.bottom - 1), qRgb(nColumn & 0xFF, nColumn >> 8, 0)) << x;
    }
}

TEST_F(DrawPictureTest, SmallPictureDrawnAtItsOwnSizeCentred)
{
    // Green with a yellow border: the border must land exactly on (14, 17) to (103, 76).
    QImage picture(90, 60, QImage::Format_RGB32);
    picture.fill(qRgb(0, 255, 0));
    {
        QPainter painter(&picture);
        painter.setPen(QColor(255, 255, 0));
        painter.drawRect(0, 0, 89, 59);
    }
    SetSmall(picture.convertToFormat(QImage::Format_RGB888));
    ASSERT_TRUE(Draw());
    EXPECT_EQ(m_nPortrait, 0);
    const CRect rcPicture = InCanvas({14, 17, 104, 77});
    EXPECT_EQ(m_rc, rcPicture);
    const QRgb yellow = qRgb(255, 255, 0);
    EXPECT_EQ(At(rcPicture.left, rcPicture.top), yellow);
    EXPECT_EQ(At(rcPicture.right - 1, rcPicture.bottom - 1), yellow);
    EXPECT_EQ(At(rcPicture.left + 1, rcPicture.top + 1), qRgb(0, 255, 0));
    // Around it the landscape frame, window included.
    EXPECT_EQ(At(rcPicture.left - 1, rcPicture.top), kLandscapeFrame);
    EXPECT_EQ(At(rcPicture.right, rcPicture.bottom - 1), kLandscapeFrame);
    EXPECT_EQ(At(rcPicture.left, rcPicture.top - 1), kLandscapeFrame);
}

TEST_F(DrawPictureTest, SmallPortraitPictureInThePortraitFrame)
{
    SetSmall(Solid(50, 80, qRgb(0, 0, 255)));
    ASSERT_TRUE(Draw());
    EXPECT_EQ(m_nPortrait, 1);
    const CRect rcPicture = InCanvas({34, 7, 84, 87});
    EXPECT_EQ(m_rc, rcPicture);
    EXPECT_TRUE(All(rcPicture, Is(qRgb(0, 0, 255))));
    EXPECT_EQ(At(rcPicture.left - 1, rcPicture.top), kPortraitFrame);
    EXPECT_EQ(At(rcPicture.right, rcPicture.top), kPortraitFrame);
}

TEST_F(DrawPictureTest, PlatformPictureWhenThereIsNoSmallOne)
{
    m_item.m_pPlatformPicture = std::make_unique<QImage>(Solid(320, 240, qRgb(0, 128, 0)));
    ASSERT_TRUE(Draw());
    EXPECT_TRUE(All(InCanvas(kLandscapeWindow), Is(qRgb(0, 128, 0))));
    // The small picture wins over the platform picture.
    SetSmall(Solid(320, 240, qRgb(255, 0, 0)));
    ASSERT_TRUE(Draw());
    EXPECT_TRUE(All(InCanvas(kLandscapeWindow), Is(qRgb(255, 0, 0))));
}

TEST_F(DrawPictureTest, NoPictureDrawsNothing)
{
    EXPECT_FALSE(Draw());
    EXPECT_EQ(m_rc, kTile);
    EXPECT_TRUE(All({0, 0, m_canvas.width(), m_canvas.height()}, Is(kBackground)));
}

// On a canvas of two device pixels per pixel the window keeps its logical place and has twice
// the columns, each from the picture (not a doubled copy of the single-density result).
TEST_F(DrawPictureTest, DenseCanvasGetsTwiceTheColumnsInTheSameWindow)
{
    // 400 columns: scaled to 98 x 73 the window shows 98 distinct columns, to 196 x 146 196.
    SetSmall(ColumnCoded(400, 298));
    m_canvas = QImage(400, 300, QImage::Format_RGB32);
    m_canvas.setDevicePixelRatio(2.0);
    m_canvas.fill(kBackground);
    ASSERT_TRUE(Draw());
    const CRect rcWindow = InCanvas(kLandscapeWindow);
    EXPECT_EQ(m_rc, rcWindow);
    // In device pixels: the frame just outside the doubled window, the picture inside it.
    EXPECT_EQ(At(rcWindow.left * 2 - 1, rcWindow.top * 2 + 10), kLandscapeFrame);
    EXPECT_EQ(At(rcWindow.right * 2, rcWindow.top * 2 + 10), kLandscapeFrame);
    std::set<QRgb> columns;
    const int y = (rcWindow.top + rcWindow.bottom);
    for (LONG x = rcWindow.left * 2; x < rcWindow.right * 2; ++x)
        columns.insert(At(x, y));
    EXPECT_GE(columns.size(), 190u);
    // Left to right through the picture's columns, as at the single density.
    const auto column = [](QRgb c) { return qRed(c) + 256 * qGreen(c); };
    EXPECT_LT(column(At(rcWindow.left * 2, y)), 10);
    EXPECT_GT(column(At(rcWindow.right * 2 - 1, y)), 390);
}

} // namespace
