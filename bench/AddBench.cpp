// Adding a camera folder to the compilation and merging a disc's folder into it, one flat folder
// of each count, with the time per file and its growth from one count to the next (flat is the
// goal: no step may grow with the number of siblings).
//
//   add:     CCompilationAdder::AddPath of a folder of that many small photos (3 to 5 KiB) into an
//            empty compilation, a disc loaded (so that every file is also looked up among the
//            disc's contents), the files in the order the folder lists them;
//   again:   the same folder once more, every file a name conflict answered "skip" for all;
//   merge:   CCompilationAdder::MergeTree of a disc folder of that many files into a compilation
//            whose folder of the same name already holds as many new entries, the names of both
//            interleaved, as the disc load merges it;
//   mixed:   the same merge into a folder listed as a disc lists it, in byte order, where the
//            first half of its names is in lower case: an order the case-blind sort does not
//            keep, which the merge must still insert into as that sort's walk does;
//   cold:    the first add of the folder, no key known yet, with the keys it made (files are
//            matched by size first: only a file whose size another file of the compilation or
//            the disc has is read), beside the time it takes to hash every file (what an add that
//            keys each file reads); then the same for a folder of as many photos of distinct
//            sizes, as a camera's are (up to 20,000 files: the folder grows with the square);
//   ticked:  with LUMARCH_BENCH_TICKED=1, the folder's photos ticked one by one and added as the
//            window's transfer adds them: one AddPath per file into the compilation, the
//            compilation's size asked for at most every 100 ms and once at the end.
//
// LUMARCH_BENCH_FLAT (default "5000,20000,100000") the counts, LUMARCH_BENCH_ROUNDS (default 3)
// the rounds (the best time counts), LUMARCH_BENCH_DIR the working folder (a temporary one by
// default).

#include "support/BenchPhotos.h"
#include "disc/CCompilationAdder.h"
#include "media/CFileNode.h"
#include "media/ContentKey.h"
#include "media/ContentKeyCache.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::unique_ptr<CFileNode> MakeRoot()
{
    auto pRoot = std::make_unique<CFileNode>(0);
    pRoot->m_strName = QStringLiteral("\\");
    pRoot->m_dwAttributes = 0x91;
    pRoot->GetFolder(true);
    return pRoot;
}

CFileNode* AddNode(CFileNode* pParent, const QString& strName, bool bFolder, bool bOnDisc)
{
    auto pNode = std::make_unique<CFileNode>(bOnDisc ? 0 : 1);
    pNode->m_strName = strName;
    pNode->m_dwAttributes = bFolder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    pNode->m_nSize = 4096;
    pNode->m_nBlocks = 2;
    pNode->SetOnDisc(bOnDisc, false);
    if (!bFolder)
        pNode->SetOriginKey(QStringLiteral("%1%2").arg(bOnDisc ? 'd' : 'n').arg(strName));
    pNode->SetParent(pParent);
    CFileNode* pRaw = pNode.get();
    pParent->GetFolder(true)->m_children.AddTail(pNode.release());
    return pRaw;
}

INT_PTR CountIn(CFileNode* pRoot, const QString& strFolder)
{
    FolderContents* pContents = pRoot->GetFolder(false);
    POSITION pos = pContents->m_children.GetHeadPosition();
    while (pos)
    {
        CFileNode* pChild = pContents->m_children.GetNext(pos);
        if (pChild->GetName() == strFolder)
            return pChild->GetFolder(false)->m_children.GetCount();
    }
    return -1;
}

// The first add of strDir with no key known: seconds, keys made, and the seconds hashing every
// file takes.
struct COLD
{
    double dAdd = 0;
    int nKeys = 0;
    double dHashAll = 0;
};

bool ColdAdd(const QString& strDir, int nFiles, COLD& cold)
{
    CONFLICT_MEMORY memory;
    const std::unique_ptr<CFileNode> pRoot = MakeRoot();
    ContentKeyCache keys;
    CCompilationAdder adder(pRoot.get(), memory,
                            [](const CONFLICT_QUESTION&) {
                                return CONFLICT_ANSWER{CONFLICT_SKIP, true};
                            });
    adder.SetDisc(true, 5, 0);
    adder.SetKeyCache(&keys);
    Clock::time_point start = Clock::now();
    if (adder.AddPath(strDir, pRoot.get(), false, nullptr, nullptr) != ADD_OK ||
        CountIn(pRoot.get(), QStringLiteral("DCIM")) != nFiles)
        return false;
    adder.GetCompilationSize();
    cold.dAdd = Seconds(start);
    cold.nKeys = keys.GetComputedCount();
    const QStringList files = QDir(strDir).entryList(QDir::Files);
    start = Clock::now();
    for (const QString& strFile : files)
        if (ContentKey(strDir + QLatin1Char('/') + strFile).isEmpty())
            return false;
    cold.dHashAll = Seconds(start);
    return true;
}

