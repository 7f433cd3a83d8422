// Capture dates of a photo corpus: the EXIF reader against exiftool and exiv2 on the same files.
//
// 2,000 JPEGs of 4000 x 3000 pixels and 3 to 5 MB are made once in a temporary folder (or below
// LUMARCH_BENCH_DIR): a few real pictures encoded by Qt's JPEG writer, each file carrying its own
// EXIF block (either byte order, its own capture date, and a maker note of 20 to 60 KB as
// cameras write them) in front of one of those pictures. Every measurement reads all files with
// the page cache warm (the corpus was just written):
//   Lumarch   the photo loader's EXIF step (ReadExif) for every file, in this process
//   ExifTool  `exiftool -fast2 -s3 -DateTimeOriginal FILES...`, one process for all files
//   Exiv2     `exiv2 -q -Pv -K Exif.Photo.DateTimeOriginal FILES...`, one process for all files
// Each run must report all 2,000 dates. Files per second and the ratios are printed at the end.

#include "media/ExifReader.h"
#include "media/MediaItem.h"

#include "support/AnchorTool.h"
#include "support/CRatioReporter.h"
// The fixture writer is shared with the media tests.
#include "support/JpegFixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int kFiles = 2000;
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

QTemporaryDir* g_pCorpus = nullptr;
std::vector<QString> g_paths;

