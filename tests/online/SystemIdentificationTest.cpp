// The installation identifier from the installer's machine settings, and the 64-bit question.
// The system name table is os::GetSystemName's (tests/os/OsVersionTest.cpp).

#include "SystemIdentification.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

class InstallationIdTest : public ::testing::Test
{
protected:
    // The system-wide settings path is moved into the temporary folder before anything reads it,
    // because QSettings::setPath affects only QSettings objects created afterwards. Without it the
    // results would depend on the settings of the machine that runs the test.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, m_dir.path());
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("Zel Corporation"))));
    }
    void WriteMachineSettings(const QByteArray& content)
    {
        QFile file(m_dir.filePath(QStringLiteral("Zel Corporation/Lumarch.conf")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    QTemporaryDir m_dir;
};

TEST_F(InstallationIdTest, ReadsTheInstallersValue)
{
    WriteMachineSettings("[General]\nIdentification={6B29FC40-CA47-1067-B31D-00DD010662DA}\n");
    EXPECT_EQ(GetInstallationId(), QStringLiteral("{6B29FC40-CA47-1067-B31D-00DD010662DA}"));
}

TEST_F(InstallationIdTest, MissingValueOrFileGivesAnEmptyId)
{
    // The folder exists here but the file does not. The second read finds the file and its General
    // section, but no Identification key in it.
    EXPECT_EQ(GetInstallationId(), QString());
    WriteMachineSettings("[General]\nOther=1\n");
    EXPECT_EQ(GetInstallationId(), QString());
}

TEST(IsWow64Test, A32BitProcessOnA64BitKernel)
{
    // Two conditions must hold together: a 32-bit process and a 64-bit machine name. i686 and
    // armv7l fail the second, the 64-bit process on x86_64 fails the first.
    EXPECT_TRUE(IsWow64For(32, QStringLiteral("x86_64")));
    EXPECT_TRUE(IsWow64For(32, QStringLiteral("aarch64")));
    EXPECT_FALSE(IsWow64For(32, QStringLiteral("i686")));
    EXPECT_FALSE(IsWow64For(32, QStringLiteral("armv7l")));
    EXPECT_FALSE(IsWow64For(64, QStringLiteral("x86_64")));
    // This test program is a native build.
    EXPECT_EQ(IsWow64(), sizeof(void*) == 4);
}

} // namespace
