// Content keys of a photo folder: ContentKey (CContentDigest in 1 MiB pieces, one file after the
// other as the transfer worker does it) against md5sum on the same files, and the two MD5
// libraries at hand side by side, so that CContentDigest keeps the faster one.
//
// 512 files of 4 MiB (2 GiB; photos are incompressible, so the bytes are pseudo-random) are made
// once in a temporary folder (or below LUMARCH_BENCH_DIR), then synced and read once untimed so
// that every measurement runs with the page cache hot:
//   Lumarch  ContentKey for every file, in this process
//   QtHash   the same reading, hashed by QCryptographicHash
//   md5sum   `md5sum FILES...`, one process for all files
// Each run in this process must give md5sum's keys. Without the reading, OpenSslMemory and QtMemory
// hash 256 MiB already in memory (the verification's and the check's case: pieces read from the
// disc) through CContentDigest and QCryptographicHash. MB per second and the ratios are printed
// at the end.

#include "media/CContentDigest.h"
#include "media/ContentKey.h"

#include "support/AnchorTool.h"
#include "support/CRatioReporter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{

constexpr int kFiles = 512;
constexpr qint64 kFileBytes = 4 * 1024 * 1024;
constexpr qsizetype kPieceBytes = 1024 * 1024;
constexpr qsizetype kMemoryBytes = 256 * 1024 * 1024;

std::vector<QString> g_paths;
std::map<QString, QString> g_expected; // md5sum's keys
QString g_strOutput;

