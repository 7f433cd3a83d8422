#include "CLumarchApp.h"
#include "CLumarchDlg.h"
#include "controls/ProgramValues.h"
#include "brenix/Brenix.h"
#include "brenix/EmulatedWriters.h"
#include "framework/CResourceModule.h"
#include "framework/WindowMessages.h"
#include "res/ResourceIds.h"
#include "LockHolder.h"
#include "TempHome.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

// These are the English texts, so they match only while the fixture's default en_US locale is in
// use.
const QString s_strAlreadyRunning = QStringLiteral("This program is already running.");
const QString s_strAnotherUser = QStringLiteral("Another user is using this program.");
const QString s_strGuest =
    QStringLiteral("You are currently logged in under Guest account. An Administrator or Standard "
                   "account is required to use Lumarch.");

// Start-up against the laid-out program folder, with fakes for every platform service; records
// what the user is shown and what the engine is told.
class LumarchAppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(m_dir.isValid());
        m_strSavedFolder = QDir::currentPath();
        m_services.strProgramFolder = QStringLiteral(LUMARCH_PROGRAM_DIR);
        m_services.strLockPath = LockPath();
        SetLanguage("en_US.UTF-8");
        m_services.account =
            os::CAccount([](uid_t) { return std::optional<QString>(QStringLiteral("anna")); });
        m_services.pfnEngineInit = [this](DWORD dwFlags, const char* pszWriters)
        {
            m_events.push_back("init " + std::to_string(dwFlags) + (pszWriters ? " writers" : ""));
            return 0;
        };
        m_services.pfnEngineDeinit = [this]
        {
            m_events.push_back("deinit");
            return 0;
        };
        m_services.pfnSystemMessageBox = [this](const QString& strText)
        {
            m_events.push_back("system box");
            m_shown.push_back(strText);
        };
        m_services.pfnWarningBox = [this](const QString& strText)
        {
            m_events.push_back("warning box");
            m_shown.push_back(strText);
        };
        m_services.pfnScreenDpi = [this] { return std::make_pair(m_dDpi, m_dDpi); };
        // Start-up sets them for the whole process; each test starts without.
        QGuiApplication::setWindowIcon(QIcon());
        QGuiApplication::setDesktopFileName(QString());
    }
    void TearDown() override
    {
        QDir::setCurrent(m_strSavedFolder);
        g_dScaleX = g_dScaleY = 1.0;
    }

    // Answers LANG only; other variables read as null. The services hold a bare pointer to a
    // locale that the fixture owns, and a second call destroys the earlier locale, so call this
    // before building the app that uses it.
    void SetLanguage(const char* pszLang)
    {
        m_pLocale = std::make_unique<os::CLocale>(
            [strLang = QString::fromLatin1(pszLang)](const char* pszName)
            { return qstrcmp(pszName, "LANG") == 0 ? strLang : QString(); });
        m_services.pLocale = m_pLocale.get();
    }
    QString LockPath() const { return m_dir.filePath(QStringLiteral("Lumarch.lock")); }

    // An early end: one message, FALSE, no main window, nothing of the later steps.
    void ExpectEarlyEnd(CLumarchApp& app, CLumarchApp::EndReason nReason, const QString& strText,
                        const char* pszBox)
    {
        EXPECT_EQ(app.InitInstance(), FALSE);
        EXPECT_EQ(app.GetEndReason(), nReason);
        // Asserted rather than expected, because the next line indexes the first entry.
        ASSERT_EQ(m_shown.size(), 1u);
        EXPECT_EQ(m_shown[0], strText);
        EXPECT_EQ(app.GetMainWnd(), nullptr);
        EXPECT_FALSE(app.GetSkinImages().IsCreated());
        EXPECT_EQ(app.ExitInstance(), 0);
        // The engine is started before any of the early checks, so each early end has to shut it
        // down again after its message.
        const std::vector<std::string> expected = {"init 128", pszBox, "deinit"};
        EXPECT_EQ(m_events, expected);
        EXPECT_EQ(g_pPathFont, nullptr);
        // A second shutdown finds nothing left to release.
        EXPECT_EQ(app.ExitInstance(), 0);
        EXPECT_EQ(m_events.size(), 3u);
    }

    // The main window of a run would offer back a compilation saved in the real home, and wait.
    TempHome m_home;
    QTemporaryDir m_dir;
    QString m_strSavedFolder;
    std::unique_ptr<os::CLocale> m_pLocale;
    CLumarchApp::Services m_services;
    std::vector<std::string> m_events;
    std::vector<QString> m_shown;
    double m_dDpi = 96.0;
};

