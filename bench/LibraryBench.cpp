// The disc library at the size of a large photo collection: 100,000 photos on 40 discs, each
// with a thumbnail of 2.5 to 4 KB (pseudo-random bytes, as incompressible as a JPEG), made once
// in a temporary folder (or below LUMARCH_BENCH_DIR). Then, with the database's pages hot:
//   Badges     the backups of a 20,000-photo folder (15,000 on discs, 5,000 not), by size and
//              MD5 from the key cache, and its "n of m on disc" count            goal < 1 s
//   SearchName a part of a file name across the library                        goal < 50 ms
//   SearchDate the photos of one month by capture date
//   Record     the library's record made, compressed and written with fsync    goal < 1 s
// The database's size per photo (goal at most 4 KB) and the record's size are printed at the end.

#include "CLibraryDatabase.h"
#include "DiscRecords.h"

#include "support/CRatioReporter.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <memory>

namespace
{

constexpr int kDiscs = 40;
constexpr int kPhotosPerDisc = 2500;
constexpr int kPhotos = kDiscs * kPhotosPerDisc;
constexpr int kFolderOnDisc = 15000;
constexpr int kFolderNew = 5000;

std::unique_ptr<CLibraryDatabase> g_pDb;
QString g_strRecordPath;
qint64 g_nRecordBytes = 0;

QString Key(int n)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::number(n), QCryptographicHash::Md5).toHex());
}

ULONGLONG Size(int n)
{
    // 2 to 10 MB, as camera JPEGs; the same photo always the same size.
    return 2'000'000 + QRandomGenerator(quint32(n) * 2654435761u).bounded(8'000'000);
}

LIB_FILE Photo(int n, QRandomGenerator& gen)
{
    LIB_FILE file;
    const QDateTime captured =
        QDateTime(QDate(2015, 1, 1), QTime(9, 0), Qt::UTC).addSecs(qint64(n) * 3000);
    file.strPath = QStringLiteral("/%1/%2/IMG_%3.JPG")
                       .arg(captured.date().year())
                       .arg(captured.date().month(), 2, 10, QLatin1Char('0'))
                       .arg(n, 5, 10, QLatin1Char('0'));
    file.nSession = 1 + n % kPhotosPerDisc / 500;
    file.nSize = Size(n);
    file.strKey = Key(n);
    file.captured = captured;
    file.modified = captured.addSecs(60);
    file.thumbnail.resize(2560 + int(gen.bounded(1536)));
    for (char& c : file.thumbnail)
        c = char(gen.generate());
    return file;
}

bool MakeLibrary(const QString& strPath)
{
    g_pDb = std::make_unique<CLibraryDatabase>(strPath);
    if (g_pDb->Open() != LibraryState::Ready)
        return false;
    QRandomGenerator gen(42);
    for (int nDisc = 0; nDisc < kDiscs; ++nDisc)
    {
        LIB_DISC_CONTENT content;
        content.disc.strDiscId = NewDiscId();
        content.disc.strLabel = QStringLiteral("Photos %1").arg(nDisc + 1);
        content.disc.strMedium = QStringLiteral("BD-R");
        content.disc.nCapacity = 25'025'314'816ULL;
        for (int i = 0; i < kPhotosPerDisc; ++i)
            content.files.push_back(Photo(nDisc * kPhotosPerDisc + i, gen));
        for (int n = 1; n <= 5; ++n)
            content.disc.sessions.push_back(
                {n, content.files[size_t((n - 1) * 500)].captured.addDays(30)});
        if (g_pDb->RecordDisc(content).isEmpty())
            return false;
    }
    return true;
}

void Badges(benchmark::State& state)
{
    std::vector<LIB_CONTENT_QUERY> folder;
    for (int i = 0; i < kFolderOnDisc; ++i)
    {
        const int n = i * (kPhotos / kFolderOnDisc);
        folder.push_back({Size(n), Key(n)});
    }
    for (int i = 0; i < kFolderNew; ++i)
        folder.push_back({Size(kPhotos + i), Key(kPhotos + i)});
    for (auto _ : state)
    {
        const auto answer = g_pDb->FindPlaces(folder);
        if (!answer || answer->CountOnDiscs() != kFolderOnDisc)
        {
            state.SkipWithError("wrong count");
            return;
        }
    }
}

