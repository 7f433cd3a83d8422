#include "media/MediaCache.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <latch>
#include <random>
#include <set>
#include <thread>

namespace
{

// A failed ASSERT leaves just this helper, and the calling test runs on. The file is closed on
// return, so its full size is visible to whatever reads it next.
void WriteFile(const QString& strPath, qsizetype nSize)
{
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(nSize, 'x'));
}

// The first entry is the access time and the second the modification time; both get the same whole
// second. Call it after writing, since a write sets the modification time anew.
void SetModified(const QString& strPath, qint64 nSecs)
{
    const timespec times[2] = {{nSecs, 0}, {nSecs, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(strPath).constData(), times, 0), 0);
}

} // namespace

TEST(MediaItem, StartsWithNothingLoaded)
{
    const MediaItem item(7, QStringLiteral("/pics/Trip/IMG_0001.JPG"), QString(), MEDIA_PHOTO);
    EXPECT_EQ(item.m_strName, QStringLiteral("IMG_0001.JPG"));
    EXPECT_EQ(item.m_nLargeWidth, -1);
    EXPECT_EQ(item.m_nLargeHeight, -1);
    EXPECT_EQ(item.m_nSmallWidth, -1);
    EXPECT_EQ(item.m_nSmallHeight, -1);
    EXPECT_EQ(item.m_nFormat, 0);
    EXPECT_EQ(item.m_nLoadMode, 1);
    EXPECT_FALSE(item.m_pLargePicture || item.m_pSmallPicture || item.m_pPlatformTemp ||
                 item.m_pPlatformPicture);
    EXPECT_EQ(item.m_nLoadFailed, 0);
    EXPECT_FALSE(item.m_bExifDate);
}

// Without a given name, an item is named by what follows the last slash, or by the whole path if
// there is none. Drives are the exception and keep their full path.
TEST(MediaItem, DefaultNames)
{
    const struct
    {
        const char* pszPath;
        INT nType;
        const char* pszName;
    } rows[] = {
        {"/home/anna/Pictures", MEDIA_FOLDER, "Pictures"},
        {"clip.mts", MEDIA_VIDEO, "clip.mts"},
        {"Time_Line_Year 2024", MEDIA_GROUP, "Time_Line_Year 2024"},
        {"/media/anna/STICK", MEDIA_DRIVE, "/media/anna/STICK"}, // a drive is named by itself
        {"/", MEDIA_DRIVE, "/"},
    };
    for (const auto& row : rows)
    {
        const MediaItem item(1, QString::fromUtf8(row.pszPath), QString(), row.nType);
        EXPECT_EQ(item.m_strName, QString::fromUtf8(row.pszName)) << row.pszPath;
    }
    // A name passed in wins over the one the path would give, here b.jpg.
    const MediaItem named(1, QStringLiteral("/a/b.jpg"), QStringLiteral("Given"), MEDIA_PHOTO);
    EXPECT_EQ(named.m_strName, QStringLiteral("Given"));
}

// The cache is declared after the folder and so is destroyed first, while the files its items
// refer to still exist.
class MediaCacheTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString Path(const char* pszName) const { return m_dir.filePath(QString::fromUtf8(pszName)); }

    QTemporaryDir m_dir;
    MediaCache m_cache;
};

TEST_F(MediaCacheTest, OneItemPerPathWithIdsFromOne)
{
    // No file is written in this test. Light and full creation share one table and one id counter,
    // so the two calls give ids 1 and 2.
    MediaItem* pFirst = m_cache.GetOrCreateLight(Path("a.jpg"), MEDIA_PHOTO);
    MediaItem* pSecond = m_cache.GetOrCreate(Path("b.jpg"), MEDIA_PHOTO);
    ASSERT_TRUE(pFirst && pSecond);
    EXPECT_EQ(pFirst->m_nId, 1);
    EXPECT_EQ(pSecond->m_nId, 2);

    // An existing item is returned whatever type the caller asks for, and costs no id.
    EXPECT_EQ(m_cache.GetOrCreate(Path("a.jpg"), MEDIA_VIDEO), pFirst);
    EXPECT_EQ(m_cache.GetOrCreateLight(Path("b.jpg"), MEDIA_PHOTO), pSecond);
    EXPECT_EQ(pFirst->m_nType, MEDIA_PHOTO);
    // Id 3 shows that the two calls above, which returned existing items, used up no number.
    EXPECT_EQ(m_cache.GetOrCreateLight(Path("c.jpg"), MEDIA_PHOTO)->m_nId, 3);
    EXPECT_EQ(m_cache.Count(), 3u);

    EXPECT_EQ(m_cache.FindById(1), pFirst);
    EXPECT_EQ(m_cache.FindById(2), pSecond);
    // Ids run from 1 to 3 here, so 0, -1 and 4 all lie just outside or below the table and must
    // give null.
    EXPECT_EQ(m_cache.FindById(0), nullptr);
    EXPECT_EQ(m_cache.FindById(-1), nullptr);
    EXPECT_EQ(m_cache.FindById(4), nullptr);

    // Looking up never creates.
    EXPECT_EQ(m_cache.Find(Path("a.jpg")), pFirst);
    EXPECT_EQ(m_cache.Find(Path("missing.jpg")), nullptr);
    EXPECT_EQ(m_cache.Count(), 3u);
}

