#include "WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#if GLAZERY_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#endif

namespace glazery
{

namespace
{

#if GLAZERY_HAVE_XCB
struct FreeDeleter
{
    void operator()(void* p) const { std::free(p); }
};

xcb_connection_t* XConnection()
{
    auto* pApp = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!pApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* pX11 = pApp->nativeInterface<QNativeInterface::QX11Application>();
    return pX11 ? pX11->connection() : nullptr;
}
#endif

// Runs the correction on the first paint after each show: by then the window is mapped, so the
// manager has reparented and placed it.
class CScreenPositionKeeper : public QObject
{
public:
    explicit CScreenPositionKeeper(QWidget* pWindow) : QObject(pWindow) {}

    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        switch (pEvent->type())
        {
        case QEvent::Show:
            m_bPending = true;
            break;
        case QEvent::Paint:
            if (m_bPending)
            {
                m_bPending = false;
                Correct(static_cast<QWidget*>(pWatched));
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    static void Correct(QWidget* pWidget)
    {
        QWindow* pWindow = pWidget->windowHandle();
        if (!pWindow)
            return;
        const std::optional<QPoint> ptServer = ServerWindowPosition(pWindow);
        if (ptServer && *ptServer != pWindow->position())
            pWindow->setPosition(*ptServer);
    }

    bool m_bPending = false;
};

} // namespace

void KeepScreenPosition(QWidget* pWindow)
{
#if GLAZERY_HAVE_XCB
    if (pWindow && pWindow->isWindow() && XConnection())
        pWindow->installEventFilter(new CScreenPositionKeeper(pWindow));
#else
    Q_UNUSED(pWindow);
#endif
}

std::optional<QPoint> ServerWindowPosition(const QWindow* pWindow)
{
#if GLAZERY_HAVE_XCB
    xcb_connection_t* pConn = XConnection();
    if (!pConn || !pWindow || !pWindow->handle())
        return std::nullopt;
    const auto id = static_cast<xcb_window_t>(pWindow->winId());
    std::unique_ptr<xcb_get_geometry_reply_t, FreeDeleter> pGeometry(
        xcb_get_geometry_reply(pConn, xcb_get_geometry(pConn, id), nullptr));
    if (!pGeometry)
        return std::nullopt;
    std::unique_ptr<xcb_translate_coordinates_reply_t, FreeDeleter> pRoot(
        xcb_translate_coordinates_reply(
            pConn, xcb_translate_coordinates(pConn, id, pGeometry->root, 0, 0), nullptr));
    if (!pRoot)
        return std::nullopt;
    const QPoint ptNative(pRoot->dst_x, pRoot->dst_y);
    // A screen's origin is the same in both pixel kinds; what lies beyond it is scaled.
    const QScreen* pScreen = pWindow->screen();
    const QPoint ptOrigin = pScreen ? pScreen->geometry().topLeft() : QPoint();
    const qreal dRatio = pWindow->devicePixelRatio();
    return ptOrigin + (ptNative - ptOrigin) / (dRatio > 0 ? dRatio : 1.0);
#else
    Q_UNUSED(pWindow);
    return std::nullopt;
#endif
}

} // namespace glazery
