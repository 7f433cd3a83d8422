// The file list on a big folder: 20,000 photo records in the thumbnail view, offscreen.
//
// A few hundred distinct photo-like 2048 x 1536 JPEGs are written to a temporary folder and the
// records are 20,000 links to them (every record its own path, so every one its own media item,
// small picture and tile). Then, in one process on the offscreen platform:
//   first paint   from the moment the last record is in and the list is shown to the end of its
//                 first paint; and until every visible cell shows its tile
//   scrolling     from top to bottom at a steady rate (one step per 16 ms timer tick), a 2 ms
//                 heartbeat timer records the longest gap of the event loop (the worst stall)
//   memory        peak resident size (ru_maxrss) against the picture budget, with the budget's
//                 own count at the end
// Goals: first paint under 100 ms, no stall above 50 ms, peak within the budget + 100 MB.
//
// Options: --records N (20000), --files F (256), --budget MB (512), --step PX (scroll per tick,
// 120), --dir DIR (keep the files there and use them again).

#include "controls/CListCtrlEx1.h"
#include "controls/ListGeometry.h"
#include "controls/ProgramFolder.h"
#include "media/MediaCache.h"
#include "media/MediaItem.h"
#include "media/PictureBudget.h"
#include "support/BenchPhotos.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{

struct Options
{
    int nRecords = 20000;
    int nFiles = 256;
    qint64 nBudgetMB = 512;
    int nStep = 120;
    QString strDir;
};

Options ParseOptions(int argc, char* argv[])
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const char* pszName = argv[i];
        const char* pszValue = argv[i + 1];
        if (!std::strcmp(pszName, "--records"))
            options.nRecords = std::atoi(pszValue);
        else if (!std::strcmp(pszName, "--files"))
            options.nFiles = std::atoi(pszValue);
        else if (!std::strcmp(pszName, "--budget"))
            options.nBudgetMB = std::atoll(pszValue);
        else if (!std::strcmp(pszName, "--step"))
            options.nStep = std::atoi(pszValue);
        else if (!std::strcmp(pszName, "--dir"))
            options.strDir = QString::fromLocal8Bit(pszValue);
    }
    return options;
}

long PeakRssMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

