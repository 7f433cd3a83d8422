// Burning and read-back against xorriso on the same generated photo tree, in one run.
//
//   burn:    morvane writing the tree as a session to an emulated writer, against
//            xorriso -md5 on -joliet on -outdev stdio:IMAGE -map TREE / (the same work: Rock
//            Ridge, Joliet, an MD5 per file, one fsync at the end);
//   compare: reading every file back with CParseDisc::Read in the verification's 64 KiB pieces
//            and comparing it with the local file, against xorriso -indev stdio:IMAGE
//            -compare_r TREE / on the same image;
//   job burn, job verify: the burn job's own steps: RunBurnWorker (the group's writer, the free
//            space, PrepareSession, WriteSession, Deinit), then CDiscVerifier (the disc's tree,
//            every new file compared byte for byte and against the MD5 recorded for it), against
//            the same two xorriso runs; each round's figures are printed as well as the best ones;
//   dialog burn, dialog verify: the same compilation as a burn job shown by the Burn command's
//            progress dialog (CBurnProgress, offscreen, with the job's progress signals and the
//            dialog's timer), burn up to the verification phase and from there to the dialog's
//            end.
//
//   flat:    with LUMARCH_BENCH_FLAT (a list of counts, "5000,20000,100000"), instead of the
//            above: for each count a camera folder of that many small photos (3 to 5 KiB each)
//            in one folder, the job's burn and verification against xorriso -md5 on and
//            -compare_r, with the time per file and its growth from one count to the next.
//
//   hashes:  with LUMARCH_BENCH_HASHES (a count), instead of the above: MD5 passes over each new
//            byte from the first add to the marks after the burn, for a folder of that many
//            photos of distinct sizes: the adder's keys (sizes first), libisofs's recorded MD5
//            while it writes, and the marking after the disc load, once with the burn's MD5s
//            taken into the key cache and once without them (every source file read again).
//
// Ratios are xorriso's time over ours: above 1 we are faster. Goals: burn >= 0.9, compare >= 1.0.
// LUMARCH_BENCH_MB (default 2048) sizes the tree, LUMARCH_BENCH_ROUNDS (default 3) the rounds
// (best time of each side counts), LUMARCH_BENCH_DIR the working folder (a temporary one by
// default; it needs about three times the tree's size).

#include "support/BenchPhotos.h"
#include "support/BenchRun.h"
#include "support/LocalCompilation.h"
#include "support/PhotoTree.h"
#include "brenix/Brenix.h"
#include "controls/ProgramFolder.h"
#include "controls/ProgramValues.h"
#include "disc/BurnWorker.h"
#include "disc/CCompilationAdder.h"
#include "disc/CDiscLoad.h"
#include "disc/SourceMarking.h"
#include "disc/CBurnJob.h"
#include "disc/CBurnPhase.h"
#include "disc/CBurnProgress.h"
#include "disc/CDiscVerifier.h"
#include "framework/CResourceModule.h"
#include "media/CFileNode.h"
#include "media/ContentKeyCache.h"
#include "media/MediaItem.h"
#include "morvane/CParseDisc.h"
#include "morvane/PHOTO_MANAGER.h"
#include "os/FindData.h"
#include "os/StringTable.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

using namespace brenix;
using namespace morvane;

namespace
{

void CollectFiles(CFileNode* pNode, const QString& strPrefix, std::map<QString, CFileNode*>& files)
{
    FolderContents* pContents = pNode->GetFolder(false);
    if (!pContents)
        return;
    POSITION pos = pContents->m_children.GetHeadPosition();
    while (pos)
    {
        CFileNode* pChild = pContents->m_children.GetNext(pos);
        if (pChild->IsDirectory())
            CollectFiles(pChild, strPrefix + pChild->m_strName + QLatin1Char('/'), files);
        else
            files[strPrefix + pChild->m_strName] = pChild;
    }
}

bool RunXorriso(const QStringList& args)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStandardPaths::findExecutable(QStringLiteral("xorriso")), args);
    const bool bOk = process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
                     process.exitCode() == 0;
    if (!bOk)
        std::fprintf(stderr, "%s\n", process.readAll().constData());
    return bOk;
}

