// The main window filling its source pane from a big folder, thumbnail view, offscreen.
//
// A few hundred distinct photo-like JPEGs are written once and the folder opened is N links to
// them (every record its own path, so its own media item and tile). The window is the real
// CLumarchDlg with the English resources and the skin, started with that folder as ~/Pictures,
// so the fill is the one a user sees at start. Measured from the window's show, while the
// window's own event loop runs:
//   window opening  show() itself: the controls are made and the fill's worker started
//   first record    until the pane lists its first record
//   visible tiles   until every tile the pane shows at once has its picture
//   first 30 tiles  until the first 30 records have tiles (only when the pane shows 30 or the
//                   workers prepared them ahead)
//   last record     until the fill has listed every record
//   last tile       after that, the pane scrolled to its end, until the last record has its tile
//   stall           the longest gap of a 2 ms heartbeat timer from the end of show() to the last
//                   record
// Goals: first 30 tiles within 0.5 s, no stall above 50 ms. The window as designed shows 3 rows
// of 3 tiles; --rows 10 makes it taller, so that its pane shows 30.
//
// With --navigate the window opens on a folder that holds the big one and the user opens it with a
// double click: the fill of a window already on the screen, timed from the click (the click's own
// handling, the path bar and the navigation included in the stall).
//
// Options: --records N (5000), --files F (200), --rows R, --navigate, --dir DIR (keep the files
// there for the next run), --trace (print the events that took longer than 8 ms and the gaps
// over 10 ms).

#include "CLumarchDlg.h"
#include "support/BenchPhotos.h"
#include "CSkinImageSet.h"
#include "controls/CListCtrlEx1.h"
#include "controls/ListGeometry.h"
#include "controls/ProgramFolder.h"
#include "controls/ProgramValues.h"
#include "controls/SkinCatalog.h"
#include "framework/CResourceModule.h"
#include "framework/GdiFont.h"
#include "os/StringTable.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QScrollBar>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include <unistd.h>

namespace
{

struct Options
{
    int nRecords = 5000;
    int nFiles = 200;
    int nRows = 0; // 0: the window as it is
    bool bNavigate = false;
    bool bTrace = false;
    QString strDir;
};

Options ParseOptions(int argc, char* argv[])
{
    Options options;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--trace") == 0)
            options.bTrace = true;
        else if (std::strcmp(argv[i], "--navigate") == 0)
            options.bNavigate = true;
        else if (i + 1 >= argc)
            break;
        else if (std::strcmp(argv[i], "--records") == 0)
            options.nRecords = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--files") == 0)
            options.nFiles = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--rows") == 0)
            options.nRows = std::max(0, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--dir") == 0)
            options.strDir = QString::fromLocal8Bit(argv[++i]);
    }
    return options;
}

// Runs the window's event loop, as the program's own exec() does, until fnDone holds or nLimitMs
// passed; the elapsed ms of clock, or -1. fnDone is looked at every millisecond. (QTest::qWaitFor
// would sleep 10 ms between its rounds of events: gaps of the bench's own making.)
template <typename Fn>
qint64 WaitFor(const QElapsedTimer& clock, Fn fnDone, int nLimitMs)
{
    if (fnDone())
        return clock.elapsed();
    QEventLoop loop;
    bool bDone = false;
    QTimer check;
    check.setTimerType(Qt::PreciseTimer);
    QObject::connect(&check, &QTimer::timeout,
                     [&]
                     {
                         if (fnDone())
                         {
                             bDone = true;
                             loop.quit();
                         }
                     });
    QTimer::singleShot(nLimitMs, &loop, &QEventLoop::quit);
    check.start(1);
    loop.exec();
    return bDone ? clock.elapsed() : -1;
}

// With --trace, every event that took longer than kTraceUs to handle is printed (receiver class,
// event type, nesting depth), which names the cause of a stall.
class CBenchApp : public QApplication
{
public:
    static constexpr qint64 kTraceUs = 8000;
    using QApplication::QApplication;
    bool notify(QObject* pReceiver, QEvent* pEvent) override
    {
        if (!m_pClock)
            return QApplication::notify(pReceiver, pEvent);
        QElapsedTimer handled;
        handled.start();
        const int nType = pEvent->type();
        const QByteArray className = pReceiver->metaObject()->className();
        ++m_nDepth;
        const bool bResult = QApplication::notify(pReceiver, pEvent);
        --m_nDepth;
        const qint64 nUs = handled.nsecsElapsed() / 1000;
        if (nUs > kTraceUs)
            std::fprintf(stderr, "event at %lld ms: %s, type %d, depth %d, %lld us\n",
                         static_cast<long long>(m_pClock->elapsed()), className.constData(), nType,
                         m_nDepth, static_cast<long long>(nUs));
        return bResult;
    }
    void Trace(const QElapsedTimer* pClock) { m_pClock = pClock; }

private:
    const QElapsedTimer* m_pClock = nullptr;
    int m_nDepth = 0;
};

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    CBenchApp app(argc, argv);
    const Options options = ParseOptions(argc, argv);

