#include "media/MediaItem.h"
#include "media/PictureLoader.h"
#include "media/TimelineIndex.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

void Put32(QByteArray& bytes, quint32 n)
{
    char c[4];
    qToLittleEndian(n, c);
    bytes.append(c, 4);
}

void Put16(QByteArray& bytes, quint16 n)
{
    char c[2];
    qToLittleEndian(n, c);
    bytes.append(c, 2);
}

QByteArray Chunk(const char* pszId, const QByteArray& data)
{
    QByteArray chunk(pszId, 4);
    Put32(chunk, static_cast<quint32>(data.size()));
    chunk += data;
    if (data.size() & 1)
        chunk += '\0';
    return chunk;
}

QByteArray List(const char* pszType, const QByteArray& data)
{
    return Chunk("LIST", QByteArray(pszType, 4) + data);
}

// The colour of frame i of the test videos.
QRgb FrameColour(int i)
{
    return qRgb(i * 2, 255 - i * 2, 128);
}

// An AVI of uncompressed 24-bit frames, each one solid colour: written here, so the test needs
// no encoder, and decoded by libavformat's own demuxer and raw video decoder.
QByteArray MakeAvi(int w, int h, int nFrames, int nFps)
{
    const quint32 nFrameBytes = static_cast<quint32>(w * h * 3);
    QByteArray avih;
    for (quint32 n :
         {1000000u / nFps, nFrameBytes * nFps, 0u, 0x10u, static_cast<quint32>(nFrames), 0u, 1u,
          nFrameBytes, static_cast<quint32>(w), static_cast<quint32>(h), 0u, 0u, 0u, 0u})
        Put32(avih, n);
    QByteArray strh("vids", 4);
    Put32(strh, 0); // handler
    Put32(strh, 0); // flags
    Put16(strh, 0);
    Put16(strh, 0);
    for (quint32 n : {0u, 1u, static_cast<quint32>(nFps), 0u, static_cast<quint32>(nFrames),
                      nFrameBytes, 0xFFFFFFFFu, 0u})
        Put32(strh, n);
    for (const int n : {0, 0, w, h})
        Put16(strh, static_cast<quint16>(n));
    QByteArray strf; // BITMAPINFOHEADER, BI_RGB
    Put32(strf, 40);
    Put32(strf, static_cast<quint32>(w));
    Put32(strf, static_cast<quint32>(h));
    Put16(strf, 1);
    Put16(strf, 24);
    for (quint32 n : {0u, nFrameBytes, 0u, 0u, 0u, 0u})
        Put32(strf, n);
    const QByteArray hdrl =
        Chunk("avih", avih) + List("strl", Chunk("strh", strh) + Chunk("strf", strf));

    QByteArray movi;
    QByteArray index;
    quint32 nOffset = 4;
    for (int i = 0; i < nFrames; ++i)
    {
        const QRgb c = FrameColour(i);
        QByteArray frame;
        frame.reserve(nFrameBytes);
        for (int p = 0; p < w * h; ++p)
        {
            frame += static_cast<char>(qBlue(c));
            frame += static_cast<char>(qGreen(c));
            frame += static_cast<char>(qRed(c));
        }
        index += "00db";
        Put32(index, 0x10); // key frame
        Put32(index, nOffset);
        Put32(index, nFrameBytes);
        const QByteArray chunk = Chunk("00db", frame);
        movi += chunk;
        nOffset += static_cast<quint32>(chunk.size());
    }
    return Chunk("RIFF", QByteArray("AVI ", 4) + List("hdrl", hdrl) + List("movi", movi) +
                             Chunk("idx1", index));
}

class VideoPictureTest : public ::testing::Test
{
protected:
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
    auto pItem = Video(Write("clip.avi", MakeAvi(64, 48, 100, 10)));
    ASSERT_EQ(MakeVideoPicture(*pItem), kLoadOk);
    INT nKind = 0;
    const QImage picture = GetPicture(*pItem, &nKind);
    EXPECT_EQ(nKind, kPictureSmall);
    ASSERT_EQ(picture.size(), QSize(320, 240));
    EXPECT_EQ(picture.format(), QImage::Format_RGB888);
    EXPECT_EQ(pItem->m_nSmallWidth, 320);
    EXPECT_EQ(pItem->m_nSmallHeight, 240);
    const QRgb c = picture.pixel(160, 120);
    const QRgb expected = FrameColour(10);
    EXPECT_NEAR(qRed(c), qRed(expected), 3);
    EXPECT_NEAR(qGreen(c), qGreen(expected), 3);
    EXPECT_NEAR(qBlue(c), qBlue(expected), 3);
    // A video is no photo picture, and a second call does not extract again.
    EXPECT_FALSE(HasPhotoPicture(*pItem));
    const QImage* pPicture = pItem->m_pSmallPicture.get();
    EXPECT_EQ(MakeVideoPicture(*pItem), kLoadOk);
    EXPECT_EQ(pItem->m_pSmallPicture.get(), pPicture);
}

TEST_F(VideoPictureTest, PortraitVideoFitsTheBoxHeight)
{
    auto pItem = Video(Write("portrait.avi", MakeAvi(48, 64, 20, 10)));
    ASSERT_EQ(MakeVideoPicture(*pItem), kLoadOk);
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
    Write("broken.mts", MakeAvi(64, 48, 20, 10));
    EXPECT_EQ(MakeVideoPicture(*pItem), kLoadFailed);
    EXPECT_FALSE(PrepareItem(*pItem, 1, nullptr));
}

TEST_F(VideoPictureTest, OnlyVideosAndPreparedTilesCollectDates)
{
    MediaItem photo(1, m_dir.filePath("a.jpg"), QString(), MEDIA_PHOTO);
    EXPECT_EQ(MakeVideoPicture(photo), kNotAPhoto);

    auto pItem = Video(Write("clip.avi", MakeAvi(64, 48, 20, 10)));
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
