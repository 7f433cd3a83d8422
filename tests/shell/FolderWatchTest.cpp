/*
 * Tests FolderGainedMedia, which tells whether a folder holds a photo or video missing from a set
 * of known names, and CFolderWatch, which asks for a refill when the watched folder gains one. The
 * fixture hands the watch two callbacks, one returning m_known and one counting refills. Each
 * watch test arranges files and known names, triggers a look or a change on disk, and then
 * compares the counter.
 */
#include "FolderWatch.h"

#include "EventWait.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace
{

void Touch(const QString& strPath)
{
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << strPath.toStdString();
    file.write("x");
}

TEST(FolderGainedMediaTest, OnlyUnknownVisiblePhotosAndVideosCount)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::atomic_bool bCancel{false};
    EXPECT_FALSE(FolderGainedMedia(dir.path(), {}, bCancel));

    Touch(dir.filePath(QStringLiteral("notes.txt")));
    Touch(dir.filePath(QStringLiteral(".hidden.jpg")));
    // A directory named like a photo: the name alone must not make an entry count.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.jpg")));
    Touch(dir.filePath(QStringLiteral("known.JPG")));
    EXPECT_FALSE(FolderGainedMedia(dir.path(), {QStringLiteral("known.JPG")}, bCancel));
    // Names compare exactly, as the file system does.
    EXPECT_TRUE(FolderGainedMedia(dir.path(), {QStringLiteral("known.jpg")}, bCancel));

    Touch(dir.filePath(QStringLiteral("clip.mp4")));
    EXPECT_TRUE(FolderGainedMedia(dir.path(), {QStringLiteral("known.JPG")}, bCancel));
    const std::atomic_bool bCancelled{true};
    // clip.mp4 is still unknown here, so false can only come from the flag that was already set.
    EXPECT_FALSE(FolderGainedMedia(dir.path(), {QStringLiteral("known.JPG")}, bCancelled));
    EXPECT_FALSE(FolderGainedMedia(dir.filePath(QStringLiteral("missing")), {}, bCancel));
}

class FolderWatchTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QTemporaryDir m_dir;
    QSet<QString> m_known;
    int m_nRefills = 0;
    // Both callbacks reach into the fixture, so m_known and m_nRefills are declared before the
    // watch: they are constructed first and destroyed after it.
    CFolderWatch m_watch{[this] { return m_known; }, [this] { ++m_nRefills; }};
};

TEST_F(FolderWatchTest, APhotoCopiedIntoTheFolderRefillsWithoutATick)
{
    m_watch.Watch(m_dir.path());
    Touch(m_dir.filePath(QStringLiteral("a.jpg")));
    // The test makes no call to Look, so the refill has to come from the watch noticing the
    // change.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_nRefills == 1; }, 10000)) << m_nRefills;
}

TEST_F(FolderWatchTest, ALookFindsNewFilesOnlyAndKnownOnesRefillNothing)
{
    Touch(m_dir.filePath(QStringLiteral("a.jpg")));
    m_known = {QStringLiteral("a.jpg")};
    m_watch.Watch(m_dir.path());
    m_watch.Look();
    EXPECT_EVENTUALLY(!m_watch.IsLooking());
    // Delivers whatever is still queued, so that an unwanted refill would be counted before the
    // check for zero.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_nRefills, 0);

    // The same a.jpg becomes new once the known set is empty; the set is read through the
    // callback, so no new Watch is needed.
    m_known.clear();
    m_watch.Look();
    EXPECT_EVENTUALLY_EQ(m_nRefills, 1);
}

TEST_F(FolderWatchTest, AfterStopNothingIsReported)
{
    Touch(m_dir.filePath(QStringLiteral("a.jpg")));
    m_watch.Watch(m_dir.path());
    m_watch.Look();
    m_watch.Stop();
    EXPECT_FALSE(m_watch.IsLooking());
    Touch(m_dir.filePath(QStringLiteral("b.jpg")));
    m_watch.Look();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_nRefills, 0);
}

TEST_F(FolderWatchTest, ALookAtAnEarlierFolderReportsNothing)
{
    QTemporaryDir other;
    Touch(m_dir.filePath(QStringLiteral("a.jpg")));
    m_watch.Watch(m_dir.path());
    m_watch.Look();
    // a.jpg exists only in the first folder and the second is empty, so a refill could only come
    // from the outdated look.
    m_watch.Watch(other.path());
    EXPECT_EVENTUALLY(!m_watch.IsLooking());
    QCoreApplication::processEvents();
    EXPECT_EQ(m_nRefills, 0);
}

} // namespace
