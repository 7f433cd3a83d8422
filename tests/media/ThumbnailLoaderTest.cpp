#include "media/MediaItem.h"
#include "media/PictureLoader.h"
#include "media/ThumbnailDecoder.h"
#include "media/ThumbnailDraw.h"
#include "media/TimelineIndex.h"
#include "WidgetPixels.h"
#include "support/JpegFixture.h"
#include "support/RawFixture.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace
{

const QRgb kLeft = qRgb(220, 30, 30);
const QRgb kRight = qRgb(30, 30, 220);

// Decoding and scaling blur the colours of the test pictures a little.
constexpr int kBlur = 24;

// Left half kLeft, right half kRight: shows that a picture is neither cut nor mirrored.
QImage Halves(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(kLeft);
    // The temporary painter ends with this statement, so painting is finished before the image is
    // returned. Using w - w / 2 covers odd widths: for 5 the right part starts at 2 and is 3 wide.
    QPainter(&image).fillRect(w / 2, 0, w - w / 2, h, kRight);
    return image;
}

// The quality of 90 makes JPEG pictures slightly lossy, so their pixels are compared with a
// tolerance; PNG keeps them exact.
QByteArray Encode(const QImage& image, const char* pszFormat)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, pszFormat, 90);
    return bytes;
}

// An APP1 segment with one IFD holding the capture date (tag 0x9003).
QByteArray ExifDateSegment(const QByteArray& date)
{
    // Little-endian TIFF header. The length is given because the literal holds a NUL that would
    // otherwise end it early.
    QByteArray tiff("II*\0", 4);
    char n[4];
    const auto put16 = [&](quint16 v)
    {
        qToLittleEndian(v, n);
        tiff.append(n, 2);
    };
    const auto put32 = [&](quint32 v)
    {
        qToLittleEndian(v, n);
        tiff.append(n, 4);
    };
    // Offset of the IFD from the start of the TIFF data: it follows the 8-byte header directly.
    put32(8);
    put16(1);
    put16(0x9003);
    put16(2);
    // Type 2 is ASCII, whose count includes the closing NUL: the 19 characters of a date give 20.
    put32(static_cast<quint32>(date.size() + 1));
    // More than four bytes do not fit into the entry, so it holds an offset instead: header 8,
    // entry count 2, one entry 12 and next-IFD link 4 put the text at 26. Adding an entry would
    // move it by 12.
    put32(8 + 2 + 12 + 4);
    put32(0);
    tiff += date;
    tiff += '\0';
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    // JPEG lengths are big-endian, unlike the TIFF data, and count their own two bytes but not the
    // marker. For a 19-character date the payload is 6 + 26 + 20 = 52 bytes, so the length is 54.
    segment += static_cast<char>((payload.size() + 2) >> 8);
    segment += static_cast<char>((payload.size() + 2) & 0xFF);
    return segment + payload;
}

