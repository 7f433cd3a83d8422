// The recovery data against par2 on the same files, in one run: a generated photo tree (about
// 4 GiB) taken as a session's file data (every file from a sector's start, in path order).
//
//   encode:  CRecoveryEncoder at 10% over the files read from the page cache, against
//            par2 create -r10 on the same files (par2's time over ours: goal >= 10);
//   write:   the session written to an image file (into the page cache, the fastest a burn
//            can write) as a burn streams it, with the encoder fed beside the write and its file
//            written, and without; also without but with as many more bytes written as the file
//            holds; best of five rounds each (with over without: goal <= 1.15);
//   repair:  the session image with 5% of its sectors unreadable in one stretch, every sector
//            checked and rebuilt by CRecoveryRepairer, against a plain read of the same image.
//
// LUMARCH_BENCH_MB (default 4096) sizes the tree, LUMARCH_BENCH_THREADS the encoder's threads
// (default: its own choice), LUMARCH_BENCH_PAR2=0 leaves par2 out, LUMARCH_BENCH_DIR the
// working folder (it needs about 2.3 times the
// tree's size). The page cache is warmed before each side, so both read from memory.

#include "CRecoveryEncoder.h"
#include "CRecoveryRepairer.h"
#include "support/AnchorTool.h"
#include "support/BenchRun.h"
#include "support/PhotoTree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace recovery;