TEST_F(LumarchAppTest, MissingResourceModuleShowsTheSystemBoxAndEnds)
{
    // The folder exists but holds no resource module. No strings can be loaded then, so the
    // message is a fixed English text and goes to the system box instead of the program's own
    // warning box.
    m_services.strProgramFolder = m_dir.filePath(QStringLiteral("empty"));
    ASSERT_TRUE(QDir().mkpath(m_services.strProgramFolder));
    CLumarchApp app(m_services);
    ExpectEarlyEnd(app, CLumarchApp::EndReason::NoResourceModule,
                   QStringLiteral("Get MUI resource handle failed."), "system box");
    EXPECT_FALSE(app.GetResourceModule().IsLoaded());
    // The lock was never asked for.
    EXPECT_EQ(app.GetSingleInstance(), nullptr);
    EXPECT_FALSE(QFile::exists(LockPath()));
}

TEST_F(LumarchAppTest, GuestAccountIsRefused)
{
    m_services.account =
        os::CAccount([](uid_t) { return std::optional<QString>(QStringLiteral("guest-x1")); });
    CLumarchApp app(m_services);
    ExpectEarlyEnd(app, CLumarchApp::EndReason::GuestAccount, s_strGuest, "warning box");
    EXPECT_FALSE(QFile::exists(LockPath()));
}

TEST_F(LumarchAppTest, UnresolvedUserIsNotGuest)
{
    m_services.account = os::CAccount([](uid_t) { return std::optional<QString>(); });
    // Holding the lock beforehand makes start-up end at the next check, so the test can tell that
    // the guest check was passed without opening a window.
    LockHolder first(LockPath());
    ASSERT_TRUE(first.IsLocked());
    CLumarchApp app(m_services);
    // Start-up went past the Guest check up to the lock.
    ExpectEarlyEnd(app, CLumarchApp::EndReason::AlreadyRunning, s_strAlreadyRunning, "warning box");
}

TEST_F(LumarchAppTest, SecondInstanceOfTheSameUser)
{
    LockHolder first(LockPath());
    ASSERT_TRUE(first.IsLocked());
    {
        CLumarchApp app(m_services);
        ExpectEarlyEnd(app, CLumarchApp::EndReason::AlreadyRunning, s_strAlreadyRunning,
                       "warning box");
        EXPECT_FALSE(app.GetSingleInstance()->IsHeld());
    }
    // The first instance still holds its lock.
    os::CSingleInstance third(LockPath());
    EXPECT_EQ(third.Acquire(), os::CSingleInstance::Result::AlreadyRunning);
}

TEST_F(LumarchAppTest, LockHeldByAnotherUser)
{
    LockHolder first(LockPath());
    ASSERT_TRUE(first.IsLocked());
    // Reports the lock's holder as a user id one above the current one, so a lock taken by this
    // test looks like somebody else's.
    m_services.pfnLockOwner = [](pid_t) { return std::optional<uid_t>(::geteuid() + 1); };
    CLumarchApp app(m_services);
    ExpectEarlyEnd(app, CLumarchApp::EndReason::AnotherUser, s_strAnotherUser, "warning box");
}

