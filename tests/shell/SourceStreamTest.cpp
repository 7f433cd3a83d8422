// Listing a big folder as it is made: the listing's entries sorted before their items exist come
// out in the order the made collection would be sorted into, the scan hands its items over in
// batches that add up to the whole folder, and the pane's fill takes further records while it
// runs and ends only after the last of them.

#include "PaneFill.h"
#include "PaneSort.h"
#include "SourceCollect.h"
#include "media/MediaCache.h"
#include "media/MediaScan.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

namespace
{

QStringList Names(const std::vector<MediaItem*>& items)
{
    QStringList names;
    for (const MediaItem* pItem : items)
        names << pItem->m_strName;
    return names;
}

TEST(SourceStreamTest, EntriesSortedBeforeTheirItemsAreMadeComeOutAsTheSortedCollection)
{
    // Names that differ only in case keep the listing's order, folders lead, photos before
    // videos where the name sort does not decide.
    const QStringList stems = {"a",        "A", "b",     "B trip", "holiday", "Holiday", "IMG_0001",
                               "img_0001", "z", "Zebra", "2019",   "_x",      "ä"};
    const QStringList kinds = {".jpg", ".mp4", ""};
    QRandomGenerator random(7);
    for (int nRound = 0; nRound < 20; ++nRound)
    {
        std::vector<QString> names;
        std::vector<INT> types;
        for (int i = 0; i < 40; ++i)
        {
            const QString strKind = kinds[random.bounded(kinds.size())];
            names.push_back(stems[random.bounded(stems.size())] + strKind + QString::number(i % 3));
            types.push_back(strKind == ".jpg"   ? MEDIA_PHOTO
                            : strKind == ".mp4" ? MEDIA_VIDEO
                                                : MEDIA_FOLDER);
        }
        std::vector<SCAN_ENTRY> entries;
        std::vector<MediaItem*> items;
        for (size_t i = 0; i < names.size(); ++i)
        {
            entries.push_back({&names[i], types[i]});
            MediaItem* pItem = GetOrCreateLight(
                QStringLiteral("/source-stream/%1/%2").arg(nRound).arg(i), types[i]);
            pItem->m_strName = names[i];
            items.push_back(pItem);
        }
        for (const PANE_SORT& sort : {InitialSourceSort(true), InitialSourceSort(false)})
        {
            std::vector<MediaItem*> sorted = items;
            OrderByKind(sorted);
            SortSourceItems(sorted, sort);
            std::vector<SCAN_ENTRY> ordered = entries;
            SortScanEntries(ordered, sort);
            QStringList fromEntries;
            for (const SCAN_ENTRY& entry : ordered)
                fromEntries << *entry.pName;
            ASSERT_EQ(fromEntries, Names(sorted)) << "round " << nRound << " key " << sort.nKey;
        }
    }
}

TEST(SourceStreamTest, TheScanHandsOverBatchesThatAddUpToTheWholeFolderInOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (int i = 0; i < 300; ++i)
    {
        QFile file(dir.filePath(QStringLiteral("p%1.jpg").arg(299 - i, 3, 10, QLatin1Char('0'))));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    MediaCache cache;
    std::vector<size_t> sizes;
    QStringList names;
    StreamSourceItems(dir.path(), InitialSourceSort(true), std::atomic_bool(false), nullptr,
                      [&](std::vector<MediaItem*>&& batch)
                      {
                          sizes.push_back(batch.size());
                          names << Names(batch);
                      });
    ASSERT_FALSE(sizes.empty());
    // A screenful first, whatever the folder holds.
    EXPECT_EQ(sizes.front(), 64u);
    ASSERT_EQ(names.size(), 300);
    QStringList sorted = names;
    sorted.sort();
    EXPECT_EQ(names, sorted);

    // Cancelled: what was made is handed over, nothing after.
    std::atomic_bool bCancel{false};
    size_t nGot = 0;
    ScanFolderInBatches(
        cache, dir.path(), nullptr,
        [&](std::vector<MediaItem*>&& batch)
        {
            nGot += batch.size();
            bCancel = true;
        },
        10, 1000, &bCancel);
    EXPECT_EQ(nGot, 10u);
}

TEST(SourceStreamTest, AFillWithMoreToComeWaitsForItAndEndsAfterTheLastRecords)
{
    auto records = [](int nFirst, int nCount)
    {
        std::vector<PANE_RECORD> out;
        for (int i = nFirst; i < nFirst + nCount; ++i)
        {
            PANE_RECORD record;
            record.strKey = QString::number(i);
            out.push_back(std::move(record));
        }
        return out;
    };
    CPaneFill fill;
    QStringList inserted;
    int nDone = 0;
    bool bCompleted = false;
    fill.Start(
        records(0, 3), [&](const PANE_RECORD& record) { inserted << record.strKey; },
        [&](bool bOk)
        {
            ++nDone;
            bCompleted = bOk;
        },
        true);
    QTest::qWait(50);
    EXPECT_EQ(inserted, (QStringList{"0", "1", "2"}));
    EXPECT_TRUE(fill.IsRunning());
    EXPECT_EQ(nDone, 0);
    fill.Append(records(3, 2), true);
    QTest::qWait(50);
    EXPECT_EQ(inserted.size(), 5);
    EXPECT_EQ(nDone, 0);
    fill.Append(records(5, 1), false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return nDone == 1; }, 2000));
    EXPECT_TRUE(bCompleted);
    EXPECT_EQ(inserted, (QStringList{"0", "1", "2", "3", "4", "5"}));
    // Stopped while waiting: done once, not completed; a late batch is dropped.
    inserted.clear();
    nDone = 0;
    fill.Start(
        records(0, 1), [&](const PANE_RECORD& record) { inserted << record.strKey; },
        [&](bool bOk)
        {
            ++nDone;
            bCompleted = bOk;
        },
        true);
    fill.Stop();
    fill.Append(records(1, 1), false);
    QTest::qWait(20);
    EXPECT_EQ(nDone, 1);
    EXPECT_FALSE(bCompleted);
    EXPECT_EQ(inserted, QStringList{"0"});
}

} // namespace