namespace
{

constexpr size_t kChunk = 1 << 20;
// Rounds of the write without and with the encoder, alternating; the best of each counts.
constexpr int kWriteRounds = 5;

QStringList TreeFiles(const QString& strRoot)
{
    QStringList files;
    QDirIterator it(strRoot, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

ULONGLONG SessionSectors(const QStringList& files)
{
    ULONGLONG nSectors = 0;
    for (const QString& strFile : files)
        nSectors +=
            (static_cast<ULONGLONG>(QFileInfo(strFile).size()) + kSectorBytes - 1) / kSectorBytes;
    return nSectors;
}

// Streams the files as a session's sectors (each file padded to whole sectors) to sink.
template <typename Sink>
bool StreamSession(const QStringList& files, Sink&& sink)
{
    std::vector<char> buffer(kChunk);
    for (const QString& strFile : files)
    {
        const int fd = ::open(QFile::encodeName(strFile).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        for (;;)
        {
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            if (n < 0)
            {
                ::close(fd);
                return false;
            }
            if (n == 0)
                break;
            size_t nBytes = static_cast<size_t>(n);
            if (nBytes % kSectorBytes != 0 && nBytes < buffer.size())
            {
                const size_t nPadded = (nBytes + kSectorBytes - 1) / kSectorBytes * kSectorBytes;
                std::memset(buffer.data() + nBytes, 0, nPadded - nBytes);
                nBytes = nPadded;
            }
            if (!sink(buffer.data(), nBytes))
            {
                ::close(fd);
                return false;
            }
        }
        ::close(fd);
    }
    return true;
}

bool WriteAll(int fd, const char* p, size_t nBytes)
{
    while (nBytes > 0)
    {
        const ssize_t n = ::write(fd, p, nBytes);
        if (n <= 0)
            return false;
        p += n;
        nBytes -= static_cast<size_t>(n);
    }
    return true;
}

// pread of whole sectors from an image file; sectors in [nBadFirst, nBadEnd) fail.
CRecoveryRepairer::SectorReader ImageReader(int fd, ULONGLONG nBase, ULONGLONG nBadFirst,
                                            ULONGLONG nBadEnd)
{
    return [=](ULONGLONG nFirst, DWORD nCount, unsigned char* pBuffer, bool* pUnreadable)
    {
        const ssize_t nBytes = static_cast<ssize_t>(nCount) * kSectorBytes;
        const ssize_t n = ::pread(fd, pBuffer, static_cast<size_t>(nBytes),
                                  static_cast<off_t>((nBase + nFirst) * kSectorBytes));
        for (DWORD i = 0; i < nCount; ++i)
        {
            const ULONGLONG nSector = nFirst + i;
            pUnreadable[i] = (nSector >= nBadFirst && nSector < nBadEnd) ||
                             static_cast<ssize_t>((i + 1) * kSectorBytes) > n;
        }
        return true;
    };
}

// par2's own choice of 2000 blocks over the data, which it refuses to make when there are more
// files than blocks (every file takes at least one): the block size of 2000 blocks, given.
qint64 Par2BlockBytes(const QStringList& files)
{
    qint64 nTotal = 0;
    for (const QString& strFile : files)
        nTotal += QFileInfo(strFile).size();
    return std::max<qint64>(4, (nTotal / 2000 + 3) / 4 * 4);
}

void Warm(const QStringList& files)
{
    StreamSession(files, [](const char*, size_t) { return true; });
}

} // namespace

int main()
{
    const int nMiB = EnvInt("LUMARCH_BENCH_MB", 4096);
    const int nThreads = EnvInt("LUMARCH_BENCH_THREADS", 0);
    const QString strBase = qEnvironmentVariable("LUMARCH_BENCH_DIR");
    QTemporaryDir dir(strBase.isEmpty()
                          ? QDir::tempPath() + QStringLiteral("/recovery-bench-XXXXXX")
                          : strBase + QStringLiteral("/recovery-bench-XXXXXX"));
    if (!dir.isValid())
    {
        std::fprintf(stderr, "RecoveryBench: no working folder\n");
        return 1;
    }
    const QString strTree = dir.filePath(QStringLiteral("tree"));
    int nFiles = 0;
    if (MakePhotoTree(strTree, static_cast<qint64>(nMiB) << 20, &nFiles) < 0)
    {
        std::fprintf(stderr, "RecoveryBench: the photo tree could not be written\n");
        return 1;
    }
    const QStringList files = TreeFiles(strTree);
    const ULONGLONG nSectors = SessionSectors(files);
    if (nSectors > 0x7FFFFFF0ULL)
        return 1;
    const DWORD nCount = static_cast<DWORD>(nSectors);
    const RecoveryGeometry geometry = MakeRecoveryGeometry(0, nCount, 10);
    std::printf("session: %d files, %u sectors (%.0f MiB); %u groups of %u + %u rows, "
                "recovery file %.0f MiB\n",
                nFiles, nCount, nSectors * 2048.0 / (1 << 20), geometry.nGroups, geometry.nDataRows,
                geometry.nParityRows, RecoveryFileBytes(nCount, 10) / double(1 << 20));

    // Encoding against par2.
    Warm(files);
    auto start = Clock::now();
    QByteArray recovery;
    {
        CRecoveryEncoder encoder(0, nCount, 10, nThreads);
        if (!StreamSession(files, [&](const char* p, size_t n) { return encoder.Add(p, n); }))
            return 1;
        recovery = encoder.Finish();
    }
    const double dEncode = Seconds(start);
    if (static_cast<ULONGLONG>(recovery.size()) != RecoveryFileBytes(nCount, 10))
    {
        std::fprintf(stderr, "RecoveryBench: the recovery file came out wrong\n");
        return 1;
    }
    std::printf("encode  lumarch      %7.2f s  %7.1f MiB/s\n", dEncode,
                nSectors * 2048.0 / (1 << 20) / dEncode);

    std::vector<std::string> par2{"par2",
                                  "create",
                                  "-q",
                                  "-q",
                                  "-r10",
                                  "-s" + std::to_string(Par2BlockBytes(files)),
                                  "-B" + strTree.toStdString(),
                                  dir.filePath(QStringLiteral("bench.par2")).toStdString()};
    for (const QString& strFile : files)
        par2.push_back(strFile.toStdString());
    Warm(files);
    start = Clock::now();
    const bool bPar2 = qEnvironmentVariable("LUMARCH_BENCH_PAR2") != QLatin1String("0");
    const int nPar2 = bPar2 ? RunAnchorTool(par2, "/dev/null") : -1;
    const double dPar2 = Seconds(start);
    if (nPar2 != 0)
        std::fprintf(stderr, "RecoveryBench: par2 create failed (%d)\n", nPar2);
    else
        std::printf("encode  par2 -r10    %7.2f s  %7.1f MiB/s\n", dPar2,
                    nSectors * 2048.0 / (1 << 20) / dPar2);
    for (const QString& strPar : QDir(dir.path()).entryList({QStringLiteral("bench*.par2")}))
        QFile::remove(dir.filePath(strPar));

    // The session written as a burn streams it: plain, plain with as many more bytes as the
    // recovery file holds (what writing the file costs by itself), and with the encoder beside
    // it and its file written.
    const QByteArray image = QFile::encodeName(dir.filePath(QStringLiteral("session.img")));
    const char* const pszWrites[3] = {"plain", "plain+bytes", "with encoder"};
    double dWrite[3] = {1e30, 1e30, 1e30};
    const QByteArray zeros(static_cast<qsizetype>(RecoveryFileBytes(nCount, 10)), '\0');
    for (int nRun = 0; nRun < 3 * kWriteRounds; ++nRun)
    {
        const int nWith = nRun % 3;
        Warm(files);
        const int fd = ::open(image.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return 1;
        start = Clock::now();
        std::unique_ptr<CRecoveryEncoder> pEncoder;
        if (nWith == 2)
            pEncoder = std::make_unique<CRecoveryEncoder>(0, nCount, 10, nThreads);
        const bool bOk =
            StreamSession(files, [&](const char* p, size_t n)
                          { return (!pEncoder || pEncoder->Add(p, n)) && WriteAll(fd, p, n); });
        bool bWritten = bOk;
        if (pEncoder)
        {
            const QByteArray file = pEncoder->Finish();
            bWritten = bWritten && WriteAll(fd, file.constData(), static_cast<size_t>(file.size()));
        }
        else if (nWith == 1)
        {
            bWritten =
                bWritten && WriteAll(fd, zeros.constData(), static_cast<size_t>(zeros.size()));
        }
        const double dTime = Seconds(start);
        dWrite[nWith] = std::min(dWrite[nWith], dTime);
        ::close(fd);
        if (!bWritten)
            return 1;
        std::printf("write   %-12s %7.2f s\n", pszWrites[nWith], dTime);
    }

    // Repair of a 5% stretch against a plain read of the image (session, then recovery file).
    const int fd = ::open(image.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 1;
    std::vector<unsigned char> buffer(kChunk);
    start = Clock::now();
    for (off_t nAt = 0; ::pread(fd, buffer.data(), buffer.size(), nAt) > 0;
         nAt += static_cast<off_t>(buffer.size()))
    {
    }
    const double dRead = Seconds(start);
    const ULONGLONG nBadFirst = nCount / 3;
    const ULONGLONG nBadEnd = nBadFirst + nCount / 20;
    CRecoveryRepairer repairer(nThreads);
    start = Clock::now();
    const auto result = repairer.Run(ImageReader(fd, nCount, ~0ULL, ~0ULL), geometry.FileSectors(),
                                     ImageReader(fd, 0, nBadFirst, nBadEnd));
    const double dRepair = Seconds(start);
    bool bSame = result == CRecoveryRepairer::Result::Done && repairer.LostCount() == 0 &&
                 repairer.RepairedCount() == nBadEnd - nBadFirst;
    for (ULONGLONG i = nBadFirst; bSame && i < nBadEnd; i += 997)
    {
        unsigned char sector[kSectorBytes];
        bSame =
            ::pread(fd, sector, kSectorBytes, static_cast<off_t>(i * kSectorBytes)) ==
                static_cast<ssize_t>(kSectorBytes) &&
            std::memcmp(sector, repairer.RepairedSector(static_cast<DWORD>(i)), kSectorBytes) == 0;
    }
    ::close(fd);
    std::printf("read    plain        %7.2f s\n", dRead);
    std::printf("repair  5%% stretch   %7.2f s  (%u sectors rebuilt, %s, margin %u)\n", dRepair,
                repairer.RepairedCount(), bSame ? "identical" : "WRONG", repairer.Margin());

    std::printf("\n%.0f MiB session: encode par2 / lumarch %.1f x (goal >= 10); write with / "
                "without encoder %.2f x (goal <= 1.15; the file's bytes alone %.2f x); repair of "
                "5%% / plain read %.2f x\n",
                nSectors * 2048.0 / (1 << 20), nPar2 == 0 ? dPar2 / dEncode : 0.0,
                dWrite[2] / dWrite[0], dWrite[1] / dWrite[0], dRepair / dRead);
    return bSame ? 0 : 1;
}
