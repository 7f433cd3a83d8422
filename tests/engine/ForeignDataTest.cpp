// Rewritable discs that hold another program's data, which libisoburn takes for blank media:
// reported as holding data, no tree read from them, no burn written over them until they are
// erased. Zeros and the erased mark still read as blank.

#include "EngineTestSupport.h"

#include <cstring>

using namespace enginetest;

namespace
{

constexpr qsizetype kBlock = 2048;

QByteArray Zeros(qsizetype nBytes)
{
    return QByteArray(nBytes, '\0');
}

// A volume descriptor of that signature ("CD001", "CDXX1", "BEA01") at block nBlock.
void PutDescriptor(QByteArray& image, int nBlock, const char* pszSignature, char chType = 1)
{
    char* p = image.data() + nBlock * kBlock;
    p[0] = chType;
    std::memcpy(p + 1, pszSignature, 5);
    p[6] = 1;
}

QByteArray NoiseImage()
{
    return Noise(256 * kBlock, 7);
}

// A disk's boot sector in block 0, the rest zeros.
QByteArray BootSectorImage()
{
    QByteArray image = Zeros(512 * kBlock);
    image.replace(0, 446, Noise(446, 8));
    image[510] = '\x55';
    image[511] = '\xAA';
    return image;
}

// A UDF disc's volume recognition sequence at blocks 16 to 18.
QByteArray UdfImage()
{
    QByteArray image = Zeros(512 * kBlock);
    PutDescriptor(image, 16, "BEA01", 0);
    PutDescriptor(image, 17, "NSR02", 0);
    PutDescriptor(image, 18, "TEA01", 0);
    return image;
}

// One block of data: the medium ends inside the head.
QByteArray OneBlockImage()
{
    return Noise(kBlock, 9);
}

// "CD001" at block 16 over nothing a reader understands.
QByteArray BrokenDescriptorImage()
{
    QByteArray image = Noise(256 * kBlock, 10);
    PutDescriptor(image, 16, "CD001");
    return image;
}

// A first session that never completed: an untouched head, data after it.
QByteArray UnfinishedImage()
{
    return Zeros(32 * kBlock) + Noise(64 * kBlock, 11);
}

// An image erased by libisoburn, with data left after its marked descriptor.
QByteArray ErasedMarkImage()
{
    QByteArray image = Zeros(32 * kBlock) + Noise(64 * kBlock, 12);
    PutDescriptor(image, 16, "CDXX1");
    return image;
}

struct HeadCase
{
    const char* pszName;
    QByteArray (*pfnImage)();
    bool bForeign;
};

void PrintTo(const HeadCase& row, std::ostream* pStream)
{
    *pStream << row.pszName;
}

class ForeignDataTest : public EngineFixture, public ::testing::WithParamInterface<HeadCase>
{
protected:
    // The image on a DVD+RW and on a write-once CD-R, the engine started on both.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_image = GetParam().pfnImage();
        for (const char* pszName : {"dvd", "cdr"})
            WriteFile(ImagePath(QString::fromLatin1(pszName)), m_image);
        StartEngine({Writer{QStringLiteral("dvd"), MMC_MEDIUM_DVD_PLUS_RW, 64ULL << 20},
                     Writer{QStringLiteral("cdr"), MMC_MEDIUM_CD_R, 64ULL << 20}});
    }

    std::unique_ptr<CFileNode> NewPhoto()
    {
        WriteFile(SourcePath(QStringLiteral("new.jpg")), Noise(30000, 13));
        auto pRoot = MakeRoot();
        AddLocal(pRoot.get(), SourcePath(QStringLiteral("new.jpg")));
        return pRoot;
    }

    QByteArray m_image;
};

