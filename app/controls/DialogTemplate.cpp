/*
 * Converts dialog units to pixels at the screen scale; the window size adds a fixed, unscaled
 * frame, so a 300 x 200 client area gives 306 x 229.
 */
#include "controls/DialogTemplate.h"

#include "controls/ProgramValues.h"
#include "framework/DialogUnits.h"

QRect TemplateRect(const CRect& rcDlu)
{
    return MapDialogRect(rcDlu, g_dScaleX, g_dScaleY).ToQRect();
}

QSize TemplateWindowSize(int cxDlu, int cyDlu)
{
    const QSize sz = TemplateRect(CRect(0, 0, cxDlu, cyDlu)).size();
    return sz + QSize(2 * 3, 23 + 2 * 3);
}
