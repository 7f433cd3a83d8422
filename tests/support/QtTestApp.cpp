#include "QtTestApp.h"

void QtTestApp::SetUp()
{
    // Started by hand, outside CTest, the program still needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int s_argc = 1;
    static char s_arg0[] = "lumarch_test";
    static char* s_argv[] = {s_arg0, nullptr};
    m_pApp = std::make_unique<QApplication>(s_argc, s_argv);
}

void QtTestApp::TearDown()
{
    m_pApp.reset();
}

namespace
{

// GoogleTest owns registered environments.
::testing::Environment* const s_pEnvironment = ::testing::AddGlobalTestEnvironment(new QtTestApp);

} // namespace
