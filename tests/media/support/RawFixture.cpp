/*
 * Builds DNG files in memory as little-endian TIFF. MakeDngFile describes the picture as tables of
 * entries and hands strips and directories to a TiffWriter, whose Build works out the offsets in
 * one pass and writes the bytes in a second. Entries refer to strips and directories by index,
 * since no offset is known before Build runs. MakeDng encodes a picture as JPEG and goes through
 * MakeDngFile too.
 */
#include "RawFixture.h"

#include <QBuffer>
#include <QImage>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace fixture
{

namespace
{

// A small TIFF writer for DNG files: entries of four bytes or less inline, longer values after
// their directory, strips at the end.
class TiffWriter
{
public:
    // nStrip and nDirectory are indices in the order of the AddStrip and AddDirectory calls; -1
    // leaves value as given. A linked entry keeps an empty value until Build puts in the four-byte
    // offset, so it takes no room in the value area in either pass.
    struct Entry
    {
        quint16 nTag;
        quint16 nType;
        quint32 nCount;
        QByteArray value;
        int nStrip = -1;     // the value is the offset of this strip
        int nDirectory = -1; // the value is the offset of this directory
    };
    // Copies the host's own byte order, which has to be little-endian to match the II header that
    // Build writes.
    static QByteArray Shorts(std::initializer_list<quint16> values)
    {
        QByteArray out;
        for (quint16 v : values)
            out.append(reinterpret_cast<const char*>(&v), 2);
        return out;
    }
    static QByteArray Longs(std::initializer_list<quint32> values)
    {
        QByteArray out;
        for (quint32 v : values)
            out.append(reinterpret_cast<const char*>(&v), 4);
        return out;
    }
    int AddDirectory(std::vector<Entry> entries)
    {
        // TIFF wants the entries of a directory in ascending tag order; sorting here lets callers
        // join their tables in any order.
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.nTag < b.nTag; });
        m_dirs.push_back(std::move(entries));
        return static_cast<int>(m_dirs.size()) - 1;
    }
    int AddStrip(QByteArray bytes)
    {
        m_strips.push_back(std::move(bytes));
        return static_cast<int>(m_strips.size()) - 1;
    }
    QByteArray Build() const
    {
        // First pass: where everything lies.
        std::vector<quint32> dirAt, stripAt;
        // The header takes 8 bytes. A directory takes a two-byte count, 12 bytes an entry and a
        // four-byte link: the 18 entries of a file without preview or date need 222 bytes, so its
        // first long value lies at 230 and, after 130 bytes of values, its strip at 360.
        quint32 nAt = 8;
        for (const auto& dir : m_dirs)
        {
            dirAt.push_back(nAt);
            nAt += 2 + 12 * static_cast<quint32>(dir.size()) + 4;
            for (const Entry& e : dir)
                nAt += e.value.size() > 4 ? Even(e.value.size()) : 0;
        }
        for (const QByteArray& strip : m_strips)
        {
            stripAt.push_back(nAt);
            nAt += Even(strip.size());
        }
        QByteArray out("II*\0", 4);
        out += Longs({8});
        for (size_t d = 0; d < m_dirs.size(); ++d)
        {
            const auto& dir = m_dirs[d];
            // Has to follow the same sum as the first pass, or the stored offsets miss their
            // values.
            quint32 nValueAt = dirAt[d] + 2 + 12 * static_cast<quint32>(dir.size()) + 4;
            QByteArray values;
            out += Shorts({static_cast<quint16>(dir.size())});
            for (const Entry& e : dir)
            {
                QByteArray value = e.value;
                if (e.nStrip >= 0)
                    value = Longs({stripAt[static_cast<size_t>(e.nStrip)]});
                if (e.nDirectory >= 0)
                    value = Longs({dirAt[static_cast<size_t>(e.nDirectory)]});
                out += Shorts({e.nTag, e.nType}) + Longs({e.nCount});
                if (value.size() > 4)
                {
                    out += Longs({nValueAt});
                    values += value;
                    if (value.size() & 1)
                        values += '\0';
                    nValueAt += Even(value.size());
                }
                else
                {
                    // Short values sit at the start of the field: the SHORT 21 becomes the hex
                    // bytes 15 00 00 00.
                    out += value.leftJustified(4, '\0');
                }
            }
            // No directory links to a next one; a second directory is reached only through an
            // entry with nDirectory.
            out += Longs({0});
            out += values;
        }
        for (const QByteArray& strip : m_strips)
        {
            out += strip;
            if (strip.size() & 1)
                out += '\0';
        }
        return out;
    }

private:
    static quint32 Even(qsizetype n) { return static_cast<quint32>(n + (n & 1)); }
    std::vector<std::vector<Entry>> m_dirs;
    std::vector<QByteArray> m_strips;
};

} // namespace

