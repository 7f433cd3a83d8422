// The installed program: cmake --install lays this build out under a temporary prefix, which is
// then moved elsewhere, as a packager's staging folder is. Checked: the program folder holds what
// the build's program folder holds, the binaries find their libraries relative to themselves,
// the launcher, icons, .desktop file and metainfo agree and pass the freedesktop validators, and
// the installed program comes up from its launcher and ends on SIGTERM.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{

QString AppId()
{
    return QStringLiteral(LUMARCH_APP_ID);
}

struct ToolRun
{
    bool bStarted = false;
    int nExit = -1;
    QString strOutput; // standard output and error together
};

ToolRun RunTool(const QString& strProgram, const QStringList& args)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(strProgram, args);
    ToolRun run;
    run.bStarted = process.waitForStarted();
    if (run.bStarted && process.waitForFinished(120000))
    {
        run.nExit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.strOutput = QString::fromLocal8Bit(process.readAll());
    }
    return run;
}

bool HasTool(const char* pszName)
{
    return !QStandardPaths::findExecutable(QLatin1String(pszName)).isEmpty();
}

// The files below strRoot, as paths relative to it.
QSet<QString> FilesBelow(const QString& strRoot)
{
    QSet<QString> files;
    const QDir root(strRoot);
    QDirIterator it(strRoot, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.insert(root.relativeFilePath(it.next()));
    return files;
}

QByteArray ReadAll(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool IsElf(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArray("\x7f"
                                                                        "ELF");
}

// The process holding a write lock on strPath, as fcntl reports it; nullopt when none does.
std::optional<pid_t> LockHolderOf(const QString& strPath)
{
    const int nFd = ::open(QFile::encodeName(strPath).constData(), O_RDONLY | O_CLOEXEC);
    if (nFd < 0)
        return std::nullopt;
    struct flock lock
    {
    };
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const bool bAsked = ::fcntl(nFd, F_GETLK, &lock) == 0;
    ::close(nFd);
    if (!bAsked || lock.l_type == F_UNLCK)
        return std::nullopt;
    return lock.l_pid;
}

// The value of a key in the [Desktop Entry] group of a .desktop file.
QString DesktopValue(const QString& strPath, const QString& strKey)
{
    const QStringList lines = QString::fromUtf8(ReadAll(strPath)).split(QLatin1Char('\n'));
    bool bInGroup = false;
    for (const QString& strLine : lines)
    {
        if (strLine.startsWith(QLatin1Char('[')))
            bInGroup = strLine == QLatin1String("[Desktop Entry]");
        else if (bInGroup && strLine.startsWith(strKey + QLatin1Char('=')))
            return strLine.mid(strKey.size() + 1).trimmed();
    }
    return {};
}

} // namespace

class InstallTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_pInstall = std::make_unique<Install>();
        const QString strStaged = s_pInstall->dir.filePath(QStringLiteral("staged"));
        const ToolRun run = RunTool(QStringLiteral(LUMARCH_CMAKE_COMMAND),
                                    {QStringLiteral("--install"), QStringLiteral(LUMARCH_BUILD_DIR),
                                     QStringLiteral("--prefix"), strStaged});
        s_pInstall->strLog = run.strOutput;
        s_pInstall->bDone = run.nExit == 0 && QDir().rename(strStaged, Prefix());
    }
    static void TearDownTestSuite() { s_pInstall.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_pInstall && s_pInstall->dir.isValid());
        ASSERT_TRUE(s_pInstall->bDone) << "cmake --install failed:\n"
                                       << qPrintable(s_pInstall->strLog);
    }

public:
    // Paths of the installed tree.
    static QString Prefix() { return s_pInstall->dir.filePath(QStringLiteral("prefix")); }
    static QString Installed(const QString& strBelow)
    {
        return Prefix() + QLatin1Char('/') + strBelow;
    }
    static QString ProgramFolder()
    {
        return Installed(QStringLiteral(LUMARCH_INSTALL_PROGRAM_DIR));
    }
    static QString Launcher() { return Installed(QStringLiteral("bin/lumarch")); }
    static QString DesktopFile()
    {
        return Installed(QStringLiteral("share/applications/%1.desktop").arg(AppId()));
    }
    static QString Metainfo()
    {
        return Installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(AppId()));
    }

private:
    // One installed tree per test suite.
    struct Install
    {
        QTemporaryDir dir;
        QString strLog; // what cmake --install said
        bool bDone = false;
    };
    static inline std::unique_ptr<Install> s_pInstall;
};