// The photo files every test here reads, made once.
class Photos
{
public:
    Photos()
    {
        const QByteArray landscape = Encode(Halves(4000, 3000), "JPEG");
        // The EXIF block goes right after SOI.
        Write("IMG_0001.jpg",
              landscape.left(2) + ExifDateSegment("2011:12:31 18:30:00") + landscape.mid(2));
        Write("portrait.jpg", Encode(Halves(3000, 4000), "JPEG"));
        Write("panorama.jpg", Encode(Halves(1000, 200), "JPEG"));
        Write("medium.jpg", Encode(Halves(800, 600), "JPEG"));
        // A JPEG start, then nothing a decoder can use.
        Write("broken.jpg", QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(4000, '\x5A'));
        // An opaque blue block, columns 150 to 249 and rows 100 to 199, in an otherwise
        // transparent picture. Its middle still covers the centre after scaling to 320 x 240.
        QImage transparent(400, 300, QImage::Format_ARGB32);
        transparent.fill(Qt::transparent);
        QPainter(&transparent).fillRect(150, 100, 100, 100, QColor(0, 0, 255));
        Write("transparent.png", Encode(transparent, "PNG"));
        Write("plain.dng", fixture::MakeDng(640, 480, nullptr));
        // Mirrored against the raw data of plain.dng, so the colour on the left tells whether a
        // preview or developed raw data was used.
        const QImage preview = Halves(640, 480).mirrored(true, false); // blue on the left
        Write("preview.dng", fixture::MakeDng(64, 48, &preview));
        // Picture bombs: 144 bytes that declare 23170 x 23170 pixels (libjpeg would keep
        // 3.1 GB of coefficients for them even when decoding at an eighth), and their harmless
        // twins of a size that is allowed.
        const QByteArray bomb = fixture::JpegFile().ProgressivePicture(23170, 23170).Bytes();
        // Same kind of file as the bomb with only the declared size changed, so a refusal can be
        // put down to the size.
        const QByteArray progressive = fixture::JpegFile().ProgressivePicture(800, 600).Bytes();
        Write("bomb.jpg", bomb);
        Write("progressive.jpg", progressive);
        Write("bomb-preview.dng", fixture::MakeDngFile(64, 48, &bomb, QSize(23170, 23170)));
        Write("progressive-preview.dng",
              fixture::MakeDngFile(64, 48, &progressive, QSize(800, 600)));
    }
    QString Path(const char* pszName) const { return m_dir.filePath(QString::fromUtf8(pszName)); }

private:
    // A failed write is reported without stopping the constructor, so the remaining files are
    // still made.
    void Write(const char* pszName, const QByteArray& bytes)
    {
        QFile file(Path(pszName));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            ADD_FAILURE() << "cannot write " << pszName;
    }
    // Initialised before the constructor's body runs, which needs it for every path. The directory
    // and its files are removed when this object is destroyed.
    QTemporaryDir m_dir;
};

// Built on the first call and kept until the program ends, so the large pictures are encoded once.
// Tests share the files and must not change them.
const Photos& Files()
{
    static const Photos s_photos;
    return s_photos;
}

std::unique_ptr<MediaItem> Photo(const char* pszName)
{
    return std::make_unique<MediaItem>(1, Files().Path(pszName), QString(), MEDIA_PHOTO);
}

// A null pointer gives the invalid default size, which lets one comparison check both that a
// picture exists and how large it is.
QSize SizeOf(const std::unique_ptr<QImage>& pImage)
{
    return pImage ? pImage->size() : QSize();
}

// What a load of IMG_0001.jpg (4000 x 3000, EXIF date) leaves in its item, per mode.
struct ModeCase
{
    INT nMode;
    QSize large;    // the kept large picture (invalid: none)
    QSize small;    // the small picture
    QSize platform; // the platform picture
    bool bSizes;    // large sizes and format code filled
    // The mode the item records after the load. It equals the requested one in this table, but a
    // mode 4 load that falls back records 2.
    INT nLoadMode;
};

void PrintTo(const ModeCase& c, std::ostream* pOut)
{
    *pOut << "mode " << c.nMode;
}

class LoadModeTest : public ::testing::TestWithParam<ModeCase>
{
};

