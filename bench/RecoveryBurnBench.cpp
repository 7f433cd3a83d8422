// The burn with recovery data against without, through the engine as the burn worker runs it:
// a generated photo tree written as a session to an emulated writer (an image file, so the
// write is as fast as the page cache takes it and any cost of the encoder shows), with 10%
// recovery data and with none, alternating, best of the rounds each. Goal: with / without at
// most 1.15.
//
// LUMARCH_BENCH_MB (default 2048) sizes the tree, LUMARCH_BENCH_ROUNDS (default 3) the rounds,
// LUMARCH_BENCH_DIR the working folder (about 2.2 times the tree's size).

#include "support/PhotoTree.h"
#include "brenix/Brenix.h"
#include "media/CFileNode.h"
#include "morvane/PHOTO_MANAGER.h"
#include "os/FindData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

using namespace brenix;
using namespace morvane;

namespace
{

using Clock = std::chrono::steady_clock;

int EnvInt(const char* pszName, int nDefault)
{
    bool bOk = false;
    const int n = qEnvironmentVariableIntValue(pszName, &bOk);
    return bOk && n > 0 ? n : nDefault;
}

void AddLocal(CFileNode* pParent, const QString& strPath)
{
    os::FindData fd;
    if (!os::GetFindData(strPath, fd))
        return;
    auto pNode = std::make_unique<CFileNode>(1, fd, 0, strPath, pParent, 2, false);
    CFileNode* pRaw = pNode.get();
    pParent->GetFolder(true)->m_children.AddTail(pNode.release());
    if (fd.IsDirectory())
    {
        for (const QFileInfo& entry :
             QDir(strPath).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name))
            AddLocal(pRaw, entry.absoluteFilePath());
    }
}

// One session of the tree on a blank image with nPercent recovery data: its seconds, or a
// negative value when it failed.
double BurnOnce(BX_DEVICE_TYPE dev, const QString& strTree, const QString& strImage, int nPercent)
{
    QFile::remove(strImage);
    auto pRoot = std::make_unique<CFileNode>(0);
    pRoot->m_dwAttributes = 0x91;
    for (const QFileInfo& entry :
         QDir(strTree).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name))
        AddLocal(pRoot.get(), entry.absoluteFilePath());
    const Clock::time_point start = Clock::now();
    AddBurnGroup(0);
    RemoveAllWriter(0);
    AddWriter(0, dev);
    SESSION_WRITE write;
    write.group = 0;
    write.pRoot = pRoot.get();
    write.nRecoveryPercent = nPercent;
    GetFreeDiscSpace(dev, &write.dwFreeBlocks, false);
    int nResult = PHOTO_MANAGER::PrepareSession(MakeVolumeInfo(QStringLiteral("bench")),
                                                ZEL_FS_ISO_JOLIET_RR, -1);
    if (nResult == BX_OK)
        nResult = PHOTO_MANAGER::WriteSession(write);
    PHOTO_MANAGER::Deinit();
    RemoveAllWriter(0);
    if (nResult != BX_OK)
        std::fprintf(stderr, "RecoveryBurnBench: the burn failed (0x%x)\n", nResult);
    return nResult == BX_OK ? std::chrono::duration<double>(Clock::now() - start).count() : -1.0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int nMegabytes = EnvInt("LUMARCH_BENCH_MB", 2048);
    const int nRounds = EnvInt("LUMARCH_BENCH_ROUNDS", 3);
    const QString strBase = qEnvironmentVariable("LUMARCH_BENCH_DIR");
    QTemporaryDir tempDir(strBase.isEmpty() ? QDir::tempPath() + QStringLiteral("/rburn-XXXXXX")
                                            : strBase + QStringLiteral("/rburn-XXXXXX"));
    if (!tempDir.isValid())
        return 1;
    const QString strTree = tempDir.filePath(QStringLiteral("tree"));
    const QString strImage = tempDir.filePath(QStringLiteral("session.iso"));
    int nFiles = 0;
    const qint64 nBytes = MakePhotoTree(strTree, qint64(nMegabytes) << 20, &nFiles);
    if (nBytes < 0)
        return 1;
    std::printf("tree: %d files, %.0f MiB\n", nFiles, double(nBytes) / (1 << 20));
    const QByteArray writers = QStringLiteral("bench=%1,profile=0x2B,capacity=%2")
                                   .arg(strImage)
                                   .arg(nBytes + (nBytes >> 2) + (64LL << 20))
                                   .toUtf8();
    if (Init(BX_INIT_EMULATED_ONLY, writers.constData()) != BX_OK || GetDeviceCount() != 1)
        return 1;
    const BX_DEVICE_TYPE dev = GetDevice(0);
    double dWithout = 1e300;
    double dWith = 1e300;
    bool bOk = true;
    for (int nRound = 0; nRound < nRounds && bOk; ++nRound)
    {
        for (int nSide = 0; nSide < 2 && bOk; ++nSide)
        {
            const bool bWith = (nSide == 0) == (nRound % 2 == 0);
            const double d = BurnOnce(dev, strTree, strImage, bWith ? 10 : 0);
            bOk = d >= 0;
            std::printf("round %d %s: %.2f s\n", nRound + 1, bWith ? "with 10%" : "without", d);
            (bWith ? dWith : dWithout) = std::min(bWith ? dWith : dWithout, d);
        }
    }
    Deinit();
    if (!bOk)
        return 1;
    const double dMiB = double(nBytes) / (1 << 20);
    std::printf("burn without recovery data: %.2f s (%.0f MiB/s)\n", dWithout, dMiB / dWithout);
    std::printf("burn with 10%% recovery data: %.2f s (%.0f MiB/s)\n", dWith, dMiB / dWith);
    std::printf("with / without: %.3f (goal <= 1.15)\n", dWith / dWithout);
    return 0;
}
