// The help menu's "Software Update" opens the update settings over the main window.

#include "CLumarchDlg.h"
#include "CSkinImageSet.h"
#include "CUpdateSettingDlg.h"
#include "controls/ProgramFolder.h"
#include "controls/ProgramValues.h"
#include "controls/SkinCatalog.h"
#include "framework/CResourceModule.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"

#include "CMenuEx.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace
{

// Each callback is set up before the click, because the click opens the menu and the dialog whose
// own loops then run the timers. One callback picks the command in the popup, the other reads the
// dialog's title and closes it; the checks after the click see only what the callbacks left in
// strTitle.
TEST(UpdateSettingsMenuTest, HelpMenuOpensTheUpdateSettings)
{
    // The settings file the dialog prepares goes to a folder of the test's own.
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    // Recorded apart from the value: qgetenv returns an empty array both for an unset variable and
    // for one set to nothing, and the two are put back differently at the end.
    const bool bDataSet = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    SetProgramFolder(QStringLiteral(LUMARCH_PROGRAM_DIR));
    CResourceModule module;
    ASSERT_TRUE(module.Load(ProgramFilePath(QStringLiteral("resENU.so"))));
    CResourceModule::SetCurrent(&module);
    os::CStringTable::Set(module.GetStringTable());
    CreateSharedFonts(false);
    CSkinImageSet images;
    images.Load(SkinFolder());
    {
        // The inner scope destroys the window before images, module and the program folder it was
        // built over are taken down.
        CLumarchDlg dlg(&images);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));

        QString strTitle;
        QTimer::singleShot(0,
                           [&]
                           {
                               auto* pMenu =
                                   qobject_cast<CMenuEx*>(QApplication::activePopupWidget());
                               // Returns from the lambda only. The test body goes on and fails
                               // later, when strTitle stays empty.
                               ASSERT_NE(pMenu, nullptr);
                               for (QAction* pAction : pMenu->actions())
                               {
                                   if (CMenuEx::GetCommandId(pAction) == ID_HELP_UPDATE_SETTINGS)
                                       pMenu->setActiveAction(pAction);
                               }
                               QTest::keyClick(pMenu, Qt::Key_Return);
                           });
        // The dialog runs modally: look at it from inside its loop, then close it.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout,
                         [&]
                         {
                             auto* pSettings = qobject_cast<CUpdateSettingDlg*>(
                                 QApplication::activeModalWidget());
                             // Until the dialog is the active modal widget and on screen, the poll
                             // does nothing and looks again 20 ms later.
                             if (!pSettings || !pSettings->isVisible())
                                 return;
                             // Read before Escape closes the dialog. A filled strTitle is also the
                             // sign the wait below looks for.
                             strTitle = pSettings->windowTitle();
                             QTest::keyClick(pSettings, Qt::Key_Escape);
                         });
        poll.start(20);
        // The click goes to the middle of the button: edges at 100 and 120 give x = 110.
        const CRect rc = dlg.GetCaptionButton(CLumarchDlg::CAPTION_HELP).GetRect();
        QTest::mouseClick(&dlg, Qt::LeftButton, {},
                          QPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !strTitle.isEmpty(); }));
        EXPECT_EQ(strTitle, QStringLiteral("Software Update"));
        // And closed again.
        EXPECT_TRUE(QTest::qWaitFor(
            [] { return !qobject_cast<CUpdateSettingDlg*>(QApplication::activeModalWidget()); }));
        poll.stop();
        // XDG_DATA_HOME points at the temporary folder, so the file turning up there shows that
        // the real data folder was not the one used.
        EXPECT_TRUE(QFile::exists(data.filePath(QStringLiteral("Lumarch/Reg.ini"))));
    }
    // The current-module pointer refers to the local module, so it is cleared before module goes
    // out of scope.
    CResourceModule::SetCurrent(nullptr);
    os::CStringTable::Set({});
    SetProgramFolder({});
    if (bDataSet)
        qputenv("XDG_DATA_HOME", savedData);
    else
        qunsetenv("XDG_DATA_HOME");
}

} // namespace