TEST_P(LoadModeTest, ProducesWhatTheModeAsks)
{
    const ModeCase& c = GetParam();
    auto pItem = Photo("IMG_0001.jpg");
    // Cleared so that the name check further down can pass only if Load fills it in again.
    pItem->m_strName.clear();
    ASSERT_EQ(Load(*pItem, c.nMode), kLoadOk);
    EXPECT_EQ(SizeOf(pItem->m_pLargePicture), c.large);
    EXPECT_EQ(SizeOf(pItem->m_pSmallPicture), c.small);
    EXPECT_EQ(SizeOf(pItem->m_pPlatformPicture), c.platform);
    // -1 stands for a size that is not known, which is what modes that do not look at the picture
    // leave.
    EXPECT_EQ(pItem->m_nLargeWidth, c.bSizes ? 4000 : -1);
    EXPECT_EQ(pItem->m_nLargeHeight, c.bSizes ? 3000 : -1);
    // The item has one pair of small sizes, which describes the platform picture when no small one
    // was made.
    const QSize small = c.small.isValid() ? c.small : c.platform;
    EXPECT_EQ(pItem->m_nSmallWidth, small.isValid() ? small.width() : -1);
    EXPECT_EQ(pItem->m_nSmallHeight, small.isValid() ? small.height() : -1);
    EXPECT_EQ(pItem->m_nFormat, c.bSizes ? 3 : 0);
    EXPECT_EQ(pItem->m_nLoadMode, c.nLoadMode);
    EXPECT_EQ(pItem->m_nLoadFailed, 0);
    // Every mode reads the file information and the EXIF date.
    EXPECT_EQ(pItem->m_strName, "IMG_0001.jpg");
    EXPECT_EQ(pItem->m_nFileSize, static_cast<DWORD>(QFile(pItem->m_strPath).size()));
    EXPECT_NE(pItem->m_stModified.wYear, 0);
    // Stops here if no date was found, since the date fields below would then mean nothing.
    ASSERT_TRUE(pItem->m_bExifDate);
    EXPECT_EQ(pItem->m_stExifDate.wYear, 2011);
    EXPECT_EQ(pItem->m_stExifDate.wMonth, 12);
    EXPECT_EQ(pItem->m_stExifDate.wDay, 31);
    // Pictures are 24-bit and neither cut nor mirrored.
    for (const auto* pPicture :
         {&pItem->m_pLargePicture, &pItem->m_pSmallPicture, &pItem->m_pPlatformPicture})
    {
        if (!*pPicture)
            continue;
        // Samples lie close to the left and right edges at half height: a crop would lose one of
        // the colours and a mirrored picture would swap them.
        const QImage& picture = **pPicture;
        EXPECT_EQ(picture.format(), QImage::Format_RGB888);
        EXPECT_TRUE(pixels::Near(picture.pixel(2, picture.height() / 2), kLeft, kBlur));
        EXPECT_TRUE(
            pixels::Near(picture.pixel(picture.width() - 3, picture.height() / 2), kRight, kBlur));
    }
}

// The default QSize is invalid, the same value SizeOf gives for an absent picture.
const QSize kNone;
// Modes 0 and 3 keep the large and the small picture, 2 only the small one and 4 only the platform
// one. Modes 5 and 6 fill the large sizes without keeping a picture, while 1, 7 and 8 stop at the
// file information and the date.
INSTANTIATE_TEST_SUITE_P(Modes, LoadModeTest,
                         ::testing::Values(ModeCase{0, {4000, 3000}, {320, 240}, kNone, true, 0},
                                           ModeCase{1, kNone, kNone, kNone, false, 1},
                                           ModeCase{2, kNone, {320, 240}, kNone, true, 2},
                                           ModeCase{3, {4000, 3000}, {320, 240}, kNone, true, 3},
                                           ModeCase{4, kNone, kNone, {320, 240}, true, 4},
                                           ModeCase{5, kNone, kNone, kNone, true, 5},
                                           ModeCase{6, kNone, kNone, kNone, true, 6},
                                           ModeCase{7, kNone, kNone, kNone, false, 7},
                                           ModeCase{8, kNone, kNone, kNone, false, 8}),
                         [](const ::testing::TestParamInfo<ModeCase>& info)
                         { return "Mode" + std::to_string(info.param.nMode); });

// Mode 2 puts the result into the small picture and mode 4 into the platform picture; both have to
// arrive at the same size.
struct FitCase
{
    const char* pszFile;
    INT nMode;
    QSize expected;
};

void PrintTo(const FitCase& c, std::ostream* pOut)
{
    *pOut << c.pszFile << " mode " << c.nMode;
}

class SmallPictureSizeTest : public ::testing::TestWithParam<FitCase>
{
};

