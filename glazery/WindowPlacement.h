#pragma once
// Keeps a frameless top-level window's idea of its screen position true under an X window
// manager. When the manager places such a window where it was asked to be, it may send no
// synthetic ConfigureNotify; the toolkit then keeps the position it read while the window sat
// inside a frame still at the screen's origin, and every mapping to screen coordinates (menus,
// tips, combo lists) lands that far off. After each show the window asks the X server where it
// really is and takes that position.

#include "GlazeryExport.h"

#include <QPoint>

#include <optional>

class QWidget;
class QWindow;

namespace glazery
{

// Installs the correction on the top-level pWindow; owned by it. Does nothing off X11.
GLAZERY_EXPORT void KeepScreenPosition(QWidget* pWindow);
// Where the X server has the window's top-left, in device-independent pixels; none off X11 or
// when the window has no native window yet.
GLAZERY_EXPORT std::optional<QPoint> ServerWindowPosition(const QWindow* pWindow);

} // namespace glazery