TEST_F(LumarchAppTest, LockFileThatCannotBeOpened)
{
    // The parent folder does not exist, so the lock file cannot be created. Start-up treats this
    // like a lock held by another user.
    m_services.strLockPath = m_dir.filePath(QStringLiteral("missing/Lumarch.lock"));
    CLumarchApp app(m_services);
    ExpectEarlyEnd(app, CLumarchApp::EndReason::AnotherUser, s_strAnotherUser, "warning box");
}

TEST_F(LumarchAppTest, MessagesComeInTheUsersLanguage)
{
    SetLanguage("de_DE.UTF-8");
    LockHolder first(LockPath());
    ASSERT_TRUE(first.IsLocked());
    CLumarchApp app(m_services);
    EXPECT_EQ(app.InitInstance(), FALSE);
    EXPECT_EQ(g_strLangCode(), QStringLiteral("GRM"));
    ASSERT_EQ(m_shown.size(), 1u);
    // The expected text comes from the loaded module instead of being spelled out. The two checks
    // after it make sure that it is neither empty nor the English text.
    EXPECT_EQ(m_shown[0], app.GetResourceModule().GetStringTable().at(IDS_ALREADY_RUNNING));
    EXPECT_FALSE(m_shown[0].isEmpty());
    EXPECT_NE(m_shown[0], s_strAlreadyRunning);
}

// A screen resolution with the scale and window size expected from it. The scale is the resolution
// divided by 96, applied to a base of 900 by 590: 144 gives 1.5 and so 1350 by 885.
struct ScaleCase
{
    const char* pszName;
    double dDpi;
    double dScale;
    int nWidth;
    int nHeight;
};

// The base is a plain fixture, so the parameter support is added through WithParamInterface.
class LumarchAppRunTest : public LumarchAppTest, public ::testing::WithParamInterface<ScaleCase>
{
};