// The id table grows as items come (past several of its reallocations here); ids stay in the
// order the items were made and each still finds its item.
TEST_F(MediaCacheTest, IdsFollowCreationOrderWhileTheTableGrows)
{
    constexpr int kItems = 5000;
    // These pointers are taken while the table is still growing and compared after it has stopped.
    // They stay equal only if growth moves the table's entries and never the items themselves.
    std::vector<MediaItem*> made;
    for (int i = 0; i < kItems; ++i)
        made.push_back(m_cache.GetOrCreateLight(Path("f") + QString::number(i), MEDIA_PHOTO));
    for (int i = 0; i < kItems; ++i)
    {
        ASSERT_TRUE(made[i]);
        ASSERT_EQ(made[i]->m_nId, i + 1);
        ASSERT_EQ(m_cache.FindById(i + 1), made[i]);
    }
    EXPECT_EQ(m_cache.FindById(kItems + 1), nullptr);
}

TEST_F(MediaCacheTest, PathsCompareExactly)
{
    // Names that differ only in case are two files on a case-sensitive file system, so folding
    // case here would merge them into one item.
    MediaItem* pUpper = m_cache.GetOrCreateLight(Path("IMG.JPG"), MEDIA_PHOTO);
    MediaItem* pLower = m_cache.GetOrCreateLight(Path("img.jpg"), MEDIA_PHOTO);
    EXPECT_NE(pUpper, pLower);
}

TEST_F(MediaCacheTest, FullItemReadsFileTimesAndSize)
{
    const QString strPath = Path("IMG_0001.JPG");
    WriteFile(strPath, 123457);
    const qint64 nSecs = 1623752430; // 2021-06-15 10:20:30 UTC
    // The time has to be set after WriteFile and before GetOrCreate, which reads it once for the
    // new item.
    SetModified(strPath, nSecs);

    MediaItem* pItem = m_cache.GetOrCreate(strPath, MEDIA_PHOTO);
    ASSERT_TRUE(pItem);
    EXPECT_EQ(pItem->m_nFileSize, 123457u);
    // The item holds local time, so the expected fields are converted the same way and the test
    // passes in any time zone. At UTC+2, for example, the hour is 12 rather than 10.
    const QDateTime local = QDateTime::fromSecsSinceEpoch(nSecs).toLocalTime();
    const SYSTEMTIME& st = pItem->m_stModified;
    EXPECT_EQ(st.wYear, local.date().year());
    EXPECT_EQ(st.wMonth, local.date().month());
    EXPECT_EQ(st.wDay, local.date().day());
    EXPECT_EQ(st.wHour, local.time().hour());
    EXPECT_EQ(st.wMinute, local.time().minute());
    EXPECT_EQ(st.wSecond, local.time().second());
    EXPECT_NE(pItem->m_stCreated.wYear, 0); // birth time, or the last write where none is kept
    EXPECT_EQ(pItem->m_nFormat, 0);         // a photo's code comes with its first load
    EXPECT_FALSE(pItem->m_bExifDate);
}

TEST_F(MediaCacheTest, LightItemLeavesTheFileAlone)
{
    const QString strPath = Path("big.jpg");
    WriteFile(strPath, 5000);
    MediaItem* pItem = m_cache.GetOrCreateLight(strPath, MEDIA_PHOTO);
    ASSERT_TRUE(pItem);
    // The file has 5000 bytes, so a size of 0 proves that it wasn't looked at.
    EXPECT_EQ(pItem->m_nFileSize, 0u);
    EXPECT_EQ(pItem->m_stModified.wYear, 0);
}

TEST_F(MediaCacheTest, VanishedFileStillGetsAnItem)
{
    // With no reader passed in, a missing file still yields an item, just with zero size and
    // times. That differs from the reader variant below, where a failed read yields none.
    MediaItem* pItem = m_cache.GetOrCreate(Path("gone.mts"), MEDIA_VIDEO);
    ASSERT_TRUE(pItem);
    EXPECT_EQ(pItem->m_nFileSize, 0u);
    EXPECT_EQ(pItem->m_stModified.wYear, 0);
}

