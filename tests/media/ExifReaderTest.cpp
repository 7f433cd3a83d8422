#include "media/ExifReader.h"
#include "media/MediaItem.h"
#include "support/JpegFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

using namespace fixture;

namespace
{

// Runs the reader over bytes as over an open file.
bool ReadJpeg(ExifReader& reader, QByteArray bytes)
{
    // The stream reads straight from this buffer, so bytes is taken by value: data() detaches a
    // private copy that lives until after fclose.
    FILE* pFile = ::fmemopen(bytes.data(), static_cast<size_t>(bytes.size()), "rb");
    const bool bResult = reader.ReadJpegSections(pFile);
    // fmemopen can fail, for instance on a zero size in some C libraries. The reader is then
    // handed the null stream, but fclose must not be.
    if (pFile)
        std::fclose(pFile);
    return bResult;
}

// ASSERT_ macros return from the enclosing function, which is why this returns void. A failed
// write ends this helper but not the calling test, which runs on after recording the failure. The
// QFile destructor closes the file, so the bytes are on disk before the caller reads them back.
void WriteFile(const QString& strPath, const QByteArray& bytes)
{
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray CameraJpeg(bool bBigEndian)
{
    // The JFIF segment comes first so that each use also checks that the reader gets past an APP0
    // in front of the EXIF block.
    return JpegFile().Jfif().Exif(MakeCameraExif(bBigEndian)).Frame(640, 480).Scan().Bytes();
}

// A file whose only EXIF directory is IFD0 with the entries the caller adds.
template <class AddEntries>
QByteArray SmallExifJpeg(AddEntries addEntries, bool bBigEndian = false)
{
    // Directory 0 is IFD0 and exists from the start, so the callback can add entries to it at
    // once. The parameter is a template type because callers pass both capturing lambdas and plain
    // function pointers.
    ExifBlock block(bBigEndian);
    addEntries(block);
    return JpegFile().Exif(block).Frame(8, 8).Scan().Bytes();
}

// Flattens the decoded values into one text, so that two reads can be compared in a single check
// and a mismatch shows the differing field. The thumbnail pointer is left out because two readers
// hold their segments at different addresses; Thumbnail compares those bytes instead. A field
// added to ExifInfo is not compared until it is added here.
std::string Describe(const ExifInfo& info)
{
    char sz[2048];
    // Nine significant digits tell any two different floats apart, so equal texts mean equal
    // values. The precision on each %s also bounds how far a text is read if it lacks a
    // terminator.
    std::snprintf(sz, sizeof sz,
                  "version=%.5s make=%.32s model=%.40s date=%.20s h=%d w=%d orient=%d color=%d "
                  "process=%d flash=%d focal=%.9g exposure=%.9g aperture=%.9g distance=%.9g "
                  "sensor=%.9g bias=%.9g light=%d metering=%d program=%d iso=%d compression=%d "
                  "fpx=%.9g fpy=%.9g fpunit=%.9g xres=%.9g yres=%.9g resunit=%.9g "
                  "brightness=%.9g comment=%.1000s thumbsize=%u exif=%d",
                  info.szVersion, info.szMake, info.szModel, info.szDateTime, info.nHeight,
                  info.nWidth, info.nOrientation, info.bColor, info.nProcess, info.bFlash,
                  info.fFocalLength, info.fExposureTime, info.fAperture, info.fDistance,
                  info.fSensorWidth, info.fExposureBias, info.nLightSource, info.nMeteringMode,
                  info.nExposureProgram, info.nIso, info.nCompression, info.fFocalPlaneXRes,
                  info.fFocalPlaneYRes, info.fFocalPlaneUnit, info.fXRes, info.fYRes, info.fResUnit,
                  info.fBrightness, info.szComment, info.nThumbnailSize, info.bHasExif);
    return sz;
}

// Copies the bytes out, so the result stays valid after the reader is gone, but the reader must
// still be alive during the call. A null pThumbnail gives an empty array, so two missing
// thumbnails compare equal.
QByteArray Thumbnail(const ExifInfo& info)
{
    return QByteArray(reinterpret_cast<const char*>(info.pThumbnail),
                      static_cast<qsizetype>(info.nThumbnailSize));
}

} // namespace

// Checks the values one by one against literals. The byte order test relies on this: it merely
// shows that the big-endian block decodes to the same values as this one.
TEST(ExifReader, ReadsTheCameraBlock)
{
    ExifReader reader;
    ASSERT_TRUE(ReadJpeg(reader, CameraJpeg(false)));
    const ExifInfo& info = *reader.GetInfo();
    EXPECT_TRUE(info.bHasExif) << reader.GetLastError();
    EXPECT_STREQ(info.szMake, "Canon");
    EXPECT_STREQ(info.szModel, "Canon EOS 5D Mark II");
    EXPECT_STREQ(info.szVersion, "0221");
    EXPECT_STREQ(info.szDateTime, "2011:12:31 18:30:00");
    EXPECT_STREQ(info.szComment, "Birthday"); // "ASCII" code, trailing spaces cut
    // The size comes from the JPEG frame header, not from the EXIF pixel dimension, which is 4000
    // here and feeds the sensor width below.
    EXPECT_EQ(info.nWidth, 640);
    EXPECT_EQ(info.nHeight, 480);
    EXPECT_EQ(info.bColor, 1);
    // This is the marker byte of the frame segment itself; 0xC0 is baseline JPEG.
    EXPECT_EQ(info.nProcess, 0xC0);
    EXPECT_EQ(info.nOrientation, 6);
    EXPECT_EQ(info.bFlash, 1); // 0x19: fired
    EXPECT_FLOAT_EQ(info.fExposureTime, 1.0f / 250);
    EXPECT_FLOAT_EQ(info.fAperture, 2.8f);
    EXPECT_FLOAT_EQ(info.fFocalLength, 50.0f);
    EXPECT_FLOAT_EQ(info.fDistance, 3.5f);
    EXPECT_FLOAT_EQ(info.fExposureBias, -1.0f / 3); // signed rational
    EXPECT_FLOAT_EQ(info.fBrightness, 5.5f);
    EXPECT_EQ(info.nExposureProgram, 2);
    EXPECT_EQ(info.nIso, 400);
    EXPECT_EQ(info.nMeteringMode, 5);
    EXPECT_EQ(info.nLightSource, 4);
    EXPECT_EQ(info.nCompression, 3);
    // The stored rational is pixels per unit: 4000000 / 1417 is about 2822.9. With a unit factor
    // of 1, 4000 pixels divided by it give the 1.417 inches expected below.
    EXPECT_FLOAT_EQ(info.fFocalPlaneXRes, 4000000.0f / 1417);
    EXPECT_FLOAT_EQ(info.fFocalPlaneYRes, 4000000.0f / 1417);
    EXPECT_FLOAT_EQ(info.fFocalPlaneUnit, 1.0f);
    EXPECT_NEAR(info.fSensorWidth, 1.417f, 1e-5); // 4000 px at 2822.9 px per inch
    EXPECT_FLOAT_EQ(info.fXRes, 72.0f);           // IFD1's 180 does not replace it
    EXPECT_FLOAT_EQ(info.fYRes, 72.0f);
    EXPECT_FLOAT_EQ(info.fResUnit, 1.0f);
    EXPECT_EQ(Thumbnail(info), MakeThumbnailBytes()); // from IFD1, behind the next-IFD link
    // APP0 is dropped; APP1, the frame and the scan header stay.
    EXPECT_EQ(reader.GetSectionCount(), 3);
    EXPECT_EQ(reader.GetSection(0).nMarker, 0xE1);
}

// The directories of MakeCameraExif.
constexpr INT kCameraExifDir = 1;
// Directories are numbered in the order they are added, with IFD0 as 0. These constants hold as
// long as MakeCameraExif adds its directories in this order; another order would make the rows
// below overwrite the link of a different directory.
constexpr INT kCameraInteropDir = 2;
constexpr INT kCameraIfd1 = 3;

// Separates two kinds of directory. IFD0 and IFD1 form a chain whose next links are followed, so a
// bad one spoils the block. Directories reached through a pointer tag have a next field too, but
// its value must have no effect at all.
TEST(ExifReader, SubDirectoryNextLinksAreIgnored)
{
    const struct
    {
        const char* pszName;
        INT nDir;
        // Written into the link field as it stands. Offsets count from the TIFF header, so 8 is
        // IFD0 right behind that 8-byte header, and following it would visit IFD0 a second time.
        DWORD nNext;
        bool bHasExif;
    } rows[] = {
        // A compact camera's interoperability directory ends in junk far beyond the block.
        {"interoperability link beyond the block", kCameraInteropDir, 0x2C0A0000u, true},
        {"EXIF sub-IFD link beyond the block", kCameraExifDir, 0x7FFFFFF0u, true},
        {"EXIF sub-IFD link back to IFD0", kCameraExifDir, 8, true},
        // IFD0 and IFD1 are a chain: their links are still checked.
        {"IFD1 link beyond the block", kCameraIfd1, 0x7FFFFFF0u, false},
    };
    for (const auto& row : rows)
    {
        for (const bool bBigEndian : {false, true})
        {
            SCOPED_TRACE(std::string(row.pszName) + (bBigEndian ? ", MM" : ", II"));
            ExifBlock block = MakeCameraExif(bBigEndian);
            block.LinkNextRaw(row.nDir, row.nNext);
            ExifReader reader;
            // This must hold for the refused block as well: a bad directory link ends the EXIF
            // parsing but not the walk over the JPEG markers.
            ASSERT_TRUE(ReadJpeg(reader, JpegFile().Exif(block).Frame(8, 8).Scan().Bytes()));
            const ExifInfo& info = *reader.GetInfo();
            EXPECT_EQ(info.bHasExif, row.bHasExif) << reader.GetLastError();
            if (!row.bHasExif)
            {
                EXPECT_STREQ(reader.GetLastError(), "Illegal subdirectory link");
                continue;
            }
            // An empty text shows that the odd link was not even noted; bHasExif alone would not
            // tell, because some oddities are recorded without failing the block.
            EXPECT_STREQ(reader.GetLastError(), "");
            EXPECT_STREQ(info.szDateTime, "2011:12:31 18:30:00");
            EXPECT_EQ(Thumbnail(info), MakeThumbnailBytes()); // IFD1 still follows IFD0
        }
    }
}

// Each multi-byte value in the block is stored in reverse here, so a field read without regard to
// the byte order would differ between the two descriptions.
TEST(ExifReader, BigEndianBlockGivesTheSameValues)
{
    ExifReader little;
    ExifReader big;
    ASSERT_TRUE(ReadJpeg(little, CameraJpeg(false)));
    ASSERT_TRUE(ReadJpeg(big, CameraJpeg(true)));
    EXPECT_TRUE(big.GetInfo()->bHasExif) << big.GetLastError();
    EXPECT_EQ(Describe(*big.GetInfo()), Describe(*little.GetInfo()));
    EXPECT_EQ(Thumbnail(*big.GetInfo()), Thumbnail(*little.GetInfo()));

    // Floats and doubles follow the byte order too.
    for (const bool bBigEndian : {false, true})
    {
        ExifReader reader;
        ASSERT_TRUE(ReadJpeg(reader, SmallExifJpeg(
                                         [](ExifBlock& block)
                                         {
                                             // Cameras store these two tags as rationals. Using a
                                             // float and a double shows that the entry's format
                                             // code, not the tag, decides how the bytes are read.
                                             // 35.5 and 2.25 are exact in binary, so storing them
                                             // loses nothing.
                                             block.AddFloat(0, 0x920A, 35.5f);
                                             block.AddDouble(0, 0x9206, 2.25);
                                         },
                                         bBigEndian)));
        EXPECT_FLOAT_EQ(reader.GetInfo()->fFocalLength, 35.5f) << bBigEndian;
        EXPECT_FLOAT_EQ(reader.GetInfo()->fDistance, 2.25f) << bBigEndian;
    }
}

TEST(ExifReader, JpegWithoutExifStillHasItsFrameSize)
{
    ExifReader reader;
    ASSERT_TRUE(ReadJpeg(reader, JpegFile().Jfif().Frame(1024, 768, 1, 0xC2).Scan().Bytes()));
    const ExifInfo& info = *reader.GetInfo();
    EXPECT_FALSE(info.bHasExif);
    EXPECT_EQ(info.nWidth, 1024);
    EXPECT_EQ(info.nHeight, 768);
    EXPECT_EQ(info.bColor, 0); // one component
    EXPECT_EQ(info.nProcess, 0xC2);
    // APP0 is dropped here too, which leaves the frame and the scan header.
    EXPECT_EQ(reader.GetSectionCount(), 2);
}

// Covers values the reader computes or corrects. ISO numbers below 50 are multiplied by 200, so 1
// becomes 200 and 49 becomes 9800, while 50 is kept. APEX values are powers of two: an aperture
// value of 4 gives 2^(4/2) = f/4, and a shutter speed value of 8 gives 1/2^8 = 1/256 s. A focal
// plane unit of 3 means centimetres, and 1/2.54 is 0.3937008 inch.
TEST(ExifReader, DerivedAndCorrectedValues)
{
    struct Row
    {
        const char* pszName;
        // Plain function pointers, so the lambdas in the rows cannot capture anything; what a row
        // needs has to be written out inside it.
        void (*add)(ExifBlock&);
        void (*check)(const ExifInfo&);
    };
    // A user comment opens with an 8-byte character code, and the rows probe its edges: no code, a
    // text shorter than a code, a code with nothing behind it. Those with zero bytes pass an
    // explicit length, since the QByteArray would otherwise stop at the first zero. For example, 8
    // code bytes, "Birthday", 3 spaces and 3 zeros make 22, and both the zeros and the spaces
    // before them have to go.
    const Row rows[] = {
        {"ISO 1 is stored as 200", [](ExifBlock& b) { b.AddShort(0, 0x8827, 1); },
         [](const ExifInfo& i) { EXPECT_EQ(i.nIso, 200); }},
        {"ISO 49 is stored as 9800", [](ExifBlock& b) { b.AddShort(0, 0x8827, 49); },
         [](const ExifInfo& i) { EXPECT_EQ(i.nIso, 9800); }},
        {"ISO 50 stays", [](ExifBlock& b) { b.AddShort(0, 0x8827, 50); },
         [](const ExifInfo& i) { EXPECT_EQ(i.nIso, 50); }},
        {"negative ISO cannot overflow",
         [](ExifBlock& b) { b.AddRaw(0, 0x8827, kSLong, 1, 0x80000000u); },
         [](const ExifInfo& i) { EXPECT_EQ(i.nIso, INT_MIN); }},
        {"aperture from the APEX value", [](ExifBlock& b) { b.AddRational(0, 0x9202, 4, 1); },
         [](const ExifInfo& i) { EXPECT_FLOAT_EQ(i.fAperture, 4.0f); }},
        {"F-number wins over the APEX value",
         [](ExifBlock& b)
         {
             // The F-number is read first and the APEX value after it. On its own, 4 would give
             // f/4, so the test fails if a later APEX entry overwrites 5.6.
             b.AddRational(0, 0x829D, 56, 10);
             b.AddRational(0, 0x9205, 4, 1);
         },
         [](const ExifInfo& i) { EXPECT_FLOAT_EQ(i.fAperture, 5.6f); }},
        {"exposure from the shutter speed",
         [](ExifBlock& b) { b.AddRational(0, 0x9201, 8, 1, kSRational); },
         [](const ExifInfo& i) { EXPECT_FLOAT_EQ(i.fExposureTime, 1.0f / 256); }},
        {"zero denominator gives 0", [](ExifBlock& b) { b.AddRational(0, 0x920A, 50, 0); },
         [](const ExifInfo& i) { EXPECT_EQ(i.fFocalLength, 0.0f); }},
        {"flash bits 0-2 only", [](ExifBlock& b) { b.AddShort(0, 0x9209, 0x10); },
         [](const ExifInfo& i) { EXPECT_EQ(i.bFlash, 0); }},
        {"centimetre focal plane unit", [](ExifBlock& b) { b.AddShort(0, 0xA210, 3); },
         [](const ExifInfo& i) { EXPECT_FLOAT_EQ(i.fFocalPlaneUnit, 0.3937008f); }},
        {"unknown resolution unit changes nothing", [](ExifBlock& b) { b.AddShort(0, 0x0128, 9); },
         [](const ExifInfo& i) { EXPECT_EQ(i.fResUnit, 0.0f); }},
        {"make is cut at 31 bytes",
         [](ExifBlock& b) { b.AddAscii(0, 0x010F, QByteArray(40, 'M')); },
         [](const ExifInfo& i) { EXPECT_EQ(std::string(i.szMake), std::string(31, 'M')); }},
        {"a short inline make is not read past its count",
         [](ExifBlock& b)
         {
             // In a little-endian block this number lies in memory as 41 42 43 44, the letters
             // ABCD, all within the entry's four value bytes. The count of 2 must end the text
             // after AB.
             b.AddRaw(0, 0x010F, kAscii, 2, 0x44434241u); // "AB" then "CD" beyond the count
         },
         [](const ExifInfo& i) { EXPECT_STREQ(i.szMake, "AB"); }},
        {"user comment without a code", [](ExifBlock& b) { b.AddUndefined(0, 0x9286, "Hello  "); },
         [](const ExifInfo& i) { EXPECT_STREQ(i.szComment, "Hello"); }},
        {"blank ASCII user comment copies nothing",
         [](ExifBlock& b) { b.AddUndefined(0, 0x9286, QByteArray("ASCII\0\0\0     ", 13)); },
         [](const ExifInfo& i) { EXPECT_STREQ(i.szComment, ""); }},
        {"user comment shorter than its code",
         [](ExifBlock& b) { b.AddUndefined(0, 0x9286, "ASC"); },
         [](const ExifInfo& i) { EXPECT_STREQ(i.szComment, "ASC"); }},
        {"user comment of no bytes", [](ExifBlock& b) { b.AddRaw(0, 0x9286, kUndefined, 0, 0); },
         [](const ExifInfo& i) { EXPECT_STREQ(i.szComment, ""); }},
        {"user comment with an undefined code",
         [](ExifBlock& b)
         { b.AddUndefined(0, 0x9286, QByteArray("\0\0\0\0\0\0\0\0Lake Bled  \0\0", 21)); },
         [](const ExifInfo& i) { EXPECT_STREQ(i.szComment, "Lake Bled"); }},
        {"user comment of an undefined code only",
         [](ExifBlock& b) { b.AddUndefined(0, 0x9286, QByteArray(8, '\0')); },
         [](const ExifInfo& i) { EXPECT_STREQ(i.szComment, ""); }},
        {"spaces before the terminator are cut",
         [](ExifBlock& b)
         { b.AddUndefined(0, 0x9286, QByteArray("ASCII\0\0\0Birthday   \0\0\0", 22)); },
         [](const ExifInfo& i) { EXPECT_STREQ(i.szComment, "Birthday"); }},
        {"user comment is cut at 199 bytes",
         [](ExifBlock& b) { b.AddUndefined(0, 0x9286, QByteArray(300, 'c')); },
         [](const ExifInfo& i) { EXPECT_EQ(std::string(i.szComment), std::string(199, 'c')); }},
        {"huge unsigned value saturates an integer member",
         [](ExifBlock& b) { b.AddLong(0, 0x9207, 0xFFFFFFFFu); },
         [](const ExifInfo& i) { EXPECT_EQ(i.nMeteringMode, INT_MAX); }},
        {"largest pixel dimension sets the sensor width",
         [](ExifBlock& b)
         {
             // The larger dimension has to win: 4500 / 1500 pixels per inch gives 3.0, while the
             // first one alone would give 2.0. It comes second, so a reader that kept the first
             // value would fail.
             b.AddLong(0, 0xA002, 3000);
             b.AddLong(0, 0xA003, 4500);
             b.AddRational(0, 0xA20E, 1500, 1);
             b.AddShort(0, 0xA210, 2);
         },
         [](const ExifInfo& i) { EXPECT_FLOAT_EQ(i.fSensorWidth, 3.0f); }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.pszName);
        ExifReader reader;
        ASSERT_TRUE(ReadJpeg(reader, SmallExifJpeg(row.add)));
        // Checked before the row's own test, because a refused block would leave fields at 0 and
        // some rows expect exactly that.
        ASSERT_TRUE(reader.GetInfo()->bHasExif) << reader.GetLastError();
        row.check(*reader.GetInfo());
    }
}

TEST(ExifReader, OrientationOutsideOneToEightIsDropped)
{
    ExifReader reader;
    ASSERT_TRUE(ReadJpeg(reader, SmallExifJpeg([](ExifBlock& b) { b.AddShort(0, 0x0112, 9); })));
    EXPECT_TRUE(reader.GetInfo()->bHasExif); // noted, not a failure
    EXPECT_EQ(reader.GetInfo()->nOrientation, 0);
    // The error text can be set although the block was accepted, so callers have to judge success
    // by bHasExif and not by an empty text.
    EXPECT_STREQ(reader.GetLastError(), "Undefined rotation value");
}

// Each row is a file the reader must refuse, at the marker level (ReadJpegSections false) or
// inside the EXIF block (the scan is still reached, but bHasExif stays false).
TEST(ExifReader, RefusesMalformedFiles)
{
    const auto ExifJpeg = [](const ExifBlock& block)
    { return JpegFile().Exif(block).Frame(8, 8).Scan().Bytes(); };
    const auto WithPayload = [](const QByteArray& payload)
    { return JpegFile().Segment(0xE1, payload).Frame(8, 8).Scan().Bytes(); };
    // The rows cut and patch this payload by position: bytes 0-5 are "Exif" and two zeros, 6-7 the
    // byte order, 8-9 the TIFF magic, 10-13 the offset of the first IFD, and IFD0 starts at 14
    // with its 2-byte entry count. The expressions left(8), mid(10) and left(14) rest on this
    // layout.
    const QByteArray camera = MakeCameraExif(false).Build();

    struct Row
    {
        const char* pszName;
        QByteArray bytes;
        // The expected result of ReadJpegSections: false for damage at the marker level, true when
        // just the EXIF block is refused.
        bool bScanReached;
        const char* pszError;
    };
    std::vector<Row> rows;
    rows.push_back({"SOI then end of file", QByteArray("\xFF\xD8", 2), false, "invalid marker"});
    // A file that does not open with FF D8 is refused without any error text, so the false result
    // is the one sign. The literal is split because "a" and "b" are hex digits and would otherwise
    // be taken into the \x04 escape; the length of 8 is given because the data holds a zero byte.
    rows.push_back({"no SOI",
                    QByteArray("\xFF\xD9\xFF\xE1\x00\x04"
                               "ab",
                               8),
                    false, ""});
    // A segment's length field counts its own two bytes, so 2 is the smallest value that makes
    // sense.
    rows.push_back(
        {"length below 2", QByteArray("\xFF\xD8\xFF\xE2\x00\x01", 6), false, "invalid marker"});
    // The length field still announces all 100 payload bytes, while the last 50 bytes of the file
    // have been cut off.
    rows.push_back({"length past the end of the file",
                    JpegFile().Segment(0xE2, QByteArray(100, 'x')).Bytes().chopped(50), false,
                    "Premature end of file?"});
    {
        // APP2 segments are kept, unlike APP0, so they pile up until the reader has no room. The
        // count is written out here, so raising ExifReader::kMaxSections calls for more segments
        // in this row.
        JpegFile file;
        for (int n = 0; n < 21; ++n)
            file.Segment(0xE2, "kept");
        rows.push_back(
            {"21 kept sections", file.Scan().Bytes(), false, "Too many sections in jpg file"});
    }
    // The usual offset is 8, directly behind the TIFF header. The lambda is called on the spot so
    // that the block can be built in several statements inside the row's initializer.
    rows.push_back({"first IFD offset 20",
                    [&]
                    {
                        ExifBlock block = MakeCameraExif(false);
                        block.SetFirstIfdOffset(20);
                        return ExifJpeg(block);
                    }(),
                    true, "Suspicious offset of first IFD value"});
    // The six header bytes must match in full; here the last one is 1 instead of 0, and everything
    // behind it is intact.
    rows.push_back({"Exif header without its zero bytes",
                    WithPayload(QByteArray("Exif\0\1", 6) + camera.mid(6)), true,
                    "Incorrect Exif header"});
    rows.push_back({"APP1 ending inside the Exif header", WithPayload(QByteArray("Exif\0", 5)),
                    true, "Incorrect Exif header"});
    rows.push_back({"unknown byte order", WithPayload(QByteArray("Exif\0\0IM", 8) + camera.mid(8)),
                    true, "Invalid Exif alignment marker."});
    // The magic number of TIFF is 0x2A. The byte order mark before it is left valid, so the
    // refusal comes from the magic alone.
    rows.push_back({"TIFF magic 0x2B",
                    WithPayload(camera.left(8) + QByteArray("\x2B\x00", 2) + camera.mid(10)), true,
                    "Invalid Exif start (1)"});
    // The cut falls right behind the TIFF header, so its offset of 8 points exactly at the end of
    // the data and not even the entry count can be read.
    rows.push_back({"block ends before IFD0", WithPayload(camera.left(14)), true,
                    "Illegally sized directory"});
    rows.push_back({"IFD0 entry count beyond the block",
                    [&]
                    {
                        // Writing to this copy detaches it, so camera stays whole for the other
                        // rows. A count of 255 entries at 12 bytes each asks for 3060 bytes, more
                        // than the block has left.
                        QByteArray payload = camera;
                        payload[14] = '\xFF'; // IFD0's count, little-endian, at 6 + 8
                        payload[15] = '\x00';
                        return WithPayload(payload);
                    }(),
                    true, "Illegally sized directory"});
    rows.push_back({"IFD0 links to itself",
                    [&]
                    {
                        ExifBlock block(false);
                        block.AddShort(0, 0x0112, 1);
                        block.LinkNext(0, 0);
                        return ExifJpeg(block);
                    }(),
                    true, "Illegal subdirectory link"});
    // A sub-IFD's next field is ignored, but a pointer tag inside it is followed. The first link
    // is a regular one to the EXIF directory; the second leads from there back to IFD0 and would
    // recurse without end if visited directories were not refused.
    rows.push_back({"sub-IFD links back to IFD0",
                    [&]
                    {
                        ExifBlock block(true);
                        const INT nExif = block.AddDirectory();
                        block.LinkSubDirectory(0, 0x8769, nExif);
                        block.LinkSubDirectory(nExif, 0xA005, 0);
                        return ExifJpeg(block);
                    }(),
                    true, "Illegal subdirectory link"});
    // The loop does not contain IFD0: the path is 0, 1, 2, then 1 again. Comparing a link with the
    // first directory or with the current one would not catch it.
    rows.push_back({"IFD1 and IFD2 link to each other",
                    [&]
                    {
                        ExifBlock block(false);
                        const INT n1 = block.AddDirectory();
                        const INT n2 = block.AddDirectory();
                        block.LinkNext(0, n1);
                        block.LinkNext(n1, n2);
                        block.LinkNext(n2, n1);
                        return ExifJpeg(block);
                    }(),
                    true, "Illegal subdirectory link"});
    rows.push_back({"a chain of 40 directories",
                    [&]
                    {
                        // AddDirectory returns n on pass n, so each directory is linked from the
                        // one before it: 0 to 1, 1 to 2, up to 39. No directory is repeated, so
                        // the refusal has to come from a limit on how many are followed, not from
                        // loop detection.
                        ExifBlock block(false);
                        for (INT n = 1; n < 40; ++n)
                            block.LinkNext(block.AddDirectory() - 1, n);
                        return ExifJpeg(block);
                    }(),
                    true, "Illegal subdirectory link"});
    rows.push_back({"next IFD beyond the block",
                    [&]
                    {
                        ExifBlock block(false);
                        block.LinkNextRaw(0, 0x7FFFFFF0u);
                        return ExifJpeg(block);
                    }(),
                    true, "Illegal subdirectory link"});
    // This offset arrives through a pointer tag instead of a next link, and must meet the same
    // bounds check.
    rows.push_back({"sub-IFD beyond the block",
                    [&]
                    {
                        ExifBlock block(false);
                        block.AddRaw(0, 0x8769, kLong, 1, 0xFFFFFFFFu);
                        return ExifJpeg(block);
                    }(),
                    true, "Illegal subdirectory link"});
    // TIFF format codes run from 1 to 12, so 13 and the 0 in the next row are the nearest values
    // outside on either side. Both must be caught before the code is used to find a component
    // size.
    rows.push_back({"format code 13",
                    [&]
                    {
                        ExifBlock block(false);
                        block.AddRaw(0, 0x010F, 13, 1, 0);
                        return ExifJpeg(block);
                    }(),
                    true, "Illegal format code in EXIF dir"});
    rows.push_back({"format code 0",
                    [&]
                    {
                        ExifBlock block(false);
                        block.AddRaw(0, 0x010F, 0, 1, 0);
                        return ExifJpeg(block);
                    }(),
                    true, "Illegal format code in EXIF dir"});
    // 0xFFFFFFF8 + 0x10 is 0x100000008, which becomes 8 in 32 bits and would look like an end well
    // inside the block. The bounds check must not depend on that sum.
    rows.push_back({"value offset + count wraps 32 bits",
                    [&]
                    {
                        ExifBlock block(false);
                        block.AddRaw(0, 0x010F, kAscii, 0x10, 0xFFFFFFF8u);
                        return ExifJpeg(block);
                    }(),
                    true, "Illegal pointer offset value in EXIF."});
    // 0x20000001 doubles of 8 bytes each make 0x100000008 bytes, so here it is the product that
    // wraps, before any offset is added.
    rows.push_back({"component byte count wraps 32 bits",
                    [&]
                    {
                        ExifBlock block(false);
                        block.AddRaw(0, 0x9003, kDouble, 0x20000001u, 8); // 8 after wrapping
                        return ExifJpeg(block);
                    }(),
                    true, "Illegal pointer offset value in EXIF."});
    rows.push_back({"value one byte past the block",
                    [&]
                    {
                        // Five letters exceed the four value bytes of an entry, so the text is
                        // stored behind the directory and its end is the end of the block.
                        ExifBlock block(false);
                        block.AddAscii(0, 0x010F, "Canon");
                        // the value is the last thing in the block: cut its last byte off
                        return WithPayload(block.Build().chopped(1));
                    }(),
                    true, "Illegal pointer offset value in EXIF."});

    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.pszName);
        ExifReader reader;
        // Captured separately for each row, since gtest allows one capture at a time. The check in
        // between is an EXPECT, which does not return early, so the capture is released even when
        // it fails.
        testing::internal::CaptureStdout();
        EXPECT_EQ(ReadJpeg(reader, row.bytes), row.bScanReached);
        testing::internal::GetCapturedStdout();
        EXPECT_FALSE(reader.GetInfo()->bHasExif);
        EXPECT_STREQ(reader.GetLastError(), row.pszError);
    }
}

