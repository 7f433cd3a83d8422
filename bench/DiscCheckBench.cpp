// Checking a disc against xorriso on the same image, in one run: a disc image of two sessions of
// generated photos (about 4 GiB), every file read back and held against its recorded MD5 by
// CDiscCheck (lumarch-check's engine, on the image opened read-only), against
// xorriso -md5 on -indev stdio:IMAGE -check_md5_r sorry / -- on the same image.
//
//   cold: the image dropped from the page cache (posix_fadvise DONTNEED) before each run;
//   hot:  the image read once beforehand, so that both read it from memory.
//
// Ratios are xorriso's time over ours: above 1 we are faster; goal >= 1.0 for both. The image is
// written by xorriso, one session per half of the tree. LUMARCH_BENCH_MB (default 4096) sizes
// the image, LUMARCH_BENCH_ROUNDS (default 3) the rounds (best time of each side counts),
// LUMARCH_BENCH_DIR the working folder (a temporary one by default; it needs the image's size
// and half of it again).

#include "support/AnchorTool.h"
#include "support/BenchRun.h"
#include "DiscCheck.h"
#include "support/PhotoTree.h"
#include "brenix/Brenix.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace
{

// Written to the disk and out of the page cache.
bool DropFromCache(const QString& strPath)
{
    const int fd = ::open(QFile::encodeName(strPath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool bOk = ::fdatasync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    ::close(fd);
    return bOk;
}

bool Xorriso(const std::vector<std::string>& args, const QString& strOut)
{
    std::vector<std::string> all{"xorriso"};
    all.insert(all.end(), args.begin(), args.end());
    return RunAnchorTool(all, QFile::encodeName(strOut).toStdString()) == 0;
}

// One session of half the photos (each half its own seed and top folder).
bool AddSession(const QString& strImage, const QString& strDir, qint64 nBytes, int nSession,
                int* pFiles)
{
    const QString strTree = strDir + QStringLiteral("/tree%1").arg(nSession);
    int nFiles = 0;
    if (MakePhotoTree(strTree, nBytes, &nFiles, 42 + static_cast<quint64>(nSession)) < 0)
        return false;
    *pFiles += nFiles;
    const std::string image = "stdio:" + QFile::encodeName(strImage).toStdString();
    const bool bOk = Xorriso({"-md5", "on", "-joliet", "on", "-compliance", "iso_9660_level=3",
                              nSession == 1 ? "-outdev" : "-dev", image, "-map",
                              QFile::encodeName(strTree).toStdString(),
                              "/session" + std::to_string(nSession), "-commit"},
                             QStringLiteral("/dev/null"));
    QDir(strTree).removeRecursively();
    return bOk;
}

// Our check of the image; the time, or a negative value when it did not find every file good.
double CheckWithLumarch(int nFiles, ULONGLONG* pBytes)
{
    const Clock::time_point start = Clock::now();
    CDiscCheck check;
    const std::atomic_bool bCancel = false;
    const int nResult = check.Run(0, bCancel, nullptr);
    const double dSeconds = Seconds(start);
    const DISC_CHECK_RESULT& result = check.GetResult();
    *pBytes = result.nBytesRead;
    const bool bOk = nResult == brenix::BX_OK && result.nSessions == 2 &&
                     result.Count(DiscFileState::Good) == nFiles;
    if (!bOk)
        std::fprintf(stderr, "%s", qPrintable(FormatDiscCheckReport(result)));
    return bOk ? dSeconds : -1.0;
}

double CheckWithXorriso(const QString& strImage, const QString& strOut)
{
    const Clock::time_point start = Clock::now();
    const bool bRan =
        Xorriso({"-md5", "on", "-indev", "stdio:" + QFile::encodeName(strImage).toStdString(),
                 "-check_md5_r", "sorry", "/", "--"},
                strOut);
    const double dSeconds = Seconds(start);
    QFile out(strOut);
    const bool bMatch = out.open(QIODevice::ReadOnly) &&
                        out.readAll().contains("File contents and their MD5 checksums match.");
    return bRan && bMatch ? dSeconds : -1.0;
}

} // namespace

int main()
{
    const qint64 nMegabytes = EnvInt("LUMARCH_BENCH_MB", 4096);
    const int nRounds = EnvInt("LUMARCH_BENCH_ROUNDS", 3);
    QTemporaryDir tempDir(qEnvironmentVariable("LUMARCH_BENCH_DIR", QDir::tempPath()) +
                          QStringLiteral("/checkbench-XXXXXX"));
    if (!tempDir.isValid())
    {
        std::fprintf(stderr, "DiscCheckBench: no working folder\n");
        return 1;
    }
    const QString strImage = tempDir.filePath(QStringLiteral("disc.iso"));
    const QString strOut = tempDir.filePath(QStringLiteral("xorriso.txt"));
    int nFiles = 0;
    if (!AddSession(strImage, tempDir.path(), (nMegabytes << 20) / 2, 1, &nFiles) ||
        !AddSession(strImage, tempDir.path(), (nMegabytes << 20) / 2, 2, &nFiles))
    {
        std::fprintf(stderr, "DiscCheckBench: the image could not be made (is xorriso there?)\n");
        return 1;
    }
    const double dMiB = static_cast<double>(QFileInfo(strImage).size()) / (1 << 20);
    std::printf("image: 2 sessions, %d files, %.0f MiB\n", nFiles, dMiB);
    if (brenix::InitImageReader(QFile::encodeName(strImage).constData()) != brenix::BX_OK)
    {
        std::fprintf(stderr, "DiscCheckBench: the engine did not open the image\n");
        return 1;
    }

    struct Side
    {
        double dOurs = 1e300;
        double dTheirs = 1e300;
    } cold, hot;
    ULONGLONG nBytes = 0;
    bool bOk = true;
    for (int nRound = 0; nRound < nRounds && bOk; ++nRound)
    {
        for (const bool bCold : {true, false})
        {
            Side& side = bCold ? cold : hot;
            // The order alternates so that neither always goes first.
            for (int nTurn = 0; nTurn < 2 && bOk; ++nTurn)
            {
                const bool bOurs = (nTurn == 0) == (nRound % 2 == 0);
                if (bCold)
                    bOk = DropFromCache(strImage);
                else if (nTurn == 0)
                    bOk = CheckWithXorriso(strImage, strOut) >= 0; // warms the cache
                if (!bOk)
                    break;
                const double d =
                    bOurs ? CheckWithLumarch(nFiles, &nBytes) : CheckWithXorriso(strImage, strOut);
                bOk = d >= 0;
                double& best = bOurs ? side.dOurs : side.dTheirs;
                best = std::min(best, d);
                std::printf("round %d %s %-8s %7.2f s  %7.1f MiB/s\n", nRound + 1,
                            bCold ? "cold" : "hot ", bOurs ? "lumarch" : "xorriso", d, dMiB / d);
            }
        }
    }
    brenix::Deinit();
    if (!bOk)
    {
        std::fprintf(stderr, "DiscCheckBench: a check failed\n");
        return 1;
    }
    std::printf("data read by the check: %.0f MiB\n", static_cast<double>(nBytes) / (1 << 20));
    for (const bool bCold : {true, false})
    {
        const Side& side = bCold ? cold : hot;
        std::printf("%s: lumarch %.2f s (%.0f MiB/s), xorriso -check_md5_r %.2f s (%.0f MiB/s), "
                    "ratio %.2f x (goal >= 1.0)\n",
                    bCold ? "cold" : "hot ", side.dOurs, dMiB / side.dOurs, side.dTheirs,
                    dMiB / side.dTheirs, side.dTheirs / side.dOurs);
    }
    return 0;
}
