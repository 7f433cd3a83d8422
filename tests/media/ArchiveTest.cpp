/*
 * Checks the byte layout CArchive reads and writes against byte strings built by hand from Bytes,
 * LE16 and LE32. The storing side goes through Store, which runs a callback on an archive over an
 * empty array and returns what it wrote; the loading side gets known bytes in an array or a
 * device. Two parameter tables cover string lengths and counts at the values where the prefix
 * grows. The other tests feed truncated or malformed input, use an archive against its direction,
 * or give it a device that refuses writes, and expect an exception of a given type or cause.
 */
#include "media/CArchive.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>

namespace
{

// Takes int so that values such as 0xFF can stand in the braces, where char would be a narrowing
// error; each is cut to its low byte.
QByteArray Bytes(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int b : bytes)
        out += static_cast<char>(b);
    return out;
}

QByteArray LE16(unsigned v)
{
    return Bytes({int(v & 0xFF), int((v >> 8) & 0xFF)});
}

QByteArray LE32(unsigned v)
{
    // Low half first: 70000 is 0x00011170 and becomes 70 11 01 00.
    return LE16(v & 0xFFFF) + LE16(v >> 16);
}

// A string whose code units vary, including some beyond Latin-1.
QString Sample(qsizetype nLength)
{
    QString s(nLength, Qt::Uninitialized);
    // Index 0 gives U+4E00, index 1 'b', index 7 U+4E07. None is a surrogate, so nLength is also
    // the number of characters.
    for (qsizetype i = 0; i < nLength; ++i)
        s[i] = QChar(static_cast<char16_t>(i % 7 == 0 ? 0x4E00 + i % 100 : u'a' + i % 26));
    return s;
}

QByteArray UnitsLE(const QString& s)
{
    QByteArray out;
    for (QChar c : s)
        out += LE16(c.unicode());
    return out;
}

QByteArray Store(const std::function<void(CArchive&)>& write)
{
    QByteArray buffer;
    CArchive ar(&buffer, CArchive::store);
    write(ar);
    return buffer;
}

// A pipe-like device: sequential, hands out its data and records the largest read asked of it.
class SequentialSource : public QIODevice
{
public:
    explicit SequentialSource(QByteArray data) : m_data(std::move(data))
    {
        // Unbuffered keeps QIODevice's own read-ahead out of the way, so that the sizes readData
        // sees come from the archive's requests.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    qint64 m_nLargestRead = 0;

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // Recorded before the request is clamped to what is left, so an oversized request shows
        // even when few bytes can be delivered.
        m_nLargestRead = std::max(m_nLargestRead, maxSize);
        const qint64 n = std::min<qint64>(maxSize, m_data.size() - m_nPos);
        // On a sequential device 0 would mean that nothing is there at the moment; -1 says that no
        // more will come.
        if (n <= 0)
            return -1;
        std::copy_n(m_data.constData() + m_nPos, n, data);
        m_nPos += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_nPos = 0;
};

// The prefix is written out for each length instead of being computed, so the table does not share
// a mistake with the code under test.
struct WideStringCase
{
    const char* name;
    qsizetype nLength;
    QByteArray prefix;
};

class WideStringTest : public ::testing::TestWithParam<WideStringCase>
{
};

TEST_P(WideStringTest, StoresThePrefixAndUnitsAndLoadsThemBack)
{
    const WideStringCase& c = GetParam();
    const QString str = Sample(c.nLength);
    const QByteArray expected = c.prefix + UnitsLE(str);

    // Storing and loading are checked apart, both against the expected bytes. A round trip alone
    // would pass if both directions had the same mistake.
    EXPECT_EQ(Store([&](CArchive& ar) { ar << str; }), expected);

    QByteArray input = expected + Bytes({0x5A});
    CArchive ar(&input, CArchive::load);
    QString loaded;
    BYTE byAfter = 0;
    ar >> loaded >> byAfter;
    EXPECT_EQ(loaded, str);
    EXPECT_EQ(byAfter, 0x5A) << "the string took exactly its bytes";
}

// FF FE FF marks a wide string, then comes its length in code units. Up to 254 it is one byte; FF
// there announces 16 bits, and FF FF in those announces 32. So 255 is FF, FF 00, and 0xFFFD is the
// last to fit 16 bits. 0xFFFE already needs the long form, because that value in the 16-bit place
// is the wide mark. 70000 ends in 70 11 01 00.
INSTANTIATE_TEST_SUITE_P(
    Lengths, WideStringTest,
    ::testing::Values(
        WideStringCase{"Empty", 0, Bytes({0xFF, 0xFE, 0xFF, 0x00})},
        WideStringCase{"Byte254", 254, Bytes({0xFF, 0xFE, 0xFF, 0xFE})},
        WideStringCase{"Word255", 255, Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00})},
        WideStringCase{"WordFFFD", 0xFFFD, Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFD, 0xFF})},
        WideStringCase{"DwordFFFE", 0xFFFE,
                       Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0, 0})},
        WideStringCase{"Dword70000", 70000,
                       Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0})}),
    [](const auto& info) { return std::string(info.param.name); });

