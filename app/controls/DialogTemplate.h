#pragma once
// Dialog templates in pixels: a template's rectangles are in dialog units, converted by the
// framework's dialog units and the screen scale (g_dScaleX, g_dScaleY).

#include "os/WinGeometry.h"

#include <QRect>
#include <QSize>

// A control's rectangle of the template, in client pixels before the skin moves the children.
QRect TemplateRect(const CRect& rcDlu);
// A template's cx x cy client area plus the system frame the skin takes in its place: two
// 3-pixel borders and a 23-pixel caption.
QSize TemplateWindowSize(int cxDlu, int cyDlu);
