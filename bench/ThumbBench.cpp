// Small pictures of the thumbnail view against vipsthumbnail and ImageMagick on the same files.
//
// 300 photo-like 4000 x 3000 JPEGs (about 2 MB each at quality 90: gradients, texture, sensor-like
// noise and a few shapes that differ per file) are written once to a temporary folder and read once
// to warm the page cache. Then, each in a process of its own so that its peak memory (ru_maxrss
// from wait4) is its own:
//   Lumarch          Load(item, 4) for every file, as the pane fill prepares a tile: file
//                    information, EXIF date, IPTC data, the reader's DCT-scaled decode to the
//                    320 x 240 small picture; one thread
//   vipsthumbnail    `vipsthumbnail --size 320x240 -o DIR/%s.jpg FILES...`, one run for all
//                    files, VIPS_CONCURRENCY=1
//   ImageMagick      `convert-im6.q16 -define jpeg:size=640x480 FILE -thumbnail 320x240 OUT`
//                    per file (its normal use), MAGICK_THREAD_LIMIT=1
//   full decode      Load(item, 2) on the first 30 files: the image library path, for reference
//   scaling          Load(item, 4) on 1, 2, 4 ... threads taking files from one counter, as the
//                    pane fill's workers do, timed inside the process (start-up excluded)
// The tools are compared by the wall-clock time of their whole processes, start-up included,
// the same for every tool.
//
// Options: --files N (300), --threads 1,2,4,8 (up to the cores), --repeat R (best of R, 1),
// --dir DIR (keep the files there and use them again on the next run).

