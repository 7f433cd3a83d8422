#pragma once
// Dialog templates keep their dialog-unit rectangles. A dialog unit is a quarter of the average
// character width and an eighth of the character height of the templates' 8-point font, whose
// base units are 6 x 13 pixels: x * 6 / 4 and y * 13 / 8, rounded as MulDiv rounds, then times
// the screen scale. 600 x 363 units are 900 x 590 pixels.

#include "FrameworkExport.h"
#include "os/WinGeometry.h"

// n * nNumerator / nDenominator rounded half away from zero, without overflow in between; -1
// when nDenominator is 0 or the result does not fit.
LUMARCH_FRAMEWORK_EXPORT int MulDiv(int n, int nNumerator, int nDenominator);

// Pixels of a horizontal and a vertical extent in dialog units, times the scale (rounded).
LUMARCH_FRAMEWORK_EXPORT int DluToPixelX(int x, double dScale = 1.0);
LUMARCH_FRAMEWORK_EXPORT int DluToPixelY(int y, double dScale = 1.0);

// MapDialogRect: every edge converted, then multiplied by the scale factors.
LUMARCH_FRAMEWORK_EXPORT CRect MapDialogRect(const CRect& rcDlu, double dScaleX = 1.0,
                                             double dScaleY = 1.0);
