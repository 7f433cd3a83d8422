#include "WidgetPixels.h"

#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace pixels
{

QImage Grab(QWidget* pWidget, QImage::Format format)
{
    return pWidget->grab().toImage().convertToFormat(format);
}

namespace
{

// The relative luminance of a colour (sRGB).
double Luminance(const QColor& clr)
{
    const auto channel = [](int n)
    {
        const double d = n / 255.0;
        return d <= 0.03928 ? d / 12.92 : std::pow((d + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(clr.red()) + 0.7152 * channel(clr.green()) +
           0.0722 * channel(clr.blue());
}

} // namespace

double Contrast(const QColor& a, const QColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace pixels
