// A video above 4 GiB goes on the disc in several extents and comes back whole. Runs only with
// LUMARCH_LARGE_TESTS=1: it needs about 5 GiB of disk for the image (the source is sparse).

#include "EngineTestSupport.h"

using namespace enginetest;

namespace
{

class LargeFileTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp, so a skipped run neither starts the engine nor enters the
        // test body.
        if (qEnvironmentVariable("LUMARCH_LARGE_TESTS") != QLatin1String("1"))
            GTEST_SKIP() << "set LUMARCH_LARGE_TESTS=1 to burn a file above 4 GiB";
        StartEngine({Writer{QStringLiteral("dl"), MMC_MEDIUM_DVD_PLUS_R_DL, 8547991552ULL}});
    }
};

TEST_F(LargeFileTest, FileAboveFourGibComesBackWhole)
{
    // This is 4,609,540,873 bytes; the odd 777 leave a last 2048-byte block that is only partly
    // filled.
    constexpr qint64 kSize = (4LL << 30) + (300LL << 20) + 777;
    // Marks at the start, around the 4 GiB extent boundary and at the end; holes elsewhere.
    const qint64 marks[] = {0, (4LL << 30) - 2048 - 5000, (4LL << 30) - 2048, (4LL << 30),
                            kSize - 4000};
    const QString strSource = SourcePath(QStringLiteral("movies/long.mov"));
    QDir().mkpath(QFileInfo(strSource).path());
    {
        // The inner scope closes the file, so the marks are flushed before the burn reads it.
        QFile file(strSource);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(kSize));
        quint32 nSeed = 1;
        // The order matters: the mark at 4 GiB - 2048 runs 1952 bytes past 4 GiB, and the next
        // mark overwrites that overlap. Each mark has its own seed, so data from the wrong place
        // does not compare equal.
        for (qint64 nAt : marks)
        {
            ASSERT_TRUE(file.seek(nAt));
            const QByteArray mark = Noise(4000, nSeed++);
            ASSERT_EQ(file.write(mark), mark.size());
        }
    }
    const BX_DEVICE_TYPE dev = Device(QStringLiteral("dl"));
    auto pRoot = MakeRoot();
    AddLocal(pRoot.get(), SourcePath(QStringLiteral("movies")));
    ASSERT_EQ(Burn(dev, pRoot.get(), QStringLiteral("large")), BX_OK);

    DiscRead read = Explore(dev);
    ASSERT_EQ(read.nResult, BX_OK);
    // A path that was not found gives a null node, which must stop the test before the node is
    // used.
    CFileNode* pNode = read.files[QStringLiteral("movies/long.mov")];
    ASSERT_NE(pNode, nullptr);
    EXPECT_EQ(pNode->m_nSize, static_cast<ULONGLONG>(kSize));
    ASSERT_TRUE(pNode->HasExtentRecord());
    EXPECT_GE(pNode->GetExtents(false)->m_nEntryCount, 2u);
    // Ties the recorded MD5 to the source file; the full read below is compared with the same key,
    // so source, record and disc data must all agree.
    EXPECT_EQ(pNode->m_strOriginKey, FileMd5(strSource));

    CParseDisc parser(nullptr);
    ASSERT_EQ(parser.Init(dev, -1), BX_OK);
    QFile local(strSource);
    ASSERT_TRUE(local.open(QIODevice::ReadOnly));
    std::vector<char> buffer(16384);
    for (qint64 nAt : marks)
    {
        // From the block that holds the mark: pieces cross the extent boundary.
        const qint64 nFrom = nAt / 2048 * 2048;
        DWORD nGot = 0;
        ASSERT_EQ(parser.Read(pNode, buffer.data(), 16384, static_cast<ULONGLONG>(nFrom), &nGot),
                  BX_OK);
        ASSERT_TRUE(local.seek(nFrom));
        // Near the end this read is short, and the parser's must be too: the last mark's block
        // starts 4873 bytes before the end, so 4873 bytes are expected instead of 16384.
        const QByteArray expected = local.read(16384);
        ASSERT_EQ(nGot, static_cast<DWORD>(expected.size()));
        EXPECT_EQ(QByteArray(buffer.data(), nGot), expected) << nAt;
    }
    LockUnit(dev, true);
    QCryptographicHash hash(QCryptographicHash::Md5);
    std::vector<char> piece(1 << 20);
    ULONGLONG nOffset = 0;
    // A successful read of zero bytes marks the end of the file. The total checked afterwards
    // catches a loop that ended too early.
    for (;;)
    {
        DWORD nGot = 0;
        ASSERT_EQ(parser.Read(pNode, piece.data(), 1 << 20, nOffset, &nGot), BX_OK);
        if (nGot == 0)
            break;
        hash.addData(QByteArrayView(piece.data(), nGot));
        nOffset += nGot;
    }
    LockUnit(dev, false);
    EXPECT_EQ(nOffset, static_cast<ULONGLONG>(kSize));
    EXPECT_EQ(QString::fromLatin1(hash.result().toHex()), pNode->m_strOriginKey);
    EXPECT_TRUE(XorrisoCheckMd5(ImagePath(QStringLiteral("dl"))));
}

} // namespace