// pRoot burned as one session with the engine calls alone; the engine's result.
int BurnCompilation(BX_DEVICE_TYPE dev, CFileNode* pRoot)
{
    AddBurnGroup(0);
    RemoveAllWriter(0);
    AddWriter(0, dev);
    DWORD dwFree = 0;
    GetFreeDiscSpace(dev, &dwFree, false);
    int nResult = PHOTO_MANAGER::Init(MakeVolumeInfo(QStringLiteral("bench")), ZEL_FS_ISO_JOLIET_RR,
                                      false, QString(), QString(), -1, 1, true);
    if (nResult == BX_OK)
        nResult = PHOTO_MANAGER::BurnProcess(false, 0, ZEL_WRITE_DEFAULT, -1, true, ZEL_TOC_DVD,
                                             false, false, pRoot, QString(), nullptr, nullptr, 1, 0,
                                             dwFree, false);
    PHOTO_MANAGER::Deinit();
    RemoveAllWriter(0);
    return nResult;
}

// One burn with the engine calls alone; the time it took, or a negative value on failure.
double BurnWithMorvane(BX_DEVICE_TYPE dev, const QString& strTree)
{
    const Clock::time_point start = Clock::now();
    const std::unique_ptr<CFileNode> pRoot = MakeCompilation(strTree);
    return BurnCompilation(dev, pRoot.get()) == BX_OK ? Seconds(start) : -1.0;
}

// The verification's read-back: every file in 64 KiB pieces, compared with the local file.
double CompareWithMorvane(BX_DEVICE_TYPE dev, const QString& strTree)
{
    const Clock::time_point start = Clock::now();
    LockUnit(dev, true);
    auto pRoot = std::make_unique<CFileNode>(0);
    pRoot->m_dwAttributes = 0x91;
    CParseDisc parser(nullptr);
    bool bOk = parser.Init(dev, -1) == BX_OK && parser.Parse(pRoot.get()) == BX_OK;
    std::map<QString, CFileNode*> files;
    CollectFiles(pRoot.get(), QString(), files);
    std::vector<char> local(65536);
    std::vector<char> disc(65536);
    for (const auto& [strPath, pNode] : files)
    {
        QFile file(strTree + QLatin1Char('/') + strPath);
        if (!bOk || !file.open(QIODevice::ReadOnly))
        {
            bOk = false;
            break;
        }
        ULONGLONG nOffset = 0;
        for (;;)
        {
            const qint64 n = file.read(local.data(), 65536);
            if (n <= 0)
                break;
            const DWORD nBlocks = static_cast<DWORD>((n + 2047) / 2048);
            DWORD nGot = 0;
            if (parser.Read(pNode, disc.data(), nBlocks * 2048, nOffset, &nGot) != BX_OK ||
                nGot == 0 || std::memcmp(local.data(), disc.data(), static_cast<size_t>(n)) != 0)
            {
                bOk = false;
                break;
            }
            nOffset += nGot;
        }
    }
    LockUnit(dev, false);
    return bOk && !files.empty() ? Seconds(start) : -1.0;
}

// The Burn command's burn and verification of one compilation; the times of both, or a negative
// burn time on failure.
std::pair<double, double> BurnJobWithMorvane(BX_DEVICE_TYPE dev, const QString& strTree)
{
    Clock::time_point start = Clock::now();
    const std::unique_ptr<CFileNode> pRoot = MakeCompilation(strTree);
    CBurnPhase phase;
    LockUnit(dev, true);
    phase.Apply(CBurnPhase::Event::BurnStarted);
    BURN_ORDER order;
    order.writer = dev;
    order.pCompilation = pRoot.get();
    order.strLabel = QStringLiteral("bench");
    const bool bBurned = RunBurnWorker(order, nullptr, nullptr, nullptr) == 0;
    const double dBurn = Seconds(start);
    start = Clock::now();
    phase.Apply(CBurnPhase::Event::VerifyStarted);
    CDiscVerifier verifier(nullptr);
    const bool bEqual = bBurned && verifier.Run(dev, pRoot.get(), ZEL_FS_ISO_JOLIET_RR, phase,
                                                [](DWORD, DWORD) {}) == CDiscVerifier::RESULT_EQUAL;
    LockUnit(dev, false);
    if (!bEqual)
        return {-1.0, -1.0};
    return {dBurn, Seconds(start)};
}