// A photo-like picture: smooth light over the frame with fine grain, whose strength sets how
// large the JPEG becomes.
QByteArray EncodePicture(int nGrain, int nQuality, quint32 nSeed)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB888);
    quint32 n = nSeed;
    for (int y = 0; y < kHeight; ++y)
    {
        uchar* pLine = image.scanLine(y);
        for (int x = 0; x < kWidth; ++x)
        {
            n = n * 1664525u + 1013904223u;
            const int nNoise = static_cast<int>(n >> 24) % (2 * nGrain + 1) - nGrain;
            const int nBase = (x * 255 / kWidth + y * 128 / kHeight) / 2;
            pLine[3 * x] = static_cast<uchar>(std::clamp(nBase + 60 + nNoise, 0, 255));
            pLine[3 * x + 1] = static_cast<uchar>(std::clamp(nBase + 30 + nNoise, 0, 255));
            pLine[3 * x + 2] = static_cast<uchar>(std::clamp(200 - nBase + nNoise, 0, 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(nQuality);
    if (!writer.write(image))
    {
        std::fprintf(stderr, "cannot encode JPEG: %s\n", qPrintable(writer.errorString()));
        std::exit(1);
    }
    return bytes;
}

// What follows SOI and the encoder's APP0 segment: the tables, the frame and the scan.
QByteArray PictureBody(const QByteArray& jpeg)
{
    qsizetype nPos = 2;
    if (jpeg.size() > 6 && static_cast<uchar>(jpeg[3]) == 0xE0)
        nPos += 2 + ((static_cast<uchar>(jpeg[4]) << 8) | static_cast<uchar>(jpeg[5]));
    return jpeg.mid(nPos);
}

QByteArray DateText(int nFile)
{
    return QString::asprintf("%04d:%02d:%02d %02d:%02d:%02d", 2004 + nFile % 20, 1 + nFile % 12,
                             1 + nFile % 28, nFile % 24, nFile % 60, (nFile * 7) % 60)
        .toLatin1();
}

void MakeCorpus()
{
    // Grain and quality picked so that the pictures span 3 to 5 MB.
    const struct
    {
        int nGrain;
        int nQuality;
    } kPictures[] = {{11, 89}, {12, 90}, {14, 91}, {16, 92}};
    std::vector<QByteArray> bodies;
    for (const auto& picture : kPictures)
    {
        bodies.push_back(
            PictureBody(EncodePicture(picture.nGrain, picture.nQuality, 17u + bodies.size())));
        std::printf("picture %zu: %.2f MB\n", bodies.size(), bodies.back().size() / 1048576.0);
    }
    const QString strDir = g_pCorpus->path();
    for (int n = 0; n < kFiles; ++n)
    {
        const qsizetype nMakerNote = 20 * 1024 + (n * 7919) % (40 * 1024);
        const fixture::ExifBlock block =
            fixture::MakeCameraExif(n % 3 == 0, DateText(n), nMakerNote, static_cast<quint32>(n));
        const QByteArray header = fixture::JpegFile().Exif(block).Bytes();
        const QString strPath =
            strDir + QStringLiteral("/IMG_%1.JPG").arg(n, 4, 10, QLatin1Char('0'));
        QFile file(strPath);
        const QByteArray& body = bodies[static_cast<size_t>(n) % bodies.size()];
        if (!file.open(QIODevice::WriteOnly) || file.write(header) != header.size() ||
            file.write(body) != body.size())
        {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(strPath));
            std::exit(1);
        }
        g_paths.push_back(strPath);
    }
}

void Lumarch(benchmark::State& state)
{
    for (auto _ : state)
    {
        int nDates = 0;
        for (const QString& strPath : g_paths)
        {
            MediaItem item(0, strPath, QString(), MEDIA_PHOTO);
            nDates += ReadExif(item) ? 1 : 0;
        }
        if (nDates != kFiles)
            state.SkipWithError("not every capture date was read");
    }
    state.counters["files/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFiles,
                                                   benchmark::Counter::kIsRate);
}

// Runs a tool (its arguments and every file) with its output in a file; the number of dated lines
// it printed.
int RunTool(const std::vector<std::string>& args, const std::string& strOutput)
{
    // Tools that find no date in a file end with an error status; the dates tell.
    if (RunAnchorTool(args, strOutput) < 0)
        return -1;
    QFile output(QString::fromStdString(strOutput));
    if (!output.open(QIODevice::ReadOnly))
        return -1;
    int nDates = 0;
    for (const QByteArray& line : output.readAll().split('\n'))
    {
        // "YYYY:MM:DD hh:mm:ss" at the end of the line, after the file name for exiv2
        const QByteArray value = line.trimmed().right(19);
        nDates += value.size() == 19 && value[4] == ':' && value[7] == ':' && value[10] == ' ';
    }
    return nDates;
}

void Tool(benchmark::State& state, std::vector<std::string> args)
{
    const std::string strOutput = QFile::encodeName(g_pCorpus->path()).toStdString() + "/out.txt";
    for (const QString& strPath : g_paths)
        args.push_back(QFile::encodeName(strPath).toStdString());
    for (auto _ : state)
    {
        const int nDates = RunTool(args, strOutput);
        if (nDates != kFiles)
        {
            state.SkipWithError(("tool reported " + std::to_string(nDates) + " dates").c_str());
            break;
        }
    }
    state.counters["files/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFiles,
                                                   benchmark::Counter::kIsRate);
}

void ExifTool(benchmark::State& state)
{
    Tool(state, {"exiftool", "-fast2", "-s3", "-DateTimeOriginal"});
}

void Exiv2(benchmark::State& state)
{
    Tool(state, {"exiv2", "-q", "-Pv", "-K", "Exif.Photo.DateTimeOriginal"});
}

BENCHMARK(Lumarch)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Exiv2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ExifTool)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const QByteArray root = qgetenv("LUMARCH_BENCH_DIR");
    QTemporaryDir corpus(root.isEmpty()
                             ? QDir::tempPath() + QStringLiteral("/exifbench-XXXXXX")
                             : QString::fromLocal8Bit(root) + QStringLiteral("/exifbench-XXXXXX"));
    if (!corpus.isValid())
        return 1;
    g_pCorpus = &corpus;
    MakeCorpus();
    qint64 nBytes = 0;
    for (const QString& strPath : g_paths)
        nBytes += QFileInfo(strPath).size();
    std::printf("corpus: %d JPEGs of %d x %d, %.2f MB on average, below %s\n", kFiles, kWidth,
                kHeight, nBytes / 1048576.0 / kFiles, qPrintable(corpus.path()));

    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double dLumarch = reporter.Time("Lumarch/real_time");
    if (dLumarch > 0)
    {
        std::printf("%-10s %10.0f files/s\n", "Lumarch", kFiles / dLumarch * 1000);
        for (const char* pszName : {"Exiv2/real_time", "ExifTool/iterations:2/real_time"})
        {
            const double dTool = reporter.Time(pszName);
            if (dTool > 0)
                std::printf("%-32s %10.0f files/s   Lumarch is %.1f x faster\n", pszName,
                            kFiles / dTool * 1000, dTool / dLumarch);
        }
    }
    g_pCorpus = nullptr;
    return 0;
}
