#pragma once
// What every shell test executable shares: its QApplication (on the offscreen platform). Each
// test executable has one source file, so this is included once per executable.

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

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