// The same through the progress dialog as the Burn command runs it; the burn's time up to the
// verification phase and the verification's to the dialog's end, or a negative burn time.
std::pair<double, double> BurnDialogWithMorvane(BX_DEVICE_TYPE dev, const QString& strTree)
{
    const Clock::time_point start = Clock::now();
    const std::unique_ptr<CFileNode> pRoot = MakeCompilation(strTree);
    BURN_ORDER order;
    order.writer = dev;
    order.pCompilation = pRoot.get();
    order.strLabel = QStringLiteral("bench");
    CBurnJob job(order);
    CBurnProgress dlg(&job);
    Clock::time_point verifyStart = start;
    bool bVerifying = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout,
                     [&]
                     {
                         if (!bVerifying && dlg.GetPhase() == CBurnPhase::PHASE_VERIFYING)
                         {
                             bVerifying = true;
                             verifyStart = Clock::now();
                         }
                     });
    watch.start(2);
    job.Start();
    dlg.DoModal();
    const Clock::time_point end = Clock::now();
    if (dlg.GetResult() != CBurnJob::OUTCOME_SUCCESS || !bVerifying)
        return {-1.0, -1.0};
    return {std::chrono::duration<double>(verifyStart - start).count(),
            std::chrono::duration<double>(end - verifyStart).count()};
}

bool XorrisoBurn(const QString& strTree, const QString& strImage)
{
    return RunXorriso({QStringLiteral("-md5"), QStringLiteral("on"), QStringLiteral("-joliet"),
                       QStringLiteral("on"), QStringLiteral("-compliance"),
                       QStringLiteral("iso_9660_level=3"), QStringLiteral("-stdio_sync"),
                       QStringLiteral("end"), QStringLiteral("-outdev"),
                       QStringLiteral("stdio:") + strImage, QStringLiteral("-map"), strTree,
                       QStringLiteral("/"), QStringLiteral("-commit")});
}

bool XorrisoCompare(const QString& strTree, const QString& strImage)
{
    return RunXorriso({QStringLiteral("-indev"), QStringLiteral("stdio:") + strImage,
                       QStringLiteral("-compare_r"), strTree, QStringLiteral("/")});
}