QByteArray MakeDngFile(int w, int h, const QByteArray* pPreviewJpeg, QSize previewSize,
                       const QByteArray& taken)
{
    using E = TiffWriter::Entry;
    TiffWriter tiff;
    QByteArray pixels;
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
            pixels += x < w / 2 ? TiffWriter::Shorts({50000, 5000, 5000})
                                : TiffWriter::Shorts({5000, 5000, 50000});
    }
    QByteArray matrix;
    // Nine signed rationals, each a numerator and a denominator: i = 0, 4 and 8 give 1/1 and the
    // rest 0/1, the identity matrix.
    for (int i = 0; i < 9; ++i)
        matrix += TiffWriter::Longs({i % 4 == 0 ? 1u : 0u, 1u});
    std::vector<E> camera = {
        {0x010F, 2, 8, QByteArray("Lumarch", 8)},
        {0x0110, 2, 5, QByteArray("Test", 5)},
        {0xC612, 1, 4, QByteArray("\x01\x04\x00\x00", 4)},
        {0xC614, 2, 13, QByteArray("Lumarch Test", 13)},
        {0xC621, 10, 9, matrix},
        {0xC628, 5, 3, TiffWriter::Longs({1, 1, 1, 1, 1, 1})},
        {0xC65A, 3, 1, TiffWriter::Shorts({21})},
    };
    if (!taken.isEmpty())
        camera.push_back({0x9003, 2, static_cast<quint32>(taken.size() + 1), taken + '\0'});
    const int nRawStrip = tiff.AddStrip(pixels);
    // All h rows form a single strip, so one offset and one byte count are enough: 6 bytes a
    // pixel, 4800 for 40 x 20.
    std::vector<E> raw = {
        {0x00FE, 4, 1, TiffWriter::Longs({0})},
        {0x0100, 4, 1, TiffWriter::Longs({static_cast<quint32>(w)})},
        {0x0101, 4, 1, TiffWriter::Longs({static_cast<quint32>(h)})},
        {0x0102, 3, 3, TiffWriter::Shorts({16, 16, 16})},
        {0x0103, 3, 1, TiffWriter::Shorts({1})},
        {0x0106, 3, 1, TiffWriter::Shorts({34892})},
        {0x0111, 4, 1, {}, nRawStrip},
        {0x0115, 3, 1, TiffWriter::Shorts({3})},
        {0x0116, 4, 1, TiffWriter::Longs({static_cast<quint32>(h)})},
        {0x0117, 4, 1, TiffWriter::Longs({static_cast<quint32>(pixels.size())})},
        {0x011C, 3, 1, TiffWriter::Shorts({1})},
    };
    if (!pPreviewJpeg)
    {
        // Without a preview the raw picture is directory 0 itself and has to carry the camera
        // tags.
        raw.insert(raw.end(), camera.begin(), camera.end());
        tiff.AddDirectory(raw);
        return tiff.Build();
    }
    const QByteArray& jpeg = *pPreviewJpeg;
    const int nPreviewStrip = tiff.AddStrip(jpeg);
    // The last entry points at directory 1, the raw directory that is added second below; the
    // preview has to be directory 0, where the header points. previewSize is written as given and
    // not compared with the JPEG.
    std::vector<E> preview = {
        {0x00FE, 4, 1, TiffWriter::Longs({1})},
        {0x0100, 4, 1, TiffWriter::Longs({static_cast<quint32>(previewSize.width())})},
        {0x0101, 4, 1, TiffWriter::Longs({static_cast<quint32>(previewSize.height())})},
        {0x0102, 3, 3, TiffWriter::Shorts({8, 8, 8})},
        {0x0103, 3, 1, TiffWriter::Shorts({7})},
        {0x0106, 3, 1, TiffWriter::Shorts({6})},
        {0x0111, 4, 1, {}, nPreviewStrip},
        {0x0115, 3, 1, TiffWriter::Shorts({3})},
        {0x0116, 4, 1, TiffWriter::Longs({static_cast<quint32>(previewSize.height())})},
        {0x0117, 4, 1, TiffWriter::Longs({static_cast<quint32>(jpeg.size())})},
        {0x014A, 4, 1, {}, -1, 1},
    };
    preview.insert(preview.end(), camera.begin(), camera.end());
    tiff.AddDirectory(preview);
    tiff.AddDirectory(raw);
    return tiff.Build();
}

QByteArray MakeDng(int w, int h, const QImage* pPreview, const QByteArray& taken)
{
    if (!pPreview)
        return MakeDngFile(w, h, nullptr, QSize(), taken);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    pPreview->save(&buffer, "JPEG", 90);
    return MakeDngFile(w, h, &jpeg, pPreview->size(), taken);
}

} // namespace fixture
