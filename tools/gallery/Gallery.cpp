// The gallery: opens every window and dialog of Lumarch in the interface language of the
// environment (LANGUAGE, LC_ALL, ...) and writes one PNG per window, for looking at them.
//   lumarch_gallery OUTDIR [NAME ...]
// NAME picks windows by name; without, all are taken. Start it through scripts/screenshot
// --gallery, which runs it under a virtual X server in the languages asked for.

#include "CSkinImageSet.h"
#include "GalleryWindows.h"
#include "Localization.h"
#include "controls/ProgramValues.h"
#include "controls/ProgramFolder.h"
#include "controls/SkinCatalog.h"
#include "framework/CResourceModule.h"
#include "framework/GdiFont.h"
#include "os/Locale.h"
#include "os/OsVersion.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace
{

// Lets the window map and paint: Qt has no signal for "first paint done".
void Settle(int nMilliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(nMilliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// What is on the screen where the window is, so that window shapes and layered pixels show as
// the user sees them; the widget's own rendering where the platform has no screen to read.
QImage Picture(QWidget* pWindow)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
    {
        const QRect rc = pWindow->frameGeometry();
        const QPixmap shot =
            pWindow->screen()->grabWindow(0, rc.x(), rc.y(), rc.width(), rc.height());
        if (!shot.isNull())
            return shot.toImage();
    }
    return pWindow->grab().toImage();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumarch"));
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: lumarch_gallery OUTDIR [NAME ...]\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QStringList wanted;
    for (int i = 2; i < argc; ++i)
        wanted << QString::fromLocal8Bit(argv[i]);
    if (!QDir().mkpath(out.path()))
        return 1;

    // The start-up of CLumarchApp up to the main window, over the built program folder.
    SetProgramFolder(QStringLiteral(LUMARCH_BIN_DIR));
    QDir::setCurrent(GetProgramFolder());
    g_bClassicWindows = os::IsClassicWindows();
    CreateSharedFonts(g_bClassicWindows);
    QFont pathFont = CreatePixelFont(SharedFontFace(g_bClassicWindows), 14, QFont::Normal);
    g_pPathFont = &pathFont;
    CResourceModule module;
    if (LoadResourceLibrary(module, os::CLocale::System()) != 0)
    {
        std::fprintf(stderr, "lumarch_gallery: no resource module in %s\n",
                     qPrintable(GetProgramFolder()));
        return 1;
    }
    ChooseUiFace();
    if (const QScreen* pScreen = QGuiApplication::primaryScreen())
    {
        g_dScaleX = pScreen->logicalDotsPerInchX() / 96.0;
        g_dScaleY = pScreen->logicalDotsPerInchY() / 96.0;
    }
    CSkinImageSet images;
    images.Load(SkinFolder());
    GalleryContext ctx;
    ctx.pImages = &images;

    int nWritten = 0;
    for (const GalleryWindow& window : GalleryWindows())
    {
        if (!wanted.isEmpty() && !wanted.contains(window.strName))
            continue;
        std::unique_ptr<QWidget> pWindow = window.make(ctx);
        pWindow->show();
        Settle(400);
        const QString strFile = out.filePath(window.strName + QStringLiteral(".png"));
        if (!Picture(pWindow.get()).save(strFile))
        {
            std::fprintf(stderr, "lumarch_gallery: cannot write %s\n", qPrintable(strFile));
            return 1;
        }
        pWindow->hide();
        ++nWritten;
        std::printf("%s\n", qPrintable(strFile));
    }
    g_pPathFont = nullptr;
    CResourceModule::SetCurrent(nullptr);
    return nWritten > 0 ? 0 : 1;
}
