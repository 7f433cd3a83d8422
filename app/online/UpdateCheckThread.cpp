/*
 * Runs the scheduled update check on a worker and brings a positive result back to the window's
 * thread. Start makes the checker and the worker, the worker posts WM_TRAY_NOTIFY to this object,
 * and WindowProc shows the balloon or passes the event on to the checker. The posted message is
 * the hand-over, so the worker itself does not touch the tray icon.
 */
#include "UpdateCheckThread.h"

#include "OnlineConfig.h"
#include "controls/SkinCatalog.h"
#include "framework/AppMessages.h"
#include "framework/WindowMessages.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"

#include <QGuiApplication>

namespace
{

// The worker's word that the server knows a newer version (WM_TRAY_NOTIFY's lParam): show it.
constexpr UINT NIN_BALLOONSHOW = 0x0402;

QIcon ProgramIcon()
{
    const QIcon icon = QGuiApplication::windowIcon();
    return icon.isNull() ? QIcon(SkinPath(QStringLiteral("about_logo.png"))) : icon;
}

} // namespace

UpdateCheckThread::UpdateCheckThread(QString strProgramFolder, OnlineRequest request,
                                     OnlineClock pfnNow)
    : m_strProgramFolder(std::move(strProgramFolder)), m_request(std::move(request)),
      m_pfnNow(std::move(pfnNow))
{
    AttachMessages(this);
}

UpdateCheckThread::~UpdateCheckThread()
{
    // Detached before the wait: Stop pumps messages, and one the worker has just posted would
    // otherwise reach an object being destroyed.
    DetachMessages();
    m_worker.Stop();
}

void UpdateCheckThread::Start()
{
    if (m_bStarted)
        return;
    // Set before the link is looked up, so a start without a link uses up the one attempt as well.
    m_bStarted = true;
    if (OnlineConfig::Load(m_strProgramFolder).strChkUdSilentLink.isEmpty())
    {
        LogEmptyLink("ChkUdSilentLink");
        return;
    }
    m_pChecker = std::make_unique<UpdateChecker>(m_strProgramFolder, m_request, m_pfnNow);
    UpdateChecker* pChecker = m_pChecker.get();
    m_worker.Start(
        [pChecker, this](const std::atomic_bool& bCancel)
        {
            if (pChecker->CheckScheduled(bCancel))
                PostMessage(this, WM_TRAY_NOTIFY, UpdateChecker::s_nIconId, NIN_BALLOONSHOW);
        });
}

LRESULT UpdateCheckThread::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Before Start has made the checker, a tray message goes the base class's way like the others.
    if (message != WM_TRAY_NOTIFY || !m_pChecker)
        return CMessageTarget::WindowProc(message, wParam, lParam);
    if (static_cast<UINT>(lParam) == NIN_BALLOONSHOW)
    {
        QString strText = os::LoadResString(IDS_UPDATE_AVAILABLE);
        if (strText.isEmpty())
            strText = QStringLiteral("A newer version of \"Lumarch\" is available. Click here to "
                                     "download  and install the update.");
        m_pChecker->ShowBalloon(ProgramIcon(), strText);
    }
    else
    {
        m_pChecker->OnNotify(static_cast<UINT>(wParam), static_cast<UINT>(lParam));
    }
    return 0;
}