// Covers files that end the marker walk early. The reader reports through two channels, standard
// output and the error text, and each row expects a message on one and silence on the other.
TEST(ExifReader, PaddingAndEndOfImage)
{
    const struct
    {
        const char* pszName;
        QByteArray bytes;
        const char* pszOutput;
        const char* pszError;
    } rows[] = {
        {"seven padding bytes", QByteArray("\xFF\xD8\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xE1", 10),
         "too many padding unsigned chars\n", ""},
        // six are allowed: the comment is read, then the file ends where a marker should be
        {"six padding bytes", QByteArray("\xFF\xD8\xFF\xFF\xFF\xFF\xFF\xFF\xFE\x00\x02", 11), "",
         "invalid marker"},
        {"end of image before a scan", JpegFile().Segment(0xD9, {}).Bytes(), "No image in jpeg!\n",
         ""},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.pszName);
        ExifReader reader;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(ReadJpeg(reader, row.bytes));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), row.pszOutput);
        EXPECT_STREQ(reader.GetLastError(), row.pszError);
    }
}

// A bad thumbnail location costs the thumbnail but not the rest of the block. The second row aims
// at 32-bit arithmetic: 0xFFFFFF00 + 0x200 wraps to 0x100, which would pass a naive comparison of
// the sum with the block size.
TEST(ExifReader, ThumbnailMustLieInsideTheBlock)
{
    const struct
    {
        const char* pszName;
        DWORD nOffset;
        DWORD nLength;
    } rows[] = {
        {"past the segment", 60000, 100},
        {"offset + length wraps 32 bits", 0xFFFFFF00u, 0x200},
        {"runs one byte past the end", 8, 0x1000},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.pszName);
        ExifReader reader;
        ASSERT_TRUE(ReadJpeg(reader, SmallExifJpeg(
                                         [&row](ExifBlock& b)
                                         {
                                             // Compression 6 marks a JPEG thumbnail, whose place
                                             // is given by the tags 0x0201 (offset) and 0x0202
                                             // (length).
                                             b.AddShort(0, 0x0103, 6);
                                             b.AddLong(0, 0x0201, row.nOffset);
                                             b.AddLong(0, 0x0202, row.nLength);
                                         })));
        EXPECT_TRUE(reader.GetInfo()->bHasExif); // only the thumbnail is left out
        EXPECT_EQ(reader.GetInfo()->pThumbnail, nullptr);
        EXPECT_EQ(reader.GetInfo()->nThumbnailSize, 0u);
    }

    // Uncompressed thumbnails come from the strip tags.
    ExifReader reader;
    ASSERT_TRUE(ReadJpeg(reader, SmallExifJpeg(
                                     [](ExifBlock& b)
                                     {
                                         b.AddShort(0, 0x0103, 1);
                                         // The block's own header serves as the image data: six
                                         // bytes from offset 2 are the TIFF magic 2A 00 and the
                                         // first IFD offset 08 00 00 00, the bytes expected below.
                                         b.AddLong(0, 0x0111, 2);
                                         b.AddLong(0, 0x0117, 6);
                                     })));
    EXPECT_EQ(Thumbnail(*reader.GetInfo()), QByteArray("\x2A\0\x08\0\0\0", 6));
}