struct CountCase
{
    const char* name;
    DWORD nCount;
    QByteArray bytes;
};

class CountTest : public ::testing::TestWithParam<CountCase>
{
};

TEST_P(CountTest, UsesSixteenBitsBelowFFFF)
{
    const CountCase& c = GetParam();
    EXPECT_EQ(Store([&](CArchive& ar) { ar.WriteCount(c.nCount); }), c.bytes);
    QByteArray input = c.bytes;
    CArchive ar(&input, CArchive::load);
    EXPECT_EQ(ar.ReadCount(), c.nCount);
}

// Counts have no one-byte form and no wide mark, so 0xFFFE is still plain here. Only 0xFFFF is
// taken, as the announcement of 32 bits, and therefore has to be written in the long form itself:
// FF FF, then FF FF 00 00.
INSTANTIATE_TEST_SUITE_P(
    Counts, CountTest,
    ::testing::Values(CountCase{"Zero", 0, Bytes({0, 0})},
                      CountCase{"FFFE", 0xFFFE, Bytes({0xFE, 0xFF})},
                      CountCase{"FFFF", 0xFFFF, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0})},
                      CountCase{"Large", 0x10000, Bytes({0xFF, 0xFF, 0, 0, 1, 0})},
                      CountCase{"Max", 0xFFFFFFFF, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ArchiveTest, PrimitivesAreLittleEndian)
{
    const QByteArray bytes = Store(
        [](CArchive& ar)
        {
            ar << BYTE(0xAB) << WORD(0x1234) << DWORD(0xDEADBEEF) << LONG(-2)
               << ULONGLONG(0x0102030405060708ULL) << LONGLONG(-1);
        });
    // 27 bytes without padding: 1, 2, 4, 4, 8 and 8. LONG has to take four bytes even where the
    // native long has eight, or everything after it would shift.
    EXPECT_EQ(bytes, Bytes({0xAB, 0x34, 0x12, 0xEF, 0xBE, 0xAD, 0xDE, 0xFE, 0xFF,
                            0xFF, 0xFF, 8,    7,    6,    5,    4,    3,    2,
                            1,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    QByteArray input = bytes;
    CArchive ar(&input, CArchive::load);
    BYTE by = 0;
    WORD w = 0;
    DWORD dw = 0;
    LONG l = 0;
    ULONGLONG n = 0;
    LONGLONG ll = 0;
    ar >> by >> w >> dw >> l >> n >> ll;
    EXPECT_EQ(by, 0xAB);
    EXPECT_EQ(w, 0x1234);
    EXPECT_EQ(dw, 0xDEADBEEF);
    EXPECT_EQ(l, -2);
    EXPECT_EQ(n, 0x0102030405060708ULL);
    EXPECT_EQ(ll, -1);
}

TEST(ArchiveTest, EightBitStringsAreWidenedFromTheLocale)
{
    const QByteArray text = "caf\xC3\xA9 \xE2\x82\xAC";
    const QByteArray longText(300, 'x');
    // The length counts bytes, not characters: this text has six characters in UTF-8 but announces
    // 9.
    QByteArray input = Bytes({int(text.size())}) + text;  // one-byte length
    input += Bytes({0xFF}) + LE16(300) + longText;        // 16-bit length
    // Three bytes would fit the one-byte form; the loader has to accept a longer prefix than
    // needed.
    input += Bytes({0xFF, 0xFF, 0xFF}) + LE32(3) + "abc"; // 32-bit length
    CArchive ar(&input, CArchive::load);
    QString a, b, c;
    ar >> a >> b >> c;
    // Converted by the same locale as the loader uses, so the test does not depend on running
    // under UTF-8.
    EXPECT_EQ(a, QString::fromLocal8Bit(text));
    EXPECT_EQ(b, QString(300, u'x'));
    EXPECT_EQ(c, u"abc");
}

TEST(ArchiveTest, ShortReadsAreEndOfFile)
{
    struct Case
    {
        const char* what;
        QByteArray bytes;
        std::function<void(CArchive&)> read;
    };
    const auto readDword = [](CArchive& ar)
    {
        DWORD dw = 0;
        ar >> dw;
    };
    const auto readString = [](CArchive& ar)
    {
        QString s;
        ar >> s;
    };
    // Each input ends at another stage: inside a value, in the text after a complete prefix,
    // inside the wide mark, in 8-bit text, and after a count has announced 32 bits.
    const Case cases[] = {
        {"DWORD cut short", Bytes({1, 2, 3}), readDword},
        {"10 units announced, 3 present", Bytes({0xFF, 0xFE, 0xFF, 10}) + UnitsLE("abc"),
         readString},
        {"prefix cut inside the mark", Bytes({0xFF, 0xFE}), readString},
        {"8-bit text cut short", Bytes({5, 'a', 'b'}), readString},
        {"count cut short", Bytes({0xFF, 0xFF, 1}), [](CArchive& ar) { ar.ReadCount(); }},
    };
    for (const Case& c : cases)
    {
        QByteArray input = c.bytes;
        // A new archive for each row, so that what a failed read consumed has no bearing on the
        // next.
        CArchive ar(&input, CArchive::load);
        try
        {
            c.read(ar);
            ADD_FAILURE() << "no exception: " << c.what;
        }
        catch (const CArchiveException& e)
        {
            EXPECT_EQ(e.m_cause, CArchiveException::endOfFile) << c.what;
        }
    }
}

TEST(ArchiveTest, HugeLengthPrefixFailsWithoutReadingIntoAHugeBuffer)
{
    // 0xFFFFFFFF wide characters announced: 8 GiB that are not there.
    const QByteArray input = Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}) +
                             QByteArray(100000, 'z');
    {
        QByteArray copy = input;
        CArchive ar(&copy, CArchive::load);
        QString s;
        try
        {
            ar >> s;
            ADD_FAILURE() << "no exception";
        }
        catch (const CArchiveException& e)
        {
            EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
        }
    }
    // A sequential device cannot tell its size: it must be read in bounded pieces.
    SequentialSource source(input);
    CArchive ar(&source, CArchive::load);
    QString s;
    try
    {
        ar >> s;
        ADD_FAILURE() << "no exception";
    }
    catch (const CArchiveException& e)
    {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }
    // The limit is on what was asked for, not on what arrived: the whole input is only 100010
    // bytes and would stay below 1 MiB in any case.
    EXPECT_LE(source.m_nLargestRead, 1 << 20);
}

TEST(ArchiveTest, MalformedPrefixIsBadFormat)
{
    // The wide mark a second time where the 16-bit length belongs.
    QByteArray input = Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF, 0, 0});
    // If 0xFFFE were taken as a length, the load would run out of bytes and report endOfFile
    // instead.
    CArchive ar(&input, CArchive::load);
    QString s;
    try
    {
        ar >> s;
        ADD_FAILURE() << "no exception";
    }
    catch (const CArchiveException& e)
    {
        EXPECT_EQ(e.m_cause, CArchiveException::badFormat);
    }
}

