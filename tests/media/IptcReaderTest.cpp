#include "media/IptcReader.h"
#include "media/MediaCache.h"
#include "support/JpegFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

using namespace fixture;

namespace
{

// The stream works directly on the buffer of bytes, so the array must outlive it; as a by-value
// parameter it lives until the function returns.
IptcRecord ReadBytes(QByteArray bytes)
{
    IptcRecord record;
    // For an empty array fmemopen may return null, depending on the C library. ReadIptc is then
    // called with a null stream, and fclose must be skipped.
    FILE* pFile = ::fmemopen(bytes.data(), static_cast<size_t>(bytes.size()), "rb");
    ReadIptc(pFile, record);
    if (pFile)
        std::fclose(pFile);
    return record;
}

// The JFIF and camera Exif segments are there so that the reader has to pick the IPTC block out
// from among other metadata.
QByteArray JpegWithIptc(const std::vector<IptcDataset>& datasets)
{
    return JpegFile().Jfif().Exif(MakeCameraExif(false)).Iptc(datasets).Frame(8, 8).Scan().Bytes();
}

// Every text and keyword of the record, for "nothing else was stored" checks.
QStringList AllTexts(const IptcRecord& record)
{
    // A text member added to IptcRecord belongs in this list too, or a stray value in it would go
    // unnoticed by the tests that count.
    QStringList texts = {record.m_strObjectName,
                         record.m_strUrgency,
                         record.m_strCategory,
                         record.m_strSupplementalCategory,
                         record.m_strSpecialInstructions,
                         record.m_strDateCreated,
                         record.m_strByline,
                         record.m_strBylineTitle,
                         record.m_strCity,
                         record.m_strProvinceState,
                         record.m_strCountryName,
                         record.m_strTransmissionReference,
                         record.m_strHeadline,
                         record.m_strCredit,
                         record.m_strSource,
                         record.m_strRightsNotice,
                         record.m_strCaption,
                         record.m_strWriterEditor};
    // A null QString compares equal to an empty one, so this drops unset and empty texts alike.
    // Keywords are appended unfiltered: even an empty keyword would count as stored.
    texts.removeAll(QString());
    return texts + record.m_arrKeywords;
}

} // namespace

TEST(IptcReader, KeywordsInFileOrder)
{
    // The keywords are deliberately unsorted, and a caption sits between the first two. Sorting
    // would give apple, mango, zebra, and a list restarted after the caption would lose zebra.
    const IptcRecord record = ReadBytes(
        JpegWithIptc({{2, 25, "zebra"}, {2, 120, "Beach"}, {2, 25, "apple"}, {2, 25, "mango"}}));
    EXPECT_EQ(record.m_arrKeywords, QStringList({QStringLiteral("zebra"), QStringLiteral("apple"),
                                                 QStringLiteral("mango")}));
    EXPECT_EQ(record.m_strCaption, QStringLiteral("Beach"));
    EXPECT_EQ(record.m_pIptcData, nullptr); // released after the read
}

