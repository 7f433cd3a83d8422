// The main window's disc check and restore: the commands of the destination's Edit menu and of
// its on-disc entries' context menu, run by the disc controller with the program's dialogs
// showing their jobs; meanwhile nothing else of the window reads the disc or lets it out of the
// tray.

#include "CLumarchDlg.h"

#include "brenix/Brenix.h"
#include "controls/CListCtrlEx1.h"
#include "controls/CMsgDlg.h"
#include "controls/ListEntry.h"
#include "disc/CDialogJobHandler.h"
#include "disc/CRestoreDlg.h"
#include "disc/CRestoreFolderDlg.h"
#include "framework/WindowMessages.h"
#include "media/CFileNode.h"
#include "os/Folders.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"

#include "CMenuEx.h"

#include <QDir>

namespace
{

// The entry's path on the disc ("/2024/03/a.jpg") from its source path "NAME:/2024/03/a.jpg".
QString DiscPathOf(const CFileNode& node, const QString& strDrive)
{
    const QString& strSource = node.GetSourcePath();
    // strDrive comes without its colon. With drive "E", "E:/2024/03/a.jpg" loses the two
    // characters "E:" and leaves "/2024/03/a.jpg"; the case of the drive name does not matter.
    const QString strPrefix = strDrive + QLatin1Char(':');
    if (!strSource.startsWith(strPrefix, Qt::CaseInsensitive))
        return QString();
    const QString strPath = strSource.mid(strPrefix.size());
    // The bare "NAME:" is the disc's root and becomes "/", so an empty result only ever means that
    // the entry lies elsewhere.
    return strPath.isEmpty() ? QStringLiteral("/") : strPath;
}

// The disc's files below pNode by disc path, with their sizes and dates.
void CollectFacts(CFileNode* pNode, const QString& strDrive, std::map<QString, os::FindData>& facts)
{
    if (!pNode->IsDirectory())
    {
        os::FindData fd;
        fd.dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
        fd.ftCreationTime = pNode->GetCreationTime();
        fd.ftLastAccessTime = pNode->GetLastAccessTime();
        fd.ftLastWriteTime = pNode->GetLastWriteTime();
        // The 64-bit size is split into two 32-bit halves: 5,000,000,000 bytes give high 1 and low
        // 705,032,704.
        fd.nFileSizeHigh = static_cast<DWORD>(pNode->GetSize() >> 32);
        fd.nFileSizeLow = static_cast<DWORD>(pNode->GetSize() & 0xFFFFFFFFu);
        fd.cFileName = pNode->GetName();
        facts[DiscPathOf(*pNode, strDrive)] = fd;
        return;
    }
    FolderContents* pContents = pNode->GetFolder(false);
    if (!pContents)
        return;
    // GetNext moves pos on to the next child, null after the last one; the recursion reaches files
    // at any depth, and folders themselves leave no fact.
    POSITION pos = pContents->m_children.GetHeadPosition();
    while (pos)
        CollectFacts(pContents->m_children.GetNext(pos), strDrive, facts);
}

} // namespace

bool CLumarchDlg::IsDiscBusy() const
{
    return m_pDisc->IsBusy() || m_hTransferWorker.IsRunning();
}

bool CLumarchDlg::CanCheckDisc() const
{
    const DISC_STATUS& disc = m_pDisc->GetStatus();
    return m_pDisc->HasWriter() && (disc.m_bDiscLoaded || disc.m_bDiscUnreadable) && !IsDiscBusy();
}

// The nodes stay owned by the compilation; the result is empty before the list exists.
std::vector<CFileNode*> CLumarchDlg::SelectedOnDisc() const
{
    std::vector<CFileNode*> nodes;
    if (!m_pDestList)
        return nodes;
    // The report view has a selection of its own, so the current view decides which one is asked.
    const std::vector<int> selected = m_pDestList->GetView() == CListCtrlEx1::VIEW_REPORT
                                          ? m_pDestList->GetReportSelection()
                                          : m_pDestList->GetSelection();
    for (int nItem : selected)
    {
        const ListEntry* pEntry = m_pDestList->GetEntry(nItem);
        CFileNode* pNode = pEntry && pEntry->IsOnDisc() ? DestNodeOf(pEntry) : nullptr;
        if (pNode && IsFromCurrentDisc(*pNode))
            nodes.push_back(pNode);
    }
    return nodes;
}

void CLumarchDlg::EnableDiscItems(CMenuEx& menu) const
{
    menu.EnableMenuItem(ID_EDIT_ERASE_DISC, CanEraseDisc() ? MF_ENABLED : MF_GRAYED);
    menu.EnableMenuItem(ID_EDIT_CHECK_DISC, CanCheckDisc() ? MF_ENABLED : MF_GRAYED);
    menu.EnableMenuItem(ID_EDIT_RESTORE,
                        !IsDiscBusy() && !SelectedOnDisc().empty() ? MF_ENABLED : MF_GRAYED);
}

void CLumarchDlg::ShowDiscMenu()
{
    CMenuEx menu(this);
    if (!menu.LoadMenuEx(IDR_MENU_DISC))
        return;
    EnableDiscItems(menu);
    QWidget* pButton = GetDlgItem(IDC_DISC_MENU);
    const QPoint pt = pButton->mapToGlobal(QPoint(0, pButton->height()));
    if (const UINT nCommand = menu.TrackPopupMenu(0, pt.x(), pt.y(), this))
        PostCommand(this, nCommand, 0);
}

void CLumarchDlg::AppendDiscItems(CMenuEx& menu)
{
    CMenuEx disc(this);
    if (!disc.LoadMenuEx(IDR_MENU_DISC))
        return;
    if (menu.GetMenuItemCount() > 0)
        menu.AppendMenuW(MF_SEPARATOR);
    for (const QAction* pAction : disc.actions())
        menu.AppendMenuW(MF_STRING, CMenuEx::GetCommandId(pAction), pAction->text());
    EnableDiscItems(menu);
}

void CLumarchDlg::OnCheckDisc()
{
    if (!CanCheckDisc())
        return;
    CDialogJobHandler handler(this);
    m_pDisc->Check(handler);
}

void CLumarchDlg::OnRestore()
{
    if (IsDiscBusy())
        return;
    const QString strDrive = brenix::GetDriveLetter(m_pDisc->GetWriter());
    std::vector<RESTORE_ITEM> items;
    auto facts = std::make_shared<std::map<QString, os::FindData>>();
    for (CFileNode* pNode : SelectedOnDisc())
    {
        const QString strPath = DiscPathOf(*pNode, strDrive);
        if (strPath.isEmpty())
            continue;
        items.push_back(RESTORE_ITEM{strPath, pNode->IsDirectory()});
        CollectFacts(pNode, strDrive, *facts);
    }
    if (items.empty())
        return;
    QString strStart = os::GetMyPicturesFolder();
    if (strStart.isEmpty() || !QDir(strStart).exists())
        strStart = QDir::homePath();
    const QString strTarget = CRestoreFolderDlg::Choose(strStart, this);
    if (strTarget.isEmpty() || IsDiscBusy())
        return;
    std::vector<RESTORE_FILE_RESULT> results;
    CDialogJobHandler handler(this, RestoreAsker(facts));
    const int nResult = m_pDisc->Restore(std::move(items), strTarget, handler, results);
    CMsgDlg::ShowMessage(
        CRestoreDlg::NoteText(nResult, results), CMsgDlg::BUTTONS_OK,
        CRestoreDlg::AllWhole(nResult, results) ? CMsgDlg::ICON_INFO : CMsgDlg::ICON_WARNING, this);
}
