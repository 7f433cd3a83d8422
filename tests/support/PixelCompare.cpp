/*
 * Compares pictures pixel by pixel and searches them with colour tests. Near is the common
 * measure: SameImage applies it to each pair of pixels and adds size and alpha, and NearTo wraps
 * it as a PixelTest. CountPixels and PixelBox take such a test and walk the picture with it, one
 * to count the hits, the other to enclose them.
 */
#include "WidgetPixels.h"

#include <cstdlib>

namespace pixels
{

bool Near(const QColor& a, const QColor& b, int nTolerance)
{
    // The limit holds for each channel by itself, not for the sum: with a tolerance of 2, (12, 12,
    // 12) is near (10, 10, 10), but (13, 10, 10) is not. Alpha is left out.
    return std::abs(a.red() - b.red()) <= nTolerance &&
           std::abs(a.green() - b.green()) <= nTolerance &&
           std::abs(a.blue() - b.blue()) <= nTolerance;
}

::testing::AssertionResult SameImage(const QImage& a, const QImage& b, int nTolerance)
{
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << "sizes differ: " << a.width() << "x" << a.height()
                                             << " and " << b.width() << "x" << b.height();
    // One common format, so that pictures stored differently are compared by colour and alpha.
    const QImage ia = a.convertToFormat(QImage::Format_ARGB32);
    const QImage ib = b.convertToFormat(QImage::Format_ARGB32);
    int nDiffer = 0;
    QPoint ptFirst;
    for (int y = 0; y < ia.height(); ++y)
        for (int x = 0; x < ia.width(); ++x)
        {
            const QColor ca = ia.pixelColor(x, y);
            const QColor cb = ib.pixelColor(x, y);
            if (Near(ca, cb, nTolerance) && std::abs(ca.alpha() - cb.alpha()) <= nTolerance)
                continue;
            // Rows are scanned from the top, so the pixel kept is the leftmost one in the highest
            // differing row.
            if (nDiffer++ == 0)
                ptFirst = QPoint(x, y);
        }
    if (nDiffer == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << nDiffer << " pixels differ, the first at (" << ptFirst.x() << ", " << ptFirst.y()
           << "): " << qPrintable(ia.pixelColor(ptFirst).name(QColor::HexArgb)) << " and "
           << qPrintable(ib.pixelColor(ptFirst).name(QColor::HexArgb));
}

int CountPixels(const QImage& image, const QRect& rc, const PixelTest& test)
{
    // A rectangle wholly outside the picture clips to an empty one, whose right edge lies left of
    // its left edge, so the loops do not run and the count is 0.
    const QRect rcArea = rc.isNull() ? image.rect() : (rc & image.rect());
    int nCount = 0;
    for (int y = rcArea.top(); y <= rcArea.bottom(); ++y)
        for (int x = rcArea.left(); x <= rcArea.right(); ++x)
            nCount += test(image.pixelColor(x, y)) ? 1 : 0;
    return nCount;
}

QRect PixelBox(const QImage& image, const PixelTest& test)
{
    // Starts null, and uniting a null rectangle with a pixel gives that pixel. Hits at (3, 5) and
    // (7, 2) give a box at (3, 2), 5 wide and 4 high.
    QRect rcBox;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (test(image.pixelColor(x, y)))
                rcBox |= QRect(x, y, 1, 1);
    return rcBox;
}

PixelTest NearTo(const QColor& clr, int nTolerance)
{
    // Captured by value, since the returned test outlives the arguments.
    return [clr, nTolerance](const QColor& c) { return Near(c, clr, nTolerance); };
}

PixelTest DarkerThan(int nGray)
{
    // qGray weighs green most and blue least: pure red comes to 87, so it passes DarkerThan(100).
    // The limit itself does not pass.
    return [nGray](const QColor& c) { return qGray(c.rgb()) < nGray; };
}

} // namespace pixels