TEST(IptcReader, EveryKeptDatasetLandsInItsMember)
{
    const struct
    {
        INT nTag;
        // A pointer to member ties each tag to its field, so one loop can write all the datasets
        // and another can check them.
        QString IptcRecord::*pMember;
    } rows[] = {
        {5, &IptcRecord::m_strObjectName},
        {10, &IptcRecord::m_strUrgency},
        {15, &IptcRecord::m_strCategory},
        {20, &IptcRecord::m_strSupplementalCategory},
        {40, &IptcRecord::m_strSpecialInstructions},
        {55, &IptcRecord::m_strDateCreated},
        {80, &IptcRecord::m_strByline},
        {85, &IptcRecord::m_strBylineTitle},
        {90, &IptcRecord::m_strCity},
        {95, &IptcRecord::m_strProvinceState},
        {101, &IptcRecord::m_strCountryName},
        {103, &IptcRecord::m_strTransmissionReference},
        {105, &IptcRecord::m_strHeadline},
        {110, &IptcRecord::m_strCredit},
        {115, &IptcRecord::m_strSource},
        {116, &IptcRecord::m_strRightsNotice},
        {120, &IptcRecord::m_strCaption},
        {122, &IptcRecord::m_strWriterEditor},
    };
    // Each value carries its own tag, such as "text 90" for the city, so two swapped members show
    // up as a mismatch.
    std::vector<IptcDataset> datasets;
    for (const auto& row : rows)
        datasets.push_back({2, row.nTag, "text " + QByteArray::number(row.nTag)});
    // Not kept: record 1, and datasets of record 2 outside the table.
    datasets.push_back({1, 90, "\x1B%G"});
    // Tags 90 and 120 are also the city and the caption of record 2. A reader that ignored the
    // record number would overwrite "text 90" and "text 120" with these later values.
    datasets.push_back({1, 120, "envelope"});
    datasets.push_back({2, 118, "contact"});
    datasets.push_back({2, 121, "local caption"});

    const IptcRecord record = ReadBytes(JpegWithIptc(datasets));
    for (const auto& row : rows)
        EXPECT_EQ(record.*row.pMember, QStringLiteral("text %1").arg(row.nTag)) << row.nTag;
    // The count covers what the loop can't see: a dataset outside the table that landed in some
    // keyword would make the total larger than the 18 rows.
    EXPECT_EQ(AllTexts(record).size(), std::size(rows));
}

TEST(IptcReader, RepeatedDatasetKeepsItsLastValue)
{
    // The two tags alternate, so each must be replaced on its own: Oslo comes after the first
    // caption and Bergen after the second. Keywords, by contrast, add up.
    const IptcRecord record = ReadBytes(JpegWithIptc({{2, 120, "first caption"},
                                                      {2, 90, "Oslo"},
                                                      {2, 120, "second caption"},
                                                      {2, 90, "Bergen"}}));
    EXPECT_EQ(record.m_strCaption, QStringLiteral("second caption"));
    EXPECT_EQ(record.m_strCity, QStringLiteral("Bergen"));
}

TEST(IptcReader, TextsAreLimitedAndConverted)
{
    // Of the 3000 bytes, 2000 characters are kept. The caption is plain ASCII, so the test doesn't
    // settle whether the limit counts bytes or characters.
    const IptcRecord record = ReadBytes(
        JpegWithIptc({{2, 120, QByteArray(3000, 'x')}, {2, 25, "Z\xC3\xBCrich"}})); // UTF-8
    EXPECT_EQ(record.m_strCaption, QString(2000, QLatin1Char('x')));
    EXPECT_EQ(record.m_arrKeywords, QStringList(QString::fromUtf8("Z\xC3\xBCrich")));
}

