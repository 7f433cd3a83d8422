#pragma once
// Builds small, deterministic JPEG files for the metadata tests and the benchmark: EXIF blocks
// in either byte order with linked and sub IFDs, embedded thumbnails, comments, IPTC datasets
// written with libiptcdata, and frame and scan headers. Entries can also be written raw, with
// any format, count and offset field, to make the malformed blocks cameras never should.

#include "os/WinTypes.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace fixture
{

// TIFF formats.
constexpr WORD kByte = 1;
constexpr WORD kAscii = 2;
constexpr WORD kShort = 3;
constexpr WORD kLong = 4;
constexpr WORD kRational = 5;
constexpr WORD kUndefined = 7;
constexpr WORD kSLong = 9;
constexpr WORD kSRational = 10;
constexpr WORD kFloat = 11;
constexpr WORD kDouble = 12;

// Bytes in the block's byte order.
class ByteWriter
{
public:
    explicit ByteWriter(bool bBigEndian) : m_bBigEndian(bBigEndian) {}
    void Put8(BYTE n) { m_bytes.append(static_cast<char>(n)); }
    void Put16(WORD n);
    void Put32(DWORD n);
    void Put(const QByteArray& bytes) { m_bytes.append(bytes); }
    const QByteArray& Bytes() const { return m_bytes; }

private:
    bool m_bBigEndian;
    QByteArray m_bytes;
};

// An APP1 EXIF payload ("Exif\0\0", TIFF header, directories, values). Directory 0 is IFD0 at
// offset 8; the others follow in the order they were made, then every value of more than four
// bytes. Offsets in links and values count from the TIFF header, as in the files.
class ExifBlock
{
public:
    explicit ExifBlock(bool bBigEndian);

    INT AddDirectory();                                         // returns its number
    void AddAscii(INT nDir, WORD nTag, const QByteArray& text); // terminator added
    void AddShort(INT nDir, WORD nTag, WORD nValue);
    void AddLong(INT nDir, WORD nTag, DWORD nValue);
    void AddRational(INT nDir, WORD nTag, DWORD nNum, DWORD nDen, WORD nFormat = kRational);
    void AddUndefined(INT nDir, WORD nTag, const QByteArray& bytes);
    void AddFloat(INT nDir, WORD nTag, float fValue);
    void AddDouble(INT nDir, WORD nTag, double dValue);
    // An entry whose last four bytes are nField, whatever format and count say.
    void AddRaw(INT nDir, WORD nTag, WORD nFormat, DWORD nComponents, DWORD nField);
    // Tag 0x8769 or 0xA005 of nDir pointing at directory nChild.
    void LinkSubDirectory(INT nDir, WORD nTag, INT nChild);
    // The next-IFD link of nDir: directory nNext, or a raw offset.
    void LinkNext(INT nDir, INT nNext);
    void LinkNextRaw(INT nDir, DWORD nOffset);
    // Compression 6 with tags 0x0201 and 0x0202 pointing at the bytes.
    void SetThumbnail(INT nDir, const QByteArray& jpeg);
    // Undefined bytes of this size in nDir (tag 0x927C), as a camera's maker note.
    void AddMakerNote(INT nDir, qsizetype nSize, quint32 nSeed);
    // The value of the first-IFD offset in the header (8 normally).
    void SetFirstIfdOffset(DWORD nOffset) { m_nFirstIfdOffset = nOffset; }

    QByteArray Build() const;
    // Where directory nDir starts, counted from the start of the payload ("Exif").
    DWORD DirectoryPosition(INT nDir) const;

private:
    struct Entry
    {
        WORD nTag = 0;
        WORD nFormat = 0;
        DWORD nComponents = 0;
        QByteArray value; // the value's bytes; more than four go to the value area
        INT nLinkedDir = -1;
        bool bThumbnailOffset = false; // the field is where the directory's thumbnail lies
        bool bRaw = false;
        DWORD nField = 0;
    };
    struct Directory
    {
        std::vector<Entry> entries;
        INT nNext = -1;
        bool bNextRaw = false;
        DWORD nNextRaw = 0;
        QByteArray thumbnail;
    };
    void Add(INT nDir, Entry entry) { m_dirs[static_cast<size_t>(nDir)].entries.push_back(entry); }
    QByteArray Encode16(WORD n) const;
    QByteArray Encode32(DWORD n) const;
    std::vector<DWORD> DirectoryOffsets() const;

    bool m_bBigEndian;
    DWORD m_nFirstIfdOffset = 8;
    std::vector<Directory> m_dirs;
};

struct IptcDataset
{
    INT nRecord;
    INT nTag;
    QByteArray text;
};

// A JPEG file put together segment by segment; starts with SOI.
class JpegFile
{
public:
    JpegFile();
    JpegFile& Segment(BYTE nMarker, const QByteArray& payload); // length field added
    JpegFile& Jfif();
    JpegFile& Exif(const ExifBlock& block) { return Segment(0xE1, block.Build()); }
    JpegFile& Comment(const QByteArray& text) { return Segment(0xFE, text); }
    // An APP13 Photoshop block holding the datasets, written by libiptcdata.
    JpegFile& Iptc(const std::vector<IptcDataset>& datasets);
    // A frame header (marker 0xC0 by default) of the size.
    JpegFile& Frame(INT nWidth, INT nHeight, INT nComponents = 3, BYTE nMarker = 0xC0);
    // Start of scan, a few bytes of entropy-coded data, end of image.
    JpegFile& Scan();
    // A whole progressive colour picture of the declared size in a few dozen bytes: quantisation
    // and DC Huffman tables, a start-of-frame 0xC2, the first DC scan with a few bytes of data
    // (every block mid-grey; libjpeg pads what is missing), end of image. Decodable at any size,
    // however large the size it declares.
    JpegFile& ProgressivePicture(INT nWidth, INT nHeight);
    JpegFile& Raw(const QByteArray& bytes);
    const QByteArray& Bytes() const { return m_bytes; }
    bool Save(const QString& strPath) const;

private:
    QByteArray m_bytes;
};

// The Photoshop 3.0 block (what follows the APP13 length field) holding the datasets.
QByteArray MakePhotoshopBlock(const std::vector<IptcDataset>& datasets);

// A typical camera block: make, model, orientation, resolutions, an EXIF sub-IFD with capture
// date, exposure, ISO and pixel sizes, an interoperability IFD, and IFD1 with a thumbnail.
ExifBlock MakeCameraExif(bool bBigEndian, const QByteArray& dateTime = "2011:12:31 18:30:00",
                         qsizetype nMakerNoteSize = 0, quint32 nSeed = 1);
// Bytes shaped like an embedded thumbnail (SOI, a comment, EOI); not meant to be decoded.
QByteArray MakeThumbnailBytes();

} // namespace fixture
