// Walking folders the way the source pane does, against find(1) on the same tree.
//
// A tree of 2,000 folders and 20,000 files (photos, videos, other files, hidden entries and
// folders, subtrees without media) is made once in a temporary folder. The pane walk starts at
// its root and runs ScanFolder on every folder it shows, each ScanFolder running FolderHasMedia
// on every subfolder of the listed folder. Three measurements, all with the kernel's dentry and
// inode caches warm (find gets the same):
//   ScanColdCache  a fresh media cache for every iteration, so every shown entry is made anew
//                  (what the first visit costs); destroying the cache is not timed
//   ScanWarmCache  the cache already holds every item (what returning to folders costs)
//   Find           `find ROOT -type f >/dev/null`, spawned directly (no shell)
// The ratios printed at the end are walk time / find time.

#include "media/MediaCache.h"
#include "media/MediaScan.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <string>

extern char** environ;

namespace
{

constexpr int kFolders = 2000;
constexpr int kFilesPerFolder = 10;
constexpr int kFanOut = 8;

QTemporaryDir* g_pTree = nullptr;

QString FolderPath(int nFolder)
{
    // Folder i (1 .. kFolders) hangs below folder i / kFanOut; 0 is the root.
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
    for (int i = 1; i <= kFolders; ++i)
    {
        if (!QDir().mkpath(FolderPath(i)))
            std::exit(1);
    }
    int nSerial = 0;
    for (int i = 1; i <= kFolders; ++i)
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
}

void Find(benchmark::State& state)
{
    const QByteArray root = QFile::encodeName(g_pTree->path());
    char szFind[] = "find";
    char szType[] = "-type";
    char szF[] = "f";
    char* argv[] = {szFind, const_cast<char*>(root.constData()), szType, szF, nullptr};
    for (auto _ : state)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        int nStatus = 0;
        if (posix_spawnp(&pid, "find", &actions, nullptr, argv, environ) != 0 ||
            ::waitpid(pid, &nStatus, 0) != pid || !WIFEXITED(nStatus) || WEXITSTATUS(nStatus) != 0)
            state.SkipWithError("find failed");
        posix_spawn_file_actions_destroy(&actions);
    }
}

BENCHMARK(ScanColdCache)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ScanWarmCache)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Find)->Unit(benchmark::kMillisecond)->UseRealTime();

// The console report, keeping each benchmark's real time per iteration for the ratios.
class CRatioReporter : public benchmark::ConsoleReporter
{
public:
    CRatioReporter() : ConsoleReporter(::isatty(1) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        // With repetitions the mean stands for the benchmark, else its single run.
        for (const Run& run : runs)
        {
            if (run.error_occurred)
                continue;
            const std::string strName = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean")
                m_means[strName] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration)
                m_times[strName] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Time(const std::string& strName) const
    {
        if (const auto it = m_means.find(strName); it != m_means.end())
            return it->second;
        const auto it = m_times.find(strName);
        return it == m_times.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> m_times;
    std::map<std::string, double> m_means;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QTemporaryDir tree;
    if (!tree.isValid())
        return 1;
    g_pTree = &tree;
    MakeTree();
    std::printf("tree: %d folders, %d files below %s\n", kFolders, kFolders * kFilesPerFolder,
                qPrintable(tree.path()));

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
