// The QApplication every Glazery test executable runs in, and shared helpers.

#include "GlazeryTestApp.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace
{

// Creates the application when the test run starts rather than during static initialisation, and
// deletes it before static objects are destroyed.
class QtApplicationEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // QApplication keeps references to argc and argv, so they must live as long as it does;
        // locals would be gone after SetUp.
        static int s_argc = 1;
        static char s_arg0[] = "glazery_test";
        static char* s_argv[] = {s_arg0, nullptr};
        m_pApp = std::make_unique<QApplication>(s_argc, s_argv);
    }
    void TearDown() override { m_pApp.reset(); }

private:
    std::unique_ptr<QApplication> m_pApp;
};

// GoogleTest owns registered environments.
::testing::Environment* const s_pEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

} // namespace

namespace glazerytest
{

QString TestResourceModulePath()
{
    return QStringLiteral(GLAZERY_TEST_RES_MODULE);
}

// Each channel must be within the tolerance on its own, and alpha is ignored. With a tolerance of
// 4, red 10 matches 14 but not 15.
bool Near(const QColor& a, const QColor& b, int nTolerance)
{
    return std::abs(a.red() - b.red()) <= nTolerance &&
           std::abs(a.green() - b.green()) <= nTolerance &&
           std::abs(a.blue() - b.blue()) <= nTolerance;
}

QImage Grab(QWidget* pWidget)
{
    // One fixed format without alpha keeps pixel comparisons independent of what grab returns.
    return pWidget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace glazerytest
