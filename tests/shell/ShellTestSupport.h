#pragma once
// What every shell test executable shares: its QApplication (on the offscreen platform) and,
// under ThreadSanitizer, the suppression of what Qt's own uninstrumented threads do. Each test
// executable has one source file, so this is included once per executable.

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

#if defined(__SANITIZE_THREAD__)
// Qt paints and converts large images on its thread pool and hands the pieces over with its own
// locks, which ThreadSanitizer cannot see in the uninstrumented Qt libraries: their allocator
// calls would be reported as races. Our own code stays fully checked.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions()
{
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libQt6Widgets.so.6\n";
}
#endif

namespace shelltest
{

class QtApplicationEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        static int s_argc = 1;
        static char s_arg0[] = "shell_test";
        static char* s_argv[] = {s_arg0, nullptr};
        m_pApp = std::make_unique<QApplication>(s_argc, s_argv);
    }
    void TearDown() override { m_pApp.reset(); }

private:
    std::unique_ptr<QApplication> m_pApp;
};

// GoogleTest owns registered environments.
inline ::testing::Environment* const s_pEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

} // namespace shelltest