#include "media/MediaItem.h"
#include "media/PictureLoader.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace
{

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kFullDecodeFiles = 30;

struct Run
{
    double dSeconds = 0;     // wall time of the processes, start-up included
    double dLoopSeconds = 0; // the loaders' own time for their files, without start-up
    long nPeakKb = 0;        // largest ru_maxrss of the processes
    bool bOk = true;
};

// The environment entry naming the pipe a loader child reports its own time on.
constexpr const char* kReportFd = "THUMBBENCH_FD";

QString FilePath(const QString& strDir, int n)
{
    return QStringLiteral("%1/IMG_%2.jpg").arg(strDir).arg(n, 4, 10, QChar(u'0'));
}

// The part every file shares: light gradients, fine texture and sensor-like noise.
QImage MakeBase()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QRandomGenerator rng(7);
    for (int y = 0; y < kHeight; ++y)
    {
        QRgb* pLine = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double dY = y / static_cast<double>(kHeight);
        for (int x = 0; x < kWidth; ++x)
        {
            const double dX = x / static_cast<double>(kWidth);
            const double dTexture = 12 * std::sin(x * 0.05) * std::sin(y * 0.043);
            const int nNoise = static_cast<int>(rng.bounded(13u)) - 6;
            const int r = static_cast<int>(90 + 110 * dX + dTexture) + nNoise;
            const int g = static_cast<int>(120 + 80 * dY + dTexture) + nNoise;
            const int b = static_cast<int>(200 - 120 * dY * dX) + nNoise;
            pLine[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    return image;
}

bool WriteFiles(const QString& strDir, int nFiles)
{
    const QImage base = MakeBase();
    std::atomic<int> nNext = 0;
    std::atomic<bool> bOk = true;
    const auto work = [&]
    {
        for (int n = nNext++; n < nFiles; n = nNext++)
        {
            QImage image = base.copy();
            QRandomGenerator rng(static_cast<quint32>(n + 1));
            {
                QPainter painter(&image);
                painter.setRenderHint(QPainter::Antialiasing);
                for (int i = 0; i < 12; ++i)
                {
                    painter.setPen(Qt::NoPen);
                    painter.setBrush(QColor(static_cast<int>(rng.bounded(256u)),
                                            static_cast<int>(rng.bounded(256u)),
                                            static_cast<int>(rng.bounded(256u)), 150));
                    painter.drawEllipse(static_cast<int>(rng.bounded(3600u)),
                                        static_cast<int>(rng.bounded(2600u)),
                                        200 + static_cast<int>(rng.bounded(1200u)),
                                        200 + static_cast<int>(rng.bounded(900u)));
                }
            }
            if (!image.save(FilePath(strDir, n), "JPEG", 90))
                bOk = false;
        }
    };
    std::vector<std::thread> threads;
    const unsigned nThreads = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < nThreads; ++i)
        threads.emplace_back(work);
    for (auto& thread : threads)
        thread.join();
    return bOk;
}

qint64 ReadAll(const QString& strDir, int nFiles)
{
    qint64 nBytes = 0;
    for (int n = 0; n < nFiles; ++n)
    {
        QFile file(FilePath(strDir, n));
        if (file.open(QIODevice::ReadOnly))
            nBytes += file.readAll().size();
    }
    return nBytes;
}

// The measuring process, started as `ThumbBench --measure FD PROGRAM ARGS...` before anything
// else runs: it forks and runs the program, waits for it and writes its wall time and peak
// memory to FD. A child's ru_maxrss starts from what the forking process had resident, so the
// fork happens here, in a process that has touched next to nothing, and not in the benchmark
// (which holds the generated pictures' memory).
int Measure(int nFd, char** argv)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        return 1;
    if (pid == 0)
    {
        const int nNull = open("/dev/null", O_WRONLY);
        if (nNull >= 0)
            dup2(nNull, STDOUT_FILENO);
        execvp(argv[0], argv);
        std::fprintf(stderr, "cannot start %s: %s\n", argv[0], std::strerror(errno));
        _exit(127);
    }
    int nStatus = 0;
    rusage usage{};
    if (wait4(pid, &nStatus, 0, &usage) != pid)
        return 1;
    const double dSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const bool bOk = WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0;
    char szLine[128];
    const int nLen = std::snprintf(szLine, sizeof(szLine), "%d %.6f %ld\n", bOk ? 1 : 0, dSeconds,
                                   usage.ru_maxrss);
    return write(nFd, szLine, static_cast<size_t>(nLen)) == nLen ? 0 : 1;
}

// Runs a program (no shell) with extra environment entries through the measuring process; adds
// its wall time and peak memory to run.
bool Spawn(const std::string& exe, const std::vector<std::string>& args,
           const std::vector<std::string>& env, Run& run)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    std::vector<std::string> all = {exe, "--measure", std::to_string(fds[1])};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (const std::string& arg : all)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envStrings(env);
    envStrings.push_back(std::string(kReportFd) + "=" + std::to_string(fds[1]));
    for (char** p = environ; *p; ++p)
        envStrings.emplace_back(*p);
    std::vector<char*> envp;
    for (std::string& entry : envStrings)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    const int nError = posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), envp.data());
    close(fds[1]);
    if (nError != 0)
    {
        close(fds[0]);
        std::fprintf(stderr, "cannot start %s: %s\n", exe.c_str(), std::strerror(nError));
        return false;
    }
    // A loader child's "loop SECONDS" line, then the measuring process's result line.
    std::string report;
    char szChunk[256];
    for (ssize_t n; (n = read(fds[0], szChunk, sizeof(szChunk))) > 0;)
        report.append(szChunk, static_cast<size_t>(n));
    close(fds[0]);
    int nStatus = 0;
    waitpid(pid, &nStatus, 0);
    int bOk = 0;
    double dSeconds = 0;
    double dLoop = 0;
    long nPeakKb = 0;
    size_t nAt = 0;
    if (std::sscanf(report.c_str(), "loop %lf\n", &dLoop) == 1)
        nAt = report.find('\n') + 1;
    if (std::sscanf(report.c_str() + nAt, "%d %lf %ld", &bOk, &dSeconds, &nPeakKb) != 3 || !bOk)
    {
        std::fprintf(stderr, "%s failed\n", args[0].c_str());
        return false;
    }
    run.dSeconds += dSeconds;
    run.dLoopSeconds += dLoop;
    run.nPeakKb = std::max(run.nPeakKb, nPeakKb);
    return true;
}

