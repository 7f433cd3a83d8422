#pragma once
// Window timers the Windows way: SetTimer starts timer nIDEvent of window hWnd, whose message map
// then receives WM_TIMER with wParam nIDEvent every uElapse milliseconds, on the window's thread;
// KillTimer stops it. The timers are QTimers owned by the window, so they end with it.

#include "FrameworkExport.h"
#include "os/WinTypes.h"

class QObject;

// Starts the timer, or restarts it with the new period when the window has one of that id.
// Call on hWnd's thread. Returns nIDEvent, or 0 when hWnd is null or nIDEvent is 0.
LUMARCH_FRAMEWORK_EXPORT UINT SetTimer(QObject* hWnd, UINT nIDEvent, UINT uElapse);
// Stops the timer; FALSE when the window has no timer of that id.
LUMARCH_FRAMEWORK_EXPORT BOOL KillTimer(QObject* hWnd, UINT nIDEvent);
