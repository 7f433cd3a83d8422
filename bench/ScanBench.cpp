// Walking folders the way the source pane does, against find(1) on the same tree.
//
// A tree of --files=N files (default 20,000) in N / 10 folders (photos, videos, other files,
// hidden entries and folders, subtrees without media) is made once in a temporary folder, then
// left to settle for a few seconds, as photo folders have when they are browsed (the media cache
// keeps no listing of a folder changed just now), and walked once untimed by both sides (the
// first reading writes access times). The pane walk starts at the root and runs
// ScanFolder on every folder it shows, each ScanFolder running FolderHasMedia on every subfolder
// of the listed folder. Three measurements, all with the kernel's dentry and inode caches warm
// (find gets the same):
//   ScanColdCache  a fresh media cache for every iteration, so every shown entry is made anew
//                  and every folder listed anew (what the first visit costs); destroying the
//                  cache is not timed
//   ScanWarmCache  the cache already holds every item and listing (what returning costs)
//   Find           `find ROOT -type f >/dev/null`, spawned directly (no shell)
// The ratios printed at the end are walk time / find time.

#include "media/MediaCache.h"
#include "media/MediaScan.h"
#include "support/AnchorTool.h"
#include "support/CRatioReporter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr int kFilesPerFolder = 10;
constexpr int kFanOut = 8;

int g_nFolders = 2000;
QTemporaryDir* g_pTree = nullptr;

QString FolderPath(int nFolder)
{
    // Folder i (1 .. g_nFolders) hangs below folder i / kFanOut; 0 is the root.
    QString strRelative;
    for (int n = nFolder; n > 0; n /= kFanOut)
    {
        const bool bHidden = n % 97 == 0; // a few hidden folders, skipped with their subtrees
        strRelative.prepend(QStringLiteral("/%1folder%2").arg(bHidden ? "." : "").arg(n));
    }
    return g_pTree->path() + strRelative;
}

void Touch(const QString& strPath)
{
    const int nFd =
        ::open(QFile::encodeName(strPath).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (nFd < 0 || ::write(nFd, "lumarch", 7) != 7)
    {
        std::perror("touch");
        std::exit(1);
    }
    ::close(nFd);
}

void MakeTree()
{
    static const char* const kMedia[] = {"IMG_%1.JPG", "pic%1.jpeg", "scan%1.png",
                                         "raw%1.CR2",  "clip%1.MTS", "movie%1.mp4"};
    static const char* const kOther[] = {"notes%1.txt", "song%1.mp3", "IMG_%1.xmp",
                                         "archive%1.backup", "Thumbs%1.db"};
    for (int i = 1; i <= g_nFolders; ++i)
    {
        if (!QDir().mkpath(FolderPath(i)))
            std::exit(1);
    }
    int nSerial = 0;
    for (int i = 1; i <= g_nFolders; ++i)
    {
        const QString strFolder = FolderPath(i);
        // A third of the folders hold no media of their own, so FolderHasMedia must look below.
        const bool bMedia = i % 3 != 0;
        Touch(strFolder + QStringLiteral("/.hidden%1.jpg").arg(++nSerial));
        for (int f = 1; f < kFilesPerFolder; ++f)
        {
            const char* pszPattern = bMedia && f <= 5 ? kMedia[(i + f) % 6] : kOther[(i + f) % 5];
            Touch(strFolder + QLatin1Char('/') + QString::fromLatin1(pszPattern).arg(++nSerial));
        }
    }
}

// Every folder the source pane would show, scanned as the pane scans it.
size_t WalkPane(MediaCache& cache, const QString& strRoot)
{
    size_t nShown = 0;
    std::deque<QString> folders{strRoot};
    std::vector<MediaItem*> items;
    while (!folders.empty())
    {
        ScanFolder(cache, folders.front(), items);
        folders.pop_front();
        nShown += items.size();
        for (const MediaItem* pItem : items)
        {
            if (pItem->m_nType == MEDIA_FOLDER)
                folders.push_back(pItem->m_strPath);
        }
    }
    return nShown;
}

void ScanColdCache(benchmark::State& state)
{
    size_t nShown = 0;
    for (auto _ : state)
    {
        auto pCache = std::make_unique<MediaCache>();
        nShown = WalkPane(*pCache, g_pTree->path());
        state.PauseTiming();
        pCache.reset();
        state.ResumeTiming();
    }
    state.counters["shown"] = static_cast<double>(nShown);
}

void ScanWarmCache(benchmark::State& state)
{
    MediaCache cache;
    WalkPane(cache, g_pTree->path());
    size_t nShown = 0;
    for (auto _ : state)
        nShown = WalkPane(cache, g_pTree->path());
    state.counters["shown"] = static_cast<double>(nShown);
    state.counters["items"] = static_cast<double>(cache.Count());
    // The kept listings stay within their bound however large the tree.
    state.counters["listings"] = static_cast<double>(cache.Folders().KeptCount());
    state.counters["listingKiB"] = static_cast<double>(cache.Folders().KeptBytes()) / 1024.0;
}

std::vector<std::string> FindArguments()
{
    return {"find", QFile::encodeName(g_pTree->path()).toStdString(), "-type", "f"};
}

void Find(benchmark::State& state)
{
    const std::vector<std::string> args = FindArguments();
    for (auto _ : state)
    {
        if (RunAnchorTool(args, "/dev/null") != 0)
            state.SkipWithError("find failed");
    }
}

BENCHMARK(ScanColdCache)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ScanWarmCache)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Find)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// Takes --files=N out of the arguments; false when its value is no positive number.
bool TakeFileCount(int& argc, char** argv)
{
    int nOut = 1;
    for (int i = 1; i < argc; ++i)
    {
        const std::string strArg = argv[i];
        if (strArg.rfind("--files=", 0) != 0)
        {
            argv[nOut++] = argv[i];
            continue;
        }
        const int nFiles = std::atoi(strArg.c_str() + 8);
        if (nFiles < kFilesPerFolder)
            return false;
        g_nFolders = nFiles / kFilesPerFolder;
    }
    argc = nOut;
    return true;
}

int main(int argc, char** argv)
{
    if (!TakeFileCount(argc, argv))
    {
        std::fprintf(stderr, "--files wants a number of at least %d\n", kFilesPerFolder);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QTemporaryDir tree;
    if (!tree.isValid())
        return 1;
    g_pTree = &tree;
    MakeTree();
    std::printf("tree: %d folders, %d files below %s\n", g_nFolders, g_nFolders * kFilesPerFolder,
                qPrintable(tree.path()));
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::nanoseconds(FolderListingCache::kSettleNs) +
                                std::chrono::milliseconds(100));
    // One untimed walk and one find first: the first reading of new files and folders also
    // writes their access times, which neither side should be measured with.
    {
        MediaCache cache;
        WalkPane(cache, tree.path());
    }
    RunAnchorTool(FindArguments(), "/dev/null");

    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double dFind = reporter.Time("Find/real_time");
    if (dFind > 0)
    {
        for (const char* pszName : {"ScanColdCache/real_time", "ScanWarmCache/real_time"})
        {
            const double dScan = reporter.Time(pszName);
            if (dScan > 0)
                std::printf("%-24s %9.2f ms   find %7.2f ms   ratio %.2f\n", pszName, dScan, dFind,
                            dScan / dFind);
        }
    }
    g_pTree = nullptr;
    return 0;
}
