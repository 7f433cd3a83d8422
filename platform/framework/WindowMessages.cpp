/*
 * Delivers window messages by queueing an event or by calling the window's handler directly.
 * CMessageRegistry tells whether the window has a message map and on which thread it lives, and
 * SendMessage picks the way by that thread.
 */
#include "WindowMessages.h"

#include "CMessageRegistry.h"
#include "CMessageReply.h"
#include "CMessageTarget.h"
#include "WindowMessageEvent.h"

#include <QThread>

BOOL PostMessage(QObject* hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!hWnd)
        return FALSE;
    return CMessageRegistry::Post(hWnd,
                                  std::make_unique<WindowMessageEvent>(message, wParam, lParam))
               ? TRUE
               : FALSE;
}

LRESULT SendMessage(QObject* hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!hWnd)
        return 0;
    const auto found = CMessageRegistry::Find(hWnd);
    if (!found)
        return 0;
    // On the window's own thread nothing else can remove the window meanwhile.
    if (found->second == QThread::currentThread())
        return found->first->WindowProc(message, wParam, lParam);
    // The event and this function share the reply, so it outlives whichever lets go first; the
    // event may be destroyed while the sender still reads the result.
    auto pReply = std::make_shared<CMessageReply>();
    if (!CMessageRegistry::Post(
            hWnd, std::make_unique<WindowMessageEvent>(message, wParam, lParam, pReply)))
        return 0;
    return pReply->Wait();
}

BOOL PostCommand(QObject* hWnd, UINT nID, UINT nCode)
{
    // The id goes into the low word and the code into the high word, each cut to 16 bits: id 0x3E9
    // with code 1 gives 0x103E9.
    return PostMessage(hWnd, WM_COMMAND,
                       MAKEWPARAM(static_cast<WORD>(nID), static_cast<WORD>(nCode)), 0);
}