struct Times
{
    double dAdd = 1e300;
    double dAgain = 1e300;
    double dMerge = 1e300;
    double dMixed = 1e300;
    double dTicked = 0;
};

// One round of the three; false when a result is not what it must be.
bool Round(const QString& strDir, int nFiles, ContentKeyCache& keys, Times& times)
{
    CONFLICT_MEMORY memory;
    auto fnSkip = [](const CONFLICT_QUESTION&) { return CONFLICT_ANSWER{CONFLICT_SKIP, true}; };
    const std::unique_ptr<CFileNode> pRoot = MakeRoot();
    {
        CCompilationAdder adder(pRoot.get(), memory, fnSkip);
        adder.SetDisc(true, 5, 0);
        adder.SetKeyCache(&keys);
        Clock::time_point start = Clock::now();
        const int nAdded = adder.AddPath(strDir, pRoot.get(), false, nullptr, nullptr);
        adder.GetCompilationSize();
        const double dAdd = Seconds(start);
        if (nAdded != ADD_OK || CountIn(pRoot.get(), QStringLiteral("DCIM")) != nFiles)
            return false;
        times.dAdd = std::min(times.dAdd, dAdd);
    }
    {
        memory.Clear();
        CCompilationAdder adder(pRoot.get(), memory, fnSkip);
        adder.SetDisc(true, 5, 0);
        adder.SetKeyCache(&keys);
        const Clock::time_point start = Clock::now();
        const int nAgain = adder.AddPath(strDir, pRoot.get(), false, nullptr, nullptr);
        adder.GetCompilationSize();
        const double dAgain = Seconds(start);
        if (nAgain != ADD_NOTHING_NEW || CountIn(pRoot.get(), QStringLiteral("DCIM")) != nFiles)
            return false;
        times.dAgain = std::min(times.dAgain, dAgain);
    }
    // The compilation's folder holds the odd numbers, the disc's the even ones, listed in the
    // disc's order; their union is twice the count.
    const auto merge = [&](bool bMixed)
    {
        const std::unique_ptr<CFileNode> pCompilation = MakeRoot();
        const std::unique_ptr<CFileNode> pDisc = MakeRoot();
        CFileNode* pNew = AddNode(pCompilation.get(), QStringLiteral("DCIM"), true, false);
        CFileNode* pOld = AddNode(pDisc.get(), QStringLiteral("DCIM"), true, true);
        const auto name = [&](int n)
        {
            const QString strName = QStringLiteral("IMG_%1.JPG").arg(n, 7, 10, QLatin1Char('0'));
            return bMixed && n < nFiles ? strName.toLower() : strName;
        };
        // Upper case sorts before lower case byte by byte: the lower-case half comes last.
        for (int i = bMixed ? nFiles / 2 : 0; i < nFiles; ++i)
            AddNode(pNew, name(2 * i + 1), false, false);
        for (int i = 0; bMixed && i < nFiles / 2; ++i)
            AddNode(pNew, name(2 * i + 1), false, false);
        for (int i = 0; i < nFiles; ++i)
            AddNode(pOld, name(2 * i), false, true);
        memory.Clear();
        CCompilationAdder adder(pCompilation.get(), memory, fnSkip);
        const Clock::time_point start = Clock::now();
        adder.MergeTree(pCompilation.get(), pDisc.get(), nullptr);
        adder.GetCompilationSize();
        const double dMerge = Seconds(start);
        return CountIn(pCompilation.get(), QStringLiteral("DCIM")) == 2 * nFiles ? dMerge : -1.0;
    };
    for (const bool bMixed : {false, true})
    {
        const double dMerge = merge(bMixed);
        if (dMerge < 0)
            return false;
        double& dBest = bMixed ? times.dMixed : times.dMerge;
        dBest = std::min(dBest, dMerge);
    }
    if (qEnvironmentVariableIntValue("LUMARCH_BENCH_TICKED") == 1)
    {
        const std::unique_ptr<CFileNode> pTicked = MakeRoot();
        memory.Clear();
        CCompilationAdder adder(pTicked.get(), memory, fnSkip);
        adder.SetKeyCache(&keys);
        QStringList files = QDir(strDir).entryList(QDir::Files);
        const Clock::time_point start = Clock::now();
        Clock::time_point lastSize;
        for (const QString& strFile : files)
        {
            const QString strPath = strDir + QLatin1Char('/') + strFile;
            const QString strKey = keys.Get(strPath);
            adder.AddPath(strPath, pTicked.get(), false, &strKey, nullptr);
            if (Clock::now() - lastSize >= std::chrono::milliseconds(100))
            {
                adder.GetCompilationSize();
                lastSize = Clock::now();
            }
        }
        adder.GetCompilationSize();
        const double dTicked = Seconds(start);
        if (pTicked->GetFolder(false)->m_children.GetCount() != nFiles)
            return false;
        times.dTicked = times.dTicked == 0 ? dTicked : std::min(times.dTicked, dTicked);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QList<int> counts;
    for (const QString& strCount :
         qEnvironmentVariable("LUMARCH_BENCH_FLAT", QStringLiteral("5000,20000,100000"))
             .split(QLatin1Char(','), Qt::SkipEmptyParts))
    {
        const int nCount = strCount.trimmed().toInt();
        if (nCount <= 0)
        {
            std::fprintf(stderr, "AddBench: LUMARCH_BENCH_FLAT: counts, as 5000,20000\n");
            return 1;
        }
        counts.push_back(nCount);
    }
    const int nRounds = std::max(1, qEnvironmentVariableIntValue("LUMARCH_BENCH_ROUNDS") > 0
                                        ? qEnvironmentVariableIntValue("LUMARCH_BENCH_ROUNDS")
                                        : 3);
    QTemporaryDir work(qEnvironmentVariable("LUMARCH_BENCH_DIR", QDir::tempPath()) +
                       QStringLiteral("/addbench-XXXXXX"));
    if (!work.isValid())
    {
        std::fprintf(stderr, "AddBench: no working folder\n");
        return 1;
    }
    std::printf("one flat folder, best of %d; us/file should stay flat from one count to the "
                "next\n",
                nRounds);
    std::printf("%8s | %9s %8s %6s | %9s %8s %6s | %9s %8s %6s | %9s %8s %6s\n", "files", "add s",
                "us/file", "growth", "again s", "us/file", "growth", "merge s", "us/file", "growth",
                "mixed s", "us/file", "growth");
    Times previous;
    int nPrevious = 0;
    for (const int nFiles : counts)
    {
        const QString strDir = work.filePath(QStringLiteral("flat%1/DCIM").arg(nFiles));
        if (!WriteSmallPhotos(strDir, nFiles))
        {
            std::fprintf(stderr, "AddBench: cannot write the folder of %d\n", nFiles);
            return 1;
        }
        COLD cold;
        if (!ColdAdd(strDir, nFiles, cold))
        {
            std::fprintf(stderr, "AddBench: the cold add of %d files went wrong\n", nFiles);
            return 1;
        }
        COLD distinct;
        const QString strDistinct = work.filePath(QStringLiteral("distinct%1/DCIM").arg(nFiles));
        const bool bDistinct = nFiles <= 20000;
        if (bDistinct &&
            (!WriteDistinctPhotos(strDistinct, nFiles) || !ColdAdd(strDistinct, nFiles, distinct)))
        {
            std::fprintf(stderr, "AddBench: the distinct sizes' add of %d went wrong\n", nFiles);
            return 1;
        }
        QDir(work.filePath(QStringLiteral("distinct%1").arg(nFiles))).removeRecursively();
        // The content keys are computed once, as the window's cache keeps them: the rounds time
        // the adding, not the hashing.
        ContentKeyCache keys;
        Times times;
        for (int nRound = 0; nRound < nRounds; ++nRound)
        {
            if (!Round(strDir, nFiles, keys, times))
            {
                std::fprintf(stderr, "AddBench: a run on %d files went wrong\n", nFiles);
                return 1;
            }
        }
        const auto perFile = [&](double d) { return d * 1e6 / nFiles; };
        const auto growth = [&](double d, double dBefore)
        { return nPrevious == 0 ? 0.0 : perFile(d) / (dBefore * 1e6 / nPrevious); };
        std::printf("%8d | %9.3f %8.1f %6.2f | %9.3f %8.1f %6.2f | %9.3f %8.1f %6.2f | %9.3f %8.1f "
                    "%6.2f\n",
                    nFiles, times.dAdd, perFile(times.dAdd), growth(times.dAdd, previous.dAdd),
                    times.dAgain, perFile(times.dAgain), growth(times.dAgain, previous.dAgain),
                    times.dMerge, perFile(times.dMerge), growth(times.dMerge, previous.dMerge),
                    times.dMixed, perFile(times.dMixed), growth(times.dMixed, previous.dMixed));
        std::printf("%8s   cold add: %.3f s, %.1f us/file, %d keys made; hashing every file "
                    "%.3f s, %.1f us/file\n",
                    "", cold.dAdd, perFile(cold.dAdd), cold.nKeys, cold.dHashAll,
                    perFile(cold.dHashAll));
        if (bDistinct)
            std::printf("%8s   distinct sizes, cold add: %.3f s, %.1f us/file, %d keys made; "
                        "hashing every file %.3f s, %.1f us/file\n",
                        "", distinct.dAdd, perFile(distinct.dAdd), distinct.nKeys,
                        distinct.dHashAll, perFile(distinct.dHashAll));
        if (times.dTicked > 0)
            std::printf("%8s   ticked one by one: %.3f s, %.1f us/file, growth %.2f\n", "",
                        times.dTicked, perFile(times.dTicked),
                        growth(times.dTicked, previous.dTicked));
        std::fflush(stdout);
        QDir(work.filePath(QStringLiteral("flat%1").arg(nFiles))).removeRecursively();
        previous = times;
        nPrevious = nFiles;
    }
    return 0;
}