TEST(ExifReader, EightByteValueOfNoComponentsIsNotReadPastTheBlock)
{
    // A rational of count 0 has only its entry's four bytes; here they are the last bytes of
    // the segment (the block ends without a next-IFD link, which counts as none).
    ExifBlock block(false);
    // A rational takes 8 bytes, but zero components take none, so the size test treats the value
    // as one stored in the entry itself. Reading a full rational there would run 4 bytes past the
    // segment.
    block.AddRaw(0, 0x829D, kRational, 0, 0x12345678u);
    // Drops the next-IFD field, so that the entry's value bytes become the end of the payload.
    const QByteArray payload = block.Build().chopped(4);
    ExifReader reader;
    ASSERT_TRUE(ReadJpeg(reader, JpegFile().Segment(0xE1, payload).Frame(8, 8).Scan().Bytes()));
    EXPECT_TRUE(reader.GetInfo()->bHasExif) << reader.GetLastError();
    EXPECT_EQ(reader.GetInfo()->fAperture, 0.0f);
}

TEST(ExifReader, CommentMarker)
{
    ExifReader reader;
    ASSERT_TRUE(ReadJpeg(
        reader, JpegFile().Comment("Line1\r\nLine2\rX\x01\tY\xE9").Frame(8, 8).Scan().Bytes()));
    // The CR of a CR LF pair is dropped, while a lone CR and the control byte 0x01 turn into
    // question marks. Tab, LF and the byte 0xE9 pass through unchanged.
    EXPECT_STREQ(reader.GetInfo()->szComment, "Line1\nLine2?X?\tY\xE9");

    // At most 1000 bytes of the segment, its two length bytes among them.
    ExifReader longComment;
    ASSERT_TRUE(ReadJpeg(longComment,
                         JpegFile().Comment(QByteArray(1500, 'a')).Frame(8, 8).Scan().Bytes()));
    EXPECT_EQ(std::string(longComment.GetInfo()->szComment), std::string(998, 'a'));

    // A comment after the EXIF block replaces its user comment; one before it is cleared.
    ExifReader after;
    ASSERT_TRUE(
        ReadJpeg(after, JpegFile().Exif(MakeCameraExif(false)).Comment("later").Scan().Bytes()));
    EXPECT_STREQ(after.GetInfo()->szComment, "later");
    // The block must be a readable one without a user comment: an empty result then shows that the
    // earlier text was cleared, not replaced.
    ExifBlock noComment(false);
    noComment.AddShort(0, 0x0112, 1);
    ExifReader before;
    ASSERT_TRUE(ReadJpeg(before, JpegFile().Comment("earlier").Exif(noComment).Scan().Bytes()));
    EXPECT_STREQ(before.GetInfo()->szComment, "");
}

