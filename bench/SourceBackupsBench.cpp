// The source pane's backups at the size of a large collection: a library of 100,000 photos on
// 40 discs and a folder of 20,000 photos, 15,000 of them on some disc. Sizes repeat (every 7,000
// photos), so every file of the folder has its content key made before it is matched. Measured
// through the lookup the window runs, on an event loop as the window's thread:
//   Cold   the keys made from the files' contents                       (the first visit)
//   Hot    the keys taken from the key cache                              goal < 1 s
// with max_stall_ms, the longest the event loop went without running (goal < 50 ms): what the
// window thread would have stalled for.

#include "CDiscLibrary.h"
#include "CLibraryDatabase.h"
#include "SourceBackups.h"
#include "media/ContentKeyCache.h"
#include "media/MediaItem.h"

#include "support/BackupsFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace
{

std::unique_ptr<QTemporaryDir> g_pDir;
std::vector<BACKUP_ITEM> g_items;

// One lookup to its end on this thread's event loop; the longest pause of the loop in *pStall.
int LookUp(CSourceBackups& backups, double* pStallMs)
{
    int nOnDisc = 0;
    QElapsedTimer clock;
    clock.start();
    qint64 nLast = 0;
    qint64 nStall = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout,
                     [&]
                     {
                         const qint64 nNow = clock.nsecsElapsed();
                         nStall = std::max(nStall, nNow - nLast);
                         nLast = nNow;
                     });
    tick.start();
    backups.Start(g_items);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout,
                     [&]
                     {
                         if (!backups.IsRunning())
                             loop.quit();
                     });
    poll.start(1);
    loop.exec();
    for (const BACKUP_FILE& file : backups.Files())
        nOnDisc += file.nDiscs > 0;
    *pStallMs = std::max(*pStallMs, nStall / 1e6);
    return nOnDisc;
}

void Run(benchmark::State& state, bool bHot)
{
    CDiscLibrary library(g_pDir->filePath(QStringLiteral("library.sqlite")));
    std::unique_ptr<ContentKeyCache> pKeys = std::make_unique<ContentKeyCache>();
    int nMarks = 0;
    auto pBackups = std::make_unique<CSourceBackups>(
        library, *pKeys, [&](const std::vector<BACKUP_MARK>&) { ++nMarks; });
    double dStall = 0;
    double dIgnored = 0;
    if (bHot)
        LookUp(*pBackups, &dIgnored);
    for (auto _ : state)
    {
        if (!bHot)
        {
            state.PauseTiming();
            pBackups.reset();
            pKeys = std::make_unique<ContentKeyCache>();
            pBackups = std::make_unique<CSourceBackups>(
                library, *pKeys, [&](const std::vector<BACKUP_MARK>&) { ++nMarks; });
            state.ResumeTiming();
        }
        if (LookUp(*pBackups, &dStall) != kBackupFolderOnDisc)
        {
            state.SkipWithError("wrong count on disc");
            return;
        }
    }
    state.counters["max_stall_ms"] = dStall;
}

void Cold(benchmark::State& state)
{
    Run(state, false);
}

void Hot(benchmark::State& state)
{
    Run(state, true);
}

BENCHMARK(Cold)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(Hot)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QByteArray root = qgetenv("LUMARCH_BENCH_DIR");
    g_pDir = std::make_unique<QTemporaryDir>(
        root.isEmpty() ? QDir::tempPath() + QStringLiteral("/lumarch-backups-XXXXXX")
                       : QString::fromLocal8Bit(root) + QStringLiteral("/lumarch-backups-XXXXXX"));
    QStringList paths;
    if (!g_pDir->isValid() ||
        !MakeBackupLibrary(g_pDir->filePath(QStringLiteral("library.sqlite"))) ||
        !MakeBackupFolder(g_pDir->filePath(QStringLiteral("Pictures")), &paths))
    {
        std::fprintf(stderr, "cannot make the library or the folder\n");
        return 1;
    }
    for (int i = 0; i < paths.size(); ++i)
        g_items.push_back({i, paths[i], MEDIA_PHOTO, {}});
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
