// The main window's Disc Library command: the library window over the writer in use, Burn Again
// adding its photos to the compilation as a drop of those files would.

#include "CLumarchDlg.h"

#include "disc/CDiscController.h"
#include "disc/CLibraryDlg.h"
#include "library/CDiscLibrary.h"
#include "os/Folders.h"

#include <QDir>

void CLumarchDlg::OnDiscLibrary()
{
    LIB_WINDOW_SETUP setup;
    setup.nCheckMonths =
        CLibraryModel::CheckMonths(os::GetLumarchDataFolder() + QStringLiteral("/library.ini"));
    setup.strRestoreStart = os::GetMyPicturesFolder();
    for (const QString& strFolder : {m_strSourcePath, setup.strRestoreStart})
    {
        if (!strFolder.isEmpty() && QDir(strFolder).exists())
            setup.localFolders << strFolder;
    }
    setup.pKeys = &m_keys;
    setup.fnDiscBusy = [this] { return IsDiscBusy(); };
    setup.fnRestore = [this](std::vector<RESTORE_ITEM> items, const QString& strTarget,
                             CDiscJobHandler& handler, std::vector<RESTORE_FILE_RESULT>& results)
    { return m_pDisc->Restore(std::move(items), strTarget, handler, results); };
    CLibraryDlg dlg(*m_pLibrary, m_pDisc->GetWriter(), std::move(setup), this);
    connect(&dlg, &CLibraryDlg::burnAgain, this, &CLumarchDlg::DropFiles);
    dlg.DoModal();
}
