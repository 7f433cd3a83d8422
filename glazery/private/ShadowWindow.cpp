/*
 * Shows a prepared image in a translucent, click-through tool window and asks the X server whether
 * a compositor is running. UpdateShadowWindow fits the window to the image, then SetImage stores
 * it and schedules the repaint in which paintEvent copies it. The compositing query uses none of
 * this window state and answers false without XCB support or on another Qt platform.
 */
#include "ShadowWindow.h"

#include <QGuiApplication>
#include <QPainter>

#if GLAZERY_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#endif

namespace glazery
{

CShadowWindow::CShadowWindow(QWidget* pOwner)
    : QWidget(pOwner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                          Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
    resize(0, 0);
}

void CShadowWindow::SetImage(const QImage& image)
{
    m_image = image;
    update();
}

void CShadowWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Source mode replaces the old pixels, alpha included; under the default blending a
    // transparent fill would change nothing and the earlier image would show through.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.drawImage(0, 0, m_image);
}

void UpdateShadowWindow(QWidget* hShadowWnd, const QPoint& pt, const QImage& image)
{
    // The cast is unchecked, so hShadowWnd must point to a CShadowWindow.
    auto* pWindow = static_cast<CShadowWindow*>(hShadowWnd);
    pWindow->setGeometry(QRect(pt, image.size()));
    pWindow->SetImage(image);
}

#if GLAZERY_HAVE_XCB
namespace
{

struct FreeDeleter
{
    void operator()(void* p) const { std::free(p); }
};

int DefaultScreenNumber()
{
    // DISPLAY is [host]:display[.screen]
    const QByteArray display = qgetenv("DISPLAY");
    const qsizetype nColon = display.lastIndexOf(':');
    // Searching from the colon skips dots in the host name: "a.b:0.1" has its colon at 3, so the
    // dot found is at 5 and the screen is 1.
    const qsizetype nDot = display.indexOf('.', nColon < 0 ? 0 : nColon);
    bool bOk = false;
    const int nScreen = nDot < 0 ? 0 : display.mid(nDot + 1).toInt(&bOk);
    return bOk && nScreen >= 0 ? nScreen : 0;
}

} // namespace
#endif

bool CompositingManagerRunning()
{
#if GLAZERY_HAVE_XCB
    auto* pApp = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!pApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    auto* pX11 = pApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* pConn = pX11 ? pX11->connection() : nullptr;
    if (!pConn)
        return false;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreenNumber());
    // The 1 asks for an existing atom only: if the name was never interned, the reply is none and
    // no manager can own the selection.
    const xcb_intern_atom_cookie_t atomCookie =
        xcb_intern_atom(pConn, 1, static_cast<uint16_t>(name.size()), name.constData());
    std::unique_ptr<xcb_intern_atom_reply_t, FreeDeleter> pAtom(
        xcb_intern_atom_reply(pConn, atomCookie, nullptr));
    if (!pAtom || pAtom->atom == XCB_ATOM_NONE)
        return false;
    const xcb_get_selection_owner_cookie_t ownerCookie =
        xcb_get_selection_owner(pConn, pAtom->atom);
    std::unique_ptr<xcb_get_selection_owner_reply_t, FreeDeleter> pOwner(
        xcb_get_selection_owner_reply(pConn, ownerCookie, nullptr));
    return pOwner && pOwner->owner != XCB_WINDOW_NONE;
#else
    return false;
#endif
}

} // namespace glazery
