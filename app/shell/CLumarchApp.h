#pragma once
// The application: prepares the process, refuses a second instance and the Guest account, loads
// the interface language's resource module, the shared fonts and skin images, and runs the main
// window modally; ExitInstance releases what InitInstance acquired, after any early end too.
//
// Every platform service start-up talks to comes through Services, so that tests can run each
// path with fakes; the defaults are the real ones.

#include "CSkinImageSet.h"
#include "framework/CResourceModule.h"
#include "os/Account.h"
#include "os/Locale.h"
#include "os/SingleInstance.h"
#include "os/WinTypes.h"

#include <QFont>
#include <QString>

#include <functional>
#include <memory>

class CLumarchDlg;
class UsageReportThread;

class CLumarchApp
{
public:
    struct Services
    {
        // The folder of the program; empty: the executable's folder.
        QString strProgramFolder;
        // The single-instance lock file; empty: /tmp/Lumarch.lock.
        QString strLockPath;
        // The user's locale; null: the process environment.
        const os::CLocale* pLocale = nullptr;
        // The account the program runs under; default: the effective user.
        os::CAccount account = os::CAccount();
        // Who holds the lock; empty: the owner of /proc/PID.
        os::CSingleInstance::ProcessOwner pfnLockOwner;
        // The burn engine's start and stop; empty: brenix::Init and brenix::Deinit.
        std::function<int(DWORD dwFlags, const char* pszWriters)> pfnEngineInit;
        std::function<int()> pfnEngineDeinit;
        // The plain system message box (no resources are loaded yet) and the program's warning
        // message box with a single OK button (CMsgDlg); empty: those boxes, modal.
        std::function<void(const QString& strText)> pfnSystemMessageBox;
        std::function<void(const QString& strText)> pfnWarningBox;
        // Logical DPI of the screen, horizontal and vertical; empty: the primary screen's.
        std::function<std::pair<double, double>()> pfnScreenDpi;
    };

    // Why start-up ended where it did.
    enum class EndReason
    {
        NotStarted,
        NoResourceModule,
        GuestAccount,
        AlreadyRunning,
        AnotherUser,
        MainWindowClosed
    };

    CLumarchApp();
    explicit CLumarchApp(Services services);
    ~CLumarchApp();
    CLumarchApp(const CLumarchApp&) = delete;
    CLumarchApp& operator=(const CLumarchApp&) = delete;

    // The application object of the process while one exists.
    static CLumarchApp* GetApp();

    // Runs start-up and, when it gets there, the main window; FALSE in every case, as a
    // dialog-based application that ends when its window closes.
    BOOL InitInstance();
    // Releases everything start-up acquired; safe after any early end and more than once.
    // Returns the process exit code.
    int ExitInstance();
    // InitInstance, then ExitInstance: the exit code.
    int Run();

    // Opens the help page of the interface language from the program folder.
    void ShowHelp() const;

    EndReason GetEndReason() const { return m_nEndReason; }
    const CSkinImageSet& GetSkinImages() const { return m_skinImages; }
    const CResourceModule& GetResourceModule() const { return m_resourceModule; }
    const os::CSingleInstance* GetSingleInstance() const { return m_pSingleInstance.get(); }
    // The main window while it runs; null otherwise.
    CLumarchDlg* GetMainWnd() const { return m_pMainWnd; }

    static constexpr const char* s_pszMuiFailed = "Get MUI resource handle failed.";
    // The desktop entry's name without ".desktop", which the icon set is installed under too.
    static constexpr const char* s_pszDesktopId = "example.zelcorporation.Lumarch";

private:
    QString ProgramFolder() const;
    const os::CLocale& Locale() const;
    void SystemMessageBox(const QString& strText) const;
    void WarningBox(const QString& strText) const;
    std::pair<double, double> ScreenDpi() const;

    Services m_services;
    CResourceModule m_resourceModule;
    std::unique_ptr<os::CSingleInstance> m_pSingleInstance;
    CSkinImageSet m_skinImages;
    // Started by InitInstance beside the main window; ExitInstance ends it.
    std::unique_ptr<UsageReportThread> m_pUsageReport;
    std::unique_ptr<QFont> m_pPathFont;
    bool m_bEngineStarted = false;
    EndReason m_nEndReason = EndReason::NotStarted;
    CLumarchDlg* m_pMainWnd = nullptr;
};