// The child: loads files [0, nFiles) in the mode on nThreads threads; fails on any failed load.
int LoadChild(const QString& strDir, int nFiles, int nThreads, INT nMode)
{
    std::vector<std::unique_ptr<MediaItem>> items;
    for (int n = 0; n < nFiles; ++n)
        items.push_back(std::make_unique<MediaItem>(n + 1, FilePath(strDir, n), QString(), 1));
    std::atomic<int> nNext = 0;
    std::atomic<int> nFailed = 0;
    const auto work = [&]
    {
        for (int n = nNext++; n < nFiles; n = nNext++)
        {
            MediaItem& item = *items[static_cast<size_t>(n)];
            if (Load(item, nMode) != kLoadOk)
                ++nFailed;
            else if (item.m_nSmallWidth != 320 || item.m_nSmallHeight != 240)
                ++nFailed;
        }
    };
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int i = 1; i < nThreads; ++i)
        threads.emplace_back(work);
    work();
    for (auto& thread : threads)
        thread.join();
    const double dLoop =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (const char* pszFd = std::getenv(kReportFd))
    {
        char szLine[64];
        const int nLen = std::snprintf(szLine, sizeof(szLine), "loop %.6f\n", dLoop);
        if (write(std::atoi(pszFd), szLine, static_cast<size_t>(nLen)) != nLen)
            return 1;
    }
    return nFailed == 0 ? 0 : 1;
}

std::vector<int> ParseThreads(const char* pszList)
{
    std::vector<int> out;
    for (const QByteArray& part : QByteArray(pszList).split(','))
    {
        const int n = part.toInt();
        if (n > 0)
            out.push_back(n);
    }
    return out;
}

// The best of nRepeat runs.
template <class F>
Run Best(int nRepeat, F run)
{
    Run best;
    for (int i = 0; i < nRepeat; ++i)
    {
        Run one = run();
        if (!one.bOk)
            return one;
        if (i == 0 || one.dSeconds < best.dSeconds)
            best = one;
    }
    return best;
}