TEST(IptcReader, TextsAreDecodedInTheirCharacterSet)
{
    // The text is 10 characters long: 10 bytes in Latin-1 and 13 in UTF-8, where the two é and the
    // ü take two bytes each.
    const QString strCaption = QString::fromUtf8("\xC3\xA9t\xC3\xA9|Z\xC3\xBCrich");
    // The byte E9 followed by a plain t can't be valid UTF-8, which is how undeclared Latin-1 can
    // be told from undeclared UTF-8.
    const QByteArray latin1 = "\xE9t\xE9|Z\xFCrich";
    const QByteArray utf8 = strCaption.toUtf8();
    const struct
    {
        const char* pszName;
        std::vector<IptcDataset> datasets;
        // Where UTF-8 bytes are declared Latin-1, each byte becomes one character, so 13 are
        // expected instead of 10. An unknown declaration gives the same result as none.
        QString strExpected;
    } rows[] = {
        {"undeclared Latin-1", {{2, 120, latin1}, {2, 25, latin1}}, strCaption},
        {"undeclared UTF-8", {{2, 120, utf8}, {2, 25, utf8}}, strCaption},
        {"declared UTF-8", {{1, 90, "\x1B%G"}, {2, 120, utf8}, {2, 25, utf8}}, strCaption},
        {"declared Latin-1", {{1, 90, "\x1B.A"}, {2, 120, latin1}, {2, 25, latin1}}, strCaption},
        // Valid UTF-8 that the file declares Latin-1 stays Latin-1.
        {"declared Latin-1, UTF-8 bytes",
         {{1, 90, "\x1B-A"}, {2, 120, utf8}, {2, 25, utf8}},
         QString::fromLatin1(utf8)},
        {"unknown declaration", {{1, 90, "\x1B$B"}, {2, 120, latin1}, {2, 25, latin1}}, strCaption},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.pszName);
        const IptcRecord record = ReadBytes(JpegWithIptc(row.datasets));
        EXPECT_EQ(record.m_strCaption, row.strExpected);
        // Each row stores the same bytes as caption and as keyword, so single texts and the
        // keyword list must decode alike.
        EXPECT_EQ(record.m_arrKeywords, QStringList(row.strExpected));
    }
}

TEST(IptcReader, FilesWithoutIptcLeaveTheRecordEmpty)
{
    const struct
    {
        const char* pszName;
        // The handmade blocks contain zero bytes, so their lengths are spelled out: 14 for the
        // signature with its terminator, 4 for 8BIM, 2 for the resource id, 2 for the empty name,
        // 4 for the size and 2 of data make 28. Id 04 04 marks IPTC data, 04 05 doesn't.
        QByteArray bytes;
        // The exact output expected on stderr; an empty string means that the read must stay
        // silent.
        const char* pszStderr;
    } rows[] = {
        {"no Photoshop block",
         JpegFile().Jfif().Exif(MakeCameraExif(false)).Frame(8, 8).Scan().Bytes(), ""},
        {"not a JPEG", QByteArray("\x89PNG\r\n\x1A\n", 8), ""},
        {"Photoshop block without IPTC",
         JpegFile()
             .Segment(0xED, QByteArray("Photoshop 3.0\0"
                                       "8BIM\x04\x05\0\0\0\0\0\x02xx",
                                       28))
             .Scan()
             .Bytes(),
         ""},
        {"resource size beyond the block",
         JpegFile()
             .Segment(0xED, QByteArray("Photoshop 3.0\0"
                                       "8BIM\x04\x04\0\0\x7F\xFF\xFF\xFF",
                                       26))
             .Scan()
             .Bytes(),
         "Error: iptc_jpeg_ps3_find_iptc: -1\n"},
        {"empty file", QByteArray(), ""},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.pszName);
        // Only one capture may be open at a time, so each pass has to fetch its output before the
        // next one starts.
        testing::internal::CaptureStderr();
        const IptcRecord record = ReadBytes(row.bytes);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), row.pszStderr);
        EXPECT_TRUE(AllTexts(record).isEmpty());
    }
}

TEST(IptcReader, TheItemsTextsAreReadWhenAskedFor)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strPath = dir.filePath(QStringLiteral("tagged.jpg"));
    ASSERT_TRUE(JpegFile().Iptc({{2, 25, "one"}, {2, 105, "Headline"}}).Scan().Save(strPath));

    MediaItem item(1, strPath, QString(), MEDIA_PHOTO);
    IptcRecord iptc = item.GetIptc();
    EXPECT_EQ(iptc.m_arrKeywords, QStringList(QStringLiteral("one")));
    EXPECT_EQ(iptc.m_strHeadline, QStringLiteral("Headline"));

    // The file as it is now: one that lost its block (or vanished) gives nothing.
    ASSERT_TRUE(JpegFile().Scan().Save(strPath));
    EXPECT_TRUE(AllTexts(item.GetIptc()).isEmpty());
    ASSERT_TRUE(QFile::remove(strPath));
    EXPECT_TRUE(AllTexts(item.GetIptc()).isEmpty());
    // Only photos have texts.
    ASSERT_TRUE(JpegFile().Iptc({{2, 25, "one"}}).Scan().Save(strPath));
    MediaItem video(2, strPath, QString(), MEDIA_VIDEO);
    EXPECT_TRUE(AllTexts(video.GetIptc()).isEmpty());
}

