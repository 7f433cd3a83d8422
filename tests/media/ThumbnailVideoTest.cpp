/*
 * Makes small pictures from video files on disk and checks what is then stored in the item. Each
 * test writes a generated AVI or a run of junk bytes into a temporary directory and wraps the path
 * in a MediaItem. The outcome is read from return codes, from the item's own fields and through
 * GetPicture. Success and failure are both remembered in the item, so the order of calls within a
 * test matters.
 */
#include "media/MediaItem.h"
#include "media/PictureLoader.h"
#include "media/TimelineIndex.h"
#include "support/VideoFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

class VideoPictureTest : public ::testing::Test
{
protected:
    // An existing file of the same name is overwritten, which one test uses to swap junk for a
    // real clip. The file closes on return, so the bytes are on disk before anyone opens the path.
    QString Write(const char* pszName, const QByteArray& bytes)
    {
        const QString strPath = m_dir.filePath(QString::fromUtf8(pszName));
        QFile file(strPath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return strPath;
    }
    static std::unique_ptr<MediaItem> Video(const QString& strPath)
    {
        return std::make_unique<MediaItem>(1, strPath, QString(), MEDIA_VIDEO);
    }

    QTemporaryDir m_dir;
};

TEST_F(VideoPictureTest, FrameAtTenPercentFittedInto320x240)
{
    // 100 frames at 10 per second: 10 % is one second in, frame 10.
    auto pItem = Video(Write("clip.avi", fixture::MakeAvi(64, 48, 100, 10)));
    ASSERT_EQ(MakeVideoPicture(*pItem), kLoadOk);
    INT nKind = 0;
    const QImage picture = GetPicture(*pItem, &nKind);
    EXPECT_EQ(nKind, kPictureSmall);
    // 64x48 has the same 4:3 shape as the box, so a factor of 5 fills it in both directions.
    ASSERT_EQ(picture.size(), QSize(320, 240));
    EXPECT_EQ(picture.format(), QImage::Format_RGB888);
    EXPECT_EQ(pItem->m_nSmallWidth, 320);
    EXPECT_EQ(pItem->m_nSmallHeight, 240);
    const QRgb c = picture.pixel(160, 120);
    const QRgb expected = fixture::AviFrameColour(10);
    EXPECT_NEAR(qRed(c), qRed(expected), 3);
    EXPECT_NEAR(qGreen(c), qGreen(expected), 3);
    EXPECT_NEAR(qBlue(c), qBlue(expected), 3);
    // A video is no photo picture, and a second call does not extract again.
    EXPECT_FALSE(HasPhotoPicture(*pItem));
    // The address is compared because a second extraction would give equal pixels too.
    const QImage* pPicture = pItem->m_pSmallPicture.get();
    EXPECT_EQ(MakeVideoPicture(*pItem), kLoadOk);
    EXPECT_EQ(pItem->m_pSmallPicture.get(), pPicture);
}

TEST_F(VideoPictureTest, PortraitVideoFitsTheBoxHeight)
{
    auto pItem = Video(Write("portrait.avi", fixture::MakeAvi(48, 64, 20, 10)));
    ASSERT_EQ(MakeVideoPicture(*pItem), kLoadOk);
    // Height is the limit: 240 / 64 = 3.75, and 48 x 3.75 = 180.
    EXPECT_EQ(pItem->m_pSmallPicture->size(), QSize(180, 240));
}

TEST_F(VideoPictureTest, VideoWithoutPictureKeepsThePlaceholder)
{
    auto pItem = Video(Write("broken.mts", QByteArray(20000, '\x47')));
    EXPECT_EQ(MakeVideoPicture(*pItem), kLoadFailed);
    EXPECT_EQ(pItem->m_nLoadFailed, 1);
    INT nKind = 0;
    EXPECT_TRUE(GetPicture(*pItem, &nKind).isNull());
    EXPECT_EQ(nKind, kPictureNone);
    // Not asked again during the run, even when the tile is drawn again.
    Write("broken.mts", fixture::MakeAvi(64, 48, 20, 10));
    // The path now holds a proper clip, so this failure comes from the mark in the item and not
    // from the content.
    EXPECT_EQ(MakeVideoPicture(*pItem), kLoadFailed);
    EXPECT_FALSE(PrepareItem(*pItem, 1, nullptr));
}

TEST_F(VideoPictureTest, OnlyVideosAndPreparedTilesCollectDates)
{
    MediaItem photo(1, m_dir.filePath("a.jpg"), QString(), MEDIA_PHOTO);
    // The file a.jpg is not created here; the item's type alone decides.
    EXPECT_EQ(MakeVideoPicture(photo), kNotAPhoto);

    auto pItem = Video(Write("clip.avi", fixture::MakeAvi(64, 48, 20, 10)));
    // The third field is the day of the week, so this is 5 March 2016, 10:00.
    pItem->m_stModified = {2016, 3, 0, 5, 10, 0, 0, 0};
    TimelineIndex timeline;
    EXPECT_TRUE(PrepareItem(*pItem, 0, &timeline));
    EXPECT_TRUE(pItem->m_pSmallPicture);
    EXPECT_EQ(timeline.GetYearKeys(), QStringList{QStringLiteral("2016")});
    // A folder has no picture and no date.
    MediaItem folder(2, m_dir.path(), QString(), MEDIA_FOLDER);
    TimelineIndex empty;
    EXPECT_FALSE(PrepareItem(folder, 0, &empty));
    EXPECT_TRUE(empty.IsEmpty());
}

} // namespace