// A listing's entry is read only when its item is new; one gone by then gets no item and no id.
TEST_F(MediaCacheTest, ReaderRunsOnlyForNewItems)
{
    int nReads = 0;
    // Stands for an entry that vanished after it was listed: returning false tells the cache to
    // drop the new item. The counter shows how often the cache asked.
    const auto Gone = [&](os::FindData&)
    {
        ++nReads;
        return false;
    };
    EXPECT_EQ(m_cache.GetOrCreate(Path("gone.jpg"), MEDIA_PHOTO, Gone), nullptr);
    EXPECT_EQ(m_cache.Count(), 0u);

    MediaItem* pItem = m_cache.GetOrCreate(Path("here.mts"), MEDIA_VIDEO,
                                           [&](os::FindData& fd)
                                           {
                                               ++nReads;
                                               // No here.mts exists on disk, so the size 4321 can
                                               // only have come from this reader.
                                               fd.nFileSizeLow = 4321;
                                               return true;
                                           });
    ASSERT_TRUE(pItem);
    // The failed attempt before took no number, so the first item that is really made gets id 1.
    EXPECT_EQ(pItem->m_nId, 1);
    EXPECT_EQ(pItem->m_nFileSize, 4321u);
    // Passing Gone again would give null if it were called. The existing item comes back instead,
    // and the count stays at 2: one failed read and one good one.
    EXPECT_EQ(m_cache.GetOrCreate(Path("here.mts"), MEDIA_VIDEO, Gone), pItem);
    EXPECT_EQ(nReads, 2);
}

TEST_F(MediaCacheTest, CreatorSetsVideoAndAudioFormat)
{
    // None of these files exist, so the codes come from the extension alone, in either case and
    // for light items as well. A photo stays at 0.
    EXPECT_EQ(m_cache.GetOrCreate(Path("clip.MTS"), MEDIA_VIDEO)->m_nFormat, 49);
    EXPECT_EQ(m_cache.GetOrCreateLight(Path("x.wmv"), MEDIA_VIDEO)->m_nFormat, 33);
    EXPECT_EQ(m_cache.GetOrCreate(Path("song.mp3"), MEDIA_AUDIO)->m_nFormat, 62);
    EXPECT_EQ(m_cache.GetOrCreate(Path("raw.cr2"), MEDIA_PHOTO)->m_nFormat, 0);
}

TEST_F(MediaCacheTest, RekeyMovesTheItem)
{
    MediaItem* pItem = m_cache.GetOrCreateLight(Path("old.jpg"), MEDIA_PHOTO);
    MediaItem* pOther = m_cache.GetOrCreateLight(Path("other.jpg"), MEDIA_PHOTO);
    ASSERT_TRUE(pItem && pOther);

    ASSERT_TRUE(m_cache.Rekey(Path("old.jpg"), Path("new.jpg")));
    EXPECT_EQ(m_cache.Find(Path("old.jpg")), nullptr);
    EXPECT_EQ(m_cache.Find(Path("new.jpg")), pItem);
    // Path and name must change together with the key, while the id keeps leading to the same
    // item.
    EXPECT_EQ(pItem->m_strPath, Path("new.jpg"));
    EXPECT_EQ(pItem->m_strName, QStringLiteral("new.jpg"));
    EXPECT_EQ(m_cache.FindById(pItem->m_nId), pItem);
    EXPECT_EQ(m_cache.Count(), 2u);

    // A taken path or a missing item changes nothing.
    EXPECT_FALSE(m_cache.Rekey(Path("new.jpg"), Path("other.jpg")));
    EXPECT_EQ(m_cache.Find(Path("new.jpg")), pItem);
    EXPECT_EQ(m_cache.Find(Path("other.jpg")), pOther);
    EXPECT_EQ(pOther->m_strPath, Path("other.jpg"));
    // The old key is gone after the first move, so there is nothing to rekey, and no item may
    // appear under the target path.
    EXPECT_FALSE(m_cache.Rekey(Path("old.jpg"), Path("third.jpg")));
    EXPECT_EQ(m_cache.Find(Path("third.jpg")), nullptr);

    // The old path is free again.
    MediaItem* pNew = m_cache.GetOrCreateLight(Path("old.jpg"), MEDIA_PHOTO);
    EXPECT_NE(pNew, pItem);
    // The first two items have ids 1 and 2, and neither the move nor the refused ones used a
    // number.
    EXPECT_EQ(pNew->m_nId, 3);
}

