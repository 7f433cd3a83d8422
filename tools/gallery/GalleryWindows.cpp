#include "GalleryWindows.h"

#include "GalleryBurn.h"
#include "GalleryControls.h"
#include "GalleryMainWindow.h"
#include "GalleryDisc.h"
#include "GalleryLibrary.h"

#include "CDeleteFileDlg.h"
#include "CEraseWarningDlg.h"
#include "CLumarchDlg.h"
#include "CUpdateSettingDlg.h"
#include "Localization.h"
#include "controls/CAboutDlg.h"
#include "controls/CMsgDlg.h"
#include "controls/LoadingDlg.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"

namespace
{

// The loading window over a stand-in for the main window, animation running.
std::unique_ptr<QWidget> Loading()
{
    // Only the owner is returned, so the loading window has to be reached and released through it.
    // The size and the plain grey background give it something to lie over.
    auto pOwner = std::make_unique<QWidget>();
    pOwner->setStyleSheet(QStringLiteral("background: rgb(240, 240, 240)"));
    pOwner->resize(300, 200);
    LoadingDlg* pLoading = LoadingDlg::CreateWnd(pOwner.get());
    // The owner is already visible when it is returned, unlike the dialogs built directly in the
    // table. It is shown first, then the stop flag is cleared, and only then does the animation
    // start.
    pOwner->show();
    pLoading->m_bStopped = 0;
    pLoading->Start();
    return pOwner;
}

} // namespace