long CurrentRssMB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * sysconf(_SC_PAGESIZE) / (1024 * 1024) : 0;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Options options = ParseOptions(argc, argv);
    SetProgramFolder(QStringLiteral(LUMARCH_BIN_DIR));

    std::unique_ptr<QTemporaryDir> pTemp;
    QString strDir = options.strDir;
    if (strDir.isEmpty())
    {
        pTemp = std::make_unique<QTemporaryDir>();
        strDir = pTemp->path();
    }
    QDir().mkpath(strDir + QStringLiteral("/records"));
    std::printf("writing %d photos to %s ...\n", options.nFiles, qPrintable(strDir));
    std::fflush(stdout);
    WritePhotos(strDir, options.nFiles, 7);
    QStringList records;
    for (int i = 0; i < options.nRecords; ++i)
    {
        const QString strLink =
            QStringLiteral("%1/records/img%2.jpg").arg(strDir).arg(i, 5, 10, QLatin1Char('0'));
        const QString strTarget = QStringLiteral("%1/photo%2.jpg")
                                      .arg(strDir)
                                      .arg(i % options.nFiles, 4, 10, QLatin1Char('0'));
        if (!QFile::exists(strLink))
            QFile::link(strTarget, strLink);
        records.append(strLink);
    }

    PictureBudget::Instance().SetLimit(options.nBudgetMB << 20);
    const long nBaseMB = CurrentRssMB();

    QWidget parent;
    parent.resize(420, 640);
    auto* pList = new CListCtrlEx1(0, &parent);
    pList->setGeometry(parent.rect());

    QElapsedTimer clock;
    clock.start();
    for (const QString& strPath : records)
        pList->InsertEntry(-1, strPath, GetOrCreateLight(strPath, MEDIA_PHOTO));
    const qint64 nInsertMs = clock.elapsed();
    const long nRecordsMB = CurrentRssMB();

    // The first paint after the records are in: the end of the event batch that painted (an
    // upper bound of the paint's end).
    struct PaintWatch : QObject
    {
        bool bPainted = false;
        bool eventFilter(QObject*, QEvent* pEvent) override
        {
            if (pEvent->type() == QEvent::Paint)
                bPainted = true;
            return false;
        }
    } watch;
    pList->viewport()->installEventFilter(&watch);
    clock.restart();
    parent.show();
    while (!watch.bPainted && clock.elapsed() < 10000)
        QCoreApplication::processEvents();
    const qint64 nFirstPaintNs = clock.nsecsElapsed();
    auto visibleTiles = [pList]
    {
        const auto [nFirst, nEnd] =
            listgeo::VisibleRange(pList->verticalScrollBar()->value(), pList->viewport()->height(),
                                  pList->GetItemCount(), pList->GetColumnCount());
        for (int i = nFirst; i < nEnd; ++i)
            if (!pList->HasTile(i))
                return false;
        return true;
    };
    while (!visibleTiles() && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const qint64 nTilesMs = clock.elapsed();

    // Scrolling top to bottom at a steady rate, with a heartbeat for the stalls.
    QScrollBar* pBar = pList->verticalScrollBar();
    qint64 nLongestGapNs = 0;
    qint64 nLastBeatNs = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout,
                     [&]
                     {
                         const qint64 nNow = clock.nsecsElapsed();
                         if (nLastBeatNs)
                             nLongestGapNs = std::max(nLongestGapNs, nNow - nLastBeatNs);
                         nLastBeatNs = nNow;
                     });
    QTimer scroller;
    scroller.setTimerType(Qt::PreciseTimer);
    int nTicks = 0;
    QObject::connect(&scroller, &QTimer::timeout,
                     [&]
                     {
                         pBar->setValue(pBar->value() + options.nStep);
                         ++nTicks;
                         if (pBar->value() >= pBar->maximum())
                             scroller.stop();
                     });
    clock.restart();
    heartbeat.start(2);
    scroller.start(16);
    while (scroller.isActive())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    heartbeat.stop();
    const qint64 nScrollMs = clock.elapsed();
    while (!visibleTiles() && clock.elapsed() < nScrollMs + 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    const long nPeakMB = PeakRssMB();
    std::printf("records              %d (%d distinct files), budget %lld MB\n", options.nRecords,
                options.nFiles, options.nBudgetMB);
    std::printf("insert records       %lld ms\n", nInsertMs);
    std::printf("first paint          %.1f ms   (goal < 100)\n", nFirstPaintNs / 1e6);
    std::printf("visible tiles shown  %lld ms\n", nTilesMs);
    std::printf("scroll to the end    %lld ms, %d steps of %d px\n", nScrollMs, nTicks,
                options.nStep);
    std::printf("longest stall        %.1f ms   (heartbeat 2 ms; goal < 50)\n",
                nLongestGapNs / 1e6);
    std::printf("budget in use        %lld MB in %zu pictures\n",
                PictureBudget::Instance().GetUsed() >> 20, PictureBudget::Instance().GetCount());
    std::printf("resident before list %ld MB, with the records %ld MB, at the end %ld MB\n",
                nBaseMB, nRecordsMB, CurrentRssMB());
    std::printf("a record             %zu bytes of media item; %.0f bytes a record with its entry "
                "and path (goal: media item <= 600)\n",
                sizeof(MediaItem),
                static_cast<double>(nRecordsMB - nBaseMB) * (1 << 20) / options.nRecords);
    std::printf("peak resident        %ld MB (goal <= %ld + budget %lld + 100)\n", nPeakMB, nBaseMB,
                options.nBudgetMB);
    delete pList;
    return 0;
}
