#pragma once
// Window messages the Windows way: PostMessage queues a message for a window from any thread;
// SendMessage runs the window's handler at once on the window's own thread, blocking a caller on
// another thread until it ran. A window receives them in its message map, CMessageTarget.
// Message numbers are the system's (WM_USER + 104 = 0x468 ...).
//
// A window is named by its QObject pointer. The pointer is never dereferenced here: messages to a
// window that is gone, or that never attached a message map, are dropped, from any thread.

#include "FrameworkExport.h"
#include "os/WinTypes.h"

class QObject;

constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_DEVICECHANGE = 0x0219;

// WM_SYSCOMMAND commands (SC_CLOSE is Glazery's, beside its caption button).
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_RESTORE = 0xF120;

// WM_COMMAND notification of a clicked button and of a chosen menu item.
constexpr UINT BN_CLICKED = 0;

constexpr WORD LOWORD(WPARAM w)
{
    return static_cast<WORD>(w & 0xFFFF);
}
constexpr WORD HIWORD(WPARAM w)
{
    return static_cast<WORD>((w >> 16) & 0xFFFF);
}
constexpr WPARAM MAKEWPARAM(WORD wLow, WORD wHigh)
{
    return static_cast<WPARAM>(wLow) | (static_cast<WPARAM>(wHigh) << 16);
}

// Queues the message for hWnd's message map; its thread handles it when it next processes
// events. FALSE when hWnd has no message map (gone, or never attached).
LUMARCH_FRAMEWORK_EXPORT BOOL PostMessage(QObject* hWnd, UINT message, WPARAM wParam = 0,
                                          LPARAM lParam = 0);

// Runs hWnd's message map with the message and returns its result. On hWnd's thread the handler
// is called directly; on any other thread the message is queued and the caller blocks until
// hWnd's thread ran it. That thread must keep processing events (a waiting window pumps them,
// see CWorkerThread), or the caller waits for good. 0 when hWnd has no message map, or when it
// went away before handling the message.
LUMARCH_FRAMEWORK_EXPORT LRESULT SendMessage(QObject* hWnd, UINT message, WPARAM wParam = 0,
                                             LPARAM lParam = 0);

// WM_COMMAND for control or menu id nID with notification nCode, posted.
LUMARCH_FRAMEWORK_EXPORT BOOL PostCommand(QObject* hWnd, UINT nID, UINT nCode = BN_CLICKED);