TEST(ArchiveTest, DirectionIsEnforced)
{
    QByteArray buffer;
    {
        CArchive ar(&buffer, CArchive::store);
        DWORD dw = 0;
        try
        {
            ar >> dw;
            ADD_FAILURE() << "read from a storing archive";
        }
        catch (const CArchiveException& e)
        {
            // The cause names what the archive is, not what was tried: reading from a storing one
            // gives writeOnly, and below, writing to a loading one gives readOnly.
            EXPECT_EQ(e.m_cause, CArchiveException::writeOnly);
        }
    }
    buffer = Bytes({1, 2, 3, 4});
    CArchive ar(&buffer, CArchive::load);
    try
    {
        ar << DWORD(1);
        ADD_FAILURE() << "write to a loading archive";
    }
    catch (const CArchiveException& e)
    {
        EXPECT_EQ(e.m_cause, CArchiveException::readOnly);
    }
}

TEST(ArchiveTest, FileDeviceRoundTripAndWriteFailure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("tree.bin");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        CArchive ar(&file, CArchive::store);
        ar << QStringLiteral("Fotos 2024") << DWORD(7);
        // Above 0xFFFE, so the count goes through the file in its 32-bit form.
        ar.WriteCount(0x12345);
        ar.Flush();
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    {
        CArchive ar(&file, CArchive::load);
        QString s;
        DWORD dw = 0;
        ar >> s >> dw;
        EXPECT_EQ(s, u"Fotos 2024");
        EXPECT_EQ(dw, 7u);
        EXPECT_EQ(ar.ReadCount(), 0x12345u);
    }
    // The device refuses writes: a file error, not silent loss.
    CArchive ar(&file, CArchive::store);
    // The archive's direction is right here and the device fails, hence CFileException and not
    // CArchiveException. It has to come from the write itself, with no Flush called.
    EXPECT_THROW(ar << DWORD(1), CFileException);
}

} // namespace
