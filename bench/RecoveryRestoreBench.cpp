// Reading back a damaged disc with recovery data, through the engine as Check Disc and Restore
// read it: a generated photo tree burned as one session with 10% recovery data to an emulated
// writer, then checked and restored whole as it is and with 5% of its protected sectors
// unreadable in one stretch (every photo then comes back by the recovery data). The restore of
// the damaged disc against the plain restore of the undamaged one is the repair's cost.
//
// LUMARCH_BENCH_MB (default 1024) sizes the tree, LUMARCH_BENCH_ROUNDS (default 3) the rounds
// (best of them each), LUMARCH_BENCH_DIR the working folder (about 3.3 times the tree's size).

#include "CHeldDisc.h"
#include "DiscCheck.h"
#include "DiscRestore.h"
#include "RecoveryFormat.h"
#include "support/BenchRun.h"
#include "support/LocalCompilation.h"
#include "support/PhotoTree.h"
#include "brenix/Brenix.h"
#include "media/CFileNode.h"
#include "morvane/LumarchFolder.h"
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

bool Start(const QString& strImage, qint64 nCapacity, const QString& strUnreadable = {})
{
    QString strWriters =
        QStringLiteral("bench=%1,profile=0x2B,capacity=%2").arg(strImage).arg(nCapacity);
    if (!strUnreadable.isEmpty())
        strWriters += QStringLiteral(",unreadable=") + strUnreadable;
    return Init(BX_INIT_EMULATED_ONLY, strWriters.toUtf8().constData()) == BX_OK &&
           GetDeviceCount() == 1;
}

int Burn(BX_DEVICE_TYPE dev, const QString& strTree)
{
    const std::unique_ptr<CFileNode> pRoot = MakeCompilation(strTree);
    AddBurnGroup(0);
    RemoveAllWriter(0);
    AddWriter(0, dev);
    SESSION_WRITE write;
    write.group = 0;
    write.pRoot = pRoot.get();
    write.nRecoveryPercent = 10;
    GetFreeDiscSpace(dev, &write.dwFreeBlocks, false);
    int nResult = PHOTO_MANAGER::PrepareSession(MakeVolumeInfo(QStringLiteral("bench")),
                                                ZEL_FS_ISO_JOLIET_RR, -1);
    if (nResult == BX_OK)
        nResult = PHOTO_MANAGER::WriteSession(write);
    PHOTO_MANAGER::Deinit();
    RemoveAllWriter(0);
    return nResult;
}

// The protected range of session 1, from its recovery file's header.
bool ProtectedRange(BX_DEVICE_TYPE dev, const QString& strImage, recovery::RecoveryGeometry* pG)
{
    DiscSessionsContent content;
    {
        CHeldDisc disc(dev);
        if (disc.ReadSessions(&content) != BX_OK)
            return false;
    }
    const auto it =
        std::find_if(content.files.begin(), content.files.end(),
                     [](const DiscSessionFile& f) { return f.strPath == RecoveryFilePath(1); });
    QFile image(strImage);
    if (it == content.files.end() || !image.open(QIODevice::ReadOnly) ||
        !image.seek(qint64(it->FirstBlock()) * recovery::kSectorBytes))
        return false;
    const QByteArray header = image.read(recovery::kSectorBytes);
    return header.size() == qsizetype(recovery::kSectorBytes) &&
           recovery::ReadRecoveryHeader(reinterpret_cast<const unsigned char*>(header.constData()),
                                        pG);
}

struct Figures
{
    double dCheck = 0;
    double dRestore = 0;
    int nRepaired = 0;
    int nBad = 0;      // files changed or unreadable by the check
    int nNotWhole = 0; // files the restore did not give back whole
    int nRestore = -1; // the restore's result
};

