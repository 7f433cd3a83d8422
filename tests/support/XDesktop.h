#pragma once
// A real X desktop for a test program: a virtual X server (Xvfb) with the openbox window manager,
// and the program's QApplication on it. A GoogleTest environment; a program that links
// XDesktop.cpp gets it (and must not link QtTestApp.cpp). Where a tool is missing the
// application runs offscreen and SkipReason() says what is missing, so the tests can skip.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <gtest/gtest.h>

#include <optional>

class QWidget;

namespace xdesktop
{

// Empty when the desktop runs; else why it does not.
QString SkipReason();
// The screen's size in pixels, 1920 x 1080 unless a program asks for another before its tests
// start (from a static initializer): a small screen, for instance.
void UseScreenSize(const QSize& sz);
// Clicks the left button at a screen point, as a person does: the pointer moves there first.
bool Click(const QPoint& ptScreen);
bool DoubleClick(const QPoint& ptScreen);
// Presses the left button at ptFrom, moves to ptTo with the button held, and lets go there.
bool Drag(const QPoint& ptFrom, const QPoint& ptTo);
// Presses and lets go keys by their X names, one after the other, as a person types them: to the
// window that has the X focus. strKeys holds names such as "Return", "Tab" or "shift+Tab",
// separated by spaces.
bool Key(const QString& strKeys);
// Types a text, character by character, into the window that has the X focus.
bool Type(const QString& strText);
// Where the X server shows the window of pWidget (a window or a popup), in screen pixels, taken
// from the server with xwininfo and not from the toolkit's own idea.
std::optional<QRect> ServerGeometry(const QWidget* pWidget);

} // namespace xdesktop
