/*
 * Turns dialog units into screen pixels in two rounded steps: MulDiv gives whole pixels at the
 * font's base units, then Scaled applies the screen scale.
 */
#include "DialogUnits.h"

#include <cmath>
#include <cstdint>

int MulDiv(int n, int nNumerator, int nDenominator)
{
    if (nDenominator == 0)
        return -1;
    const std::int64_t nProduct = static_cast<std::int64_t>(n) * nNumerator;
    const std::int64_t nHalf = (nDenominator < 0 ? -nDenominator : nDenominator) / 2;
    const bool bNegative = (nProduct < 0) != (nDenominator < 0);
    const std::int64_t nAbsProduct = nProduct < 0 ? -nProduct : nProduct;
    const std::int64_t nAbsDen = nDenominator < 0 ? -nDenominator : nDenominator;
    // Half the denominator is added to the absolute values and the sign put back last, so both
    // signs round alike: x = 5 gives (30 + 2) / 4 = 8, x = -5 gives -8.
    const std::int64_t nResult = (nAbsProduct + nHalf) / nAbsDen * (bNegative ? -1 : 1);
    if (nResult > INT32_MAX || nResult < INT32_MIN)
        return -1;
    return static_cast<int>(nResult);
}

namespace
{

int Scaled(int nPixels, double dScale)
{
    return dScale == 1.0 ? nPixels : static_cast<int>(std::lround(nPixels * dScale));
}

} // namespace

int DluToPixelX(int x, double dScale)
{
    return Scaled(MulDiv(x, 6, 4), dScale);
}

int DluToPixelY(int y, double dScale)
{
    return Scaled(MulDiv(y, 13, 8), dScale);
}

CRect MapDialogRect(const CRect& rcDlu, double dScaleX, double dScaleY)
{
    // Edges are converted rather than sizes, so rectangles that share an edge in dialog units
    // still share it in pixels.
    return {DluToPixelX(rcDlu.left, dScaleX), DluToPixelY(rcDlu.top, dScaleY),
            DluToPixelX(rcDlu.right, dScaleX), DluToPixelY(rcDlu.bottom, dScaleY)};
}
