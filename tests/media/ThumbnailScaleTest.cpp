#include "media/ThumbnailScale.h"

#include <QImage>

#include <gtest/gtest.h>

namespace
{

// Pictures this large take the own paths (area averaging, conversion in pieces).
static_assert(700 * 200 >= kSerialPixels && 600 * 300 >= kSerialPixels);

QImage Bands(int w, int h, int nSplit, QImage::Format nFormat = QImage::Format_RGB32)
{
    QImage image(w, h, nFormat);
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, x < nSplit ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    }
    return image;
}

TEST(SmoothScaleTest, AveragesWhatEachTargetPixelCovers)
{
    // 7 source columns to 3 target columns: target column 150 covers source columns 350 to
    // 352 1/3; with red up to column 350 inclusive it takes 1 of its 2 1/3 columns in red.
    const QImage scaled = SmoothScale(Bands(700, 200, 351), QSize(300, 100));
    ASSERT_EQ(scaled.size(), QSize(300, 100));
    EXPECT_EQ(scaled.pixel(149, 50), qRgb(255, 0, 0));
    EXPECT_EQ(qRed(scaled.pixel(150, 50)), 109); // 255 x 3 / 7, rounded
    EXPECT_EQ(qBlue(scaled.pixel(150, 50)), 146);
    EXPECT_EQ(scaled.pixel(151, 50), qRgb(0, 0, 255));
    EXPECT_EQ(scaled.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(scaled.pixel(299, 99), qRgb(0, 0, 255));
}

TEST(SmoothScaleTest, CheckerboardBecomesEvenGrey)
{
    QImage board(600, 300, QImage::Format_RGB32);
    for (int y = 0; y < 300; ++y)
    {
        for (int x = 0; x < 600; ++x)
            board.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    }
    const QImage scaled = SmoothScale(board, QSize(300, 150));
    for (int y = 0; y < 150; y += 37)
    {
        for (int x = 0; x < 300; x += 29)
            ASSERT_EQ(scaled.pixel(x, y), qRgb(128, 128, 128)) << x << ", " << y;
    }
}

TEST(SmoothScaleTest, LongSpansSumWithoutOverflow)
{
    // 7000 white pixels per target pixel, far more than a 16-bit lane holds.
    QImage image(70000, 2, QImage::Format_RGB32);
    image.fill(qRgb(255, 255, 255));
    for (int x = 35000; x < 70000; ++x)
        image.setPixel(x, 1, qRgb(0, 0, 0));
    const QImage scaled = SmoothScale(image, QSize(10, 2));
    EXPECT_EQ(scaled.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(scaled.pixel(9, 0), qRgb(255, 255, 255));
    EXPECT_EQ(scaled.pixel(4, 1), qRgb(255, 255, 255));
    EXPECT_EQ(scaled.pixel(5, 1), qRgb(0, 0, 0));
}

TEST(SmoothScaleTest, TransparencyIsAveragedPremultiplied)
{
    // The right half transparent: a target pixel across the edge is half covered, its colour
    // stays pure red.
    QImage image(700, 200, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < 200; ++y)
    {
        for (int x = 0; x < 350; ++x)
            image.setPixel(x, y, qRgba(255, 0, 0, 255));
    }
    const QImage scaled =
        SmoothScale(image, QSize(350, 100)).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(scaled.pixel(10, 10)), 255);
    EXPECT_EQ(qAlpha(scaled.pixel(340, 10)), 0);
    const QRgb edge = SmoothScale(Bands(700, 200, 351), QSize(350, 100)).pixel(175, 0);
    EXPECT_EQ(qRed(edge), 128);
}

TEST(ToRgb24Test, LargePicturesConvertWithoutSeams)
{
    // Rows of a gradient: every piece boundary must join without a seam.
    QImage image(1000, 500, QImage::Format_RGB32);
    for (int y = 0; y < 500; ++y)
    {
        for (int x = 0; x < 1000; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    }
    const QImage converted = ToRgb24(image);
    ASSERT_EQ(converted.format(), QImage::Format_RGB888);
    ASSERT_EQ(converted.size(), image.size());
    for (int y = 0; y < 500; ++y)
    {
        const uchar* p = converted.constScanLine(y);
        for (int x = 0; x < 1000; ++x, p += 3)
        {
            ASSERT_EQ(p[0], x % 256) << x << ", " << y;
            ASSERT_EQ(p[1], y % 256) << x << ", " << y;
            ASSERT_EQ(p[2], (x + y) % 256) << x << ", " << y;
        }
    }
}

TEST(ToRgb24Test, TransparentPartsBecomeWhite)
{
    for (const QSize size : {QSize(100, 100), QSize(1000, 500)})
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        image.setPixel(1, 1, qRgba(0, 0, 255, 255));
        image.setPixel(2, 1, qRgba(0, 0, 0, 128));
        const QImage converted = ToRgb24(image);
        EXPECT_EQ(converted.pixel(0, 0), qRgb(255, 255, 255));
        EXPECT_EQ(converted.pixel(size.width() - 1, size.height() - 1), qRgb(255, 255, 255));
        EXPECT_EQ(converted.pixel(1, 1), qRgb(0, 0, 255));
        EXPECT_NEAR(qRed(converted.pixel(2, 1)), 127, 1);
    }
}

} // namespace