// A frame header needs six bytes for precision, height, width and component count; this one has
// two. It has to be ignored as a whole, which is why nProcess stays 0 as well, and the scan behind
// it is still reached.
TEST(ExifReader, ShortFrameHeaderIsNotReadPastItsEnd)
{
    ExifReader reader;
    ASSERT_TRUE(ReadJpeg(reader, JpegFile().Segment(0xC0, "\x08\x01").Scan().Bytes()));
    EXPECT_EQ(reader.GetInfo()->nWidth, 0);
    EXPECT_EQ(reader.GetInfo()->nProcess, 0);
}

TEST(ExifReader, ParseExifDate)
{
    const struct
    {
        const char* pszText;
        bool bResult;
        WORD nYear, nMonth, nDay;
    } rows[] = {
        {"2011:12:31 18:30:00", true, 2011, 12, 31},
        {"1999:01:02", true, 1999, 1, 2},
        {"2011:07", true, 2011, 7, 0},
        {"2011-03-04 10:00:00", true, 2011, 3, 4}, // separators are not looked at
        {"0000:00:00 00:00:00", false, 0, 0, 0},
        {"", false, 0, 0, 0},
        {"    :  :     :  :  ", false, 0, 0, 0}, // how EXIF writes an unknown date
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.pszText);
        ExifInfo info;
        // Copies at most one byte less than the array holds and does not touch the last byte, so
        // the terminator there depends on how ExifInfo initializes itself.
        std::strncpy(info.szDateTime, row.pszText, sizeof(info.szDateTime) - 1);
        SYSTEMTIME st;
        st.wHour = 99; // every other field becomes 0 on success, nothing changes on failure
        EXPECT_EQ(ExifReader::ParseExifDate(&info, &st), row.bResult);
        // The time of day in the text is not taken over: "18:30:00" gives hour 0, not 18. A date
        // without its day still counts as a success, with wDay 0.
        EXPECT_EQ(st.wHour, row.bResult ? 0 : 99);
        if (row.bResult)
        {
            EXPECT_EQ(st.wYear, row.nYear);
            EXPECT_EQ(st.wMonth, row.nMonth);
            EXPECT_EQ(st.wDay, row.nDay);
        }
    }
    ExifInfo info;
    EXPECT_FALSE(ExifReader::ParseExifDate(&info, nullptr));
}

