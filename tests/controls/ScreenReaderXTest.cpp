// The program as a screen reader reads it: Lumarch itself runs on a real X desktop (Xvfb and
// openbox) with the accessibility bridge on, and ScreenReaderTree.py reads its tree through at-spi.
// The main window is a frame, not modal; the photo list is a list with one item per photo, named
// after it, that shows a click's selection and a tick; no button goes without a name.

#include "TempHome.h"
#include "XDesktop.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{

// A session bus of this run's own, torn down with it: the program and the reader find the
// accessibility bus through it, and the user's own session is left alone. The program starts
// itself again under dbus-run-session before anything else runs.
const char* const kOwnBusVariable = "LUMARCH_TEST_OWN_SESSION_BUS";
const bool s_bOwnBus = []
{
    if (qEnvironmentVariableIsSet(kOwnBusVariable))
        return true;
    const std::string strRun =
        QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")).toStdString();
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    const std::string strArgs((std::istreambuf_iterator<char>(cmdline)),
                              std::istreambuf_iterator<char>());
    char szSelf[4096] = {};
    const ssize_t nSelf = readlink("/proc/self/exe", szSelf, sizeof szSelf - 1);
    if (strRun.empty() || strArgs.empty() || nSelf <= 0)
        return false;
    std::vector<std::string> args{"dbus-run-session", "--", std::string(szSelf, nSelf)};
    for (size_t n = strArgs.find('\0') + 1; n < strArgs.size();)
    {
        const size_t nEnd = strArgs.find('\0', n);
        args.push_back(strArgs.substr(n, nEnd - n));
        n = nEnd + 1;
    }
    std::vector<char*> argv;
    for (std::string& strArg : args)
        argv.push_back(strArg.data());
    argv.push_back(nullptr);
    setenv(kOwnBusVariable, "1", 1);
    execv(strRun.c_str(), argv.data());
    unsetenv(kOwnBusVariable);
    return false;
}();

const QString kPython = QStringLiteral("/usr/bin/python3"); // where python3-pyatspi goes

struct A11Y_NODE
{
    int nParent = -1;
    QString strRole;
    QString strName;
    QStringList states;
    QRect rcScreen;
};

class ScreenReaderXTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const QString strReason = xdesktop::SkipReason(); !strReason.isEmpty())
            GTEST_SKIP() << strReason.toStdString();
        if (!s_bOwnBus)
            GTEST_SKIP() << "no session bus: dbus-run-session (dbus-daemon) did not start";
        if (QProcess::execute(kPython, {QStringLiteral("-c"), QStringLiteral("import pyatspi")}) !=
            0)
            GTEST_SKIP() << "python3-pyatspi is not installed (scripts/install-deps installs it)";
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(QDir(m_home.path()).mkpath(QStringLiteral("Pictures")));
        QImage photo(64, 48, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        for (const char* pszName : {"Snow.jpg", "Beach.jpg", "Harbour.jpg"})
            ASSERT_TRUE(photo.save(
                m_home.path() + QStringLiteral("/Pictures/") + QLatin1String(pszName), "JPEG"));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en_US"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
        // In a thread sanitizer build the program runs without the suppressions of Qt's and
        // D-Bus's own threads that the window tests carry; this start is about its tree.
        env.insert(QStringLiteral("TSAN_OPTIONS"),
                   env.value(QStringLiteral("TSAN_OPTIONS")) + QStringLiteral(" report_bugs=0"));
        m_program.setProcessEnvironment(env);
        m_program.setWorkingDirectory(QStringLiteral(LUMARCH_PROGRAM_DIR));
        m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_program.start(QStringLiteral(LUMARCH_PROGRAM_DIR "/Lumarch"), {});
        ASSERT_TRUE(m_program.waitForStarted(10000));
    }
    void TearDown() override
    {
        if (m_program.state() != QProcess::NotRunning)
        {
            m_program.terminate();
            if (!m_program.waitForFinished(10000))
            {
                m_program.kill();
                m_program.waitForFinished(5000);
            }
        }
    }

    // The program's tree as the reader gives it; empty while the program is not on the bus.
    std::vector<A11Y_NODE> ReadTree() const
    {
        QProcess reader;
        reader.start(kPython,
                     {QStringLiteral(LUMARCH_SOURCE_DIR "/tests/controls/ScreenReaderTree.py"),
                      QString::number(m_program.processId())});
        if (!reader.waitForFinished(60000) || reader.exitCode() != 0)
            return {};
        std::vector<A11Y_NODE> nodes;
        for (const QJsonValue& value :
             QJsonDocument::fromJson(reader.readAllStandardOutput()).array())
        {
            const QJsonObject node = value.toObject();
            A11Y_NODE a11y;
            a11y.nParent = node.value(QStringLiteral("parent")).toInt(-1);
            a11y.strRole = node.value(QStringLiteral("role")).toString();
            a11y.strName = node.value(QStringLiteral("name")).toString();
            for (const QJsonValue& state : node.value(QStringLiteral("states")).toArray())
                a11y.states << state.toString();
            const QJsonArray extents = node.value(QStringLiteral("extents")).toArray();
            if (extents.size() == 4)
                a11y.rcScreen = QRect(extents[0].toInt(), extents[1].toInt(), extents[2].toInt(),
                                      extents[3].toInt());
            nodes.push_back(std::move(a11y));
        }
        return nodes;
    }
    // The index of the first node of that role and name, -1 for none.
    static int Find(const std::vector<A11Y_NODE>& nodes, const QString& strRole,
                    const QString& strName)
    {
        for (size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i].strRole == strRole && nodes[i].strName == strName)
                return static_cast<int>(i);
        return -1;
    }
    static std::vector<int> ChildrenOf(const std::vector<A11Y_NODE>& nodes, int nParent)
    {
        std::vector<int> children;
        for (size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i].nParent == nParent)
                children.push_back(static_cast<int>(i));
        return children;
    }
    // The photo list's items, once the reader sees all three photos in it and fnReady holds.
    std::vector<A11Y_NODE>
    PhotoItems(const std::function<bool(const std::vector<A11Y_NODE>&)>& fnReady = {})
    {
        std::vector<A11Y_NODE> items;
        static_cast<void>(QTest::qWaitFor(
            [&]
            {
                m_tree = ReadTree();
                items.clear();
                const int nList = Find(m_tree, QStringLiteral("list"), QStringLiteral("Local"));
                for (const int nItem : nList >= 0 ? ChildrenOf(m_tree, nList) : std::vector<int>{})
                    items.push_back(m_tree[static_cast<size_t>(nItem)]);
                return items.size() == 3 && (!fnReady || fnReady(items));
            },
            // Generous: a sanitizer build of the program on a loaded machine takes long to start.
            120000));
        return items;
    }

    TempHome m_home;
    QProcess m_program;
    std::vector<A11Y_NODE> m_tree;
};

