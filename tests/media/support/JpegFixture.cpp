/*
 * Builds JPEG files with EXIF and IPTC data in memory, including deliberately odd ones with raw
 * offsets and bytes. ExifBlock only collects directories and entries, which refer to each other by
 * index; Build turns these into offsets once all sizes are known. JpegFile appends at once, so the
 * order of its chained calls is the order in the file. MakePhotoshopBlock leaves the IPTC encoding
 * to libiptcdata, and MakeCameraExif puts together a typical camera block from the parts.
 */
#include "JpegFixture.h"

#include <QFile>

#include <cstring>
#include <stdexcept>

// libiptcdata calls its record-number enumeration IptcRecord, which is also the name of the
// program's record; nothing here needs ours, but the rename keeps the two apart wherever this
// file is compiled.
#define IptcRecord LibIptcRecord
#include <libiptcdata/iptc-data.h>
#include <libiptcdata/iptc-jpeg.h>
#undef IptcRecord

namespace fixture
{

// 0x1234 becomes 12 34 in big-endian order and 34 12 otherwise; the casts keep the low eight bits.
void ByteWriter::Put16(WORD n)
{
    if (m_bBigEndian)
    {
        Put8(static_cast<BYTE>(n >> 8));
        Put8(static_cast<BYTE>(n));
    }
    else
    {
        Put8(static_cast<BYTE>(n));
        Put8(static_cast<BYTE>(n >> 8));
    }
}

// The halves swap here and their bytes in Put16, so 0x12345678 becomes 78 56 34 12 in
// little-endian order.
void ByteWriter::Put32(DWORD n)
{
    if (m_bBigEndian)
    {
        Put16(static_cast<WORD>(n >> 16));
        Put16(static_cast<WORD>(n));
    }
    else
    {
        Put16(static_cast<WORD>(n));
        Put16(static_cast<WORD>(n >> 16));
    }
}

// Directory 0 exists from the start, so entries can be added to it without calling AddDirectory.
ExifBlock::ExifBlock(bool bBigEndian) : m_bBigEndian(bBigEndian), m_dirs(1) {}

// Values are encoded when they are added, already in the block's byte order, so Build can copy
// them unchanged.
QByteArray ExifBlock::Encode16(WORD n) const
{
    ByteWriter w(m_bBigEndian);
    w.Put16(n);
    return w.Bytes();
}

QByteArray ExifBlock::Encode32(DWORD n) const
{
    ByteWriter w(m_bBigEndian);
    w.Put32(n);
    return w.Bytes();
}

// The new directory is written in any case, but a reader finds it only once another directory
// links to it.
INT ExifBlock::AddDirectory()
{
    m_dirs.emplace_back();
    return static_cast<INT>(m_dirs.size() - 1);
}

// The count includes the closing zero: "R98" has 4 components and just fits into the entry itself.
void ExifBlock::AddAscii(INT nDir, WORD nTag, const QByteArray& text)
{
    const QByteArray value = text + '\0';
    Add(nDir, {nTag, kAscii, static_cast<DWORD>(value.size()), value});
}

void ExifBlock::AddShort(INT nDir, WORD nTag, WORD nValue)
{
    Add(nDir, {nTag, kShort, 1, Encode16(nValue)});
}

void ExifBlock::AddLong(INT nDir, WORD nTag, DWORD nValue)
{
    Add(nDir, {nTag, kLong, 1, Encode32(nValue)});
}

// Takes 8 bytes, so the value always lies outside the entry. Negative parts are passed as their
// 32-bit pattern together with a signed format.
void ExifBlock::AddRational(INT nDir, WORD nTag, DWORD nNum, DWORD nDen, WORD nFormat)
{
    Add(nDir, {nTag, nFormat, 1, Encode32(nNum) + Encode32(nDen)});
}

void ExifBlock::AddUndefined(INT nDir, WORD nTag, const QByteArray& bytes)
{
    Add(nDir, {nTag, kUndefined, static_cast<DWORD>(bytes.size()), bytes});
}

// Copies the bit pattern and does not convert the number: 1.0 becomes 0x3F800000.
void ExifBlock::AddFloat(INT nDir, WORD nTag, float fValue)
{
    DWORD nBits = 0;
    std::memcpy(&nBits, &fValue, sizeof nBits);
    Add(nDir, {nTag, kFloat, 1, Encode32(nBits)});
}

// Encode32 orders the bytes within each half only, so the order of the two halves is chosen here.
void ExifBlock::AddDouble(INT nDir, WORD nTag, double dValue)
{
    ULONGLONG nBits = 0;
    std::memcpy(&nBits, &dValue, sizeof nBits);
    const QByteArray high = Encode32(static_cast<DWORD>(nBits >> 32));
    const QByteArray low = Encode32(static_cast<DWORD>(nBits));
    Add(nDir, {nTag, kDouble, 1, m_bBigEndian ? high + low : low + high});
}

// The last field is written as given, with no check against the format or the count, so an entry
// can point anywhere.
void ExifBlock::AddRaw(INT nDir, WORD nTag, WORD nFormat, DWORD nComponents, DWORD nField)
{
    Entry entry{nTag, nFormat, nComponents, {}};
    entry.bRaw = true;
    entry.nField = nField;
    Add(nDir, entry);
}

// The child's offset still moves while entries are added, so only its index is kept until Build.
void ExifBlock::LinkSubDirectory(INT nDir, WORD nTag, INT nChild)
{
    Entry entry{nTag, kLong, 1, {}};
    entry.nLinkedDir = nChild;
    Add(nDir, entry);
}

void ExifBlock::LinkNext(INT nDir, INT nNext)
{
    m_dirs[static_cast<size_t>(nDir)].nNext = nNext;
}

// Takes precedence over LinkNext in Build, whichever of the two was called last.
void ExifBlock::LinkNextRaw(INT nDir, DWORD nOffset)
{
    Directory& dir = m_dirs[static_cast<size_t>(nDir)];
    dir.bNextRaw = true;
    dir.nNextRaw = nOffset;
}

// The length is known now, but the position of the thumbnail depends on the values placed before
// it, so its entry is only marked for Build.
void ExifBlock::SetThumbnail(INT nDir, const QByteArray& jpeg)
{
    AddShort(nDir, 0x0103, 6);
    Entry offset{0x0201, kLong, 1, {}};
    offset.bThumbnailOffset = true;
    Add(nDir, offset);
    AddLong(nDir, 0x0202, static_cast<DWORD>(jpeg.size()));
    m_dirs[static_cast<size_t>(nDir)].thumbnail = jpeg;
}

// Fills the note from a simple generator whose 32-bit arithmetic wraps. The same seed gives the
// same bytes, so results can be repeated. The top byte is used because the low bits of such a
// generator repeat quickly.
void ExifBlock::AddMakerNote(INT nDir, qsizetype nSize, quint32 nSeed)
{
    QByteArray bytes(nSize, Qt::Uninitialized);
    quint32 n = nSeed * 2654435761u + 1;
    for (char& c : bytes)
    {
        n = n * 1664525u + 1013904223u;
        c = static_cast<char>(n >> 24);
    }
    AddUndefined(nDir, 0x927C, bytes);
}

// Directories follow the 8-byte TIFF header without gaps: 2 bytes for the count, 12 for each entry
// and 4 for the next link. With 3 entries, directory 0 starts at 8 and the next at 8 + 2 + 36 + 4
// = 50. The result has one element more than there are directories.
std::vector<DWORD> ExifBlock::DirectoryOffsets() const
{
    std::vector<DWORD> offsets;
    DWORD nOffset = 8;
    for (const Directory& dir : m_dirs)
    {
        offsets.push_back(nOffset);
        nOffset += static_cast<DWORD>(2 + 12 * dir.entries.size() + 4);
    }
    offsets.push_back(nOffset); // where the values start
    return offsets;
}

// Counts from the start of the bytes that Build returns, hence the 6 for the "Exif" prefix.
// Entries added later to an earlier directory move the position.
DWORD ExifBlock::DirectoryPosition(INT nDir) const
{
    return 6 + DirectoryOffsets()[static_cast<size_t>(nDir)];
}

// Writes the directories in index order, exactly as DirectoryOffsets counted them, and gathers the
// long values on the side. Any change to the size of an entry must be made in both methods.
QByteArray ExifBlock::Build() const
{
    const std::vector<DWORD> dirOffsets = DirectoryOffsets();
    QByteArray values;
    DWORD nValueBase = dirOffsets.back();
    // Returns the offset the value will have in the finished block. With a base of 50, a value of
    // 5 bytes goes to 50 and, after one byte of padding, the next to 56.
    const auto Place = [&values, nValueBase](const QByteArray& bytes)
    {
        const DWORD nOffset = nValueBase + static_cast<DWORD>(values.size());
        values.append(bytes);
        if (values.size() % 2)
            values.append('\0'); // values start on word boundaries
        return nOffset;
    };

    ByteWriter tiff(m_bBigEndian);
    tiff.Put(m_bBigEndian ? "MM" : "II");
    tiff.Put16(0x2A);
    // Written as stored and not taken from dirOffsets, so it need not lead to directory 0.
    tiff.Put32(m_nFirstIfdOffset);
    for (const Directory& dir : m_dirs)
    {
        tiff.Put16(static_cast<WORD>(dir.entries.size()));
        // The last field holds the value itself up to 4 bytes, otherwise its offset. Short values
        // are left-aligned: a big-endian short 6 becomes 00 06 00 00. Raw entries are tested
        // first, so nothing replaces their field.
        for (const Entry& entry : dir.entries)
        {
            tiff.Put16(entry.nTag);
            tiff.Put16(entry.nFormat);
            tiff.Put32(entry.nComponents);
            if (entry.bRaw)
                tiff.Put32(entry.nField);
            else if (entry.nLinkedDir >= 0)
                tiff.Put32(dirOffsets[static_cast<size_t>(entry.nLinkedDir)]);
            else if (entry.bThumbnailOffset)
                tiff.Put32(Place(dir.thumbnail));
            else if (entry.value.size() > 4)
                tiff.Put32(Place(entry.value));
            else
                tiff.Put(entry.value + QByteArray(4 - entry.value.size(), '\0'));
        }
        if (dir.bNextRaw)
            tiff.Put32(dir.nNextRaw);
        else
            tiff.Put32(dir.nNext >= 0 ? dirOffsets[static_cast<size_t>(dir.nNext)] : 0);
    }
    tiff.Put(values);
    // The explicit length keeps the two zero bytes, at which the text would otherwise end.
    return QByteArray("Exif\0\0", 6) + tiff.Bytes();
}

JpegFile::JpegFile() : m_bytes("\xFF\xD8", 2) {}

// The length field counts its own 2 bytes and ends at 65535, which leaves 65533 for the payload.
// It is big-endian whatever the EXIF block uses: 300 bytes of payload give 302, stored as 01 2E.
JpegFile& JpegFile::Segment(BYTE nMarker, const QByteArray& payload)
{
    if (payload.size() > 65533)
        throw std::length_error("JPEG segment too long");
    const qsizetype nLength = payload.size() + 2;
    m_bytes.append('\xFF');
    m_bytes.append(static_cast<char>(nMarker));
    m_bytes.append(static_cast<char>(nLength >> 8));
    m_bytes.append(static_cast<char>(nLength & 0xFF));
    m_bytes.append(payload);
    return *this;
}

JpegFile& JpegFile::Jfif()
{
    return Segment(0xE0, QByteArray("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));
}

JpegFile& JpegFile::Iptc(const std::vector<IptcDataset>& datasets)
{
    return Segment(0xED, MakePhotoshopBlock(datasets));
}

JpegFile& JpegFile::Frame(INT nWidth, INT nHeight, INT nComponents, BYTE nMarker)
{
    // JPEG numbers are big-endian, and the height comes before the width.
    ByteWriter w(true);
    w.Put8(8); // precision
    w.Put16(static_cast<WORD>(nHeight));
    w.Put16(static_cast<WORD>(nWidth));
    w.Put8(static_cast<BYTE>(nComponents));
    for (INT n = 1; n <= nComponents; ++n)
    {
        w.Put8(static_cast<BYTE>(n));
        // Sampling 1 by 1, so all components have full resolution; the zero after it selects
        // quantisation table 0.
        w.Put8(0x11);
        w.Put8(0);
    }
    return Segment(nMarker, w.Bytes());
}

JpegFile& JpegFile::Scan()
{
    Segment(0xDA, QByteArray("\x01\x01\x00\x00\x3F\x00", 6));
    // Arbitrary bytes, not a real picture. FF 00 stands for a data byte FF, so a search for
    // markers must pass over it.
    m_bytes.append(QByteArray("\x12\x34\x56\x78\xFF\x00\x9A", 7));
    m_bytes.append(QByteArray("\xFF\xD9", 2));
    return *this;
}

JpegFile& JpegFile::ProgressivePicture(INT nWidth, INT nHeight)
{
    Segment(0xDB, QByteArray(1, '\0') + QByteArray(64, '\x01')); // table 0, all ones
    Frame(nWidth, nHeight, 3, 0xC2);
    // DC table 0 with a single code "0" for category 0: every difference is zero.
    QByteArray dht(1, '\0');
    // Sixteen counts, one for each code length, then the symbols: one code of length 1, with
    // symbol 0.
    dht += QByteArray(1, '\x01') + QByteArray(15, '\0') + QByteArray(1, '\0');
    Segment(0xC4, dht);
    // All three components, DC only (Ss 0, Se 0), first pass (Ah 0, Al 0).
    Segment(0xDA, QByteArray("\x03\x01\x00\x02\x00\x03\x00\x00\x00\x00", 10));
    // Zero bits only, so each bit is one complete code of the table above.
    m_bytes.append(QByteArray(16, '\0'));
    m_bytes.append(QByteArray("\xFF\xD9", 2));
    return *this;
}

JpegFile& JpegFile::Raw(const QByteArray& bytes)
{
    m_bytes.append(bytes);
    return *this;
}

// Flushing here reports a write error that closing the file in the destructor would hide.
bool JpegFile::Save(const QString& strPath) const
{
    QFile file(strPath);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(m_bytes) == m_bytes.size() && file.flush();
}

QByteArray MakePhotoshopBlock(const std::vector<IptcDataset>& datasets)
{
    IptcData* pData = iptc_data_new();
    if (!pData)
        throw std::bad_alloc();
    for (const IptcDataset& dataset : datasets)
    {
        IptcDataSet* pSet = iptc_dataset_new();
        iptc_dataset_set_tag(pSet, static_cast<LibIptcRecord>(dataset.nRecord),
                             static_cast<IptcTag>(dataset.nTag));
        // Without validation, tests can also store values that do not suit their tag.
        iptc_dataset_set_data(pSet, reinterpret_cast<const unsigned char*>(dataset.text.data()),
                              static_cast<unsigned int>(dataset.text.size()), IPTC_DONT_VALIDATE);
        iptc_data_add_dataset(pData, pSet);
        // The data object holds its own reference, so this one is released at once.
        iptc_dataset_unref(pSet);
    }
    unsigned char* pIptc = nullptr;
    unsigned int nIptcSize = 0;
    const int nSaved = iptc_data_save(pData, &pIptc, &nIptcSize);
    // As large as the biggest payload Segment accepts, and cut to the written size at the end.
    QByteArray block(65533, '\0');
    const int nBlock = nSaved < 0
                           ? -1
                           : iptc_jpeg_ps3_save_iptc(nullptr, 0, pIptc, nIptcSize,
                                                     reinterpret_cast<unsigned char*>(block.data()),
                                                     static_cast<unsigned int>(block.size()));
    // Buffer and data object are released before the error check, so a failed save does not leak
    // them.
    if (pIptc)
        iptc_data_free_buf(pData, pIptc);
    iptc_data_unref(pData);
    if (nBlock < 0)
        throw std::runtime_error("libiptcdata could not write the block");
    block.truncate(nBlock);
    return block;
}

// Has a start and an end marker but no frame: enough to compare bytes, but not a picture that can
// be decoded.
QByteArray MakeThumbnailBytes()
{
    return JpegFile().Comment("thumbnail").Raw(QByteArray("\xFF\xD9", 2)).Bytes();
}

ExifBlock MakeCameraExif(bool bBigEndian, const QByteArray& dateTime, qsizetype nMakerNoteSize,
                         quint32 nSeed)
{
    ExifBlock block(bBigEndian);
    // All directories are created before the first link, so each index used below exists.
    const INT nExif = block.AddDirectory();
    const INT nInterop = block.AddDirectory();
    const INT nIfd1 = block.AddDirectory();

    block.AddAscii(0, 0x010F, "Canon");
    block.AddAscii(0, 0x0110, "Canon EOS 5D Mark II");
    block.AddShort(0, 0x0112, 6);
    block.AddRational(0, 0x011A, 72, 1);
    block.AddRational(0, 0x011B, 72, 1);
    block.AddShort(0, 0x0128, 2);
    block.LinkSubDirectory(0, 0x8769, nExif);
    block.LinkNext(0, nIfd1);

    block.AddRational(nExif, 0x829A, 1, 250);
    block.AddRational(nExif, 0x829D, 28, 10);
    block.AddShort(nExif, 0x8822, 2);
    block.AddShort(nExif, 0x8827, 400);
    block.AddUndefined(nExif, 0x9000, "0221");
    block.AddAscii(nExif, 0x9003, dateTime);
    block.AddRational(nExif, 0x9102, 3, 1);
    block.AddRational(nExif, 0x9203, 55, 10, kSRational);
    // The value -1/3: the cast keeps the bit pattern of -1, and the signed format makes readers
    // see it as negative.
    block.AddRational(nExif, 0x9204, static_cast<DWORD>(-1), 3, kSRational);
    block.AddRational(nExif, 0x9206, 35, 10);
    block.AddShort(nExif, 0x9207, 5);
    block.AddShort(nExif, 0x9208, 4);
    block.AddShort(nExif, 0x9209, 0x19);
    block.AddRational(nExif, 0x920A, 50, 1);
    // The first 8 bytes name the character set. The length of 19 keeps the zeros inside and the
    // spaces at the end.
    block.AddUndefined(nExif, 0x9286, QByteArray("ASCII\0\0\0Birthday   ", 19));
    block.AddLong(nExif, 0xA002, 4000);
    block.AddLong(nExif, 0xA003, 3000);
    block.AddRational(nExif, 0xA20E, 4000000, 1417);
    block.AddRational(nExif, 0xA20F, 4000000, 1417);
    block.AddShort(nExif, 0xA210, 2);
    block.LinkSubDirectory(nExif, 0xA005, nInterop);
    // A size of zero or less leaves the maker note out altogether.
    if (nMakerNoteSize > 0)
        block.AddMakerNote(nExif, nMakerNoteSize, nSeed);

    block.AddAscii(nInterop, 0x0001, "R98");

    block.AddRational(nIfd1, 0x011A, 180, 1);
    block.AddShort(nIfd1, 0x0128, 2);
    block.SetThumbnail(nIfd1, MakeThumbnailBytes());
    return block;
}

} // namespace fixture
