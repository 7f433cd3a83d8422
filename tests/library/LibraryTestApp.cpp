// A QCoreApplication for the whole test program: Qt SQL loads its driver through it, and the
// library's answers arrive through its event loop.

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace
{

class LibraryTestApp : public ::testing::Environment
{
public:
    void SetUp() override
    {
        static int s_argc = 1;
        static char s_name[] = "library_test";
        static char* s_argv[] = {s_name, nullptr};
        m_app = std::make_unique<QCoreApplication>(s_argc, s_argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QCoreApplication> m_app;
};

const auto* const s_pEnvironment = ::testing::AddGlobalTestEnvironment(new LibraryTestApp);

} // namespace