// The tighter side decides the scale and the other follows: 3000 x 4000 is bound by the height,
// 240 / 4000, and gives 180 x 240; 1000 x 200 is bound by the width, 320 / 1000, and gives 320 x
// 64.
TEST_P(SmallPictureSizeTest, FitsInto320x240)
{
    const FitCase& c = GetParam();
    auto pItem = Photo(c.pszFile);
    ASSERT_EQ(Load(*pItem, c.nMode), kLoadOk);
    INT nKind = 0;
    const QImage picture = GetPicture(*pItem, &nKind);
    EXPECT_EQ(nKind, c.nMode == 4 ? kPicturePlatform : kPictureSmall);
    EXPECT_EQ(picture.size(), c.expected);
    EXPECT_TRUE(HasPhotoPicture(*pItem));
    EXPECT_TRUE(pixels::Near(picture.pixel(1, picture.height() / 2), kLeft, kBlur));
    EXPECT_TRUE(
        pixels::Near(picture.pixel(picture.width() - 2, picture.height() / 2), kRight, kBlur));
}

INSTANTIATE_TEST_SUITE_P(Photos, SmallPictureSizeTest,
                         ::testing::Values(FitCase{"IMG_0001.jpg", 2, {320, 240}},
                                           FitCase{"portrait.jpg", 2, {180, 240}},
                                           FitCase{"panorama.jpg", 2, {320, 64}},
                                           FitCase{"IMG_0001.jpg", 4, {320, 240}},
                                           FitCase{"portrait.jpg", 4, {180, 240}},
                                           FitCase{"panorama.jpg", 4, {320, 64}}),
                         [](const ::testing::TestParamInfo<FitCase>& info)
                         {
                             // Test names may not contain a dot, so the extension is cut off. The
                             // mode is appended because each file occurs twice: IMG_0001.jpg
                             // becomes IMG_0001_Mode2 and IMG_0001_Mode4.
                             std::string strName = info.param.pszFile;
                             strName.erase(strName.find('.'));
                             return strName + "_Mode" + std::to_string(info.param.nMode);
                         });

// The file has a JPEG marker followed by filler, 4 + 4000 bytes. The load must fail without
// leaving a partial picture, yet still record the size of 4004.
TEST(LoadTest, UndecodableJpegFailsAndKeepsThePlaceholder)
{
    for (const INT nMode : {2, 4, 0})
    {
        auto pItem = Photo("broken.jpg");
        EXPECT_EQ(Load(*pItem, nMode), kLoadFailed) << nMode;
        EXPECT_EQ(pItem->m_nLoadFailed, 1);
        EXPECT_FALSE(pItem->m_pLargePicture || pItem->m_pSmallPicture || pItem->m_pPlatformPicture);
        EXPECT_FALSE(HasPhotoPicture(*pItem));
        INT nKind = 0;
        EXPECT_TRUE(GetPicture(*pItem, &nKind).isNull());
        EXPECT_EQ(nKind, kPictureNone);
        // The file information was still read.
        EXPECT_EQ(pItem->m_nFileSize, 4004u);
    }
    // The tile keeps its placeholder: nothing to draw.
    auto pItem = Photo("broken.jpg");
    EXPECT_FALSE(PrepareItem(*pItem, 1, nullptr));
    QImage canvas(118, 95, QImage::Format_RGB32);
    QPainter painter(&canvas);
    CRect rc(0, 0, 118, 95);
    INT nPortrait = 0;
    EXPECT_FALSE(DrawPicture(*pItem, painter, rc, nPortrait, ThumbFrames()));
}