const std::vector<GalleryWindow>& GalleryWindows()
{
    static const std::vector<GalleryWindow> s_windows = {
        {QStringLiteral("main-folder"), [](const GalleryContext& ctx)
         { return GalleryMainWindow(ctx.pImages, MainWindowView::FOLDER); }},
        {QStringLiteral("main-timeline"), [](const GalleryContext& ctx)
         { return GalleryMainWindow(ctx.pImages, MainWindowView::TIMELINE); }},
        {QStringLiteral("main-report"), [](const GalleryContext& ctx)
         { return GalleryMainWindow(ctx.pImages, MainWindowView::REPORT); }},
        {QStringLiteral("main-compilation"), [](const GalleryContext& ctx)
         { return GalleryMainWindow(ctx.pImages, MainWindowView::COMPILATION); }},
        {QStringLiteral("main-backups"), [](const GalleryContext& ctx)
         { return GalleryMainWindow(ctx.pImages, MainWindowView::BACKUPS); }},
        {QStringLiteral("delete-several"),
         [](const GalleryContext&) { return std::make_unique<CDeleteFileDlg>(nullptr, true); }},
        {QStringLiteral("delete-one"),
         [](const GalleryContext&) { return std::make_unique<CDeleteFileDlg>(nullptr, false); }},
        {QStringLiteral("message-ok"),
         [](const GalleryContext&)
         {
             return std::make_unique<CMsgDlg>(os::LoadResString(IDS_ALREADY_RUNNING),
                                              CMsgDlg::BUTTONS_OK, CMsgDlg::ICON_WARNING);
         }},
        {QStringLiteral("message-yes-no"),
         [](const GalleryContext&)
         {
             return std::make_unique<CMsgDlg>(os::LoadResString(IDS_CONFIRM_REMOVE),
                                              CMsgDlg::BUTTONS_YES_NO, CMsgDlg::ICON_QUESTION);
         }},
        {QStringLiteral("message-ok-cancel"),
         [](const GalleryContext&)
         {
             return std::make_unique<CMsgDlg>(os::LoadResString(IDS_CONFIRM_ERASE),
                                              CMsgDlg::BUTTONS_OK_CANCEL, CMsgDlg::ICON_INFO);
         }},
        {QStringLiteral("message-long"),
         [](const GalleryContext&)
         {
             return std::make_unique<CMsgDlg>(os::LoadResString(IDS_BURN_FAILED) +
                                                  QLatin1Char(' ') +
                                                  os::LoadResString(IDS_NOT_ENOUGH_SPACE),
                                              CMsgDlg::BUTTONS_OK, CMsgDlg::ICON_ERROR);
         }},
        {QStringLiteral("update-settings"),
         [](const GalleryContext&)
         {
             return std::make_unique<CUpdateSettingDlg>(
                 OnlineRequest::Current(RequestLanguageCode(), SystemLanguageCode()));
         }},
        {QStringLiteral("about"),
         [](const GalleryContext&) { return std::make_unique<CAboutDlg>(); }},
        {QStringLiteral("loading"), [](const GalleryContext&) { return Loading(); }},
        {QStringLiteral("list-thumbnails"),
         [](const GalleryContext&) { return GalleryListThumbnails(); }},
        {QStringLiteral("list-report"), [](const GalleryContext&) { return GalleryListReport(); }},
        {QStringLiteral("pathbar-menu"),
         [](const GalleryContext&) { return GalleryPathBarMenu(); }},
        {QStringLiteral("conflict-burned"),
         [](const GalleryContext&) { return GalleryConflict(1); }},
        {QStringLiteral("conflict-name"), [](const GalleryContext&) { return GalleryConflict(2); }},
        {QStringLiteral("insert-blank"),
         [](const GalleryContext&) { return GalleryInsertDisc(0x1007); }},
        {QStringLiteral("insert-no-disc"),
         [](const GalleryContext&) { return GalleryInsertDisc(0x1015); }},
        {QStringLiteral("insert-no-space"),
         [](const GalleryContext&) { return GalleryInsertDisc(0x1018); }},
        {QStringLiteral("capbar-empty"), [](const GalleryContext&) { return GalleryCapBar(0); }},
        {QStringLiteral("capbar-half"), [](const GalleryContext&) { return GalleryCapBar(50); }},
        {QStringLiteral("capbar-full"), [](const GalleryContext&) { return GalleryCapBar(99); }},
        {QStringLiteral("capbar-over"), [](const GalleryContext&) { return GalleryCapBar(130); }},
        {QStringLiteral("disc-label"), [](const GalleryContext&) { return GalleryDiscLabel(); }},
        {QStringLiteral("burn-progress"),
         [](const GalleryContext&) { return GalleryBurnProgress(); }},
        {QStringLiteral("burn-note-success"),
         [](const GalleryContext&) { return GalleryBurnNote(0, false); }},
        {QStringLiteral("burn-note-cancelled"),
         [](const GalleryContext&) { return GalleryBurnNote(2, false); }},
        {QStringLiteral("burn-note-verify-failed"),
         [](const GalleryContext&) { return GalleryBurnNote(3, true); }},
        {QStringLiteral("validate"), [](const GalleryContext&) { return GalleryValidate(); }},
        {QStringLiteral("erase"), [](const GalleryContext&) { return GalleryErase(); }},
        {QStringLiteral("erase-warning"),
         [](const GalleryContext&)
         {
             return std::make_unique<CEraseWarningDlg>(QStringLiteral("Summer 2024"),
                                                       QStringLiteral("DVD+RW"));
         }},
        {QStringLiteral("check-progress"),
         [](const GalleryContext&) { return GalleryDiscCheck(0); }},
        {QStringLiteral("check-good"), [](const GalleryContext&) { return GalleryDiscCheck(1); }},
        {QStringLiteral("check-problems"),
         [](const GalleryContext&) { return GalleryDiscCheck(2); }},
        {QStringLiteral("check-repaired"),
         [](const GalleryContext&) { return GalleryDiscCheck(3); }},
        {QStringLiteral("restore-progress"),
         [](const GalleryContext&) { return GalleryRestore(); }},
        {QStringLiteral("conflict-restore"),
         [](const GalleryContext&) { return GalleryRestoreConflict(); }},
        {QStringLiteral("restore-note"),
         [](const GalleryContext&) { return GalleryRestoreNote(); }},
        {QStringLiteral("library"), [](const GalleryContext&) { return GalleryLibrary(); }},
        {QStringLiteral("library-none"), [](const GalleryContext&) { return GalleryNoLibrary(); }},
    };
    return s_windows;
}