void SearchName(benchmark::State& state)
{
    LIB_SEARCH search;
    search.strName = QStringLiteral("img_0421"); // IMG_04210 ... IMG_04219
    for (auto _ : state)
    {
        const auto found = g_pDb->Search(search);
        if (!found || found->size() != 10)
        {
            state.SkipWithError("wrong matches");
            return;
        }
    }
}

void SearchDate(benchmark::State& state)
{
    LIB_SEARCH search;
    search.capturedFrom = QDateTime(QDate(2016, 3, 1), QTime(0, 0), Qt::UTC);
    search.capturedTo = QDateTime(QDate(2016, 3, 31), QTime(23, 59, 59), Qt::UTC);
    search.nLimit = 5000;
    for (auto _ : state)
    {
        const auto found = g_pDb->Search(search);
        if (!found || found->size() < 800) // a photo every 50 minutes
        {
            state.SkipWithError("wrong matches");
            return;
        }
    }
}

void Record(benchmark::State& state)
{
    for (auto _ : state)
    {
        const auto record = g_pDb->MakeRecord();
        if (!record)
        {
            state.SkipWithError("no record");
            return;
        }
        const QByteArray bytes = LibraryRecordBytes(*record);
        QFile file(g_strRecordPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0)
        {
            state.SkipWithError("record not written");
            return;
        }
        g_nRecordBytes = bytes.size();
    }
}

BENCHMARK(Badges)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(SearchName)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(SearchDate)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(Record)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Where the bytes go: each table's and index's pages (SQLite's dbstat table).
void PrintShares(const QString& strPath)
{
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("shares"));
        db.setDatabaseName(strPath);
        QSqlQuery q(db);
        if (db.open() && q.exec(QStringLiteral("SELECT name, sum(pgsize) FROM dbstat GROUP BY name"
                                               " ORDER BY sum(pgsize) DESC")))
        {
            while (q.next())
                std::printf("  %-24s %6.0f bytes a photo\n", qPrintable(q.value(0).toString()),
                            q.value(1).toDouble() / kPhotos);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("shares"));
}

qint64 FileSize(const QString& strPath)
{
    return QFileInfo(strPath).exists() ? QFileInfo(strPath).size() : 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // Qt SQL loads its driver through it
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const QByteArray root = qgetenv("LUMARCH_BENCH_DIR");
    QTemporaryDir dir((root.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(root)) +
                      QStringLiteral("/librarybench-XXXXXX"));
    if (!dir.isValid())
        return 1;
    const QString strPath = dir.filePath(QStringLiteral("library.sqlite"));
    g_strRecordPath = dir.filePath(QStringLiteral("library-001.bin"));
    if (!MakeLibrary(strPath))
    {
        std::fprintf(stderr, "the library could not be made: %s\n", qPrintable(g_pDb->Message()));
        return 1;
    }
    // Closing folds the WAL into the file: its size is the library's.
    g_pDb.reset();
    const qint64 nBytes = FileSize(strPath) + FileSize(strPath + QStringLiteral("-wal"));
    g_pDb = std::make_unique<CLibraryDatabase>(strPath);
    if (g_pDb->Open() != LibraryState::Ready)
        return 1;
    std::printf(
        "library: %d photos on %d discs, %.1f MiB, %.0f bytes a photo (goal at most 4096)\n",
        kPhotos, kDiscs, nBytes / 1048576.0, double(nBytes) / kPhotos);
    PrintShares(strPath);

    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("badges of a 20,000-photo folder %7.1f ms (goal < 1000)\n",
                reporter.Time("Badges/repeats:3/real_time"));
    std::printf("search by name                   %7.1f ms (goal < 50)\n",
                reporter.Time("SearchName/repeats:3/real_time"));
    std::printf("search by a month's dates        %7.1f ms\n",
                reporter.Time("SearchDate/repeats:3/real_time"));
    std::printf("library record written           %7.1f ms (goal < 1000), %.1f KiB, %.0f bytes a "
                "photo; goes on a disc with %.1f MiB free or more\n",
                reporter.Time("Record/iterations:3/real_time"), g_nRecordBytes / 1024.0,
                double(g_nRecordBytes) / kPhotos, g_nRecordBytes * 50 / 1048576.0);
    g_pDb.reset();
    return 0;
}
