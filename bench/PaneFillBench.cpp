// The main window filling its source pane from a big folder, thumbnail view, offscreen.
//
// A few hundred distinct photo-like JPEGs are written once and the folder opened is N links to
// them (every record its own path, so its own media item and tile). The window is the real
// CLumarchDlg with the English resources and the skin, started with that folder as ~/Pictures,
// so the fill is the one a user sees at start. Measured from the window's show:
//   first tiles   until the first 30 records (or as many as the pane shows at once) have tiles
//   last record   until the fill has listed every record
//   last tile     after that, the pane scrolled to its end, until the last record has its tile
//   stall         the longest gap of a 2 ms heartbeat timer from the show to the last record
// Goals: first 30 tiles within 0.5 s, no stall above 50 ms.
//
// Options: --records N (5000), --files F (200), --dir DIR (keep the files there for the next run).

#include "CLumarchDlg.h"
#include "CSkinImageSet.h"
#include "controls/CListCtrlEx1.h"
#include "controls/ProgramFolder.h"
#include "controls/ProgramValues.h"
#include "controls/SkinCatalog.h"
#include "framework/CResourceModule.h"
#include "framework/GdiFont.h"
#include "os/StringTable.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{

struct Options
{
    int nRecords = 5000;
    int nFiles = 200;
    QString strDir;
};

Options ParseOptions(int argc, char* argv[])
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (std::strcmp(argv[i], "--records") == 0)
            options.nRecords = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--files") == 0)
            options.nFiles = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--dir") == 0)
            options.strDir = QString::fromLocal8Bit(argv[i + 1]);
    }
    return options;
}

// Camera-sized pictures with a gradient, a disc and noise, so that decoding costs what it does
// for real photos.
void WritePhotos(const QString& strDir, int nFiles)
{
    QRandomGenerator random(11);
    for (int i = 0; i < nFiles; ++i)
    {
        const QString strPath =
            QStringLiteral("%1/photo%2.jpg").arg(strDir).arg(i, 4, 10, QLatin1Char('0'));
        if (QFile::exists(strPath))
            continue;
        QImage image(2048, 1536, QImage::Format_RGB32);
        QPainter dc(&image);
        QLinearGradient sky(0, 0, 0, image.height());
        sky.setColorAt(0, QColor::fromHsv(int(random.bounded(360)), 120, 230));
        sky.setColorAt(1, QColor::fromHsv(int(random.bounded(360)), 160, 140));
        dc.fillRect(image.rect(), sky);
        dc.setPen(Qt::NoPen);
        dc.setBrush(QColor::fromHsv(int(random.bounded(360)), 200, 220));
        dc.drawEllipse(QPoint(int(random.bounded(2048)), int(random.bounded(700))), 150, 150);
        dc.end();
        for (int y = 0; y < image.height(); y += 3)
        {
            auto* pLine = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); x += 3)
                pLine[x] ^= random.bounded(16u) * 0x010101u;
        }
        image.save(strPath, "JPEG", 88);
    }
}

// Runs the event loop until fnDone holds or nLimitMs passed; the elapsed ms of clock, or -1.
template <typename Fn>
qint64 WaitFor(const QElapsedTimer& clock, Fn fnDone, int nLimitMs)
{
    if (!QTest::qWaitFor(fnDone, nLimitMs))
        return -1;
    return clock.elapsed();
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
    WritePhotos(strPhotos, options.nFiles);

    // A fresh home per run: its Pictures folder is the one the window opens.
    QTemporaryDir home;
    const QString strPictures = home.path() + QStringLiteral("/Pictures");
    QDir().mkpath(strPictures);
    for (int i = 0; i < options.nRecords; ++i)
        QFile::link(
            QStringLiteral("%1/photo%2.jpg")
                .arg(strPhotos)
                .arg(i % options.nFiles, 4, 10, QLatin1Char('0')),
            QStringLiteral("%1/img%2.jpg").arg(strPictures).arg(i, 5, 10, QLatin1Char('0')));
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
    QElapsedTimer beat;
    qint64 nLastBeat = 0;
    qint64 nWorstGap = 0;
    bool bBeating = true;
    QTimer heart;
    heart.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heart, &QTimer::timeout,
                     [&]
                     {
                         const qint64 nNow = beat.elapsed();
                         if (bBeating)
                             nWorstGap = std::max(nWorstGap, nNow - nLastBeat);
                         nLastBeat = nNow;
                     });

    qint64 nFirstTiles = -1;
    qint64 nLastRecord = -1;
    qint64 nLastTile = -1;
    int nWanted = 0;
    {
        auto pDlg = std::make_unique<CLumarchDlg>(&images);
        QElapsedTimer clock;
        clock.start();
        beat.start();
        heart.start(2);
        pDlg->show();
        // The controls are made as the window opens.
        CListCtrlEx1* const pList = pDlg->GetSourceList();
        if (!pList)
            return 1;
        const auto firstTiles = [&]
        {
            // As many as the pane shows at once, up to 30.
            int nShown = 0;
            for (int i = 0; i < pList->GetItemCount() && i < 30; ++i)
                if (pList->viewport()->rect().intersects(pList->GetItemBounds(i)))
                    ++nShown;
            if (nShown == 0 || (nShown < 30 && pList->GetItemCount() < 30 &&
                                pList->GetItemCount() < options.nRecords))
                return false;
            nWanted = nShown;
            for (int i = 0; i < nShown; ++i)
                if (!pList->HasTile(i))
                    return false;
            return true;
        };
        nFirstTiles = WaitFor(clock, firstTiles, 30000);
        nLastRecord = WaitFor(
            clock,
            [&] { return pList->GetItemCount() == options.nRecords && !pDlg->IsSourceFilling(); },
            300000);
        bBeating = false;
        heart.stop();
        const int nLast = pList->GetItemCount() - 1;
        if (nLast >= 0)
        {
            pList->EnsureVisible(nLast);
            nLastTile = WaitFor(
                clock, [&] { return pList->HasTile(nLast); }, 30000);
        }
        std::printf("records        %d (%d files)\n", options.nRecords, options.nFiles);
        std::printf("first tiles    %lld ms for the first %d (goal: 30 within 500 ms)\n",
                    static_cast<long long>(nFirstTiles), nWanted);
        std::printf("last record    %lld ms\n", static_cast<long long>(nLastRecord));
        std::printf("last tile      %lld ms (after scrolling to it)\n",
                    static_cast<long long>(nLastTile));
        std::printf("longest stall  %lld ms (goal: at most 50 ms)\n",
                    static_cast<long long>(nWorstGap));
    }
    CResourceModule::SetCurrent(nullptr);
    os::CStringTable::Set({});
    g_pPathFont = nullptr;
    return nFirstTiles < 0 || nLastRecord < 0 ? 1 : 0;
}