TEST_P(ForeignDataTest, ForeignDataReadsAsRecordedAndIsNeverWrittenOver)
{
    const bool bForeign = GetParam().bForeign;
    for (const char* pszName : {"dvd", "cdr"})
    {
        SCOPED_TRACE(pszName);
        const QString strImage = ImagePath(QString::fromLatin1(pszName));
        const BX_DEVICE_TYPE dev = Device(QString::fromLatin1(pszName));
        EXPECT_TRUE(IsDiscPresent(dev));
        EXPECT_EQ(TestUnitReady(dev), BX_OK);
        DISC_FULL_INFO info;
        ASSERT_EQ(GetDiscInfo(dev, info), BX_OK);
        MMC_DISC_INFO mmc;
        ASSERT_EQ(GetDiscInfo(dev, mmc), BX_OK);
        DiscRead read = Explore(dev);
        CParseDisc parser(nullptr);
        parser.Init(dev, -1);
        const auto pParsed = MakeRoot();
        const int nParsed = parser.Parse(pParsed.get());
        BurnLog log;
        auto pRoot = NewPhoto();
        const int nBurn = Burn(dev, pRoot.get(), QStringLiteral("over"), &log);
        if (bForeign)
        {
            EXPECT_EQ(+info.byDiscStatus & 3, BX_DISC_STATUS_OTHER);
            EXPECT_EQ(mmc.DiscStatus(), BX_DISC_STATUS_OTHER);
            EXPECT_EQ(+info.dwRecordedBlocks, static_cast<DWORD>(m_image.size() / kBlock));
            EXPECT_EQ(+info.dwSessionCount, 0u);
            // The room is that of the erased disc.
            EXPECT_GT(+info.dwFreeBlocks, 0u);
            EXPECT_LE(+info.dwFreeBlocks, +info.dwCapacity);
            EXPECT_EQ(read.nResult, BX_ERR_MEDIUM);
            EXPECT_TRUE(read.files.empty());
            EXPECT_NE(nParsed, BX_OK);
            EXPECT_EQ(nBurn, BX_ERR_MEDIUM);
            EXPECT_EQ(log.errors, std::vector<int>{BX_ERR_MEDIUM});
            EXPECT_EQ(GetErrorCode(dev), BX_ERR_MEDIUM);
            EXPECT_TRUE(ReadAll(strImage) == m_image) << "the other program's data changed";
        }
        else
        {
            EXPECT_EQ(+info.byDiscStatus & 3, BX_DISC_STATUS_BLANK);
            EXPECT_EQ(mmc.DiscStatus(), BX_DISC_STATUS_BLANK);
            EXPECT_EQ(+info.dwRecordedBlocks, 0u);
            EXPECT_EQ(read.nResult, BX_OK);
            EXPECT_TRUE(read.files.empty());
            EXPECT_EQ(nParsed, BX_OK);
            EXPECT_EQ(nBurn, BX_OK);
            EXPECT_EQ(Explore(dev).files.size(), 1u);
            EXPECT_EQ(XorrisoMd5s(strImage).size(), 1u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Heads, ForeignDataTest,
    ::testing::Values(HeadCase{"Noise", &NoiseImage, true},
                      HeadCase{"BootSector", &BootSectorImage, true},
                      HeadCase{"Udf", &UdfImage, true}, HeadCase{"OneBlock", &OneBlockImage, true},
                      HeadCase{"BrokenDescriptor", &BrokenDescriptorImage, true},
                      HeadCase{"UnfinishedSession", &UnfinishedImage, false},
                      HeadCase{"ErasedMark", &ErasedMarkImage, false}),
    [](const ::testing::TestParamInfo<HeadCase>& info) { return info.param.pszName; });

class ForeignEraseTest : public EngineFixture
{
};

// Erasing, the user's consent, makes the disc blank; the next burn is its first session.
TEST_F(ForeignEraseTest, EraseMakesAForeignDiscBlank)
{
    WriteFile(ImagePath(QStringLiteral("dvd")), NoiseImage());
    StartEngine({Writer{QStringLiteral("dvd"), MMC_MEDIUM_DVD_PLUS_RW, 64ULL << 20}});
    const BX_DEVICE_TYPE dev = Device(QStringLiteral("dvd"));
    EXPECT_TRUE(IsCurrentRecordable(dev));
    EraseLog log;
    ERASE_INFO info;
    info.pfnStarted = &EraseLog::OnStarted;
    info.pfnFinished = &EraseLog::OnFinished;
    info.pContext = &log;
    info.dwFlags = ERASE_FLAG_PLUS_RW;
    ASSERT_EQ(EraseDisc(dev, ZEL_ERASE_FAST, info), BX_OK);
    ASSERT_TRUE(log.finished.WaitFor(1));
    EXPECT_EQ(log.nFinishResult, BX_OK);
    DISC_FULL_INFO full;
    ASSERT_EQ(GetDiscInfo(dev, full), BX_OK);
    EXPECT_EQ(+full.byDiscStatus & 3, BX_DISC_STATUS_BLANK);
    EXPECT_EQ(+full.dwRecordedBlocks, 0u);
    EXPECT_EQ(Explore(dev).nResult, BX_OK);

    WriteFile(SourcePath(QStringLiteral("new.jpg")), Noise(30000, 14));
    auto pRoot = MakeRoot();
    AddLocal(pRoot.get(), SourcePath(QStringLiteral("new.jpg")));
    ASSERT_EQ(Burn(dev, pRoot.get(), QStringLiteral("fresh")), BX_OK);
    const DiscRead read = Explore(dev);
    EXPECT_EQ(read.nResult, BX_OK);
    EXPECT_EQ(read.files.size(), 1u);
    EXPECT_EQ(XorrisoMd5s(ImagePath(QStringLiteral("dvd"))).size(), 1u);
}

} // namespace
