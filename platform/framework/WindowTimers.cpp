/*
 * Keeps a window's timers as its QTimer children, each tagged with its id in a dynamic property,
 * so no separate table has to follow the window's life. A timeout reaches the message map through
 * SendMessage.
 */
#include "WindowTimers.h"

#include "WindowMessages.h"

#include <QTimer>
#include <QVariant>

namespace
{

const char* const s_pszTimerId = "lumarch_timer_id";

QTimer* FindTimer(QObject* hWnd, UINT nIDEvent)
{
    for (QTimer* pTimer : hWnd->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly))
    {
        // The window may own QTimers of other origin; they lack the property, read as invalid and
        // are passed over.
        const QVariant id = pTimer->property(s_pszTimerId);
        if (id.isValid() && id.toUInt() == nIDEvent)
            return pTimer;
    }
    return nullptr;
}

} // namespace

UINT SetTimer(QObject* hWnd, UINT nIDEvent, UINT uElapse)
{
    if (!hWnd || nIDEvent == 0)
        return 0;
    QTimer* pTimer = FindTimer(hWnd, nIDEvent);
    if (!pTimer)
    {
        // Owned by the window: it dies with it.
        pTimer = new QTimer(hWnd);
        pTimer->setProperty(s_pszTimerId, nIDEvent);
        QObject::connect(pTimer, &QTimer::timeout, hWnd,
                         [hWnd, nIDEvent] { SendMessage(hWnd, WM_TIMER, nIDEvent, 0); });
    }
    // Starting a running QTimer restarts it with the new period. The connection is made only on
    // creation, so a restart does not double WM_TIMER.
    pTimer->start(static_cast<int>(uElapse));
    return nIDEvent;
}

BOOL KillTimer(QObject* hWnd, UINT nIDEvent)
{
    QTimer* pTimer = hWnd ? FindTimer(hWnd, nIDEvent) : nullptr;
    if (!pTimer)
        return FALSE;
    delete pTimer;
    return TRUE;
}