TEST(PictureBombTest, DeclaredSizeBound)
{
    const struct
    {
        // 64 bits wide for the rows with 0x100000001: cut to 32 bits that value would be 1 and the
        // picture would wrongly pass as 1 x 1.
        qint64 nWidth;
        qint64 nHeight;
        bool bAllowed;
    } rows[] = {
        {16384, 16384, true}, // 256 megapixels: 1 GiB at 32 bits
        {16384, 16385, false},     {23170, 23170, false}, {65535, 65535, false},
        {1, 268435456, true},      {1, 268435457, false}, {0, 100, false},
        {100, 0, false},           {-1, -1, false},       {0x100000001ll, 1, false},
        {1, 0x100000001ll, false}, {4000, 3000, true},
    };
    // The limit is on the product, not on a side: 16384 x 16384 and 1 x 268435456 are both exactly
    // 2^28 pixels and pass, while one more row or pixel fails. Zero and negative sides are refused
    // too.
    for (const auto& row : rows)
        EXPECT_EQ(IsPictureSizeAllowed(row.nWidth, row.nHeight), row.bAllowed)
            << row.nWidth << " x " << row.nHeight;
}

// Every decoding path refuses a picture that declares too many pixels before it decodes, and the
// same file at an allowed size goes through: the size, not the content, decides.
TEST(PictureBombTest, RefusedInEveryPath)
{
    const QString strBomb = Files().Path("bomb.jpg");
    const QString strTwin = Files().Path("progressive.jpg");
    for (const INT nFormat : {3, 0}) // 0: the content picks the reader
    {
        EXPECT_TRUE(DecodePhoto(strBomb, nFormat).image.isNull()) << nFormat;
        EXPECT_EQ(DecodePhoto(strTwin, nFormat).image.size(), QSize(800, 600)) << nFormat;
    }
    QSize original;
    EXPECT_TRUE(DecodePhotoScaled(strBomb, &original).isNull());
    // Checked before the next call reuses the variable: a refused picture must not report a size.
    EXPECT_FALSE(original.isValid());
    EXPECT_FALSE(DecodePhotoScaled(strTwin, &original).isNull());
    EXPECT_EQ(original, QSize(800, 600));

    // The modes that decode or measure the picture. Modes 1, 7 and 8 are left out because they do
    // not look at it.
    for (const INT nMode : {0, 2, 3, 4, 5, 6})
    {
        SCOPED_TRACE(nMode);
        auto pBomb = Photo("bomb.jpg");
        EXPECT_EQ(Load(*pBomb, nMode), kLoadFailed);
        EXPECT_EQ(pBomb->m_nLoadFailed, 1);
        EXPECT_FALSE(pBomb->m_pLargePicture || pBomb->m_pSmallPicture || pBomb->m_pPlatformPicture);
        auto pTwin = Photo("progressive.jpg");
        EXPECT_EQ(Load(*pTwin, nMode), kLoadOk);
    }
    auto pBomb = Photo("bomb.jpg");
    // Without a source or a kept large picture this goes to the file, so it needs the same refusal
    // as Load.
    EXPECT_EQ(MakeSmallPicture(*pBomb, nullptr), kLoadFailed);
    EXPECT_FALSE(PrepareItem(*pBomb, 1, nullptr)); // drawn with its placeholder
}

// A camera RAW file whose embedded preview is a bomb: the preview is never decoded, and LibRaw
// develops the (small) raw data instead.
TEST(PictureBombTest, RawPreviewIsRefused)
{
    QSize original;
    // With the preview refused this path has nothing left to show, as it does not develop raw
    // data; the twin's preview comes through.
    EXPECT_TRUE(DecodePhotoScaled(Files().Path("bomb-preview.dng"), &original).isNull());
    EXPECT_FALSE(DecodePhotoScaled(Files().Path("progressive-preview.dng"), &original).isNull());
    EXPECT_EQ(original, QSize(800, 600));

    // The raw data is 64 x 48 and the twin's preview 800 x 600, so the resulting size shows which
    // of the two was used.
    const QSize rawSize(64, 48); // the raw data, developed
    EXPECT_EQ(DecodePhoto(Files().Path("bomb-preview.dng"), 8).image.size(), rawSize);
    EXPECT_EQ(DecodePhoto(Files().Path("progressive-preview.dng"), 8).image.size(),
              QSize(800, 600));
    auto pItem = Photo("bomb-preview.dng");
    ASSERT_EQ(Load(*pItem, 4), kLoadOk);
    // Mode 4 went on as mode 2, and the recorded mode is the one that produced the result.
    EXPECT_EQ(pItem->m_nLoadMode, 2); // the platform path failed
    EXPECT_FALSE(pItem->m_pPlatformPicture);
    EXPECT_EQ(QSize(pItem->m_nLargeWidth, pItem->m_nLargeHeight), rawSize);
}

