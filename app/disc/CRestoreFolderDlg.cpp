#include "CRestoreFolderDlg.h"

#include "CDiscReadDlg.h"
#include "controls/CMsgDlg.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"

#include <QDir>
#include <QFileInfo>

CRestoreFolderDlg::CRestoreFolderDlg(const QString& strStart, QWidget* pParent)
    : QFileDialog(pParent, os::LoadResString(IDS_RESTORE_CHOOSE_FOLDER), strStart)
{
    setFileMode(QFileDialog::Directory);
    // The system's dialog would bypass accept(), where a missing folder is offered.
    setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
}

QString CRestoreFolderDlg::Choose(const QString& strStart, QWidget* pParent)
{
    CRestoreFolderDlg dlg(strStart, pParent);
    if (dlg.exec() != QDialog::Accepted)
        return QString();
    return dlg.selectedFiles().value(0);
}

void CRestoreFolderDlg::accept()
{
    const QString strPath = selectedFiles().value(0);
    // lstat's view: a dangling link is not a missing folder to be made through it.
    const QFileInfo info(strPath);
    if (!strPath.isEmpty() && !info.exists() && !info.isSymLink())
    {
        const QString strFolder = QDir::cleanPath(strPath);
        if (CMsgDlg::ShowMessage(CDiscReadDlg::FillText(IDS_RESTORE_CREATE_FOLDER, {strFolder}),
                                 CMsgDlg::BUTTONS_YES_NO, CMsgDlg::ICON_QUESTION, this) != IDYES)
            return;
        // A folder that cannot be made is refused below, as any missing one.
        QDir().mkpath(strFolder);
    }
    QFileDialog::accept();
}
