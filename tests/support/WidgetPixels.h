#pragma once
// Pixels as the user sees them, for the tests that check what widgets and pictures draw: a
// widget's grab, colours compared with a tolerance, whole pictures compared, and the pixels of a
// picture that pass a test (ink of a text, a coloured mark).

#include <QColor>
#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <functional>

class QWidget;

namespace pixels
{

using PixelTest = std::function<bool(const QColor&)>;

// The widget and its children as they are painted now, in Format_RGB32 or the given format
// (ARGB32 where transparency is what the test looks at). Needs lumarch_widget_pixels.
QImage Grab(QWidget* pWidget, QImage::Format format = QImage::Format_RGB32);

// Whether the red, green and blue of two colours differ by at most nTolerance each.
bool Near(const QColor& a, const QColor& b, int nTolerance = 2);

// Whether two pictures have the same size and every pixel Near its counterpart (alpha included);
// the failure names the size or the first differing pixel and how many differ.
::testing::AssertionResult SameImage(const QImage& a, const QImage& b, int nTolerance = 0);

// How many pixels of rc (clipped to the picture; the whole picture when rc is null) pass the test.
int CountPixels(const QImage& image, const QRect& rc, const PixelTest& test);

// The bounding box of the pixels that pass the test; null when none does.
QRect PixelBox(const QImage& image, const PixelTest& test);

// Tests for the common cases: a colour near clr, a pixel darker than nGray (dark text ink).
PixelTest NearTo(const QColor& clr, int nTolerance = 2);
PixelTest DarkerThan(int nGray);

// The WCAG 2.1 contrast ratio of two colours, 1 to 21.
double Contrast(const QColor& a, const QColor& b);

} // namespace pixels