TEST_F(MediaCacheTest, SamePointerFromManyThreads)
{
    constexpr int kThreads = 8;
    constexpr int kPaths = 2000;
    std::vector<QString> paths;
    for (int i = 0; i < kPaths; ++i)
        paths.push_back(Path("f") + QString::number(i) + QStringLiteral(".jpg"));
    // One path has a real file and the rest are missing, so both kinds of full creation take part
    // in the race.
    WriteFile(paths[0], 10);

    // Sized up front, with one row per thread: each thread writes its own row alone, so no lock is
    // needed, and the rows are read after the joins.
    std::vector<std::vector<MediaItem*>> seen(kThreads, std::vector<MediaItem*>(kPaths));
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                std::vector<int> order(kPaths);
                for (int i = 0; i < kPaths; ++i)
                    order[i] = i;
                // Each thread's seed gives it its own order, so threads meet on a path at
                // different moments and take turns at being the one that creates it.
                std::shuffle(order.begin(), order.end(), std::mt19937(t));
                start.arrive_and_wait();
                for (int i : order)
                {
                    // Full and light creation and lookups race on the same paths.
                    seen[t][i] = (i + t) % 2 ? m_cache.GetOrCreate(paths[i], MEDIA_PHOTO)
                                             : m_cache.GetOrCreateLight(paths[i], MEDIA_PHOTO);
                    // An item must be reachable by its id as soon as its pointer is handed out,
                    // even while other threads add more.
                    EXPECT_EQ(m_cache.FindById(seen[t][i]->m_nId), seen[t][i]);
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();

    // As many distinct ids as paths, with smallest 1 and largest 2000, leave no room for a gap.
    std::set<INT> ids;
    for (int i = 0; i < kPaths; ++i)
    {
        for (int t = 1; t < kThreads; ++t)
            ASSERT_EQ(seen[t][i], seen[0][i]) << i;
        ASSERT_NE(seen[0][i], nullptr);
        EXPECT_EQ(seen[0][i]->m_strPath, paths[i]);
        ids.insert(seen[0][i]->m_nId);
    }
    EXPECT_EQ(m_cache.Count(), static_cast<size_t>(kPaths));
    // Ids stay dense: a thread that lost the race to make an item used up no id.
    ASSERT_EQ(ids.size(), static_cast<size_t>(kPaths));
    EXPECT_EQ(*ids.begin(), 1);
    EXPECT_EQ(*ids.rbegin(), kPaths);
}

TEST_F(MediaCacheTest, RekeyWhileOthersLookUp)
{
    MediaItem* pItem = m_cache.GetOrCreateLight(Path("a.jpg"), MEDIA_PHOTO);
    std::latch start(2);
    std::thread reader(
        [&]
        {
            start.arrive_and_wait();
            for (int i = 0; i < 2000; ++i)
            {
                MediaItem* pFound = m_cache.FindById(pItem->m_nId);
                ASSERT_EQ(pFound, pItem);
                // Rekey changes the name on the other thread, so it is read under the item's own
                // lock. The id needs no lock here, because Rekey leaves it alone.
                const std::lock_guard lock(pFound->m_csPicture);
                ASSERT_TRUE(pFound->m_strName == QStringLiteral("a.jpg") ||
                            pFound->m_strName == QStringLiteral("b.jpg"));
            }
        });
    start.arrive_and_wait();
    // Each pass moves the item to b.jpg and back, so the next pass finds it under a.jpg again, and
    // so does the check after the join.
    for (int i = 0; i < 500; ++i)
    {
        ASSERT_TRUE(m_cache.Rekey(Path("a.jpg"), Path("b.jpg")));
        ASSERT_TRUE(m_cache.Rekey(Path("b.jpg"), Path("a.jpg")));
    }
    reader.join();
    EXPECT_EQ(m_cache.Find(Path("a.jpg")), pItem);
}

TEST(MediaCacheInstance, ProcessWideCache)
{
    // The cache outlives this test and may hold items of others. A path in a fresh folder keeps
    // the entry new without relying on the cache being empty.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strPath = dir.filePath(QStringLiteral("shared.mp4"));
    MediaItem* pItem = GetOrCreate(strPath, MEDIA_VIDEO);
    ASSERT_TRUE(pItem);
    EXPECT_EQ(&MediaCache::Instance(), &MediaCache::Instance());
    EXPECT_EQ(MediaCache::Instance().Find(strPath), pItem);
    EXPECT_EQ(GetOrCreateLight(strPath, MEDIA_VIDEO), pItem);
    EXPECT_EQ(FindById(pItem->m_nId), pItem);
}
