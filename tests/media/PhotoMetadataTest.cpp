#include "media/MediaItem.h"
#include "media/PhotoMetadata.h"
#include "support/JpegFixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

using namespace fixture;

namespace
{

// The checks below expect dataset 25 as the keyword and 120 as the caption. There is no city here,
// so a city found after reading can only be an old value.
const std::vector<IptcDataset> kTexts = {{2, 25, "harbour"}, {2, 120, "Evening"}};

} // namespace

TEST(PhotoMetadata, ReadsExifAndIptcOfJpegFilesOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const JpegFile tagged =
        JpegFile().Jfif().Exif(MakeCameraExif(false)).Iptc(kTexts).Frame(640, 480).Scan();
    // The Photoshop segment after 24 others: more than the marker reader keeps.
    JpegFile crowded;
    crowded.Exif(MakeCameraExif(true));
    for (int n = 0; n < 24; ++n)
        crowded.Segment(0xE2, "profile piece");
    crowded.Iptc(kTexts).Frame(8, 8).Scan();
    const struct
    {
        const char* pszName;
        std::optional<JpegFile> file; // none: no file
        bool bExif;                   // EXIF read, its date kept in the item
        bool bTexts;                  // the IPTC texts read
        bool bHasFrame;               // the frame size comes with the EXIF
    } rows[] = {
        {"photo.jpg", tagged, true, true, true},
        {"PHOTO.JPG", tagged, true, true, true},
        {"photo.jpeg", tagged, false, true, false}, // EXIF is read only for "jpg" names
        {"photo.png", tagged, false, false, false}, // other formats are not opened
        {"photo.tif", tagged, false, false, false},
        {"no-iptc.jpg", JpegFile().Exif(MakeCameraExif(false)).Frame(8, 8).Scan(), true, false,
         true},
        {"no-exif.jpg", JpegFile().Jfif().Iptc(kTexts).Frame(8, 8).Scan(), false, true, true},
        {"crowded.jpg", crowded, true, true, false},
        {"missing.jpg", std::nullopt, false, false, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.pszName);
        const QString strPath = dir.filePath(QString::fromLatin1(row.pszName));
        if (row.file)
        {
            ASSERT_TRUE(row.file->Save(strPath));
        }
        MediaItem item(1, strPath, QString(), MEDIA_PHOTO);
        // Left over from an earlier read of the path.
        item.m_bExifDate = true;

        EXPECT_EQ(ReadPhotoMetadata(item), row.bExif);
        EXPECT_EQ(item.m_bExifDate, row.bExif);
        // What the record does not keep, read when asked for.
        const ExifInfo exif = item.GetExif();
        const IptcRecord iptc = item.GetIptc();
        EXPECT_EQ(exif.bHasExif, row.bExif);
        EXPECT_TRUE(iptc.m_strCity.isEmpty());
        EXPECT_EQ(iptc.m_pIptcData, nullptr);
        if (row.bExif)
        {
            EXPECT_EQ(item.m_stExifDate.wYear, 2011);
            EXPECT_EQ(item.m_stExifDate.wMonth, 12);
            EXPECT_EQ(item.m_stExifDate.wDay, 31);
            EXPECT_STREQ(exif.szModel, "Canon EOS 5D Mark II");
            EXPECT_EQ(exif.pThumbnail, nullptr); // it pointed into the reader's segment
        }
        if (row.bHasFrame)
        {
            EXPECT_GT(exif.nWidth, 0);
        }
        if (row.bTexts)
        {
            EXPECT_EQ(iptc.m_arrKeywords, QStringList(QStringLiteral("harbour")));
            EXPECT_EQ(iptc.m_strCaption, QStringLiteral("Evening"));
        }
        else
        {
            EXPECT_TRUE(iptc.m_arrKeywords.isEmpty());
            EXPECT_TRUE(iptc.m_strCaption.isEmpty());
        }
    }
}

TEST(PhotoMetadata, OtherItemsAreLeftAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strPath = dir.filePath(QStringLiteral("clip.jpg"));
    ASSERT_TRUE(JpegFile().Exif(MakeCameraExif(false)).Iptc(kTexts).Scan().Save(strPath));
    MediaItem item(1, strPath, QString(), MEDIA_VIDEO);
    EXPECT_FALSE(ReadPhotoMetadata(item));
    EXPECT_FALSE(item.m_bExifDate);
    EXPECT_FALSE(item.GetExif().bHasExif);
    EXPECT_TRUE(item.GetIptc().m_arrKeywords.isEmpty());
}
