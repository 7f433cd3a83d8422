/*
 * Keeps a process-wide map from window pointer to message target and dispatcher, guarded by one
 * mutex. The window pointer serves only as a key and is never dereferenced here. The entries own
 * nothing, so whoever adds one must remove it before deleting its dispatcher.
 */
#include "CMessageRegistry.h"

#include "WindowMessageEvent.h"

#include <QCoreApplication>
#include <QThread>

#include <mutex>
#include <unordered_map>

namespace
{

struct Registry
{
    std::mutex mutex;
    std::unordered_map<const QObject*, CMessageRegistry::Entry> windows;
};

Registry& TheRegistry()
{
    static Registry s_registry;
    return s_registry;
}

} // namespace

CMessageTarget* CMessageRegistry::Add(QObject* hWnd, const Entry& entry)
{
    Registry& registry = TheRegistry();
    const std::lock_guard lock(registry.mutex);
    // For a new window this creates an empty entry, so pPrevious is null.
    Entry& slot = registry.windows[hWnd];
    CMessageTarget* pPrevious = slot.pTarget;
    slot = entry;
    return pPrevious;
}

void CMessageRegistry::Remove(QObject* hWnd, const CMessageTarget* pTarget)
{
    Registry& registry = TheRegistry();
    const std::lock_guard lock(registry.mutex);
    const auto it = registry.windows.find(hWnd);
    // A replaced map must not erase its successor: once B has taken over A's window, Remove with A
    // changes nothing.
    if (it != registry.windows.end() && it->second.pTarget == pTarget)
        registry.windows.erase(it);
}

bool CMessageRegistry::Post(QObject* hWnd, std::unique_ptr<WindowMessageEvent> pEvent)
{
    Registry& registry = TheRegistry();
    // Held until postEvent has returned; otherwise the dispatcher could be removed and deleted
    // between lookup and post.
    const std::lock_guard lock(registry.mutex);
    const auto it = registry.windows.find(hWnd);
    if (it == registry.windows.end())
        return false;
    // postEvent takes ownership.
    QCoreApplication::postEvent(it->second.pDispatcher, pEvent.release());
    return true;
}

void CMessageRegistry::Synchronize()
{
    const std::lock_guard lock(TheRegistry().mutex);
}

std::optional<std::pair<CMessageTarget*, QThread*>> CMessageRegistry::Find(QObject* hWnd)
{
    Registry& registry = TheRegistry();
    const std::lock_guard lock(registry.mutex);
    const auto it = registry.windows.find(hWnd);
    if (it == registry.windows.end())
        return std::nullopt;
    // The dispatcher is registered and so still exists while its thread is read under the lock.
    return std::make_pair(it->second.pTarget, it->second.pDispatcher->thread());
}
