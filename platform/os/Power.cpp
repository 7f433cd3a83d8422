/*
 * Keeps the machine awake for as long as a caller asks, by turning execution-state flags into a
 * held or released inhibitor. SetThreadExecutionState compares each request with the process-wide
 * PowerState and calls the current IPowerInhibitor only when the lock has to change hands. By
 * default that is CLogindInhibitor, which owns a descriptor obtained over the system bus. One
 * mutex guards the state, the inhibitor and its swapping.
 */
#include "Power.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>

#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace os
{

namespace
{

// A burn must not wait long for a bus that does not answer.
constexpr int kInhibitTimeoutMs = 3000;

struct PowerState
{
    std::mutex mutex;
    std::unique_ptr<IPowerInhibitor> pInhibitor = std::make_unique<CLogindInhibitor>();
    DWORD dwState = ES_CONTINUOUS;
    bool bHeld = false;
};

PowerState& State()
{
    static PowerState s_state;
    return s_state;
}

} // namespace

CLogindInhibitor::~CLogindInhibitor()
{
    Release();
}

bool CLogindInhibitor::Hold(const QString& strWhy)
{
    if (m_nFd >= 0)
        return true;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep:idle") << QStringLiteral("Lumarch") << strWhy
         << QStringLiteral("block");
    const QDBusMessage reply = bus.call(call, QDBus::Block, kInhibitTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    const auto fd = reply.arguments().first().value<QDBusUnixFileDescriptor>();
    if (!fd.isValid())
        return false;
    // The message's descriptor closes with it: keep a duplicate of our own.
    m_nFd = fcntl(fd.fileDescriptor(), F_DUPFD_CLOEXEC, 0);
    // Close-on-exec keeps the descriptor out of programs started by exec, which could otherwise
    // hold the lock after Release. A failed fcntl gives -1, the value that means not held.
    return m_nFd >= 0;
}

void CLogindInhibitor::Release()
{
    if (m_nFd >= 0)
    {
        ::close(m_nFd);
        m_nFd = -1;
    }
}

DWORD SetThreadExecutionState(DWORD esFlags)
{
    PowerState& state = State();
    const std::lock_guard lock(state.mutex);
    const DWORD dwPrevious = state.dwState;
    if (esFlags == (ES_CONTINUOUS | ES_SYSTEM_REQUIRED))
    {
        // A failed Hold leaves bHeld false although dwState records the request, so repeating the
        // same request tries again.
        if (!state.bHeld && state.pInhibitor)
            state.bHeld = state.pInhibitor->Hold(QStringLiteral("Writing a disc"));
        state.dwState = esFlags;
    }
    else if (esFlags == ES_CONTINUOUS)
    {
        if (state.bHeld && state.pInhibitor)
            state.pInhibitor->Release();
        state.bHeld = false;
        state.dwState = esFlags;
    }
    return dwPrevious;
}

std::unique_ptr<IPowerInhibitor> SetPowerInhibitor(std::unique_ptr<IPowerInhibitor> pInhibitor)
{
    PowerState& state = State();
    const std::lock_guard lock(state.mutex);
    if (state.bHeld && state.pInhibitor)
        state.pInhibitor->Release();
    // The new inhibitor starts with nothing held, and a request made before the swap is not
    // carried over to it.
    state.bHeld = false;
    state.dwState = ES_CONTINUOUS;
    std::unique_ptr<IPowerInhibitor> pOld = std::move(state.pInhibitor);
    state.pInhibitor = pInhibitor ? std::move(pInhibitor) : std::make_unique<CLogindInhibitor>();
    return pOld;
}

} // namespace os
