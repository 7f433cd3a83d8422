// Mutated copies of small valid files through the marker reader and the EXIF parser. Run under
// the sanitizers this finds any read outside a segment; here it checks what the reader hands
// out: section counts, terminated texts and a thumbnail inside its segment.

#include "media/ExifReader.h"
#include "support/JpegFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

using namespace fixture;

namespace
{

constexpr std::mt19937::result_type kSeed = 0x4C554D41; // fixed: every run sees the same files

class Mutator
{
public:
    explicit Mutator(std::mt19937::result_type nSeed) : m_random(nSeed) {}

    QByteArray Mutate(QByteArray bytes)
    {
        const int nSteps = Pick(1, 4);
        for (int n = 0; n < nSteps && !bytes.isEmpty(); ++n)
        {
            const qsizetype nPos = Pick(0, static_cast<int>(bytes.size() - 1));
            switch (Pick(0, 6))
            {
            case 0: // flip a bit
                bytes[nPos] = static_cast<char>(bytes[nPos] ^ (1 << Pick(0, 7)));
                break;
            case 1: // any byte
                bytes[nPos] = static_cast<char>(Pick(0, 255));
                break;
            case 2: // a 16- or 32-bit value that sits on a boundary, in either byte order
            case 3:
            {
                static const quint32 kValues[] = {
                    0,    1,      2,      8,          16,         20,         0x7F,      0x80,
                    0xFF, 0x7FFF, 0xFFFF, 0x7FFFFFFF, 0x80000000, 0xFFFFFFF8, 0xFFFFFFFF};
                const quint32 nValue = kValues[Pick(0, static_cast<int>(std::size(kValues)) - 1)];
                const int nWidth = Pick(0, 1) ? 4 : 2;
                const bool bBig = Pick(0, 1) != 0;
                for (int b = 0; b < nWidth && nPos + b < bytes.size(); ++b)
                {
                    const int nShift = 8 * (bBig ? nWidth - 1 - b : b);
                    bytes[nPos + b] = static_cast<char>(nValue >> nShift);
                }
                break;
            }
            case 4: // cut the end off
                bytes.truncate(nPos);
                break;
            case 5: // repeat a slice
                bytes.insert(nPos,
                             bytes.mid(Pick(0, static_cast<int>(bytes.size() - 1)), Pick(1, 64)));
                break;
            default: // drop a slice
                bytes.remove(nPos, Pick(1, 32));
                break;
            }
        }
        return bytes;
    }

private:
    int Pick(int nLow, int nHigh)
    {
        return std::uniform_int_distribution<int>(nLow, nHigh)(m_random);
    }

    std::mt19937 m_random;
};

struct Outcome
{
    int nScanReached = 0;
    int nExif = 0;
};

void CheckRead(QByteArray bytes, Outcome& outcome)
{
    ExifReader reader;
    FILE* pFile = ::fmemopen(bytes.data(), static_cast<size_t>(bytes.size()), "rb");
    const bool bResult = reader.ReadJpegSections(pFile);
    if (pFile)
        std::fclose(pFile);

    const ExifInfo& info = *reader.GetInfo();
    ASSERT_LE(reader.GetSectionCount(), ExifReader::kMaxSections);
    ASSERT_EQ(info.szVersion[4], '\0');
    ASSERT_EQ(info.szMake[31], '\0');
    ASSERT_EQ(info.szModel[39], '\0');
    ASSERT_EQ(info.szDateTime[19], '\0');
    ASSERT_LT(::strnlen(info.szComment, sizeof info.szComment), sizeof info.szComment);
    ASSERT_LT(::strnlen(reader.GetLastError(), 256), 256u);
    if (info.pThumbnail)
    {
        bool bInside = false;
        for (INT n = 0; n < reader.GetSectionCount(); ++n)
        {
            const ExifReader::Section& section = reader.GetSection(n);
            const BYTE* pStart = section.pData.get();
            if (info.pThumbnail >= pStart && info.pThumbnail < pStart + section.nSize)
                bInside = info.nThumbnailSize <= section.nSize - (info.pThumbnail - pStart);
        }
        ASSERT_TRUE(bInside);
    }
    SYSTEMTIME st;
    if (ExifReader::ParseExifDate(&info, &st))
    {
        ASSERT_GT(st.wYear, 0);
    }
    outcome.nScanReached += bResult ? 1 : 0;
    outcome.nExif += info.bHasExif ? 1 : 0;
}

std::vector<QByteArray> SeedFiles()
{
    return {
        JpegFile().Jfif().Exif(MakeCameraExif(false)).Comment("seed").Frame(64, 48).Scan().Bytes(),
        JpegFile()
            .Exif(MakeCameraExif(true, "2020:02:29 23:59:59", 300, 7))
            .Frame(48, 64)
            .Scan()
            .Bytes(),
        JpegFile()
            .Jfif()
            .Iptc({{2, 25, "alpha"}, {2, 120, "caption"}})
            .Frame(16, 16, 1)
            .Scan()
            .Bytes(),
    };
}

} // namespace

TEST(ExifFuzz, MutatedFiles)
{
    Mutator mutator(kSeed);
    Outcome outcome;
    const std::vector<QByteArray> seeds = SeedFiles();
    testing::internal::CaptureStdout(); // the reader's two messages to standard output
    for (int n = 0; n < 3000; ++n)
    {
        CheckRead(mutator.Mutate(seeds[static_cast<size_t>(n) % seeds.size()]), outcome);
        if (HasFatalFailure())
            break;
    }
    testing::internal::GetCapturedStdout();
    // The mutants must reach both ends, or the loop tests little.
    EXPECT_GT(outcome.nScanReached, 300);
    EXPECT_LT(outcome.nScanReached, 2700);
}

// Mutations inside the EXIF block only, wrapped in a well-formed segment so that the marker
// reader always hands them to the parser.
TEST(ExifFuzz, MutatedExifBlocks)
{
    Mutator mutator(kSeed + 1);
    Outcome outcome;
    const QByteArray blocks[] = {MakeCameraExif(false).Build(), MakeCameraExif(true).Build()};
    for (int n = 0; n < 4000; ++n)
    {
        const QByteArray payload = mutator.Mutate(blocks[n % 2]).left(65533);
        CheckRead(JpegFile().Segment(0xE1, payload).Frame(8, 8).Scan().Bytes(), outcome);
        if (HasFatalFailure())
            break;
    }
    EXPECT_GT(outcome.nExif, 400);
    EXPECT_LT(outcome.nExif, 3600);
}