TEST_F(InstallTest, ProgramFolderHoldsWhatTheBuildsProgramFolderHolds)
{
    // The build's own bookkeeping and the probe the passvane tests run stay in the build.
    QSet<QString> expected = FilesBelow(QStringLiteral(LUMARCH_PROGRAM_DIR));
    expected.remove(QStringLiteral("skin/.generated"));
    expected.remove(QStringLiteral("passvane-probe"));
    ASSERT_TRUE(expected.contains(QStringLiteral("Lumarch")));
    ASSERT_TRUE(expected.contains(QStringLiteral("resENU.so")));
    EXPECT_EQ(FilesBelow(ProgramFolder()), expected);

    for (const QString& strFile : expected)
    {
        const QString strSource = QStringLiteral(LUMARCH_PROGRAM_DIR "/") + strFile;
        const QString strCopy = ProgramFolder() + QLatin1Char('/') + strFile;
        // Data is copied as it is; binaries get their library path rewritten, and programs
        // stay programs (shared libraries may lose the execute bit, as Debian installs them).
        if (!IsElf(strSource))
        {
            EXPECT_EQ(ReadAll(strCopy), ReadAll(strSource)) << qPrintable(strFile);
        }
        else if (!strFile.endsWith(QLatin1String(".so")))
        {
            EXPECT_TRUE(QFileInfo(strCopy).isExecutable()) << qPrintable(strFile);
        }
    }
}

TEST_F(InstallTest, LauncherOnPathStartsTheProgramOfTheProgramFolder)
{
    const QFileInfo launcher(Launcher());
    ASSERT_TRUE(launcher.exists());
    EXPECT_TRUE(launcher.isExecutable());
    // Found after the move: the link is relative.
    EXPECT_EQ(launcher.canonicalFilePath(),
              QFileInfo(ProgramFolder() + QStringLiteral("/Lumarch")).canonicalFilePath());
}

TEST_F(InstallTest, BinariesFindTheirLibrariesBesideThemselves)
{
    if (!HasTool("readelf"))
        GTEST_SKIP() << "readelf (binutils) is not installed";
    const QRegularExpression runpath(
        QStringLiteral("R(UN)?PATH\\)\\s+Library r(un)?path: \\[(.*)\\]"));
    for (const QString& strFile : FilesBelow(ProgramFolder()))
    {
        const QString strPath = ProgramFolder() + QLatin1Char('/') + strFile;
        if (!IsElf(strPath))
            continue;
        const ToolRun run = RunTool(QStringLiteral("readelf"), {QStringLiteral("-d"), strPath});
        ASSERT_EQ(run.nExit, 0) << qPrintable(run.strOutput);
        const QRegularExpressionMatch match = runpath.match(run.strOutput);
        // Nothing of the build folder; where a library path is needed it is $ORIGIN.
        EXPECT_FALSE(run.strOutput.contains(QStringLiteral(LUMARCH_BUILD_DIR)))
            << qPrintable(strFile);
        if (match.hasMatch())
        {
            EXPECT_EQ(match.captured(3), QStringLiteral("$ORIGIN")) << qPrintable(strFile);
        }
        else
        {
            EXPECT_FALSE(run.strOutput.contains(QStringLiteral("[libglazery.so]")) ||
                         run.strOutput.contains(QStringLiteral("[liblumarch_framework.so]")))
                << qPrintable(strFile) << " needs the program's libraries but has no path to them";
        }
    }
}

TEST_F(InstallTest, IconSetHoldsTheLogoAtEverySize)
{
    for (const int nSize : {16, 22, 24, 32, 48, 64, 128, 256})
    {
        SCOPED_TRACE(nSize);
        const QImage icon(Installed(
            QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(nSize).arg(AppId())));
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.size(), QSize(nSize, nSize));
        EXPECT_TRUE(icon.hasAlphaChannel());
        // Drawn, not blank: the disc's face is opaque and a corner is clear.
        EXPECT_EQ(qAlpha(icon.pixel(nSize * 42 / 100, nSize / 5)), 255);
        EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
    }
}

TEST_F(InstallTest, DesktopEntryStartsTheLauncherWithTheInstalledIcon)
{
    const QString strExec = DesktopValue(DesktopFile(), QStringLiteral("Exec"));
    ASSERT_FALSE(strExec.isEmpty());
    EXPECT_EQ(Installed(QStringLiteral("bin/") + strExec.section(QLatin1Char(' '), 0, 0)),
              Launcher());
    EXPECT_EQ(DesktopValue(DesktopFile(), QStringLiteral("TryExec")), strExec);
    EXPECT_EQ(DesktopValue(DesktopFile(), QStringLiteral("Icon")), AppId());
    EXPECT_EQ(DesktopValue(DesktopFile(), QStringLiteral("Name")), QStringLiteral("Lumarch"));
}

TEST_F(InstallTest, MetainfoDescribesThisDesktopEntryAndVersion)
{
    QFile file(Metainfo());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString strId, strLaunchable, strBinary, strVersion;
    while (!xml.atEnd())
    {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("release") && strVersion.isEmpty())
            strVersion = xml.attributes().value(QLatin1String("version")).toString();
        else if (name == QLatin1String("id"))
            strId = xml.readElementText();
        else if (name == QLatin1String("launchable"))
            strLaunchable = xml.readElementText();
        else if (name == QLatin1String("binary"))
            strBinary = xml.readElementText();
    }
    ASSERT_FALSE(xml.hasError()) << qPrintable(xml.errorString());
    EXPECT_EQ(strId, AppId());
    EXPECT_EQ(strLaunchable, QFileInfo(DesktopFile()).fileName());
    EXPECT_EQ(strBinary, QFileInfo(Launcher()).fileName());
    EXPECT_EQ(strVersion, QStringLiteral(LUMARCH_VERSION));
}