TEST_F(ScreenReaderXTest, TheWindowIsAFrameAndEveryPhotoAnItemOfItsList)
{
    std::vector<A11Y_NODE> items = PhotoItems();
    ASSERT_EQ(items.size(), 3u) << "the photo list shows no photos";
    QStringList names;
    for (const A11Y_NODE& item : items)
    {
        EXPECT_EQ(item.strRole, QStringLiteral("list item")) << item.strName.toStdString();
        EXPECT_TRUE(item.states.contains(QStringLiteral("selectable")));
        names << item.strName;
    }
    EXPECT_EQ(names, (QStringList{"Beach.jpg", "Harbour.jpg", "Snow.jpg"}));

    // The application's window: a frame, not a modal dialog.
    const std::vector<int> windows = ChildrenOf(m_tree, 0);
    ASSERT_EQ(windows.size(), 1u);
    const A11Y_NODE& window = m_tree[static_cast<size_t>(windows.front())];
    EXPECT_EQ(window.strRole, QStringLiteral("frame"));
    EXPECT_FALSE(window.states.contains(QStringLiteral("modal")));
    EXPECT_GE(Find(m_tree, QStringLiteral("list"), QStringLiteral("Disc")), 0);

    QStringList unnamed;
    for (const A11Y_NODE& node : m_tree)
        if (node.strRole.contains(QStringLiteral("button")) && node.strName.isEmpty())
            unnamed << node.strRole + QStringLiteral(" at ") +
                           QStringLiteral("%1,%2").arg(node.rcScreen.x()).arg(node.rcScreen.y());
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(QStringLiteral(", ")).toStdString();
    EXPECT_GE(Find(m_tree, QStringLiteral("push button"), QStringLiteral("Burn")), 0);

    // A click on Harbour's check box ticks it, then a click on Beach's tile selects that one
    // instead and gives the list the focus. The reader sees it all, on the items where the screen
    // shows them.
    const QRect rcHarbour = items[1].rcScreen;
    ASSERT_FALSE(rcHarbour.isEmpty());
    ASSERT_TRUE(xdesktop::Click(QPoint(rcHarbour.left() + 17, rcHarbour.bottom() - 7)));
    ASSERT_TRUE(xdesktop::Click(items[0].rcScreen.center()));
    items = PhotoItems(
        [](const std::vector<A11Y_NODE>& shown)
        {
            return shown[0].states.contains(QStringLiteral("selected")) &&
                   shown[0].states.contains(QStringLiteral("focused")) &&
                   shown[1].states.contains(QStringLiteral("checked"));
        });
    ASSERT_EQ(items.size(), 3u);
    EXPECT_TRUE(items[0].states.contains(QStringLiteral("selected")));
    EXPECT_TRUE(items[0].states.contains(QStringLiteral("focused")));
    EXPECT_FALSE(items[0].states.contains(QStringLiteral("checked")));
    EXPECT_TRUE(items[1].states.contains(QStringLiteral("checked")));
    EXPECT_FALSE(items[1].states.contains(QStringLiteral("selected")));
    EXPECT_FALSE(items[2].states.contains(QStringLiteral("selected")));
    EXPECT_FALSE(items[2].states.contains(QStringLiteral("checked")));
}

} // namespace
