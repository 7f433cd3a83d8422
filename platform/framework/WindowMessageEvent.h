#pragma once
// The event that carries one window message to its window's thread.

#include "FrameworkExport.h"
#include "os/WinTypes.h"

#include <QEvent>

#include <atomic>
#include <memory>

class CMessageReply;

class LUMARCH_FRAMEWORK_EXPORT WindowMessageEvent : public QEvent
{
public:
    // The event type, registered once.
    static QEvent::Type EventType();

    // pReply: set for a sent message, whose sender waits for the result.
    WindowMessageEvent(UINT message, WPARAM wParam, LPARAM lParam,
                       std::shared_ptr<CMessageReply> pReply = {});
    // A sent message that was never handled (its window went away) answers 0.
    ~WindowMessageEvent() override;
    WindowMessageEvent(const WindowMessageEvent&) = delete;
    WindowMessageEvent& operator=(const WindowMessageEvent&) = delete;

    UINT Message() const;
    WPARAM WParam() const;
    LPARAM LParam() const;
    // Answers the sender of a sent message; nothing for a posted one.
    void SetResult(LRESULT lResult);

private:
    // The fields are written on the sender's thread and read on the window's: the release store
    // and acquire loads make that hand-over explicit beside Qt's own queue lock.
    void Open() const { m_bSealed.load(std::memory_order_acquire); }

    UINT m_message;
    WPARAM m_wParam;
    LPARAM m_lParam;
    std::shared_ptr<CMessageReply> m_pReply;
    mutable std::atomic_bool m_bSealed{false};
};
