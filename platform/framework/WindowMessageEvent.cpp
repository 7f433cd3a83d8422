/*
 * Carries a message's values to the window's thread and, for a sent message, the answer back
 * through the shared reply.
 */
#include "WindowMessageEvent.h"

#include "CMessageReply.h"

QEvent::Type WindowMessageEvent::EventType()
{
    // Initialising a function-local static is thread-safe, so threads that create the first events
    // at the same time still get one type number.
    static const QEvent::Type s_type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return s_type;
}

WindowMessageEvent::WindowMessageEvent(UINT message, WPARAM wParam, LPARAM lParam,
                                       std::shared_ptr<CMessageReply> pReply)
    : QEvent(EventType()), m_message(message), m_wParam(wParam), m_lParam(lParam),
      m_pReply(std::move(pReply))
{
    m_bSealed.store(true, std::memory_order_release);
}

WindowMessageEvent::~WindowMessageEvent()
{
    Open();
    // Runs after SetResult too, so a handled message completes its reply a second time, with 0.
    if (m_pReply)
        m_pReply->Complete(0);
}

UINT WindowMessageEvent::Message() const
{
    Open();
    return m_message;
}

WPARAM WindowMessageEvent::WParam() const
{
    Open();
    return m_wParam;
}

LPARAM WindowMessageEvent::LParam() const
{
    Open();
    return m_lParam;
}

void WindowMessageEvent::SetResult(LRESULT lResult)
{
    Open();
    if (m_pReply)
        m_pReply->Complete(lResult);
}
