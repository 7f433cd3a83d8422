#include "media/FolderListingCache.h"

#include "media/MediaCache.h"
#include "media/MediaItem.h"
#include "media/MediaScan.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

namespace
{

void WriteFile(const QString& strPath)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(strPath).path()));
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << strPath.toStdString();
    file.write("x");
}

// A clock an hour ahead: every folder made by the test has settled, so listings are kept.
LONGLONG AnHourAhead()
{
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return (static_cast<LONGLONG>(ts.tv_sec) + 3600) * 1000000000LL + ts.tv_nsec;
}

QString Names(const FolderListing& listing)
{
    QStringList names;
    for (const FolderListing::Entry& entry : listing.entries)
        names << QStringLiteral("%1:%2").arg(entry.strName).arg(entry.nType);
    names.sort();
    return names.join(' ');
}

class FolderListingCacheTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString Path(const char* pszRelative) const
    {
        return m_dir.filePath(QString::fromUtf8(pszRelative));
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(FolderListingCacheTest, KeptWhileTheFolderIsUnchanged)
{
    WriteFile(Path("Trip/a.jpg"));
    WriteFile(Path("Trip/clip.mts"));
    WriteFile(Path("Trip/notes.txt"));
    WriteFile(Path("Trip/.hidden.jpg"));
    WriteFile(Path("Trip/Day1/b.jpg"));
    ASSERT_TRUE(QDir().mkpath(Path("Trip/.cache")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("Trip/pipe.jpg")).constData(), 0600), 0);

    FolderListingCache folders(AnHourAhead);
    const auto pFirst = folders.Get(Path("Trip"));
    ASSERT_TRUE(pFirst);
    EXPECT_EQ(Names(*pFirst), QStringLiteral("Day1:4 a.jpg:1 clip.mts:2"));
    EXPECT_TRUE(pFirst->bOwnMedia);
    EXPECT_EQ(folders.ListingsRead(), 1u);
    EXPECT_EQ(folders.Get(Path("Trip")), pFirst);
    EXPECT_EQ(folders.ListingsRead(), 1u);

    // Every change of the entries is seen: a new one, a rename, a removal, a change of kind.
    WriteFile(Path("Trip/c.png"));
    EXPECT_EQ(Names(*folders.Get(Path("Trip"))),
              QStringLiteral("Day1:4 a.jpg:1 c.png:1 clip.mts:2"));
    ASSERT_TRUE(QFile::rename(Path("Trip/notes.txt"), Path("Trip/notes.mp4")));
    EXPECT_EQ(Names(*folders.Get(Path("Trip"))),
              QStringLiteral("Day1:4 a.jpg:1 c.png:1 clip.mts:2 notes.mp4:2"));
    ASSERT_TRUE(QFile::remove(Path("Trip/a.jpg")));
    ASSERT_TRUE(QFile::remove(Path("Trip/c.png")));
    ASSERT_TRUE(QFile::remove(Path("Trip/clip.mts")));
    ASSERT_TRUE(QFile::remove(Path("Trip/notes.mp4")));
    const auto pNoMedia = folders.Get(Path("Trip"));
    EXPECT_EQ(Names(*pNoMedia), QStringLiteral("Day1:4"));
    EXPECT_FALSE(pNoMedia->bOwnMedia);
    ASSERT_TRUE(QDir(Path("Trip/Day1")).removeRecursively());
    WriteFile(Path("Trip/Day1")); // a file where the folder was
    EXPECT_EQ(Names(*folders.Get(Path("Trip"))), QString());
    EXPECT_EQ(folders.ListingsRead(), 5u);
    EXPECT_EQ(folders.Get(Path("Trip")), folders.Get(Path("Trip")));
    EXPECT_EQ(folders.ListingsRead(), 5u);

    // A folder removed and made again under the same path is another folder.
    ASSERT_TRUE(QDir(Path("Trip")).removeRecursively());
    EXPECT_EQ(folders.Get(Path("Trip")), nullptr);
    WriteFile(Path("Trip/new.jpg"));
    EXPECT_EQ(Names(*folders.Get(Path("Trip"))), QStringLiteral("new.jpg:1"));
    EXPECT_EQ(folders.Get(Path("Trip/new.jpg")), nullptr); // no folder
}

TEST_F(FolderListingCacheTest, RecentFoldersAndLinksAreListedEachTime)
{
    WriteFile(Path("Fresh/a.jpg"));
    WriteFile(Path("Linked/b.jpg"));
    ASSERT_EQ(::symlink("b.jpg", QFile::encodeName(Path("Linked/link.jpg")).constData()), 0);

    // The real clock: the folder changed a moment ago, within the same clock tick maybe.
    FolderListingCache fresh;
    ASSERT_TRUE(fresh.Get(Path("Fresh")));
    ASSERT_TRUE(fresh.Get(Path("Fresh")));
    EXPECT_EQ(fresh.ListingsRead(), 2u);

    // A link's target may change while the folder stays as it is.
    FolderListingCache linked(AnHourAhead);
    const auto pListing = linked.Get(Path("Linked"));
    ASSERT_TRUE(pListing);
    EXPECT_EQ(Names(*pListing), QStringLiteral("b.jpg:1 link.jpg:1"));
    ASSERT_TRUE(linked.Get(Path("Linked")));
    EXPECT_EQ(linked.ListingsRead(), 2u);
}

