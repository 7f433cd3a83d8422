/*
 * Turns a queued WindowMessageEvent into a direct call of the target's WindowProc and stores the
 * answer in the event; other events take QObject's usual path.
 */
#include "CMessageDispatcher.h"

#include "CMessageRegistry.h"
#include "CMessageTarget.h"
#include "WindowMessageEvent.h"

CMessageDispatcher::CMessageDispatcher(CMessageTarget* pTarget) : m_pTarget(pTarget) {}

bool CMessageDispatcher::event(QEvent* pEvent)
{
    CMessageRegistry::Synchronize();
    if (pEvent->type() != WindowMessageEvent::EventType())
        return QObject::event(pEvent);
    auto* pMessage = static_cast<WindowMessageEvent*>(pEvent);
    pMessage->SetResult(
        m_pTarget->WindowProc(pMessage->Message(), pMessage->WParam(), pMessage->LParam()));
    return true;
}