// The job's burn and verification of flat folders of each count, against xorriso.
int RunFlat(const QList<int>& counts, int nRounds, const QString& strWork)
{
    const int nMost = *std::max_element(counts.begin(), counts.end());
    const QString strOurs = strWork + QStringLiteral("/morvane.iso");
    const QString strTheirs = strWork + QStringLiteral("/xorriso.iso");
    const QByteArray writers = QStringLiteral("bench=%1,profile=0x2B,capacity=%2")
                                   .arg(strOurs)
                                   .arg(static_cast<qint64>(nMost) * 16384 + (256LL << 20))
                                   .toUtf8();
    if (Init(BX_INIT_EMULATED_ONLY, writers.constData()) != BX_OK || GetDeviceCount() != 1)
    {
        std::fprintf(stderr, "BurnBench: the engine did not start\n");
        return 1;
    }
    const BX_DEVICE_TYPE dev = GetDevice(0);
    AddBurnGroup(0);
    struct Row
    {
        int nFiles;
        double dBurn, dTheirBurn, dVerify, dTheirCompare;
    };
    std::vector<Row> rows;
    bool bOk = true;
    for (const int nFiles : counts)
    {
        const QString strTree = strWork + QStringLiteral("/flat%1").arg(nFiles);
        if (!WriteSmallPhotos(strTree + QStringLiteral("/DCIM"), nFiles))
        {
            std::fprintf(stderr, "BurnBench: cannot write the folder of %d\n", nFiles);
            bOk = false;
            break;
        }
        Row row{nFiles, 1e300, 1e300, 1e300, 1e300};
        for (int nRound = 0; nRound < nRounds && bOk; ++nRound)
        {
            QFile::remove(strOurs);
            const auto [dBurn, dVerify] = BurnJobWithMorvane(dev, strTree);
            QFile::remove(strTheirs);
            Clock::time_point start = Clock::now();
            if (dBurn < 0)
                std::fprintf(stderr, "BurnBench: the job failed on %d files\n", nFiles);
            bOk = dBurn >= 0 && XorrisoBurn(strTree, strTheirs);
            const double dTheirBurn = Seconds(start);
            start = Clock::now();
            bOk = bOk && XorrisoCompare(strTree, strOurs);
            const double dTheirCompare = Seconds(start);
            if (!bOk)
                break;
            row.dBurn = std::min(row.dBurn, dBurn);
            row.dVerify = std::min(row.dVerify, dVerify);
            row.dTheirBurn = std::min(row.dTheirBurn, dTheirBurn);
            row.dTheirCompare = std::min(row.dTheirCompare, dTheirCompare);
        }
        QDir(strTree).removeRecursively();
        if (!bOk)
            break;
        rows.push_back(row);
    }
    QFile::remove(strOurs);
    QFile::remove(strTheirs);
    Deinit();
    if (!bOk)
    {
        std::fprintf(stderr, "BurnBench: a flat run failed\n");
        return 1;
    }
    std::printf("flat folder (one folder, 3-5 KiB photos), best of %d; ratio = xorriso / ours, "
                "goal >= 1.00 with the time per file flat\n",
                nRounds);
    std::printf("%8s | %10s %8s %8s %6s | %10s %8s %8s %6s\n", "files", "burn s", "us/file",
                "xorriso", "ratio", "verify s", "us/file", "compare", "ratio");
    const Row* pPrev = nullptr;
    for (const Row& row : rows)
    {
        const double dPerBurn = row.dBurn * 1e6 / row.nFiles;
        const double dPerVerify = row.dVerify * 1e6 / row.nFiles;
        std::printf("%8d | %10.2f %8.0f %8.2f %6.2f | %10.2f %8.0f %8.2f %6.2f", row.nFiles,
                    row.dBurn, dPerBurn, row.dTheirBurn, row.dTheirBurn / row.dBurn, row.dVerify,
                    dPerVerify, row.dTheirCompare, row.dTheirCompare / row.dVerify);
        if (pPrev)
            std::printf("   growth per file: burn x%.2f, verify x%.2f",
                        dPerBurn / (pPrev->dBurn * 1e6 / pPrev->nFiles),
                        dPerVerify / (pPrev->dVerify * 1e6 / pPrev->nFiles));
        std::printf("\n");
        pPrev = &row;
    }
    return 0;
}

// A disc-load host without a window.
class BenchDiscHost : public IDiscLoadHost
{
public:
    void EnableWriterControls(bool) override {}
    void ShowLoading(bool) override {}
    void KeyProgress(ULONGLONG, ULONGLONG) override {}
    CONFLICT_ANSWER AskConflict(const CONFLICT_QUESTION&) override
    {
        return CONFLICT_ANSWER{CONFLICT_SKIP, true};
    }
    void ChangeCompilation(const std::function<void()>& fnChange) override { fnChange(); }
};

// Bytes of the files whose key the cache knows.
ULONGLONG KeyedBytes(const ContentKeyCache& keys, const QFileInfoList& files)
{
    ULONGLONG nBytes = 0;
    for (const QFileInfo& file : files)
        if (!keys.Peek(file.absoluteFilePath()).isEmpty())
            nBytes += static_cast<ULONGLONG>(file.size());
    return nBytes;
}