TEST_P(LumarchAppRunTest, RunsTheMainWindowUntilItCloses)
{
    m_dDpi = GetParam().dDpi;
    CLumarchApp app(m_services);
    EXPECT_EQ(CLumarchApp::GetApp(), &app);
    bool bSeen = false;
    // Queued now but run only once InitInstance has entered its event loop. A failed ASSERT leaves
    // just the lambda, and bSeen shows afterwards that the lambda ran at all with a window
    // present.
    QTimer::singleShot(0,
                       [&]
                       {
                           CLumarchDlg* pDlg = app.GetMainWnd();
                           ASSERT_NE(pDlg, nullptr);
                           bSeen = true;
                           EXPECT_TRUE(pDlg->isVisible());
                           // The window shows the logo the desktop's icon set is drawn from.
                           const QImage logo =
                               QImage(QStringLiteral(LUMARCH_PROGRAM_DIR "/skin/about_logo.png"))
                                   .convertToFormat(QImage::Format_ARGB32);
                           ASSERT_FALSE(logo.isNull());
                           EXPECT_FALSE(pDlg->windowIcon().isNull());
                           // The icon is requested at the logo's own size and both images are
                           // brought to one pixel format, so the comparison is not upset by
                           // scaling or by a different layout.
                           EXPECT_EQ(pDlg->windowIcon()
                                         .pixmap(logo.size())
                                         .toImage()
                                         .convertToFormat(QImage::Format_ARGB32),
                                     logo);
                           EXPECT_EQ(pDlg->size(), QSize(GetParam().nWidth, GetParam().nHeight));
                           EXPECT_TRUE(app.GetSingleInstance()->IsHeld());
                           EXPECT_NE(g_pPathFont, nullptr);
                           // Ends the event loop inside InitInstance, so the checks below it can
                           // run.
                           PostMessage(pDlg, WM_CLOSE);
                       });
    // FALSE is returned after a normal run too; the end reason is what tells it from an early end.
    EXPECT_EQ(app.InitInstance(), FALSE);
    EXPECT_TRUE(bSeen);
    EXPECT_EQ(app.GetEndReason(), CLumarchApp::EndReason::MainWindowClosed);
    EXPECT_TRUE(m_shown.empty());
    EXPECT_EQ(QDir::currentPath(), QDir(QStringLiteral(LUMARCH_PROGRAM_DIR)).absolutePath());
    // The desktop entry that cmake --install lays out.
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral(LUMARCH_APP_ID));

    // The program-wide values of start-up.
    EXPECT_FALSE(g_bClassicWindows);
    EXPECT_DOUBLE_EQ(g_dScaleX, GetParam().dScale);
    EXPECT_DOUBLE_EQ(g_dScaleY, GetParam().dScale);
    EXPECT_EQ(g_strLangCode(), QStringLiteral("ENU"));
    EXPECT_EQ(g_strUiFace(), QStringLiteral("Segoe UI"));
    EXPECT_EQ(g_fontMessage().family(), QStringLiteral("Segoe UI"));
    // The second number is the cell height in pixels that ascent plus descent must fill to within
    // two: 22 accepts 20 to 22. Both resolutions use the same numbers, so these fonts do not grow
    // with the scale.
    for (const auto& [pFont, nCell] : {std::pair{&g_fontMessage(), 22},
                                       {&g_fontText(), 18},
                                       {&g_fontTextBold(), 18},
                                       {&g_fontTitle(), 28}})
    {
        const QFontMetrics fm(*pFont);
        EXPECT_LE(fm.ascent() + fm.descent(), nCell);
        EXPECT_GE(fm.ascent() + fm.descent(), nCell - 2);
    }
    EXPECT_EQ(g_fontTextBold().weight(), QFont::DemiBold);

    // Every start-up image of the skin folder was loaded.
    const CSkinImageSet& images = app.GetSkinImages();
    for (int i = 0; i < CSkinImageSet::COUNT; ++i)
        EXPECT_FALSE(images.Image(static_cast<CSkinImageSet::Index>(i)).isNull()) << i;
    // Images keep their own size at both resolutions: the background stays 900 by 590 even when
    // the window is 1350 by 885.
    EXPECT_EQ(images.Image(CSkinImageSet::BG_MAIN).size(), QSize(900, 590));
    EXPECT_EQ(images.Image(CSkinImageSet::THUMB_PICPOR_SEL).size(), QSize(118, 95));

    EXPECT_EQ(app.ExitInstance(), 0);
    const std::vector<std::string> expected = {"init 128", "deinit"};
    EXPECT_EQ(m_events, expected);
    // The reference points into the app, which is still alive; after shutdown the set is empty and
    // hands out null images.
    EXPECT_FALSE(images.IsCreated());
    EXPECT_TRUE(images.Image(CSkinImageSet::BG_TOP).isNull());
    EXPECT_EQ(g_pPathFont, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Screens, LumarchAppRunTest,
                         ::testing::Values(ScaleCase{"Dpi96", 96.0, 1.0, 900, 590},
                                           ScaleCase{"Dpi144", 144.0, 1.5, 1350, 885}),
                         [](const ::testing::TestParamInfo<ScaleCase>& info)
                         { return info.param.pszName; });

TEST_F(LumarchAppTest, BurnEngineRunsFromStartUpToShutdown)
{
    // The real engine, with one emulated writer and without a bus scan.
    const QByteArray writers = QFile::encodeName(
        QStringLiteral("dvd=%1,profile=0x1A").arg(m_dir.filePath(QStringLiteral("dvd.iso"))));
    m_services.pfnEngineInit = [&writers](DWORD dwFlags, const char* pszWriters)
    {
        EXPECT_EQ(dwFlags, brenix::BX_INIT_DEFAULT);
        EXPECT_EQ(pszWriters, nullptr);
        // The app passes no list of its own here, so the test supplies one and adds the flag that
        // limits the engine to emulated writers.
        return brenix::Init(dwFlags | brenix::BX_INIT_EMULATED_ONLY, writers.constData());
    };
    m_services.pfnEngineDeinit = [] { return brenix::Deinit(); };
    CLumarchApp app(m_services);
    int nDevices = -1;
    QTimer::singleShot(0,
                       [&]
                       {
                           // Read while the window is open, because shutdown brings the count back
                           // to 0. The initial -1 would reveal that the timer had not run.
                           nDevices = brenix::GetDeviceCount();
                           PostMessage(app.GetMainWnd(), WM_CLOSE);
                       });
    app.InitInstance();
    EXPECT_EQ(nDevices, 1);
    app.ExitInstance();
    EXPECT_EQ(brenix::GetDeviceCount(), 0);
}

