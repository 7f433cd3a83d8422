/*
 * Checks what CSingleInstance::Acquire answers for a free lock, for one already held and for a
 * path it cannot use. Each test gets a temporary directory of its own, and the fixture pins the
 * umask so that file modes are predictable. Where a lock has to be taken already, a LockHolder
 * takes it first and a CSingleInstance then tries the same path. An optional lookup from pid to
 * user id lets a test choose whom the holder seems to belong to.
 */
#include "os/SingleInstance.h"
#include "FileMode.h"
#include "LockHolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace os;
using Result = CSingleInstance::Result;

namespace
{

class SingleInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_strPath = m_dir.filePath(QStringLiteral("Lumarch.lock"));
        // Under 022 a plain create with mode 0666 yields 0644, so finding 0666 proves that Acquire
        // widens the mode itself. The umask is process-wide, which is why TearDown puts the old
        // one back.
        m_nUmask = ::umask(022);
    }
    void TearDown() override { ::umask(m_nUmask); }

    QTemporaryDir m_dir;
    QString m_strPath;
    mode_t m_nUmask = 022;
};

TEST_F(SingleInstanceTest, FirstInstanceTakesTheLockAndEveryoneCanOpenTheFile)
{
    CSingleInstance instance(m_strPath);
    EXPECT_EQ(instance.Acquire(), Result::Acquired);
    EXPECT_TRUE(instance.IsHeld());
    EXPECT_EQ(ModeOf(m_strPath), 0666u);
    // The answer is kept.
    EXPECT_EQ(instance.Acquire(), Result::Acquired);
}

TEST_F(SingleInstanceTest, SecondInstanceOfTheSameUserIsAlreadyRunning)
{
    LockHolder first(m_strPath);
    ASSERT_TRUE(first.IsLocked());
    CSingleInstance second(m_strPath);
    EXPECT_EQ(second.Acquire(), Result::AlreadyRunning);
    EXPECT_FALSE(second.IsHeld());

    // The first instance keeps its lock: a third try sees it as well.
    EXPECT_EQ(CSingleInstance(m_strPath).Acquire(), Result::AlreadyRunning);
    // Once it ends, the next start runs.
    first.Release();
    CSingleInstance next(m_strPath);
    EXPECT_EQ(next.Acquire(), Result::Acquired);
}

TEST_F(SingleInstanceTest, LockOfAnotherUserOrAnUnseenHolder)
{
    LockHolder first(m_strPath);
    ASSERT_TRUE(first.IsLocked());
    pid_t asked = 0;
    CSingleInstance other(m_strPath,
                          [&asked](pid_t pid)
                          {
                              asked = pid;
                              // One above our own effective id can never equal it, so the holder
                              // looks like a different user.
                              return std::optional<uid_t>(::geteuid() + 1);
                          });
    EXPECT_EQ(other.Acquire(), Result::AnotherUser);
    EXPECT_EQ(asked, first.Pid());

    // A lookup without an answer counts as another user, not as our own.
    CSingleInstance unseen(m_strPath, [](pid_t) { return std::optional<uid_t>(); });
    EXPECT_EQ(unseen.Acquire(), Result::AnotherUser);
}

TEST_F(SingleInstanceTest, FileThatCannotBeOpenedIsAnotherUser)
{
    EXPECT_EQ(CSingleInstance(m_dir.filePath(QStringLiteral("missing/Lumarch.lock"))).Acquire(),
              Result::AnotherUser);

    ASSERT_TRUE(QDir().mkdir(m_strPath));
    EXPECT_EQ(CSingleInstance(m_strPath).Acquire(), Result::AnotherUser);
}

TEST_F(SingleInstanceTest, PlantedLinkIsNotFollowed)
{
    const QString strTarget = m_dir.filePath(QStringLiteral("precious"));
    {
        QFile file(strTarget);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("mine");
    }
    // Creation under umask 022 leaves group and others read access. With 0600, a widening to 0666
    // through the link would show below.
    ASSERT_EQ(::chmod(QFile::encodeName(strTarget).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(strTarget, m_strPath));

    CSingleInstance instance(m_strPath);
    EXPECT_EQ(instance.Acquire(), Result::AnotherUser);
    EXPECT_EQ(ModeOf(strTarget), 0600u);
}

} // namespace