int RunHashes(int nFiles, const QString& strWork)
{
    const QString strFolder = strWork + QStringLiteral("/hashes/DCIM");
    const QString strImage = strWork + QStringLiteral("/hashes.iso");
    if (!WriteDistinctPhotos(strFolder, nFiles))
    {
        std::fprintf(stderr, "BurnBench: cannot write the folder of %d\n", nFiles);
        return 1;
    }
    const QFileInfoList files = QDir(strFolder).entryInfoList(QDir::Files, QDir::Name);
    ULONGLONG nNew = 0;
    for (const QFileInfo& file : files)
        nNew += static_cast<ULONGLONG>(file.size());
    const QByteArray writers = QStringLiteral("bench=%1,profile=0x2B,capacity=%2")
                                   .arg(strImage)
                                   .arg(static_cast<qint64>(nNew) * 2 + (256LL << 20))
                                   .toUtf8();
    if (Init(BX_INIT_EMULATED_ONLY, writers.constData()) != BX_OK || GetDeviceCount() != 1)
    {
        std::fprintf(stderr, "BurnBench: the engine did not start\n");
        return 1;
    }
    const BX_DEVICE_TYPE dev = GetDevice(0);
    auto pRoot = std::make_unique<CFileNode>(0);
    pRoot->m_dwAttributes = 0x91;
    pRoot->GetFolder(true);
    ContentKeyCache keys;
    CONFLICT_MEMORY memory;
    {
        CCompilationAdder adder(pRoot.get(), memory,
                                [](const CONFLICT_QUESTION&) {
                                    return CONFLICT_ANSWER{CONFLICT_SKIP, true};
                                });
        adder.SetKeyCache(&keys);
        if (adder.AddPath(strFolder, pRoot.get(), false, nullptr, nullptr) != ADD_OK)
        {
            std::fprintf(stderr, "BurnBench: the add went wrong\n");
            return 1;
        }
    }
    const ULONGLONG nAdd = KeyedBytes(keys, files);

    const int nResult = BurnCompilation(dev, pRoot.get());
    if (nResult != BX_OK)
    {
        std::fprintf(stderr, "BurnBench: the burn went wrong (%d)\n", nResult);
        return 1;
    }

    // The disc load after the burn, then the marking of the source folder.
    DISC_STATUS status;
    status.m_writer = dev;
    status.m_nBurnState = BURN_BURNED;
    BenchDiscHost host;
    memory.Clear();
    CDiscLoad load(status, pRoot.get(), memory, host);
    load.SetKeyCache(&keys);
    const std::atomic_bool bCancel{false};
    if (load.Run(bCancel).nReadResult != BX_OK)
    {
        std::fprintf(stderr, "BurnBench: the disc load went wrong\n");
        return 1;
    }
    const ULONGLONG nFromDisc = KeyedBytes(keys, files) - nAdd;
    std::vector<MARK_ITEM> items;
    for (const QFileInfo& file : files)
        items.push_back({int(items.size()), file.absoluteFilePath(), MEDIA_PHOTO, false});
    const auto mark = [&](ContentKeyCache& cache)
    {
        int nMarked = 0;
        const int nBefore = cache.GetComputedCount();
        const ULONGLONG nKnown = KeyedBytes(cache, files);
        MarkSourceItems(items, CompilationKeys(pRoot.get()), MarkMode::Marking, cache, bCancel,
                        [&](const MARK_ITEM& item) { nMarked += item.bMarked ? 1 : 0; });
        return std::make_tuple(nMarked, cache.GetComputedCount() - nBefore,
                               KeyedBytes(cache, files) - nKnown);
    };
    const auto [nMarked, nMarkKeys, nMarkBytes] = mark(keys);
    ContentKeyCache without;
    const auto [nMarkedWithout, nKeysWithout, nBytesWithout] = mark(without);
    const double dNew = static_cast<double>(nNew);
    std::printf("%d files of distinct sizes, %.1f MiB new\n", nFiles, dNew / (1 << 20));
    std::printf("add: %.3f passes (%d keys); burn (libisofs's MD5): 1.000; disc load: %.3f of the "
                "bytes keyed from the recorded MD5s\n",
                static_cast<double>(nAdd) / dNew, keys.GetComputedCount() - nMarkKeys,
                static_cast<double>(nFromDisc) / dNew);
    std::printf("marks after the burn, the burn's MD5s kept: %d marked, %d keys, %.3f passes; "
                "total %.3f MD5 passes per new byte\n",
                nMarked, nMarkKeys, static_cast<double>(nMarkBytes) / dNew,
                (static_cast<double>(nAdd + nMarkBytes) + dNew) / dNew);
    std::printf("marks after the burn without them: %d marked, %d keys, %.3f passes; total %.3f\n",
                nMarkedWithout, nKeysWithout, static_cast<double>(nBytesWithout) / dNew,
                (static_cast<double>(nAdd + nBytesWithout) + dNew) / dNew);
    Deinit();
    return nMarked == nFiles && nMarkedWithout == nFiles ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetProgramFolder(QStringLiteral(LUMARCH_BIN_DIR));
    CResourceModule module;
    if (!module.Load(ProgramFilePath(QStringLiteral("resENU.so"))))
    {
        std::fprintf(stderr, "BurnBench: no resENU.so in %s\n", LUMARCH_BIN_DIR);
        return 1;
    }
    CResourceModule::SetCurrent(&module);
    os::CStringTable::Set(module.GetStringTable());
    g_dScaleX = g_dScaleY = 1.0;
    CreateSharedFonts(false);
    if (QStandardPaths::findExecutable(QStringLiteral("xorriso")).isEmpty())
    {
        std::fprintf(stderr, "BurnBench: xorriso is not installed\n");
        return 1;
    }
    const qint64 nMegabytes = EnvInt("LUMARCH_BENCH_MB", 2048);
    const int nRounds = EnvInt("LUMARCH_BENCH_ROUNDS", 3);
    QTemporaryDir tempDir(qEnvironmentVariable("LUMARCH_BENCH_DIR", QDir::tempPath()) +
                          QStringLiteral("/burnbench-XXXXXX"));
    if (!tempDir.isValid())
    {
        std::fprintf(stderr, "BurnBench: no working folder\n");
        return 1;
    }
    if (const int nHashes = EnvInt("LUMARCH_BENCH_HASHES", 0); nHashes > 0)
        return RunHashes(nHashes, tempDir.path());
    if (const QString strFlat = qEnvironmentVariable("LUMARCH_BENCH_FLAT"); !strFlat.isEmpty())
    {
        QList<int> counts;
        for (const QString& strCount : strFlat.split(QLatin1Char(','), Qt::SkipEmptyParts))
        {
            const int nCount = strCount.trimmed().toInt();
            if (nCount <= 0)
            {
                std::fprintf(stderr, "BurnBench: LUMARCH_BENCH_FLAT: counts, as 5000,20000\n");
                return 1;
            }
            counts.push_back(nCount);
        }
        return RunFlat(counts, nRounds, tempDir.path());
    }
    const QString strTree = tempDir.filePath(QStringLiteral("tree"));
    const QString strOurs = tempDir.filePath(QStringLiteral("morvane.iso"));
    const QString strTheirs = tempDir.filePath(QStringLiteral("xorriso.iso"));
    int nFiles = 0;
    const qint64 nBytes = MakePhotoTree(strTree, nMegabytes << 20, &nFiles);
    if (nBytes < 0)
    {
        std::fprintf(stderr, "BurnBench: cannot write the tree\n");
        return 1;
    }
    const double dMiB = static_cast<double>(nBytes) / (1 << 20);
    std::printf("tree: %d files, %.0f MiB\n", nFiles, dMiB);

    const QByteArray writers = QStringLiteral("bench=%1,profile=0x2B,capacity=%2")
                                   .arg(strOurs)
                                   .arg((nBytes + (nBytes >> 3)) + (64LL << 20))
                                   .toUtf8();
    if (Init(BX_INIT_EMULATED_ONLY, writers.constData()) != BX_OK || GetDeviceCount() != 1)
    {
        std::fprintf(stderr, "BurnBench: the engine did not start\n");
        return 1;
    }
    const BX_DEVICE_TYPE dev = GetDevice(0);

    double dOurBurn = 1e300;
    double dTheirBurn = 1e300;
    double dOurCompare = 1e300;
    double dTheirCompare = 1e300;
    double dJobBurn = 1e300;
    double dJobVerify = 1e300;
    double dDialogBurn = 1e300;
    double dDialogVerify = 1e300;
    bool bOk = true;
    for (int nRound = 0; nRound < nRounds && bOk; ++nRound)
    {
        double dRoundBurn = 0;
        double dRoundCompare = 0;
        // Each side starts on a blank image; the order alternates so neither always goes first.
        for (int nSide = 0; nSide < 2 && bOk; ++nSide)
        {
            if ((nSide == 0) == (nRound % 2 == 0))
            {
                QFile::remove(strOurs);
                const double d = BurnWithMorvane(dev, strTree);
                bOk = d >= 0;
                dOurBurn = std::min(dOurBurn, d);
            }
            else
            {
                QFile::remove(strTheirs);
                const Clock::time_point start = Clock::now();
                bOk = RunXorriso({QStringLiteral("-md5"), QStringLiteral("on"),
                                  QStringLiteral("-joliet"), QStringLiteral("on"),
                                  QStringLiteral("-compliance"), QStringLiteral("iso_9660_level=3"),
                                  QStringLiteral("-stdio_sync"), QStringLiteral("end"),
                                  QStringLiteral("-outdev"), QStringLiteral("stdio:") + strTheirs,
                                  QStringLiteral("-map"), strTree, QStringLiteral("/"),
                                  QStringLiteral("-commit")});
                dRoundBurn = Seconds(start);
                dTheirBurn = std::min(dTheirBurn, dRoundBurn);
            }
        }
        for (int nSide = 0; nSide < 2 && bOk; ++nSide)
        {
            if ((nSide == 0) == (nRound % 2 == 0))
            {
                const double d = CompareWithMorvane(dev, strTree);
                bOk = d >= 0;
                dOurCompare = std::min(dOurCompare, d);
            }
            else
            {
                const Clock::time_point start = Clock::now();
                bOk = RunXorriso({QStringLiteral("-indev"), QStringLiteral("stdio:") + strOurs,
                                  QStringLiteral("-compare_r"), strTree, QStringLiteral("/")});
                dRoundCompare = Seconds(start);
                dTheirCompare = std::min(dTheirCompare, dRoundCompare);
            }
        }
        if (bOk)
        {
            QFile::remove(strOurs);
            const auto [dBurn, dVerify] = BurnJobWithMorvane(dev, strTree);
            bOk = dBurn >= 0;
            dJobBurn = std::min(dJobBurn, dBurn);
            dJobVerify = std::min(dJobVerify, dVerify);
            if (bOk)
                std::printf("round %d: job burn %.2f s, xorriso burn %.2f s (%.2f); job verify "
                            "%.2f s, xorriso compare %.2f s (%.2f)\n",
                            nRound + 1, dBurn, dRoundBurn, dRoundBurn / dBurn, dVerify,
                            dRoundCompare, dRoundCompare / dVerify);
        }
        if (bOk)
        {
            QFile::remove(strOurs);
            const auto [dBurn, dVerify] = BurnDialogWithMorvane(dev, strTree);
            bOk = dBurn >= 0;
            dDialogBurn = std::min(dDialogBurn, dBurn);
            dDialogVerify = std::min(dDialogVerify, dVerify);
            if (bOk)
                std::printf("round %d: dialog burn %.2f s (%.2f); dialog verify %.2f s (%.2f)\n",
                            nRound + 1, dBurn, dRoundBurn / dBurn, dVerify,
                            dRoundCompare / dVerify);
        }
    }
    Deinit();
    if (!bOk)
    {
        std::fprintf(stderr, "BurnBench: a run failed\n");
        return 1;
    }
    std::printf("burn:    morvane %.2f s (%.0f MiB/s), xorriso %.2f s (%.0f MiB/s), ratio %.2f "
                "(goal >= 0.90)\n",
                dOurBurn, dMiB / dOurBurn, dTheirBurn, dMiB / dTheirBurn, dTheirBurn / dOurBurn);
    std::printf("compare: morvane %.2f s (%.0f MiB/s), xorriso %.2f s (%.0f MiB/s), ratio %.2f "
                "(goal >= 1.00)\n",
                dOurCompare, dMiB / dOurCompare, dTheirCompare, dMiB / dTheirCompare,
                dTheirCompare / dOurCompare);
    std::printf(
        "job burn:   %.2f s (%.0f MiB/s) against xorriso's burn, ratio %.2f (goal >= 0.90)\n",
        dJobBurn, dMiB / dJobBurn, dTheirBurn / dJobBurn);
    std::printf("job verify: %.2f s (%.0f MiB/s) against xorriso's compare, ratio %.2f (goal >= "
                "1.00)\n",
                dJobVerify, dMiB / dJobVerify, dTheirCompare / dJobVerify);
    std::printf(
        "dialog burn:   %.2f s (%.0f MiB/s) against xorriso's burn, ratio %.2f (goal >= 0.90)\n",
        dDialogBurn, dMiB / dDialogBurn, dTheirBurn / dDialogBurn);
    std::printf("dialog verify: %.2f s (%.0f MiB/s) against xorriso's compare, ratio %.2f (goal "
                ">= 1.00)\n",
                dDialogVerify, dMiB / dDialogVerify, dTheirCompare / dDialogVerify);
    return 0;
}
