/*
 * Converts between COLORREF, ARGB values and QColor. Only QColorFromArgb carries alpha;
 * RefFromQColor drops it and QColorFromRef gives an opaque colour.
 */
#include "GlazeryColor.h"

QColor QColorFromRef(COLORREF clr)
{
    return QColor(GetRValue(clr), GetGValue(clr), GetBValue(clr));
}

COLORREF RefFromQColor(const QColor& clr)
{
    const QColor rgb = clr.toRgb();
    return RGB(static_cast<BYTE>(rgb.red()), static_cast<BYTE>(rgb.green()),
               static_cast<BYTE>(rgb.blue()));
}

QColor QColorFromArgb(DWORD argb)
{
    return QColor::fromRgba(static_cast<QRgb>(argb));
}
