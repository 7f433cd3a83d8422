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

#include <QCoreApplication>
#include <QCryptographicHash>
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

constexpr int kDiscs = 40;
constexpr int kPhotosPerDisc = 2500;
constexpr int kFolderOnDisc = 15000;
constexpr int kFolderNew = 5000;

std::unique_ptr<QTemporaryDir> g_pDir;
std::vector<BACKUP_ITEM> g_items;

QByteArray Content(int n)
{
    const QByteArray seed = QByteArray::number(n) + ' ';
    QByteArray data;
    const int nSize = 700 + n % 7000;
    while (data.size() < nSize)
        data += seed;
    data.truncate(nSize);
    return data;
}

bool MakeLibrary(const QString& strPath)
{
    CLibraryDatabase db(strPath);
    if (db.Open() != LibraryState::Ready)
        return false;
    for (int nDisc = 0; nDisc < kDiscs; ++nDisc)
    {
        LIB_DISC_CONTENT content;
        content.disc.strDiscId = QStringLiteral("disc-%1").arg(nDisc);
        content.disc.strLabel = QStringLiteral("Photos %1").arg(nDisc + 1);
        content.disc.strMedium = QStringLiteral("BD-R");
        content.disc.nCapacity = 25'025'314'816ULL;
        content.disc.sessions.push_back({1, QDateTime::currentDateTimeUtc()});
        for (int i = 0; i < kPhotosPerDisc; ++i)
        {
            const int n = nDisc * kPhotosPerDisc + i;
            const QByteArray data = Content(n);
            LIB_FILE file;
            file.strPath = QStringLiteral("/IMG_%1.JPG").arg(n, 6, 10, QLatin1Char('0'));
            file.nSession = 1;
            file.nSize = ULONGLONG(data.size());
            file.strKey = QString::fromLatin1(
                QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
            content.files.push_back(std::move(file));
        }
        if (db.RecordDisc(content).isEmpty())
            return false;
    }
    return true;
}

bool MakeFolder(const QString& strFolder)
{
    if (!QDir().mkpath(strFolder))
        return false;
    for (int i = 0; i < kFolderOnDisc + kFolderNew; ++i)
    {
        const int n = i < kFolderOnDisc ? i * 6 : 1'000'000 + i;
        const QString strPath =
            strFolder + QStringLiteral("/P%1.JPG").arg(i, 5, 10, QLatin1Char('0'));
        QFile file(strPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(Content(n)) < 0)
            return false;
        g_items.push_back({i, strPath, MEDIA_PHOTO, {}});
    }
    return true;
}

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
        if (LookUp(*pBackups, &dStall) != kFolderOnDisc)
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
    if (!g_pDir->isValid() || !MakeLibrary(g_pDir->filePath(QStringLiteral("library.sqlite"))) ||
        !MakeFolder(g_pDir->filePath(QStringLiteral("Pictures"))))
    {
        std::fprintf(stderr, "cannot make the library or the folder\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
