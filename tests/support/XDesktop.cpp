#include "XDesktop.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

QString s_strSkipReason;

// The children end with the test program, even when it is killed or timed out: a server and a
// manager left behind would hold a display and a lock file each. The program may have threads
// by then, so the child makes no allocation before exec.
pid_t Spawn(const std::vector<QByteArray>& args, bool bQuiet, int nOutFd = -1)
{
    std::vector<char*> argv;
    for (const QByteArray& arg : args)
        argv.push_back(const_cast<char*>(arg.constData()));
    argv.push_back(nullptr);
    const pid_t pidParent = getpid();
    const pid_t pid = fork();
    if (pid == 0)
    {
        // SIGTERM, so that the server still takes its socket and lock file away.
        if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != pidParent)
            _exit(127);
        if (nOutFd >= 0)
            dup2(nOutFd, STDOUT_FILENO);
        if (bQuiet)
            if (const int fdNull = open("/dev/null", O_WRONLY); fdNull >= 0)
                dup2(fdNull, STDERR_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

void Stop(pid_t& pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

// The manager announces itself on the root window; asked before the application exists.
bool ManagerRunning()
{
    FILE* pPipe = popen("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null", "r");
    if (!pPipe)
        return false;
    char szLine[256] = {};
    const bool bRead = std::fgets(szLine, sizeof szLine, pPipe) != nullptr;
    pclose(pPipe);
    return bRead && std::strstr(szLine, "window id") != nullptr;
}

QSize& ScreenSize()
{
    static QSize s_sz(1920, 1080);
    return s_sz;
}

class XDesktop : public ::testing::Environment
{
public:
    void SetUp() override
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        if (const QString strMissing = MissingTools(); !strMissing.isEmpty())
            s_strSkipReason = QStringLiteral("no X desktop: %1 not installed (scripts/install-deps "
                                             "installs them)")
                                  .arg(strMissing);
        else if (!StartServer())
            s_strSkipReason = QStringLiteral("no X desktop: Xvfb or openbox did not start");
        static int s_argc = 1;
        static char s_arg0[] = "lumarch_test";
        static char* s_argv[] = {s_arg0, nullptr};
        m_pApp = std::make_unique<QApplication>(s_argc, s_argv);
    }

    void TearDown() override
    {
        m_pApp.reset();
        Stop(m_pidManager);
        Stop(m_pidServer);
    }

private:
    static QString MissingTools()
    {
        QStringList missing;
        for (const char* pszTool : {"Xvfb", "openbox", "xdotool", "xwininfo", "xprop"})
            if (QStandardPaths::findExecutable(QLatin1String(pszTool)).isEmpty())
                missing << QLatin1String(pszTool);
        return missing.join(QStringLiteral(", "));
    }

    bool StartServer()
    {
        // The server picks a free display and writes its number to the pipe.
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        const QByteArray fd = QByteArray::number(fds[1]);
        const QByteArray screen = QByteArray::number(ScreenSize().width()) + 'x' +
                                  QByteArray::number(ScreenSize().height()) + "x24";
        m_pidServer =
            Spawn({"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp"}, true);
        close(fds[1]);
        QByteArray display;
        char ch = 0;
        while (read(fds[0], &ch, 1) == 1 && ch != '\n')
            display += ch;
        close(fds[0]);
        if (display.isEmpty())
            return false;
        qputenv("DISPLAY", ":" + display);
        m_pidManager = Spawn({"openbox", "--sm-disable"}, true);
        for (int i = 0; i < 100 && !ManagerRunning(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!ManagerRunning())
            return false;
        qputenv("QT_QPA_PLATFORM", "xcb");
        return true;
    }

    std::unique_ptr<QApplication> m_pApp;
    pid_t m_pidServer = -1;
    pid_t m_pidManager = -1;
};

// GoogleTest owns registered environments.
::testing::Environment* const s_pEnvironment = ::testing::AddGlobalTestEnvironment(new XDesktop);

} // namespace

namespace xdesktop
{

QString SkipReason()
{
    return s_strSkipReason;
}

void UseScreenSize(const QSize& sz)
{
    ScreenSize() = sz;
}

// Runs xdotool and waits for its end, with bEvents while the application goes on handling its
// events, as a window that starts a move or a resize on a press must see the press while the
// button is still down. Its end is taken with waitpid: QProcess at times missed the end of such a
// short run, and the wait ran into its time limit.
bool RunXdoTool(const QStringList& args, bool bEvents)
{
    std::vector<QByteArray> argv{"xdotool"};
    for (const QString& strArg : args)
        argv.push_back(strArg.toUtf8());
    const pid_t pid = Spawn(argv, false);
    if (pid < 0)
        return false;
    QElapsedTimer timer;
    timer.start();
    int nStatus = 0;
    while (waitpid(pid, &nStatus, WNOHANG) == 0)
    {
        if (timer.hasExpired(30000))
        {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            std::fprintf(stderr, "xdotool %s: no end after 30 s\n",
                         qPrintable(args.join(QLatin1Char(' '))));
            return false;
        }
        if (bEvents)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (bEvents)
        QCoreApplication::processEvents();
    return WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0;
}

bool XdoTool(const QStringList& args)
{
    return RunXdoTool(args, true);
}

// The pointer goes there and settles without --sync, which waits for ever when the pointer is
// already there.
bool DoubleClick(const QPoint& ptScreen)
{
    return XdoTool(QStringLiteral("mousemove %1 %2 sleep 0.2 click --repeat 2 --delay 80 1")
                       .arg(ptScreen.x())
                       .arg(ptScreen.y())
                       .split(QLatin1Char(' ')));
}

bool Drag(const QPoint& ptFrom, const QPoint& ptTo)
{
    // The window manager takes over the pointer on the press: pauses let it follow.
    const QPoint ptHalf = (ptFrom + ptTo) / 2;
    return XdoTool(QStringLiteral("mousemove %1 %2 sleep 0.2 mousedown 1 sleep 0.3 mousemove %3 "
                                  "%4 sleep 0.2 mousemove %5 %6 sleep 0.3 mouseup 1")
                       .arg(ptFrom.x())
                       .arg(ptFrom.y())
                       .arg(ptHalf.x())
                       .arg(ptHalf.y())
                       .arg(ptTo.x())
                       .arg(ptTo.y())
                       .split(QLatin1Char(' ')));
}

bool Key(const QString& strKeys)
{
    QStringList args{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80")};
    args << strKeys.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return XdoTool(args);
}

bool Type(const QString& strText)
{
    return XdoTool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
                    QStringLiteral("--"), strText});
}

// Without --sync, as a second click on the same point would wait for a motion that never comes
// (xdotool gives up after 15 s).
bool Click(const QPoint& ptScreen)
{
    return RunXdoTool({QStringLiteral("mousemove"), QString::number(ptScreen.x()),
                       QString::number(ptScreen.y()), QStringLiteral("sleep"),
                       QStringLiteral("0.2"), QStringLiteral("click"), QStringLiteral("1")},
                      false);
}

std::optional<QRect> ServerGeometry(const QWidget* pWidget)
{
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"),
                   {QStringLiteral("-id"), QString::number(pWidget->winId())});
    if (!xwininfo.waitForFinished(5000) || xwininfo.exitCode() != 0)
        return std::nullopt;
    const QString strInfo = QString::fromLocal8Bit(xwininfo.readAllStandardOutput());
    auto field = [&](const char* pszName) -> std::optional<int>
    {
        const QRegularExpressionMatch match =
            QRegularExpression(QLatin1String(pszName) + QStringLiteral(":\\s*(-?\\d+)"))
                .match(strInfo);
        if (!match.hasMatch())
            return std::nullopt;
        return match.captured(1).toInt();
    };
    const auto x = field("Absolute upper-left X");
    const auto y = field("Absolute upper-left Y");
    const auto w = field("Width");
    const auto h = field("Height");
    if (!x || !y || !w || !h)
        return std::nullopt;
    return QRect(*x, *y, *w, *h);
}

} // namespace xdesktop