TEST(IptcReader, MediaCacheReadsThePhotosTexts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strPhoto = dir.filePath(QStringLiteral("a.jpeg")); // IPTC is read for any photo
    ASSERT_TRUE(JpegFile().Iptc({{2, 25, "cached"}}).Scan().Save(strPhoto));
    MediaCache cache;
    MediaItem* pItem = cache.GetOrCreate(strPhoto, MEDIA_PHOTO);
    ASSERT_NE(pItem, nullptr);
    EXPECT_EQ(pItem->GetIptc().m_arrKeywords, QStringList(QStringLiteral("cached")));
    EXPECT_FALSE(pItem->m_bExifDate);
}

// Mutated Photoshop blocks and files through libiptcdata and the reader's own bounds checks.
TEST(IptcFuzz, MutatedBlocks)
{
    const QByteArray block = MakePhotoshopBlock({{2, 25, "alpha"},
                                                 {2, 25, "beta"},
                                                 {2, 120, "A caption"},
                                                 {2, 90, "Oslo"},
                                                 {1, 90, "\x1B%G"}});
    std::mt19937 random(0x49505443); // fixed: every run sees the same blocks
    // Both ends are included, so an index needs size - 1 as its upper end, and nLow must not
    // exceed nHigh.
    const auto Pick = [&random](int nLow, int nHigh)
    { return std::uniform_int_distribution<int>(nLow, nHigh)(random); };
    int nWithKeywords = 0;
    for (int n = 0; n < 3000; ++n)
    {
        QByteArray mutant = block;
        // One to four edits pile up on the same copy. The emptiness check ends the loop after a
        // truncation to nothing, as Pick(0, -1) would be undefined.
        for (int nStep = Pick(1, 4); nStep > 0 && !mutant.isEmpty(); --nStep)
        {
            const qsizetype nPos = Pick(0, static_cast<int>(mutant.size() - 1));
            switch (Pick(0, 3))
            {
            case 0:
                mutant[nPos] = static_cast<char>(mutant[nPos] ^ (1 << Pick(0, 7)));
                break;
            case 1:
                // About half of these writes are 0xFF, which turns a length field into a very
                // large one far more often than random bytes would.
                mutant[nPos] = static_cast<char>(Pick(0, 1) ? 0xFF : Pick(0, 255));
                break;
            case 2:
                mutant.truncate(nPos);
                break;
            default:
                // Copies up to 16 bytes from anywhere in the block. That can duplicate a whole
                // dataset (beta takes 5 + 4 = 9 bytes), so a mutant may hold more keywords than
                // the original two.
                mutant.insert(
                    nPos, mutant.mid(Pick(0, static_cast<int>(mutant.size() - 1)), Pick(1, 16)));
                break;
            }
        }
        // The JPEG around the block stays intact, so the damage reaches the block's parser instead
        // of being turned away earlier.
        const IptcRecord record = ReadBytes(JpegFile().Segment(0xED, mutant).Scan().Bytes());
        ASSERT_EQ(record.m_pIptcData, nullptr);
        // a dataset takes 5 bytes at least
        ASSERT_LE(record.m_arrKeywords.size(), mutant.size() / 5);
        nWithKeywords += record.m_arrKeywords.isEmpty() ? 0 : 1;
    }
    // More than one mutant in ten must still yield a keyword; otherwise the loop would mostly be
    // testing early exits.
    EXPECT_GT(nWithKeywords, 300); // mutants that still parse, so the datasets are walked
}
