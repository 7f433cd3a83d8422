#pragma once
// The one conversion between the system's colour constants and QColor: COLORREF is 0x00BBGGRR,
// GDI+ ARGB constants are 0xAARRGGBB.

#include "GlazeryExport.h"
#include "os/WinTypes.h"

#include <QColor>

GLAZERY_EXPORT QColor QColorFromRef(COLORREF clr);
GLAZERY_EXPORT COLORREF RefFromQColor(const QColor& clr);
GLAZERY_EXPORT QColor QColorFromArgb(DWORD argb);
