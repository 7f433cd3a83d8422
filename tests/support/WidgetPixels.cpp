/*
 * Renders a widget through QWidget::grab and converts the result, so callers get the pixel format
 * they asked for on every platform.
 */
#include "WidgetPixels.h"

#include <QPixmap>
#include <QWidget>

namespace pixels
{

QImage Grab(QWidget* pWidget, QImage::Format format)
{
    return pWidget->grab().toImage().convertToFormat(format);
}

} // namespace pixels