Figures ReadBack(BX_DEVICE_TYPE dev, const QString& strTarget)
{
    Figures figures;
    const std::atomic_bool bCancel = false;
    Clock::time_point start = Clock::now();
    CDiscCheck check;
    check.Run(dev, bCancel, {});
    figures.dCheck = Seconds(start);
    const DISC_CHECK_RESULT& result = check.GetResult();
    figures.nRepaired = result.Count(DiscFileState::Repaired);
    figures.nBad = result.Count(DiscFileState::Changed) + result.Count(DiscFileState::Unreadable);

    QDir(strTarget).removeRecursively();
    QDir().mkpath(strTarget);
    start = Clock::now();
    CDiscRestore restore;
    figures.nRestore =
        restore.Run(dev, {RESTORE_ITEM{QStringLiteral("/"), true}}, strTarget, bCancel, {}, {});
    figures.dRestore = Seconds(start);
    for (const RESTORE_FILE_RESULT& file : restore.GetResults())
        figures.nNotWhole += file.nOutcome != RESTORE_FILE_RESULT::Outcome::Restored;
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int nMegabytes = EnvInt("LUMARCH_BENCH_MB", 1024);
    const QString strBase = qEnvironmentVariable("LUMARCH_BENCH_DIR");
    QTemporaryDir tempDir(strBase.isEmpty() ? QDir::tempPath() + QStringLiteral("/rread-XXXXXX")
                                            : strBase + QStringLiteral("/rread-XXXXXX"));
    if (!tempDir.isValid())
        return 1;
    const QString strTree = tempDir.filePath(QStringLiteral("tree"));
    const QString strImage = tempDir.filePath(QStringLiteral("disc.iso"));
    const QString strTarget = tempDir.filePath(QStringLiteral("restored"));
    int nFiles = 0;
    const qint64 nBytes = MakePhotoTree(strTree, qint64(nMegabytes) << 20, &nFiles);
    if (nBytes < 0)
        return 1;
    std::printf("tree: %d files, %.0f MiB\n", nFiles, double(nBytes) / (1 << 20));
    const qint64 nCapacity = nBytes + (nBytes >> 2) + (64LL << 20);
    if (!Start(strImage, nCapacity))
        return 1;
    recovery::RecoveryGeometry geometry;
    if (Burn(GetDevice(0), strTree) != BX_OK || !ProtectedRange(GetDevice(0), strImage, &geometry))
    {
        std::fprintf(stderr, "RecoveryRestoreBench: the burn failed\n");
        return 1;
    }
    Deinit();

    // 5% of the protected sectors in one stretch, a third of the way in.
    const DWORD nFrom = geometry.nFirstBlock + geometry.nCount / 3;
    const DWORD nLost = geometry.nCount / 20;
    const QString strStretch = QStringLiteral("%1-%2").arg(nFrom).arg(nFrom + nLost - 1);
    Figures good;
    Figures damaged;
    const auto best = [](Figures& kept, const Figures& round)
    {
        const double dCheck = kept.dCheck > 0 ? std::min(kept.dCheck, round.dCheck) : round.dCheck;
        const double dRestore =
            kept.dRestore > 0 ? std::min(kept.dRestore, round.dRestore) : round.dRestore;
        kept = round;
        kept.dCheck = dCheck;
        kept.dRestore = dRestore;
    };
    for (int nRound = EnvInt("LUMARCH_BENCH_ROUNDS", 3); nRound > 0; --nRound)
    {
        for (const bool bDamaged : {false, true})
        {
            if (!Start(strImage, nCapacity, bDamaged ? strStretch : QString()))
                return 1;
            best(bDamaged ? damaged : good, ReadBack(GetDevice(0), strTarget));
            Deinit();
        }
    }

    const double dMiB = double(nBytes) / (1 << 20);
    std::printf("check undamaged:   %7.2f s (%.0f MiB/s; %d changed or unreadable)\n", good.dCheck,
                dMiB / good.dCheck, good.nBad);
    std::printf("check 5%% lost:     %7.2f s (%d repaired, %d changed or unreadable)\n",
                damaged.dCheck, damaged.nRepaired, damaged.nBad);
    std::printf("restore undamaged: %7.2f s (%.0f MiB/s; result 0x%x, %d not whole)\n",
                good.dRestore, dMiB / good.dRestore, good.nRestore, good.nNotWhole);
    std::printf("restore 5%% lost:   %7.2f s (result 0x%x, %d not whole)\n", damaged.dRestore,
                damaged.nRestore, damaged.nNotWhole);
    std::printf("restore with repair / plain restore: %.2f x\n", damaged.dRestore / good.dRestore);
    return good.nRestore == BX_OK && damaged.nRestore == BX_OK && damaged.nBad == 0 ? 0 : 1;
}