// The path leads to a good JPEG, so only the media type can be what stops the load. The preset
// size and format would be overwritten if any step ran.
TEST(LoadTest, VideoWithThePhotoLoaderChangesNothing)
{
    MediaItem item(1, Files().Path("IMG_0001.jpg"), QString(), MEDIA_VIDEO);
    item.m_nFileSize = 77;
    item.m_nFormat = 35;
    EXPECT_EQ(Load(item, 0), kNotAPhoto);
    EXPECT_EQ(MakeSmallPicture(item, nullptr), kNotAPhoto);
    EXPECT_EQ(item.m_nFileSize, 77u);
    EXPECT_EQ(item.m_nFormat, 35);
    // Mode 0 was requested, so a 1 here shows that the request was not recorded.
    EXPECT_EQ(item.m_nLoadMode, 1);
    EXPECT_FALSE(item.m_pSmallPicture || item.m_pLargePicture);
}

// Values the item already had must survive when the file cannot be found; only the failure flag
// changes among the fields checked here.
TEST(LoadTest, MissingFileKeepsTimesAndSize)
{
    MediaItem item(1, Files().Path("gone.jpg"), QString(), MEDIA_PHOTO);
    item.m_nFileSize = 1234;
    item.m_stModified.wYear = 2009;
    EXPECT_EQ(Load(item, 2), kLoadFailed);
    EXPECT_EQ(item.m_nFileSize, 1234u);
    EXPECT_EQ(item.m_stModified.wYear, 2009);
    EXPECT_EQ(item.m_nLoadFailed, 1);
}

TEST(LoadTest, LaterLoadReleasesPicturesAndStaleData)
{
    auto pItem = Photo("medium.jpg");
    ASSERT_EQ(Load(*pItem, 0), kLoadOk);
    ASSERT_TRUE(pItem->m_pLargePicture && pItem->m_pSmallPicture);
    pItem->m_bExifDate = true;
    ASSERT_EQ(Load(*pItem, 1), kLoadOk);
    EXPECT_FALSE(pItem->m_pLargePicture || pItem->m_pSmallPicture);
    EXPECT_EQ(pItem->m_nLargeWidth, -1);
    EXPECT_EQ(pItem->m_nSmallWidth, -1);
    EXPECT_EQ(pItem->m_nFormat, 0);
    EXPECT_FALSE(pItem->m_bExifDate);
    // A load that decodes clears the flag of an earlier failure.
    pItem->m_nLoadFailed = 1;
    ASSERT_EQ(Load(*pItem, 2), kLoadOk);
    EXPECT_EQ(pItem->m_nLoadFailed, 0);
}

// The source is chosen in a fixed order: the passed image, then the kept large picture, then the
// file. Each has its own shape, so the size of the result, 320 x 64, 180 x 240 or 320 x 240, tells
// which one was taken.
TEST(MakeSmallPictureTest, FromASourceFromTheLargePictureOrFromTheFile)
{
    auto pItem = Photo("medium.jpg");
    const QImage source = Halves(1000, 200);
    ASSERT_EQ(MakeSmallPicture(*pItem, &source), kLoadOk);
    EXPECT_EQ(SizeOf(pItem->m_pSmallPicture), QSize(320, 64));
    EXPECT_EQ(pItem->m_nSmallWidth, 320);
    EXPECT_EQ(pItem->m_nSmallHeight, 64);
    // No source and no large picture: the file (800 x 600) is decoded.
    ASSERT_EQ(MakeSmallPicture(*pItem, nullptr), kLoadOk);
    EXPECT_EQ(SizeOf(pItem->m_pSmallPicture), QSize(320, 240));
    // A kept large picture is the source.
    pItem->m_pLargePicture = std::make_unique<QImage>(Halves(300, 400));
    ASSERT_EQ(MakeSmallPicture(*pItem, nullptr), kLoadOk);
    EXPECT_EQ(SizeOf(pItem->m_pSmallPicture), QSize(180, 240));
    auto pBroken = Photo("broken.jpg");
    EXPECT_EQ(MakeSmallPicture(*pBroken, nullptr), kLoadFailed);
}