TEST(ExifReader, ReadExifIntoAnItem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray camera = CameraJpeg(true);
    const QByteArray noDate =
        JpegFile().Exif(MakeCameraExif(false, "0000:00:00 00:00:00")).Frame(8, 8).Scan().Bytes();
    const QByteArray broken = JpegFile()
                                  .Exif(
                                      []
                                      {
                                          ExifBlock block = MakeCameraExif(false);
                                          block.SetFirstIfdOffset(20);
                                          return block;
                                      }())
                                  .Scan()
                                  .Bytes();
    const struct
    {
        const char* pszName;
        QByteArray bytes;
        bool bDate;
    } rows[] = {
        {"photo.JPG", camera, true},   {"lower.jpg", camera, true},   {"photo.JPEG", camera, false},
        {"nodate.jpg", noDate, false}, {"broken.jpg", broken, false}, {"missing.jpg", {}, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.pszName);
        const QString strPath = dir.filePath(QString::fromLatin1(row.pszName));
        if (!row.bytes.isEmpty())
            WriteFile(strPath, row.bytes);
        MediaItem item(1, strPath, QString(), MEDIA_PHOTO);
        item.m_bExifDate = true; // left over from an earlier load
        EXPECT_EQ(ReadExif(item), row.bDate);
        EXPECT_EQ(item.m_bExifDate, row.bDate);
        if (row.bDate)
        {
            EXPECT_EQ(item.m_stExifDate.wYear, 2011);
            EXPECT_EQ(item.m_stExifDate.wMonth, 12);
            EXPECT_EQ(item.m_stExifDate.wDay, 31);
            EXPECT_EQ(item.m_stExifDate.wHour, 0);
            // The record is read again when asked for; its thumbnail lived in the reader's
            // copy of the segment, which is gone.
            const ExifInfo exif = item.GetExif();
            EXPECT_STREQ(exif.szModel, "Canon EOS 5D Mark II");
            EXPECT_EQ(exif.pThumbnail, nullptr);
            EXPECT_EQ(static_cast<qsizetype>(exif.nThumbnailSize), MakeThumbnailBytes().size());
        }
        if (QString::fromLatin1(row.pszName).endsWith(QLatin1String("JPEG")))
        {
            EXPECT_STREQ(item.GetExif().szModel, ""); // not read at all
        }
    }
    EXPECT_TRUE(IsExifFileName(QStringLiteral("/a/b.JpG")));
    EXPECT_TRUE(IsExifFileName(QStringLiteral("xjpg")));
    EXPECT_FALSE(IsExifFileName(QStringLiteral("/a/b.jpeg")));
}