void PrintRow(const char* pszName, int nFiles, const Run& run)
{
    if (!run.bOk)
    {
        std::printf("  %-30s failed\n", pszName);
        return;
    }
    std::printf("  %-30s %10.1f %10.2f %12.1f\n", pszName, nFiles / run.dSeconds, run.dSeconds,
                run.nPeakKb / 1024.0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "--measure") == 0)
        return Measure(std::atoi(argv[2]), argv + 3);
    if (argc == 6 && std::strcmp(argv[1], "--child-load") == 0)
        return LoadChild(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                         std::atoi(argv[5]));

    int nFiles = 300;
    int nRepeat = 1;
    const int nCores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    QString strKeepDir;
    std::vector<int> threadCounts;
    for (int n = 1; n <= nCores; n *= 2)
        threadCounts.push_back(n);
    if (threadCounts.back() != nCores)
        threadCounts.push_back(nCores);
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (std::strcmp(argv[i], "--files") == 0)
            nFiles = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--repeat") == 0)
            nRepeat = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--threads") == 0)
            threadCounts = ParseThreads(argv[i + 1]);
        else if (std::strcmp(argv[i], "--dir") == 0)
            strKeepDir = QString::fromLocal8Bit(argv[i + 1]);
    }

    QTemporaryDir tempDir;
    const QString strDir = strKeepDir.isEmpty() ? tempDir.path() : strKeepDir;
    const QDir dir(strDir);
    if ((strKeepDir.isEmpty() && !tempDir.isValid()) || !QDir().mkpath(dir.filePath("vips")) ||
        !QDir().mkpath(dir.filePath("im")))
        return 1;
    if (!QFile::exists(FilePath(strDir, nFiles - 1)))
    {
        std::printf("Writing %d JPEGs of %d x %d ...\n", nFiles, kWidth, kHeight);
        std::fflush(stdout);
        if (!WriteFiles(strDir, nFiles))
            return 1;
    }
    const qint64 nBytes = ReadAll(strDir, nFiles);
    std::printf("%d files, %.1f MB each on average, small pictures of 320 x 240\n\n", nFiles,
                nBytes / 1048576.0 / nFiles);

    const std::string self = "/proc/self/exe";
    char szSelf[4096] = {};
    const ssize_t nLen = readlink(self.c_str(), szSelf, sizeof(szSelf) - 1);
    const std::string exe = nLen > 0 ? std::string(szSelf, static_cast<size_t>(nLen)) : argv[0];
    const std::string strDirArg = QFile::encodeName(strDir).toStdString();
    const auto lumarch = [&](int nCount, int nThreads, INT nMode)
    {
        return Best(nRepeat,
                    [&]
                    {
                        Run run;
                        run.bOk = Spawn(exe,
                                        {exe, "--child-load", strDirArg, std::to_string(nCount),
                                         std::to_string(nThreads), std::to_string(nMode)},
                                        {}, run);
                        return run;
                    });
    };

    // What the measuring process itself leaves in a child's peak memory.
    Run floor;
    Spawn(exe, {"true"}, {}, floor);

    const Run ours = lumarch(nFiles, 1, 4);
    const Run vips =
        Best(nRepeat,
             [&]
             {
                 Run run;
                 std::vector<std::string> args = {"vipsthumbnail", "--size", "320x240", "-o",
                                                  strDirArg + "/vips/%s.jpg"};
                 for (int n = 0; n < nFiles; ++n)
                     args.push_back(QFile::encodeName(FilePath(strDir, n)).toStdString());
                 run.bOk = Spawn(exe, args, {"VIPS_CONCURRENCY=1"}, run);
                 return run;
             });
    const Run magick =
        Best(nRepeat,
             [&]
             {
                 Run run;
                 for (int n = 0; n < nFiles && run.bOk; ++n)
                 {
                     const std::string in = QFile::encodeName(FilePath(strDir, n)).toStdString();
                     const std::string out = strDirArg + "/im/" + std::to_string(n) + ".jpg";
                     run.bOk = Spawn(exe,
                                     {"convert-im6.q16", "-define", "jpeg:size=640x480", in,
                                      "-thumbnail", "320x240", out},
                                     {"MAGICK_THREAD_LIMIT=1"}, run);
                 }
                 return run;
             });
    // The anchors made pictures of the same size.
    const QImage vipsOut(dir.filePath("vips/IMG_0000.jpg"));
    const QImage magickOut(dir.filePath("im/0.jpg"));

    std::printf("One core                        pictures/s   time (s)   peak (MB)\n");
    std::printf("  (peak memory of `true` measured the same way: %.1f MB)\n",
                floor.nPeakKb / 1024.0);
    PrintRow("Lumarch Load, mode 4", nFiles, ours);
    PrintRow("vipsthumbnail", nFiles, vips);
    PrintRow("convert-im6.q16, per file", nFiles, magick);
    std::printf("  anchor outputs: vipsthumbnail %d x %d, ImageMagick %d x %d\n", vipsOut.width(),
                vipsOut.height(), magickOut.width(), magickOut.height());
    if (ours.bOk && vips.bOk && magick.bOk)
        std::printf("  ratio Lumarch / vipsthumbnail: %.2f x    Lumarch / ImageMagick: %.2f x\n",
                    vips.dSeconds / ours.dSeconds, magick.dSeconds / ours.dSeconds);

    const int nFull = std::min(nFiles, kFullDecodeFiles);
    const Run full = lumarch(nFull, 1, 2);
    std::printf("\nReference: full decode then scale (mode 2), %d files\n", nFull);
    PrintRow("Lumarch Load, mode 2", nFull, full);

    std::printf("\nSeveral cores (mode 4, %d cores; the loaders' own time, start-up excluded)\n"
                "              pictures/s   speed-up   efficiency   peak (MB)\n",
                nCores);
    double dSingle = 0;
    for (const int nThreads : threadCounts)
    {
        const Run run = nThreads == 1 ? ours : lumarch(nFiles, nThreads, 4);
        if (!run.bOk)
        {
            std::printf("  %2d threads: failed\n", nThreads);
            continue;
        }
        const double dRate = nFiles / run.dLoopSeconds;
        if (nThreads == 1)
            dSingle = dRate;
        const double dSpeedUp = dSingle > 0 ? dRate / dSingle : 0;
        std::printf("  %2d threads %10.1f %10.2f %12.2f %11.1f\n", nThreads, dRate, dSpeedUp,
                    dSpeedUp / nThreads, run.nPeakKb / 1024.0);
    }
    return ours.bOk && vips.bOk && magick.bOk ? 0 : 1;
}