// The freedesktop validators, where they are installed (scripts/install-deps installs both). Any
// remark at all fails, so that hints do not pile up unseen.
struct ValidatorCase
{
    const char* pszName;
    const char* pszTool;
    QStringList args;
    QString (*pfnFile)();
};

class InstallValidatorTest : public InstallTest, public ::testing::WithParamInterface<ValidatorCase>
{
};

TEST_P(InstallValidatorTest, AcceptsTheInstalledFile)
{
    const ValidatorCase& row = GetParam();
    if (!HasTool(row.pszTool))
        GTEST_SKIP() << row.pszTool << " is not installed (scripts/install-deps installs it)";
    const ToolRun run = RunTool(QLatin1String(row.pszTool), row.args + QStringList{row.pfnFile()});
    ASSERT_TRUE(run.bStarted);
    EXPECT_EQ(run.nExit, 0) << qPrintable(run.strOutput);
    // appstreamcli notes that an .example domain may not be one; the id is the About box's site.
    QString strOutput = run.strOutput;
    strOutput.remove(QRegularExpression(QStringLiteral("^I: \\S+ cid-maybe-not-rdns .*\\n"),
                                        QRegularExpression::MultilineOption));
    strOutput.remove(QRegularExpression(QStringLiteral("\\s*✔ Validation was successful.*\\s*")));
    EXPECT_EQ(strOutput.trimmed(), QString()) << qPrintable(run.strOutput);
}

INSTANTIATE_TEST_SUITE_P(
    Validators, InstallValidatorTest,
    ::testing::Values(
        ValidatorCase{"DesktopFile", "desktop-file-validate", {}, &InstallTest::DesktopFile},
        ValidatorCase{"Metainfo",
                      "appstreamcli",
                      {QStringLiteral("validate"), QStringLiteral("--no-net")},
                      &InstallTest::Metainfo}),
    [](const ::testing::TestParamInfo<ValidatorCase>& info) { return info.param.pszName; });

TEST_F(InstallTest, InstalledProgramComesUpFromItsLauncherAndEndsOnSigterm)
{
    // One Lumarch per computer: a running one would answer this start with its message.
    const QString strLock = QStringLiteral("/tmp/Lumarch.lock");
    if (const std::optional<pid_t> holder = LockHolderOf(strLock))
        GTEST_SKIP() << "another Lumarch (process " << *holder << ") is running";

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* pszName : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                "LUMARCH_EMULATED_WRITERS", "LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        env.remove(QLatin1String(pszName));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // In a thread sanitizer build the program runs without the suppressions of Qt's own threads
    // that the window tests carry; their races are checked there, this start is not about them.
    env.insert(QStringLiteral("TSAN_OPTIONS"),
               env.value(QStringLiteral("TSAN_OPTIONS")) + QStringLiteral(" report_bugs=0"));
    const QSet<QString> installed = FilesBelow(Prefix());

    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(home.path());
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(Launcher(), {});
    ASSERT_TRUE(program.waitForStarted());

    // The main window ends its set-up by starting the update check, which says in the log that
    // the shipped config.ini names no server: once that is there, the window is up. Sanitizer
    // builds start slowly, hence the long wait.
    QByteArray log;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!log.contains("ChkUdSilentLink") && program.state() == QProcess::Running &&
           std::chrono::steady_clock::now() < deadline)
    {
        program.waitForReadyRead(200);
        log += program.readAll();
    }
    ASSERT_TRUE(log.contains("ChkUdSilentLink")) << "no main window; the program said:\n"
                                                 << log.constData();
    // It holds the single-instance lock and stays up.
    EXPECT_EQ(LockHolderOf(strLock), std::optional<pid_t>(static_cast<pid_t>(program.processId())));
    EXPECT_FALSE(program.waitForFinished(1000)) << log.constData();

    program.terminate();
    ASSERT_TRUE(program.waitForFinished(10000)) << "still running after SIGTERM";
    log += program.readAll();
    // Ended by the signal itself or by a clean exit; a crash on the way out is neither.
    const bool bBySignal =
        program.exitStatus() == QProcess::CrashExit && program.exitCode() == SIGTERM;
    const bool bExited = program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0;
    EXPECT_TRUE(bBySignal || bExited)
        << "exit status " << program.exitStatus() << ", code " << program.exitCode() << "\n"
        << log.constData();
    EXPECT_EQ(LockHolderOf(strLock), std::nullopt);
    // The program wrote nothing into its installed folders, which a user cannot write to.
    EXPECT_EQ(FilesBelow(Prefix()), installed);
}
