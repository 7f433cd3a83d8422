// Profile (INI) files of many sections and lines, to show how reading them grows with their size.
//   SectionNames/N   GetSectionNames on a parsed file of N sections (one key each); every tenth
//                    section repeats an earlier name in other case, so the list has to drop it
//   Parse/N          FromBytes of the same file
//   EmptyLines/N     FromBytes of a UTF-16LE file of N empty lines; the counter bytes_per_line is
//                    the heap the parsed profile holds (the file's bytes included) per line
// The complexity rows fitted at the end say whether the times grow linearly with N.

#include "os/ProfileFile.h"

#include <QString>

using namespace Qt::StringLiterals;

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstddef>

namespace
{

QByteArray Utf16(const QString& strText)
{
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(strText.utf16()), strText.size() * 2);
    return bytes;
}

QByteArray ManySections(int nSections)
{
    QString strText;
    for (int i = 0; i < nSections; ++i)
    {
        // Every tenth header repeats the one ten before it, spelt in lower case.
        const QString strName = i % 10 == 9 ? QStringLiteral("section%1").arg(i - 9)
                                            : QStringLiteral("Section%1").arg(i);
        strText += u"["_s + strName + u"]\r\nKey="_s + QString::number(i) + u"\r\n"_s;
    }
    return Utf16(strText);
}

std::size_t HeapInUse()
{
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

void SectionNames(benchmark::State& state)
{
    const int nSections = static_cast<int>(state.range(0));
    const os::CProfileFile profile = os::CProfileFile::FromBytes(ManySections(nSections));
    qsizetype nNames = 0;
    for (auto _ : state)
    {
        const QStringList names = profile.GetSectionNames();
        nNames = names.size();
        benchmark::DoNotOptimize(names.constData());
    }
    if (nNames != nSections - nSections / 10)
        state.SkipWithError("wrong number of section names");
    state.SetComplexityN(nSections);
}

void Parse(benchmark::State& state)
{
    const int nSections = static_cast<int>(state.range(0));
    const QByteArray bytes = ManySections(nSections);
    for (auto _ : state)
    {
        const os::CProfileFile profile = os::CProfileFile::FromBytes(bytes);
        benchmark::DoNotOptimize(&profile);
    }
    state.SetComplexityN(nSections);
}

void EmptyLines(benchmark::State& state)
{
    const auto nLines = static_cast<qsizetype>(state.range(0));
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(QByteArray("\r\0\n\0", 4).repeated(nLines));
    double nPerLine = 0;
    for (auto _ : state)
    {
        const std::size_t nBefore = HeapInUse();
        {
            // A copy of its own, as Load gives it, so that the file's bytes count too.
            const os::CProfileFile profile =
                os::CProfileFile::FromBytes(QByteArray(bytes.constData(), bytes.size()));
            nPerLine = static_cast<double>(HeapInUse() - nBefore) / static_cast<double>(nLines);
            benchmark::DoNotOptimize(&profile);
        }
    }
    state.counters["bytes_per_line"] = nPerLine;
    state.SetComplexityN(nLines);
}

} // namespace

BENCHMARK(SectionNames)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(Parse)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(EmptyLines)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
