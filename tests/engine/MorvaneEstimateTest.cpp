// The compilation's disc estimate (GetTotalBlocks for type 5 plus the 544 blocks of overhead)
// holds at or above the size of the session the engine really writes.

#include "EngineTestSupport.h"

using namespace enginetest;

namespace
{

// Each parameter names a function that builds a source tree. The test burns that tree first on a
// blank disc and then appended to a disc that already holds 300 files, and both times compares the
// estimate with the block count the burn reported. The estimate comes from the compilation's own
// tree before the burn starts; for the append that is the tree Explore read back plus the new
// files. The two burns use separate writers, so neither affects the other's session.
struct TreeCase
{
    const char* pszName;
    std::function<void(const QString& strRoot)> make;
};

// The path grows with each pass and is not reset, so d39 ends up 40 levels down. With two
// one-block files per folder (700 to 739 bytes, and exactly 2048), directories weigh heavily
// against data.
void MakeDeep(const QString& strRoot)
{
    QString strPath = strRoot;
    for (int i = 0; i < 40; ++i)
    {
        strPath += QStringLiteral("/d%1").arg(i);
        WriteFile(strPath + QStringLiteral("/a.jpg"), Noise(700 + i, static_cast<quint32>(i)));
        WriteFile(strPath + QStringLiteral("/b.jpg"), Noise(2048, static_cast<quint32>(i) + 50));
    }
}

// 30 folders of 100 files each. The sizes run from 1 to 4000 bytes, so a file takes one or two
// blocks: i = 0 gives 1 byte, i = 108 gives 3997.
void MakeManySmall(const QString& strRoot)
{
    for (int i = 0; i < 3000; ++i)
        WriteFile(strRoot +
                      QStringLiteral("/f%1/IMG_%2.JPG").arg(i % 30).arg(i, 5, 10, QLatin1Char('0')),
                  Noise(1 + (i * 37) % 4000, static_cast<quint32>(i)));
}

void MakeLongNames(const QString& strRoot)
{
    const QString strStems[] = {
        QStringLiteral("Sommerferien am Wörthersee mit der ganzen Familie "),
        QStringLiteral("東京の夜景と富士山の朝焼け写真コレクション"),
        QString::fromUcs4(U"\U0001F3D6 beach day ") + QString(80, QLatin1Char('x')),
        QString(200, QLatin1Char('y'))};
    // Four files in a row share a folder stem while the file stem changes, so 16 passes cover each
    // pairing: i = 6 puts stem 2 into folder 1. The number at the end keeps the names apart.
    for (int i = 0; i < 240; ++i)
    {
        const QString strName = strStems[i % 4] + QString::number(i) + QStringLiteral(".jpg");
        WriteFile(strRoot + QStringLiteral("/") + strStems[(i / 4) % 4].left(40).trimmed() +
                      QStringLiteral("/") + strName,
                  Noise(3000 + i, static_cast<quint32>(i)));
    }
}

// Covers entries that have a name but no data, an empty file and an empty folder, next to a video
// of exactly 1536 blocks.
void MakeMixed(const QString& strRoot)
{
    WriteFile(strRoot + QStringLiteral("/video.mov"), Noise(3 << 20, 1));
    WriteFile(strRoot + QStringLiteral("/2024/zero.jpg"), QByteArray());
    QDir().mkpath(strRoot + QStringLiteral("/2024/empty"));
    for (int i = 0; i < 20; ++i)
        WriteFile(strRoot + QStringLiteral("/2024/IMG_%1.JPG").arg(i),
                  Noise(100000 + i * 3001, static_cast<quint32>(i)));
}

class EstimateTest : public EngineFixture, public ::testing::WithParamInterface<TreeCase>
{
protected:
    void SetUp() override
    {
        StartEngine({Writer{QStringLiteral("blank"), 0x1A, 256ULL << 20},
                     Writer{QStringLiteral("used"), 0x1A, 256ULL << 20}});
    }

    // Burns pRoot; the real size of the session in blocks.
    DWORD BurnAndMeasure(BX_DEVICE_TYPE dev, CFileNode* pRoot)
    {
        BurnLog log;
        DWORD dwWritten = 0;
        log.answer = [&dwWritten](const STATUS_CALLBACK_PARAM& param)
        {
            // The total that comes with the finished status is the session's size in blocks. It is
            // checked below against what the disc itself reports.
            if (param.dwStatus == BX_STATUS_FINISHED)
                dwWritten = param.dwTotal;
            return 0;
        };
        EXPECT_EQ(Burn(dev, pRoot, QStringLiteral("estimate"), &log), BX_OK);
        DISC_FULL_INFO info;
        EXPECT_EQ(GetDiscInfo(dev, info), BX_OK);
        EXPECT_EQ(+info.dwLastSessionBlocks, dwWritten);
        return dwWritten;
    }
};

TEST_P(EstimateTest, EstimateCoversTheWrittenSession)
{
    const QString strTree = SourcePath(QString::fromLatin1(GetParam().pszName));
    GetParam().make(strTree);

    // On a blank disc.
    auto pRoot = MakeRoot();
    AddLocal(pRoot.get(), strTree);
    const DWORD dwEstimate = pRoot->GetTotalBlocks(true, ZEL_FS_ISO_JOLIET_RR, true) + 544;
    const DWORD dwWritten = BurnAndMeasure(Device(QStringLiteral("blank")), pRoot.get());
    EXPECT_GE(dwEstimate, dwWritten);
    // dwWritten stays 0 if no finished status arrives, and the comparison above would then hold
    // for nothing.
    EXPECT_GT(dwWritten, 0u);

    // Appended to a disc that already holds a few hundred photos: the new session also carries
    // the directories of the old ones.
    const BX_DEVICE_TYPE used = Device(QStringLiteral("used"));
    const QString strOld = SourcePath(QStringLiteral("old"));
    if (!QFileInfo::exists(strOld))
        for (int i = 0; i < 300; ++i)
            WriteFile(strOld + QStringLiteral("/%1/P%2.jpg").arg(i % 10).arg(i),
                      Noise(5000, static_cast<quint32>(i)));
    auto pOld = MakeRoot();
    AddLocal(pOld.get(), strOld);
    BurnAndMeasure(used, pOld.get());
    DiscRead read = Explore(used);
    ASSERT_EQ(read.nResult, BX_OK);
    AddLocal(read.pRoot.get(), strTree);
    const DWORD dwAppendEstimate =
        read.pRoot->GetTotalBlocks(true, ZEL_FS_ISO_JOLIET_RR, true) + 544;
    EXPECT_GE(dwAppendEstimate, BurnAndMeasure(used, read.pRoot.get()));
}

// The name serves as the source folder and as the test's suffix, where googletest takes only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Trees, EstimateTest,
    ::testing::Values(TreeCase{"deep", &MakeDeep}, TreeCase{"many_small", &MakeManySmall},
                      TreeCase{"long_names", &MakeLongNames}, TreeCase{"mixed", &MakeMixed}),
    [](const ::testing::TestParamInfo<TreeCase>& info) { return std::string(info.param.pszName); });

} // namespace
