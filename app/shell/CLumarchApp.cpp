#include "CLumarchApp.h"

#include "CLumarchDlg.h"
#include "Localization.h"
#include "UsageReportThread.h"
#include "controls/ProgramValues.h"
#include "brenix/Brenix.h"
#include "brenix/EmulatedWriters.h"
#include "controls/CMsgDlg.h"
#include "controls/ProgramFolder.h"
#include "controls/SkinCatalog.h"
#include "framework/GdiFont.h"
#include "os/OsVersion.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"

#include "CSoftShadow.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QMessageBox>
#include <QScreen>

#include <optional>

namespace
{

CLumarchApp* s_pApp = nullptr;

} // namespace

CLumarchApp::CLumarchApp() : CLumarchApp(Services()) {}

CLumarchApp::CLumarchApp(Services services) : m_services(std::move(services))
{
    s_pApp = this;
}

CLumarchApp::~CLumarchApp()
{
    ExitInstance();
    if (CResourceModule::GetCurrent() == &m_resourceModule)
        CResourceModule::SetCurrent(nullptr);
    if (s_pApp == this)
        s_pApp = nullptr;
}

CLumarchApp* CLumarchApp::GetApp()
{
    return s_pApp;
}

QString CLumarchApp::ProgramFolder() const
{
    return m_services.strProgramFolder.isEmpty() ? GetProgramFolder() : m_services.strProgramFolder;
}

const os::CLocale& CLumarchApp::Locale() const
{
    return m_services.pLocale ? *m_services.pLocale : os::CLocale::System();
}

void CLumarchApp::SystemMessageBox(const QString& strText) const
{
    if (m_services.pfnSystemMessageBox)
    {
        m_services.pfnSystemMessageBox(strText);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Lumarch"), strText, QMessageBox::Ok);
    box.exec();
}

void CLumarchApp::WarningBox(const QString& strText) const
{
    if (m_services.pfnWarningBox)
    {
        m_services.pfnWarningBox(strText);
        return;
    }
    CMsgDlg::ShowMessage(strText, CMsgDlg::BUTTONS_OK, CMsgDlg::ICON_WARNING);
}

std::pair<double, double> CLumarchApp::ScreenDpi() const
{
    if (m_services.pfnScreenDpi)
        return m_services.pfnScreenDpi();
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    if (!pScreen)
        return {96.0, 96.0};
    return {pScreen->logicalDotsPerInchX(), pScreen->logicalDotsPerInchY()};
}

BOOL CLumarchApp::InitInstance()
{
    // Common controls, the base start-up, OLE and COM have no counterpart here: the
    // QApplication is the framework, and nothing of COM is used.

    // The display values and the shared fonts, in the two fixed faces.
    g_bClassicWindows = os::IsClassicWindows();
    CreateSharedFonts(g_bClassicWindows);
    m_pPathFont = std::make_unique<QFont>(
        CreatePixelFont(SharedFontFace(g_bClassicWindows), 14, QFont::Normal));
    m_pPathFont->setStyleStrategy(QFont::PreferAntialias);
    g_pPathFont = m_pPathFont.get();

    // Relative image paths of the emulated writers count from the folder the program was
    // started in, so their list is made absolute before the current folder changes.
    QStringList refusedWriters;
    std::optional<QByteArray> writers;
    if (qEnvironmentVariableIsSet(brenix::kEmulatedWritersVariable))
        writers =
            brenix::FormatEmulatedWriters(
                brenix::ParseEmulatedWriters(qEnvironmentVariable(brenix::kEmulatedWritersVariable),
                                             QDir::currentPath(), &refusedWriters))
                .toUtf8();

    // Resource modules, skin and help are found in the program's folder; it is the current
    // folder too, as the resource module loading expects.
    SetProgramFolder(m_services.strProgramFolder);
    QDir::setCurrent(ProgramFolder());

    // Every window, the boxes of an early end too, carries the program's logo, and the desktop
    // matches them with the program's entry (the app id on Wayland).
    QGuiApplication::setDesktopFileName(QLatin1String(s_pszDesktopId));
    QGuiApplication::setWindowIcon(QIcon(SkinPath(QStringLiteral("about_logo.png"))));

    // The burn engine's result is not examined: without it the program still runs.
    const char* pszWriters = writers ? writers->constData() : nullptr;
    if (m_services.pfnEngineInit)
        m_services.pfnEngineInit(brenix::BX_INIT_DEFAULT, pszWriters);
    else
        brenix::Init(brenix::BX_INIT_DEFAULT, pszWriters);
    m_bEngineStarted = true;

    if (LoadResourceLibrary(m_resourceModule, Locale()) != 0)
    {
        m_nEndReason = EndReason::NoResourceModule;
        SystemMessageBox(QLatin1String(s_pszMuiFailed));
        return FALSE;
    }

    const auto [dDpiX, dDpiY] = ScreenDpi();
    g_dScaleX = dDpiX / 96.0;
    g_dScaleY = dDpiY / 96.0;

    ChooseUiFace();

    if (m_services.account.IsGuest())
    {
        m_nEndReason = EndReason::GuestAccount;
        WarningBox(os::LoadResString(IDS_GUEST_ACCOUNT));
        return FALSE;
    }

    CSoftShadow::Initialize();

    m_pSingleInstance =
        std::make_unique<os::CSingleInstance>(m_services.strLockPath, m_services.pfnLockOwner);
    switch (m_pSingleInstance->Acquire())
    {
    case os::CSingleInstance::Result::Acquired:
        break;
    case os::CSingleInstance::Result::AlreadyRunning:
        m_nEndReason = EndReason::AlreadyRunning;
        WarningBox(os::LoadResString(IDS_ALREADY_RUNNING));
        return FALSE;
    case os::CSingleInstance::Result::AnotherUser:
        m_nEndReason = EndReason::AnotherUser;
        WarningBox(os::LoadResString(IDS_ANOTHER_USER));
        return FALSE;
    }

    m_skinImages.Load(SkinFolder());

    // The usage report runs beside the main window, which never waits for it.
    m_pUsageReport = std::make_unique<UsageReportThread>(
        ProgramFolder(),
        OnlineRequest::Current(RequestLanguageCode(Locale()), SystemLanguageCode(Locale())));
    m_pUsageReport->Start();

    // Writers the user asked for and would otherwise look for in vain.
    if (!refusedWriters.isEmpty())
        WarningBox(QStringLiteral("These emulated writers were left out:\n\n") +
                   refusedWriters.join(QLatin1Char('\n')));

    CLumarchDlg dlg(&m_skinImages);
    m_pMainWnd = &dlg;
    dlg.exec();
    m_pMainWnd = nullptr;
    m_nEndReason = EndReason::MainWindowClosed;
    return FALSE;
}

int CLumarchApp::ExitInstance()
{
    // A report still waiting for the server is cancelled, not waited out.
    m_pUsageReport.reset();
    m_skinImages.Release();
    g_pPathFont = nullptr;
    m_pPathFont.reset();
    if (m_bEngineStarted)
    {
        if (m_services.pfnEngineDeinit)
            m_services.pfnEngineDeinit();
        else
            brenix::Deinit();
        m_bEngineStarted = false;
    }
    return 0;
}

void CLumarchApp::ShowHelp() const
{
    ::ShowHelp(Locale(), ProgramFolder());
}

int CLumarchApp::Run()
{
    InitInstance();
    return ExitInstance();
}
