#pragma once
// The main window's update check: its UpdateChecker, the worker that runs the scheduled check
// once, and the balloon, shown on the window's thread when the worker posts that a newer
// version exists. The window owns it; destroying it ends the worker within a second (a request
// in flight is cancelled) and takes the notification icon away.

#include "UpdateChecker.h"
#include "framework/CMessageTarget.h"
#include "framework/CWorkerThread.h"

#include <QObject>

#include <memory>

class UpdateCheckThread : public QObject, public CMessageTarget
{
    Q_OBJECT

public:
    // Create on the window's thread. pfnNow empty: the local time.
    UpdateCheckThread(QString strProgramFolder, OnlineRequest request, OnlineClock pfnNow = {});
    ~UpdateCheckThread() override;

    // Starts the scheduled check; only the first call does. Nothing starts without a link for it
    // in config.ini, so no settings file is made either.
    void Start();
    // The worker runs.
    bool IsRunning() const { return m_worker.IsRunning(); }
    // Stops the worker: cancels a request in flight and waits for it, pumping messages.
    void Stop() { m_worker.Stop(); }

    // Null until Start made it.
    UpdateChecker* GetChecker() const { return m_pChecker.get(); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    QString m_strProgramFolder;
    OnlineRequest m_request;
    OnlineClock m_pfnNow;
    bool m_bStarted = false;
    std::unique_ptr<UpdateChecker> m_pChecker;
    CWorkerThread m_worker; // last: stopped first, while the checker still exists
};