TEST(MakeSmallPictureTest, SmallSourceSitsUnscaledOnWhite)
{
    // 90 x 60 fits to a 320 x 213 box; the picture is not enlarged but centred on white.
    auto pItem = Photo("medium.jpg");
    QImage source(90, 60, QImage::Format_RGB32);
    source.fill(qRgb(0, 0, 255));
    ASSERT_EQ(MakeSmallPicture(*pItem, &source), kLoadOk);
    const QImage& small = *pItem->m_pSmallPicture;
    ASSERT_EQ(small.size(), QSize(320, 213));
    EXPECT_EQ(small.format(), QImage::Format_RGB888);
    EXPECT_EQ(small.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(small.pixel(114, 76), qRgb(255, 255, 255));
    // The offsets are (320 - 90) / 2 = 115 and (213 - 60) / 2 = 76, rounded down. The picture thus
    // ends at column 115 + 89 = 204 and row 76 + 59 = 135. Colours can be compared exactly because
    // nothing is scaled.
    EXPECT_EQ(small.pixel(115, 76), qRgb(0, 0, 255));
    EXPECT_EQ(small.pixel(204, 135), qRgb(0, 0, 255));
    EXPECT_EQ(small.pixel(205, 135), qRgb(255, 255, 255));
}

TEST(LoadTest, TransparencyBecomesWhite)
{
    for (const INT nMode : {2, 4})
    {
        auto pItem = Photo("transparent.png");
        ASSERT_EQ(Load(*pItem, nMode), kLoadOk);
        EXPECT_EQ(pItem->m_nFormat, 4);
        INT nKind = 0;
        const QImage picture = GetPicture(*pItem, &nKind);
        ASSERT_EQ(picture.size(), QSize(320, 240));
        EXPECT_EQ(picture.pixel(5, 5), qRgb(255, 255, 255)) << nMode;
        // The centre corresponds to (200, 150) in the 400 x 300 source, inside the opaque block.
        // Scaling may shift the colour slightly, unlike the plain white corner.
        EXPECT_TRUE(pixels::Near(picture.pixel(160, 120), qRgb(0, 0, 255), 8)) << nMode;
    }
}

TEST(LoadTest, CameraRawPreviewOrHalfSizeDecode)
{
    // The embedded preview (blue on the left) is used when there is one.
    auto pPreview = Photo("preview.dng");
    ASSERT_EQ(Load(*pPreview, 2), kLoadOk);
    EXPECT_EQ(pPreview->m_nFormat, 8);
    // The width of the preview; the raw data of this file is only 64 wide.
    EXPECT_EQ(pPreview->m_nLargeWidth, 640);
    ASSERT_EQ(SizeOf(pPreview->m_pSmallPicture), QSize(320, 240));
    EXPECT_TRUE(pixels::Near(pPreview->m_pSmallPicture->pixel(5, 120), kRight, kBlur));
    // The platform path reads the same preview.
    ASSERT_EQ(Load(*pPreview, 4), kLoadOk);
    EXPECT_EQ(SizeOf(pPreview->m_pPlatformPicture), QSize(320, 240));
    EXPECT_TRUE(pixels::Near(pPreview->m_pPlatformPicture->pixel(5, 120), kRight, kBlur));

    // Without a preview LibRaw develops the raw data (red on the left); the platform path
    // cannot, so mode 4 goes on as mode 2.
    auto pPlain = Photo("plain.dng");
    ASSERT_EQ(Load(*pPlain, 4), kLoadOk);
    EXPECT_EQ(pPlain->m_nLoadMode, 2);
    EXPECT_FALSE(pPlain->m_pPlatformPicture);
    ASSERT_EQ(SizeOf(pPlain->m_pSmallPicture), QSize(320, 240));
    // Developing raw data does not reproduce the exact colours, so only the dominant channel is
    // compared. Columns 5 and 314 lie equally far from their edges.
    const QRgb left = pPlain->m_pSmallPicture->pixel(5, 120);
    const QRgb right = pPlain->m_pSmallPicture->pixel(314, 120);
    EXPECT_GT(qRed(left), qBlue(left) + 100);
    EXPECT_GT(qBlue(right), qRed(right) + 100);
}

TEST(PrepareItemTest, LoadsOnceInThePlatformModeAndFillsTheTimeline)
{
    auto pItem = Photo("IMG_0001.jpg");
    TimelineIndex timeline;
    EXPECT_TRUE(PrepareItem(*pItem, 1, &timeline));
    EXPECT_EQ(pItem->m_nLoadMode, 4);
    ASSERT_TRUE(pItem->m_pPlatformPicture);
    // Only view mode 0 collects dates.
    EXPECT_TRUE(timeline.IsEmpty());
    // Kept to show that the second call finds the picture already loaded and only adds the date,
    // here December 2011 from the EXIF block.
    const QImage* pPicture = pItem->m_pPlatformPicture.get();
    EXPECT_TRUE(PrepareItem(*pItem, 0, &timeline));
    EXPECT_EQ(pItem->m_pPlatformPicture.get(), pPicture); // not decoded again
    EXPECT_EQ(timeline.GetYearKeys(), QStringList{QStringLiteral("2011")});
    EXPECT_EQ(timeline.GetMonthKeys(QStringLiteral("2011")), QStringList{QStringLiteral("12")});
}

TEST(LoadTest, LoadsAndDrawsOfOneItemDoNotInterleave)
{
    // Two workers reload the item while the window thread draws it and asks for its picture:
    // every picture seen is whole (320 x 240) and the sizes match it.
    auto pItem = Photo("medium.jpg");
    // Loaded once before the threads start, so the item has a picture from the first draw on.
    ASSERT_EQ(Load(*pItem, 4), kLoadOk);
    std::atomic_bool bStop = false;
    std::vector<std::thread> workers;
    // Mode 4 leaves a platform picture and mode 0 a small one, so the reader sees the item switch
    // between the two. Both are 320 x 240 for this file, which gives the checks one expected size.
    for (const INT nMode : {4, 0})
    {
        workers.emplace_back(
            [&, nMode]
            {
                for (int i = 0; i < 6; ++i)
                    EXPECT_EQ(Load(*pItem, nMode), kLoadOk);
            });
    }
    // A separate thread waits for the workers, because this one has to keep drawing until they are
    // done.
    std::thread stopper(
        [&]
        {
            for (auto& worker : workers)
                worker.join();
            bStop = true;
        });
    QImage canvas(118, 95, QImage::Format_RGB32);
    ThumbFrames frames;
    int nDraws = 0;
    while (!bStop)
    {
        QPainter painter(&canvas);
        // DrawPicture replaces the tile with the rectangle it drew to, so it is set anew for each
        // draw. A whole 4:3 picture fills the 98 x 73 landscape window.
        CRect rc(0, 0, 118, 95);
        INT nPortrait = 0;
        if (DrawPicture(*pItem, painter, rc, nPortrait, frames))
        {
            EXPECT_EQ(rc, CRect(10, 12, 108, 85));
            ++nDraws;
        }
        INT nKind = 0;
        const QImage picture = GetPicture(*pItem, &nKind);
        if (!picture.isNull())
        {
            EXPECT_EQ(picture.size(), QSize(320, 240));
        }
    }
    // Joined before the plain fields are read below, so no load can still be writing to them.
    stopper.join();
    EXPECT_TRUE(HasPhotoPicture(*pItem));
    EXPECT_EQ(pItem->m_nSmallWidth, 320);
}

} // namespace
