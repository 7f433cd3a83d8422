// The main window opening a folder of 20,000 photos with a disc library of 100,000 photos on 40
// discs, 15,000 of the folder's photos among them: how long after the last record is listed the
// badges are all there, and the longest the window's event loop stalls meanwhile (a 2 ms
// heartbeat's longest gap from the window's show to the last badge). The window is the real
// CLumarchDlg, offscreen, with the English resources and the skin. Measured twice: on opening
// (every key made from the files) and after Refresh (the keys from the window's key cache).
// Goals: the hot badges under 1 s, no stall above 50 ms.
//
// LUMARCH_BENCH_DIR is the working folder (about 100 MB for the files and the library).

#include "CLumarchDlg.h"
#include "CSkinImageSet.h"
#include "controls/CListCtrlEx1.h"
#include "controls/ListEntry.h"
#include "controls/ProgramFolder.h"
#include "controls/ProgramValues.h"
#include "controls/SkinCatalog.h"
#include "framework/CResourceModule.h"
#include "framework/GdiFont.h"
#include "framework/WindowMessages.h"
#include "library/CLibraryDatabase.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"

#include "support/BackupsFixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace
{

// Runs the event loop until fnDone holds (nLimitMs at most); false on the limit.
bool RunUntil(const std::function<bool()>& fnDone, int nLimitMs)
{
    QEventLoop loop;
    bool bDone = false;
    QTimer check;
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
    return bDone;
}

int Badged(const CListCtrlEx1* pList)
{
    int n = 0;
    for (int i = 0; i < pList->GetItemCount(); ++i)
        n += pList->GetEntry(i)->m_nDiscs > 0;
    return n;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The photos are not real JPEGs: their tiles keep the placeholder, without a word each.
    qputenv("QT_LOGGING_RULES", "qt.gui.imageio.jpeg=false");
    QApplication app(argc, argv);
    const QByteArray root = qgetenv("LUMARCH_BENCH_DIR");
    QTemporaryDir home(root.isEmpty() ? QDir::tempPath() + QStringLiteral("/lumarch-window-XXXXXX")
                                      : QString::fromLocal8Bit(root) +
                                            QStringLiteral("/lumarch-window-XXXXXX"));
    const QString strData = home.path() + QStringLiteral("/.local/share");
    std::printf("writing the library and the folder to %s ...\n", qPrintable(home.path()));
    std::fflush(stdout);
    if (!home.isValid() || !QDir().mkpath(strData + QStringLiteral("/Lumarch")) ||
        !MakeBackupLibrary(strData + QStringLiteral("/Lumarch/library.sqlite")) ||
        !MakeBackupFolder(home.path() + QStringLiteral("/Pictures")))
    {
        std::fprintf(stderr, "cannot make the library or the folder\n");
        return 1;
    }
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", strData.toUtf8());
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
    CreateSharedFonts(false);
    QFont pathFont = CreatePixelFont(QStringLiteral("Segoe UI"), 14);
    g_pPathFont = &pathFont;

    QElapsedTimer clock;
    qint64 nLastBeat = 0;
    qint64 nWorstGap = 0;
    QTimer heart;
    heart.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heart, &QTimer::timeout,
                     [&]
                     {
                         const qint64 nNow = clock.elapsed();
                         nWorstGap = std::max(nWorstGap, nNow - nLastBeat);
                         nLastBeat = nNow;
                     });

    auto pDlg = std::make_unique<CLumarchDlg>(&images);
    pDlg->show();
    clock.start();
    heart.start(2);
    CListCtrlEx1* pList = pDlg->GetSourceList();
    const auto fnRound = [&](const char* pszName)
    {
        nWorstGap = 0;
        nLastBeat = clock.elapsed();
        const qint64 nStart = clock.elapsed();
        if (!RunUntil(
                [&]
                {
                    return pList->GetItemCount() == kBackupFolderOnDisc + kBackupFolderNew &&
                           !pDlg->IsSourceFilling();
                },
                120000))
        {
            std::fprintf(stderr, "%s: the folder was not listed\n", pszName);
            return false;
        }
        const qint64 nListed = clock.elapsed();
        if (!RunUntil(
                [&] { return !pDlg->IsLookingUpBackups() && Badged(pList) == kBackupFolderOnDisc; },
                120000))
        {
            std::fprintf(stderr, "%s: %d badges, not %d\n", pszName, Badged(pList),
                         kBackupFolderOnDisc);
            return false;
        }
        const qint64 nBadged = clock.elapsed();
        std::printf("%-8s listed %6lld ms   badges %6lld ms after   longest stall %4lld ms\n",
                    pszName, static_cast<long long>(nListed - nStart),
                    static_cast<long long>(nBadged - nListed), static_cast<long long>(nWorstGap));
        return true;
    };
    if (!fnRound("opening"))
        return 1;
    // Refresh: listed anew, the keys from the cache. The badges are cleared with the listing.
    PostCommand(pDlg.get(), IDC_SOURCE_REFRESH, 0);
    if (!RunUntil([&] { return pDlg->IsSourceFilling(); }, 10000) || !fnRound("refresh"))
        return 1;
    return 0;
}