bool MakeCorpus(const QString& strFolder)
{
    QByteArray data(kFileBytes, Qt::Uninitialized);
    for (int i = 0; i < kFiles; ++i)
    {
        QRandomGenerator gen(static_cast<quint32>(i + 1));
        gen.fillRange(reinterpret_cast<quint32*>(data.data()), data.size() / 4);
        const QString strPath =
            QStringLiteral("%1/IMG_%2.JPG").arg(strFolder).arg(i, 4, 10, QLatin1Char('0'));
        QFile file(strPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
            return false;
        g_paths.push_back(strPath);
    }
    return true;
}

std::vector<std::string> Md5sumArgs()
{
    std::vector<std::string> args{"md5sum"};
    for (const QString& strPath : g_paths)
        args.push_back(strPath.toStdString());
    return args;
}

bool ReadExpected()
{
    // The written pages reach the disk first, so that no writeback runs during the measurements.
    ::sync();
    if (RunAnchorTool(Md5sumArgs(), g_strOutput.toStdString()) != 0)
        return false;
    std::ifstream in(g_strOutput.toStdString());
    std::string strKey;
    std::string strPath;
    while (in >> strKey >> strPath)
        g_expected[QString::fromStdString(strPath)] = QString::fromStdString(strKey);
    return g_expected.size() == g_paths.size();
}

void Lumarch(benchmark::State& state)
{
    for (auto _ : state)
    {
        for (const QString& strPath : g_paths)
        {
            const QString strKey = ContentKey(strPath);
            if (strKey != g_expected[strPath])
            {
                state.SkipWithError("a key differs from md5sum's");
                return;
            }
        }
    }
}

// ContentKey's reading, with QCryptographicHash in place of CContentDigest.
QString QtKey(const QString& strPath, std::vector<char>& buffer)
{
    const int fd = ::open(QFile::encodeName(strPath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QString();
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    QCryptographicHash hash(QCryptographicHash::Md5);
    ssize_t nRead = 0;
    while ((nRead = ::read(fd, buffer.data(), buffer.size())) > 0)
        hash.addData(QByteArrayView(buffer.data(), nRead));
    ::close(fd);
    return nRead < 0 ? QString() : QString::fromLatin1(hash.result().toHex());
}

void QtHash(benchmark::State& state)
{
    std::vector<char> buffer(kPieceBytes);
    for (auto _ : state)
    {
        for (const QString& strPath : g_paths)
        {
            if (QtKey(strPath, buffer) != g_expected[strPath])
            {
                state.SkipWithError("a key differs from md5sum's");
                return;
            }
        }
    }
}

QByteArray MemoryBytes()
{
    QByteArray data(kMemoryBytes, Qt::Uninitialized);
    QRandomGenerator gen(7);
    gen.fillRange(reinterpret_cast<quint32*>(data.data()), data.size() / 4);
    return data;
}

void OpenSslMemory(benchmark::State& state)
{
    const QByteArray data = MemoryBytes();
    const QString strExpected =
        QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
    CContentDigest digest;
    for (auto _ : state)
    {
        digest.Start();
        for (qsizetype n = 0; n < data.size(); n += kPieceBytes)
            digest.Add(data.constData() + n, kPieceBytes);
        if (digest.Finish() != strExpected)
        {
            state.SkipWithError("the libraries' keys differ");
            return;
        }
    }
}

void QtMemory(benchmark::State& state)
{
    const QByteArray data = MemoryBytes();
    QString strKey;
    for (auto _ : state)
    {
        QCryptographicHash hash(QCryptographicHash::Md5);
        for (qsizetype n = 0; n < data.size(); n += kPieceBytes)
            hash.addData(QByteArrayView(data.constData() + n, kPieceBytes));
        strKey = QString::fromLatin1(hash.result().toHex());
        benchmark::DoNotOptimize(strKey);
    }
}

void Md5sum(benchmark::State& state)
{
    const std::vector<std::string> args = Md5sumArgs();
    for (auto _ : state)
    {
        if (RunAnchorTool(args, "/dev/null") != 0)
        {
            state.SkipWithError("md5sum failed");
            return;
        }
    }
}

BENCHMARK(Lumarch)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(QtHash)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(Md5sum)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(OpenSslMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(QtMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const QByteArray root = qgetenv("LUMARCH_BENCH_DIR");
    QTemporaryDir corpus(root.isEmpty()
                             ? QDir::tempPath() + QStringLiteral("/keybench-XXXXXX")
                             : QString::fromLocal8Bit(root) + QStringLiteral("/keybench-XXXXXX"));
    if (!corpus.isValid())
        return 1;
    QDir().mkpath(corpus.filePath(QStringLiteral("photos")));
    g_strOutput = corpus.filePath(QStringLiteral("md5sum.txt"));
    // The untimed first reading (md5sum's) warms the cache and gives the expected keys.
    if (!MakeCorpus(corpus.filePath(QStringLiteral("photos"))) || !ReadExpected())
    {
        std::fprintf(stderr, "corpus or md5sum failed\n");
        return 1;
    }
    const double dMegabytes = kFiles * static_cast<double>(kFileBytes) / 1048576.0;
    std::printf("corpus: %d files of %lld MiB (%.0f MiB) below %s\n", kFiles,
                static_cast<long long>(kFileBytes / 1048576), dMegabytes,
                qPrintable(corpus.path()));

    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double dLumarch = reporter.Time("Lumarch/repeats:3/real_time");
    const double dQt = reporter.Time("QtHash/repeats:3/real_time");
    const double dTool = reporter.Time("Md5sum/repeats:3/real_time");
    if (dLumarch > 0 && dQt > 0 && dTool > 0)
        std::printf("Lumarch %8.0f MB/s   Qt %8.0f MB/s   md5sum %8.0f MB/s   Lumarch is %.2f x "
                    "md5sum's speed, Qt %.2f x\n",
                    dMegabytes / dLumarch * 1000, dMegabytes / dQt * 1000,
                    dMegabytes / dTool * 1000, dTool / dLumarch, dTool / dQt);
    const double dOpenSsl = reporter.Time("OpenSslMemory/repeats:3/real_time");
    const double dQtMemory = reporter.Time("QtMemory/repeats:3/real_time");
    const double dMemory = kMemoryBytes / 1048576.0;
    if (dOpenSsl > 0 && dQtMemory > 0)
        std::printf(
            "in memory: OpenSSL %8.0f MB/s   Qt %8.0f MB/s   OpenSSL is %.2f x Qt's speed\n",
            dMemory / dOpenSsl * 1000, dMemory / dQtMemory * 1000, dQtMemory / dOpenSsl);
    return 0;
}