TEST_F(LumarchAppTest, EmulatedWritersCountFromTheFolderTheProgramStartedIn)
{
    // Started from a folder of the user's, with one writer it can use and one whose folder is
    // missing.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("images")));
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    const QByteArray savedList = qgetenv(brenix::kEmulatedWritersVariable);
    // qgetenv returns an empty value both for an unset variable and for an empty one, so this flag
    // decides whether to restore or remove it.
    const bool bSavedList = qEnvironmentVariableIsSet(brenix::kEmulatedWritersVariable);
    // Two writers separated by a semicolon, both with relative paths. Start-up makes the program
    // folder current, so the list has to be resolved against the folder that was current before
    // that.
    qputenv(brenix::kEmulatedWritersVariable,
            "dvd=images/dvd.iso,capacity=0700000000;lost=missing/lost.iso");
    m_services.pfnEngineInit = [](DWORD dwFlags, const char* pszWriters)
    { return brenix::Init(dwFlags | brenix::BX_INIT_EMULATED_ONLY, pszWriters); };
    m_services.pfnEngineDeinit = [] { return brenix::Deinit(); };

    CLumarchApp app(m_services);
    QStringList devices;
    DWORD nCapacity = 0;
    QTimer::singleShot(0,
                       [&]
                       {
                           for (int i = 0; i < brenix::GetDeviceCount(); ++i)
                           {
                               brenix::DRIVE_CAPS caps;
                               brenix::GetDriveCapabilities(brenix::GetDevice(i), caps);
                               devices << caps.strDevice;
                           }
                           nCapacity = brenix::GetTotalDiscCapacity(brenix::GetDevice(0));
                           PostMessage(app.GetMainWnd(), WM_CLOSE);
                       });
    app.InitInstance();
    app.ExitInstance();
    // Restored before the checks, so a failed assertion cannot leave the variable changed for
    // later tests.
    if (bSavedList)
        qputenv(brenix::kEmulatedWritersVariable, savedList);
    else
        qunsetenv(brenix::kEmulatedWritersVariable);

    EXPECT_EQ(devices.join(QLatin1Char(';')).toStdString(),
              m_dir.filePath(QStringLiteral("images/dvd.iso")).toStdString());
    // Capacity is counted in sectors of 2048 bytes, giving 341796 after integer division. The
    // leading zero in the list must not make the number octal, which would give 57344.
    EXPECT_EQ(nCapacity, 700000000u / 2048);
    // The writer left out is named to the user, with the reason, before the main window.
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_TRUE(m_shown[0].contains(QStringLiteral("lost=missing/lost.iso")));
    EXPECT_TRUE(m_shown[0].contains(QStringLiteral("the folder %1 does not exist")
                                        .arg(m_dir.filePath(QStringLiteral("missing")))))
        << m_shown[0].toStdString();
    // The engine callbacks of this test record nothing, so the warning is the only event.
    EXPECT_EQ(m_events, std::vector<std::string>{"warning box"});
}

TEST_F(LumarchAppTest, ShutdownWithoutStartUp)
{
    CLumarchApp app(m_services);
    // The engine was not started, so shutdown must not call its deinit function.
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_TRUE(m_events.empty());
}

} // namespace