TEST_F(FolderListingCacheTest, UnreadableFolderIsNotKept)
{
    WriteFile(Path("Locked/a.jpg"));
    FolderListingCache folders(AnHourAhead);
    ASSERT_TRUE(folders.Get(Path("Locked")));
    ASSERT_EQ(::chmod(QFile::encodeName(Path("Locked")).constData(), 0), 0);
    const bool bRead = folders.Get(Path("Locked")) != nullptr;
    ::chmod(QFile::encodeName(Path("Locked")).constData(), 0700);
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads folders of mode 000";
    EXPECT_FALSE(bRead);
}

// Listings are kept per folder, never as a verdict on the whole tree below: a photo appearing or
// going three levels down changes what the folders above show, though their own entries stay.
TEST_F(FolderListingCacheTest, ScanSeesChangesDeepBelowKeptFolders)
{
    WriteFile(Path("Pics/Trip/One/Two/readme.txt"));
    WriteFile(Path("Pics/Other/c.mp4"));
    MediaCache cache(AnHourAhead);
    const auto ShownNames = [&]
    {
        std::vector<MediaItem*> items;
        ScanFolder(cache, Path("Pics"), items);
        QStringList names;
        for (const MediaItem* pItem : items)
            names << pItem->m_strName;
        names.sort();
        return names.join(' ');
    };
    EXPECT_EQ(ShownNames(), QStringLiteral("Other"));
    const size_t nListed = cache.Folders().ListingsRead();
    EXPECT_EQ(ShownNames(), QStringLiteral("Other"));
    EXPECT_EQ(cache.Folders().ListingsRead(), nListed); // nothing listed again

    WriteFile(Path("Pics/Trip/One/Two/photo.jpg"));
    EXPECT_EQ(ShownNames(), QStringLiteral("Other Trip"));
    EXPECT_EQ(cache.Folders().ListingsRead(), nListed + 1); // only the folder that changed
    ASSERT_TRUE(QFile::remove(Path("Pics/Trip/One/Two/photo.jpg")));
    EXPECT_EQ(ShownNames(), QStringLiteral("Other"));
}

TEST_F(FolderListingCacheTest, KeptListingsStayWithinTheBoundUsedLastKept)
{
    for (const char* pszFolder : {"F0", "F1", "F2", "F3"})
        WriteFile(m_dir.filePath(QString::fromLatin1(pszFolder) + QStringLiteral("/a.jpg")));
    size_t nOne = 0;
    {
        FolderListingCache sizing(AnHourAhead);
        const auto pListing = sizing.Get(Path("F0"));
        ASSERT_TRUE(pListing);
        nOne = FolderListingCache::ListingBytes(Path("F0"), *pListing);
        EXPECT_EQ(sizing.KeptBytes(), nOne);
    }

    // Room for three such listings.
    FolderListingCache folders(AnHourAhead, 3 * nOne);
    for (const char* pszFolder : {"F0", "F1", "F2", "F0"})
        ASSERT_TRUE(folders.Get(Path(pszFolder)));
    EXPECT_EQ(folders.ListingsRead(), 3u);
    // A fourth pushes out the one used longest ago: F1, since F0 was used again.
    ASSERT_TRUE(folders.Get(Path("F3")));
    EXPECT_EQ(folders.KeptCount(), 3u);
    EXPECT_LE(folders.KeptBytes(), 3 * nOne);
    for (const char* pszFolder : {"F0", "F2", "F3"})
        ASSERT_TRUE(folders.Get(Path(pszFolder)));
    EXPECT_EQ(folders.ListingsRead(), 4u);
    ASSERT_TRUE(folders.Get(Path("F1")));
    EXPECT_EQ(folders.ListingsRead(), 5u);
    EXPECT_EQ(folders.KeptCount(), 3u);

    // A listing larger than the whole bound is given but not kept, and pushes nothing out.
    for (int i = 0; i < 50; ++i)
        WriteFile(m_dir.filePath(QStringLiteral("Big/photo_%1.jpg").arg(i)));
    ASSERT_TRUE(folders.Get(Path("Big")));
    ASSERT_TRUE(folders.Get(Path("Big")));
    EXPECT_EQ(folders.ListingsRead(), 7u);
    EXPECT_EQ(folders.KeptCount(), 3u);

    // A folder that became unreadable gives back its room.
    ASSERT_TRUE(QDir(Path("F1")).removeRecursively());
    EXPECT_EQ(folders.Get(Path("F1")), nullptr);
    EXPECT_EQ(folders.KeptCount(), 2u);
    EXPECT_EQ(folders.KeptBytes(), 2 * nOne);
}