    std::unique_ptr<QTemporaryDir> pTemp;
    QString strDir = options.strDir;
    if (strDir.isEmpty())
    {
        pTemp = std::make_unique<QTemporaryDir>();
        strDir = pTemp->path();
    }
    const QString strPhotos = strDir + QStringLiteral("/photos");
    QDir().mkpath(strPhotos);
    std::printf("writing %d photos to %s ...\n", options.nFiles, qPrintable(strPhotos));
    std::fflush(stdout);
    WritePhotos(strPhotos, options.nFiles, 11);

    // A fresh home per run: its Pictures folder is the one the window opens.
    QTemporaryDir home;
    const QString strStart = home.path() + QStringLiteral("/Pictures");
    const QString strPictures = options.bNavigate ? strStart + QStringLiteral("/Big") : strStart;
    QDir().mkpath(strPictures);
    // Hard links where the two folders share a file system: the entries are then plain files,
    // as a camera's are (a symbolic link has the listing look at each entry's target).
    for (int i = 0; i < options.nRecords; ++i)
    {
        const QString strTarget = QStringLiteral("%1/photo%2.jpg")
                                      .arg(strPhotos)
                                      .arg(i % options.nFiles, 4, 10, QLatin1Char('0'));
        const QString strLink =
            QStringLiteral("%1/img%2.jpg").arg(strPictures).arg(i, 6, 10, QLatin1Char('0'));
        if (::link(QFile::encodeName(strTarget).constData(),
                   QFile::encodeName(strLink).constData()) != 0)
            QFile::link(strTarget, strLink);
    }
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());

    SetProgramFolder(QStringLiteral(LUMARCH_BIN_DIR));
    CResourceModule module;
    if (!module.Load(ProgramFilePath(QStringLiteral("resENU.so"))))
    {
        std::fprintf(stderr, "no resENU.so in %s\n", LUMARCH_BIN_DIR);
        return 1;
    }
    CResourceModule::SetCurrent(&module);
    os::CStringTable::Set(module.GetStringTable());
    CSkinImageSet images;
    if (images.Load(SkinFolder()) != CSkinImageSet::COUNT)
    {
        std::fprintf(stderr, "the skin is incomplete\n");
        return 1;
    }
    g_dScaleX = g_dScaleY = 1.0;
    QFont pathFont = CreatePixelFont(QStringLiteral("Segoe UI"), 14);
    g_pPathFont = &pathFont;

    // The heartbeat: its longest gap is the window's longest stall.
    QElapsedTimer clock;
    qint64 nLastBeat = 0;
    qint64 nWorstGap = 0;
    qint64 nWorstGapAt = 0;
    bool bBeating = false;
    QTimer heart;
    heart.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heart, &QTimer::timeout,
                     [&]
                     {
                         const qint64 nNow = clock.elapsed();
                         if (bBeating && nNow - nLastBeat > nWorstGap)
                         {
                             nWorstGap = nNow - nLastBeat;
                             nWorstGapAt = nNow;
                         }
                         if (options.bTrace && bBeating && nNow - nLastBeat > 10)
                             std::fprintf(stderr, "gap of %lld ms ending at %lld ms\n",
                                          static_cast<long long>(nNow - nLastBeat),
                                          static_cast<long long>(nNow));
                         nLastBeat = nNow;
                     });

    qint64 nOpened = -1;
    qint64 nFirstRecord = -1;
    qint64 nVisibleTiles = -1;
    qint64 nFirst30 = -1;
    qint64 nLastRecord = -1;
    qint64 nLastTile = -1;
    int nVisible = 0;
    {
        auto pDlg = std::make_unique<CLumarchDlg>(&images);
        clock.start();
        if (options.bTrace)
            app.Trace(&clock);
        // Opening the window makes its controls and starts the fill's worker; the window is not on
        // the screen until show() returns, so that time is the opening's, not a stall of the fill.
        pDlg->show();
        nOpened = clock.elapsed();
        CListCtrlEx1* const pList = pDlg->GetSourceList();
        if (!pList)
            return 1;
        if (options.bNavigate)
        {
            // The window is up on a folder holding the big one; the user opens that with a
            // double click, and the clock starts at the click.
            if (WaitFor(
                    clock, [&] { return pList->GetItemCount() == 1 && !pDlg->IsSourceFilling(); },
                    30000) < 0)
                return 1;
            clock.start();
            nLastBeat = 0;
            bBeating = true;
            heart.start(2);
            QTest::mouseDClick(pList->viewport(), Qt::LeftButton, {},
                               pList->GetTileRect(0).center());
        }
        if (options.nRows > 0)
        {
            // A taller window whose source pane shows that many rows of tiles.
            const int nExtra = options.nRows * listgeo::kCellHeight - pList->viewport()->height();
            pDlg->resize(pDlg->width(), pDlg->height() + std::max(0, nExtra));
            pList->resize(pList->width(), pList->height() + std::max(0, nExtra));
        }
        if (!bBeating)
        {
            nLastBeat = clock.elapsed();
            bBeating = true;
            heart.start(2);
        }

        const int nFirst = std::min(30, options.nRecords);
        const auto haveTiles = [&](int nCount)
        {
            if (pList->GetItemCount() < nCount)
                return false;
            for (int i = 0; i < nCount; ++i)
                if (!pList->HasTile(i))
                    return false;
            return true;
        };
        // Every milestone is taken when it happens; the loop ends when the fill has listed every
        // record and the visible tiles are in.
        const auto milestones = [&]
        {
            const qint64 nNow = clock.elapsed();
            // Until the fill has listed a record of the big folder the pane shows the last place.
            const ListEntry* pFirst = pList->GetEntry(0);
            if (!pFirst || !pFirst->m_strPath.startsWith(strPictures + QLatin1Char('/')))
                return false;
            if (nFirstRecord < 0)
                nFirstRecord = nNow;
            if (nVisibleTiles < 0)
            {
                const auto [nTop, nEnd] = listgeo::VisibleRange(
                    pList->verticalScrollBar()->value(), pList->viewport()->height(),
                    options.nRecords, pList->GetColumnCount());
                if (nTop == 0 && haveTiles(nEnd))
                {
                    nVisible = nEnd;
                    nVisibleTiles = nNow;
                }
            }
            if (nFirst30 < 0 && haveTiles(nFirst))
                nFirst30 = nNow;
            if (nLastRecord < 0 && pList->GetItemCount() == options.nRecords &&
                !pDlg->IsSourceFilling())
                nLastRecord = nNow;
            return nLastRecord >= 0 && nVisibleTiles >= 0;
        };
        WaitFor(clock, milestones, 300000);
        bBeating = false;
        heart.stop();
        const int nLast = pList->GetItemCount() - 1;
        if (nLast >= 0)
        {
            pList->EnsureVisible(nLast);
            nLastTile = WaitFor(
                clock, [&] { return pList->HasTile(nLast); }, 30000);
        }
        std::printf("records        %d (%d files), the pane shows %d tiles\n", options.nRecords,
                    options.nFiles, nVisible);
        if (options.bNavigate)
            std::printf(
                "opened by a double click on its folder in the pane; times from the click\n");
        else
            std::printf("window opening %lld ms (show(), not counted as a stall)\n",
                        static_cast<long long>(nOpened));
        std::printf("first record   %lld ms\n", static_cast<long long>(nFirstRecord));
        std::printf("visible tiles  %lld ms for the %d visible (goal: 30 within 500 ms)\n",
                    static_cast<long long>(nVisibleTiles), nVisible);
        if (nFirst30 >= 0)
            std::printf("first %d tiles %lld ms\n", nFirst, static_cast<long long>(nFirst30));
        else
            std::printf("first %d tiles not all made: the pane prepares the visible tiles and a "
                        "few rows beyond (--rows 10 shows 30)\n",
                        nFirst);
        std::printf("last record    %lld ms\n", static_cast<long long>(nLastRecord));
        std::printf("last tile      %lld ms (after scrolling to it)\n",
                    static_cast<long long>(nLastTile));
        std::printf("longest stall  %lld ms, ending at %lld ms (goal: at most 50 ms)\n",
                    static_cast<long long>(nWorstGap), static_cast<long long>(nWorstGapAt));
    }
    CResourceModule::SetCurrent(nullptr);
    os::CStringTable::Set({});
    g_pPathFont = nullptr;
    return nVisibleTiles < 0 || nLastRecord < 0 ? 1 : 0;
}
