#pragma once
// The windows that have a message map, by window pointer: what makes a message to a window that
// is gone harmless. Every lookup and every post happens under one lock, and a window leaves the
// registry before its dispatcher is deleted, so a message is either queued to a live dispatcher
// (and dropped with it) or not queued at all.

#include "os/WinTypes.h"

#include <memory>
#include <optional>

class CMessageTarget;
class QObject;
class QThread;
class WindowMessageEvent;

class CMessageRegistry
{
public:
    struct Entry
    {
        CMessageTarget* pTarget = nullptr;
        QObject* pDispatcher = nullptr;
    };

    // Replaces an earlier entry of hWnd; returns the target it had, if any.
    static CMessageTarget* Add(QObject* hWnd, const Entry& entry);
    // Removes hWnd when pTarget is still its map.
    static void Remove(QObject* hWnd, const CMessageTarget* pTarget);
    // Queues pEvent for hWnd's dispatcher; false, deleting the event, when hWnd has none.
    static bool Post(QObject* hWnd, std::unique_ptr<WindowMessageEvent> pEvent);
    // Takes and drops the registry lock. A dispatcher calls it before it looks at an event: the
    // post happened under the lock, so this orders every read of the event after its writes in a
    // way ThreadSanitizer sees (it does not see the lock of Qt's event queue).
    static void Synchronize();
    // hWnd's map and the thread it runs on.
    static std::optional<std::pair<CMessageTarget*, QThread*>> Find(QObject* hWnd);
};
