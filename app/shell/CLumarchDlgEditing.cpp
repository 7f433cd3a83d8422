// The main window's editing of the compilation: checking and unchecking every item, removing
// entries, new albums, renaming in both panes, the capacity figures, and keeping the
// compilation's new entries between runs.

#include "CLumarchDlg.h"

#include "CDeleteFileDlg.h"
#include "SourceCollect.h"
#include "SourceRename.h"
#include "controls/CListCtrlEx1.h"
#include "controls/CMsgDlg.h"
#include "controls/ProgramFolder.h"
#include "disc/CDiscCapBar.h"
#include "disc/DiscCapacity.h"
#include "framework/AppMessages.h"
#include "framework/WindowMessages.h"
#include "media/CFileNode.h"
#include "media/CompilationSave.h"
#include "media/CompilationTree.h"
#include "media/MediaCache.h"
#include "media/TimelineKeys.h"
#include "os/FileTime.h"
#include "os/Folders.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"

#include <QDir>

#include <algorithm>

namespace
{
constexpr char kszSaveFile[] = "compilation.dat";
} // namespace

QString CLumarchDlg::CompilationSavePath()
{
    return QDir(os::GetLumarchDataFolder()).filePath(QLatin1String(kszSaveFile));
}

// ---- capacity

void CLumarchDlg::RecomputeCompilationSize()
{
    const DISC_STATUS& disc = m_pDisc->GetStatus();
    m_nCompilationSize = CompilationSize(m_compilation.get(), disc.m_fileSystem, disc.m_dwUsed);
}

bool CLumarchDlg::CompilationFits() const
{
    return CapacityFigures(m_pDisc->GetCapacity(), m_pDisc->GetStatus().m_dwUsed,
                           m_nCompilationSize)
        .Fits();
}

void CLumarchDlg::UpdateCapacity(bool bUpdateBurn)
{
    // The bar writes the capacity text as well.
    if (m_pCapBar)
        m_pCapBar->SetFigures(CapacityFigures(m_pDisc->GetCapacity(), m_pDisc->GetStatus().m_dwUsed,
                                              m_nCompilationSize));
    if (bUpdateBurn)
        ApplyEnabling();
}

// ---- checks

void CLumarchDlg::SetAllChecks(int nPane, bool bCheck)
{
    // Pane 1 is the source list; any other value is taken as the destination list.
    CListCtrlEx1* pList = nPane == 1 ? m_pSourceList : m_pDestList;
    if (!pList)
        return;
    const INT nState = bCheck ? CHECK_FULL : CHECK_NONE;
    if (nPane == 1)
    {
        // The open folder's own record tells whether there is anything to do.
        if (const ListEntry* pFolder = pList->FindEntry(m_strSourcePath);
            pFolder && pFolder->m_nCheck == nState)
            return;
    }
    for (int i = 0; i < pList->GetItemCount(); ++i)
    {
        ListEntry* pEntry = pList->GetEntry(i);
        // Entries already on the disc cannot be checked in the destination pane, since they cannot
        // be removed. Unchecking does not skip them.
        if (nPane == 0 && bCheck && pEntry->IsOnDisc())
            continue;
        if (pList->HasCheckBox(*pEntry) && pEntry->m_nCheck != nState)
            pList->SetCheckState(pEntry, nState);
    }
}

// ---- remove

void CLumarchDlg::OnRemove()
{
    const bool bSelected = std::exchange(m_bRemoveSelected, false);
    FolderContents* pContents = m_pDestFolder ? m_pDestFolder->GetFolder(false) : nullptr;
    if (!pContents || pContents->m_children.GetCount() == 0)
        return;
    std::vector<int> items;
    if (bSelected)
    {
        items = m_pDestList->GetView() == CListCtrlEx1::VIEW_REPORT
                    ? m_pDestList->GetReportSelection()
                    : m_pDestList->GetSelection();
        std::erase_if(items,
                      [this](int n)
                      {
                          const ListEntry* pEntry = m_pDestList->GetEntry(n);
                          return !pEntry || pEntry->IsOnDisc();
                      });
    }
    else
    {
        for (int i = 0; i < m_pDestList->GetItemCount(); ++i)
        {
            const ListEntry* pEntry = m_pDestList->GetEntry(i);
            if (pEntry->m_nCheck == CHECK_FULL && !pEntry->IsOnDisc())
                items.push_back(i);
        }
    }
    std::sort(items.begin(), items.end());
    bool bYesToAll = false;
    bool bRemoved = false;
    for (auto it = items.rbegin(); it != items.rend(); ++it)
    {
        if (!DestNodeOf(m_pDestList->GetEntry(*it)))
            continue;
        if (!bYesToAll)
        {
            CDeleteFileDlg dlg(this, items.size() > 1);
            const int nAnswer = dlg.DoModal();
            if (nAnswer == CDeleteFileDlg::ANSWER_YES_TO_ALL)
                bYesToAll = true;
            else if (nAnswer != CDeleteFileDlg::ANSWER_YES)
                break;
        }
        bRemoved = RemoveDestItem(*it) || bRemoved;
    }
    RemarkFoldersOnDisc(m_pDestFolder, m_pDisc->GetWriterDrive());
    if (!bRemoved)
        return;
    StartDestFill();
    CompilationChanged();
}

// Takes one entry out of the history, the node map, the tree and the list. Returns false, with
// nothing changed, if the entry has no node or no folder contents are open. The caller refills the
// pane and saves.
bool CLumarchDlg::RemoveDestItem(int nItem)
{
    ListEntry* pEntry = m_pDestList->GetEntry(nItem);
    CFileNode* pNode = DestNodeOf(pEntry);
    FolderContents* pContents = m_pDestFolder ? m_pDestFolder->GetFolder(false) : nullptr;
    if (!pNode || !pContents)
        return false;
    if (pNode->IsDirectory())
    {
        // The folder and everything below it leave the destination history.
        QString strPlace;
        // Builds the path from the node upwards and stops at the root, which has no parent and
        // adds no name. Folder B inside A gives "/A/B", which is then put behind the history's
        // first entry, the root.
        for (CFileNode* p = pNode; p && p->GetParent(); p = p->GetParent())
            strPlace = QLatin1Char('/') + p->GetName() + strPlace;
        strPlace = m_destHistory.Entries().value(0) + strPlace;
        // Works on a copy of the entries, because Remove changes the history while the loop runs.
        const QStringList entries = m_destHistory.Entries();
        for (const QString& strEntry : entries)
        {
            // The added slash keeps the match to whole names: removing "/A" takes "/A/B" along but
            // leaves "/AB" alone.
            if (strEntry == strPlace || strEntry.startsWith(strPlace + QLatin1Char('/')))
                m_destHistory.Remove(strEntry);
        }
    }
    // The key is read from the list entry, so this has to come before DeleteItem. Dropping the map
    // entry before RemoveChild leaves no key pointing at a removed node.
    m_destNodes.erase(pEntry->m_strKey);
    m_pDestList->SetCheckState(pEntry, CHECK_NONE);
    pContents->RemoveChild(pNode);
    m_pDestList->DeleteItem(nItem);
    RecomputeCompilationSize();
    UpdateCapacity(false);
    return true;
}

// ---- new album

void CLumarchDlg::OnNewAlbum()
{
    if (m_hTransferWorker.IsRunning() || !m_pDestFolder)
        return;
    const QString strName = NewAlbumName(m_pDestFolder, os::LoadResString(IDS_NEW_ALBUM));
    FILETIME ftNow{};
    os::SystemTimeToFileTime(os::GetSystemTime(), ftNow);
    std::unique_ptr<CFileNode> pAlbum = MakeAlbumNode(m_pDestFolder, strName, ftNow);
    CFileNode* pNode = pAlbum.get();
    if (!InsertCompilationNode(m_pDestFolder, pAlbum))
        return;
    // The list record of the album, at the end of the list, with today's date.
    m_destFill.Stop();
    PANE_RECORD record;
    record.strKey =
        QStringLiteral(":compilation:/%1").arg(reinterpret_cast<quintptr>(pNode), 0, 16);
    record.pItem = GetOrCreateLight(record.strKey, MEDIA_FOLDER);
    record.strName = strName;
    const SYSTEMTIME stLocal = os::GetLocalTime();
    record.bDates = true;
    record.wYear = stLocal.wYear;
    record.wMonth = stLocal.wMonth;
    record.wDay = stLocal.wDay;
    if (record.pItem)
    {
        if (m_pTileFacts)
        {
            DEST_TILE facts;
            facts.bEmptyFolder = true;
            const std::lock_guard lock(m_pTileFacts->csFacts);
            m_pTileFacts->destFolders[record.strKey] = facts;
        }
        m_destNodes[record.strKey] = pNode;
        InsertRecord(m_pDestList, record);
        const int nItem = m_pDestList->GetItemCount() - 1;
        m_pDestList->EnsureVisible(nItem);
        m_pDestList->StartRename(nItem);
    }
    CompilationChanged();
    if (!CompilationFits())
        CMsgDlg::ShowMessage(IDS_NOT_ENOUGH_SPACE, CMsgDlg::BUTTONS_OK, CMsgDlg::ICON_WARNING,
                             this);
}

// ---- dropping source items

void CLumarchDlg::DropFromSource(int nItem)
{
    // Nothing to drop from the drives list or a timeline group level.
    if (m_bMyComputer || m_strSourcePath.isEmpty())
        return;
    // A drop on a folder goes into that folder. For a file or an empty spot the target is null,
    // which AddChecked turns into the open folder.
    CFileNode* pHit = DestNodeOf(m_pDestList->GetEntry(nItem));
    AddChecked(pHit && pHit->IsDirectory() ? pHit : nullptr);
    m_pDestList->setFocus(Qt::OtherFocusReason);
}

// ---- timeline groups

std::vector<ADD_GROUP> CLumarchDlg::CheckedTimelineGroups() const
{
    std::vector<ADD_GROUP> groups;
    if (!m_pSourceList || (m_nSourceMode != 1 && m_nSourceMode != 2))
        return groups;
    for (int i = 0; i < m_pSourceList->GetItemCount(); ++i)
    {
        const ListEntry* pEntry = m_pSourceList->GetEntry(i);
        if (pEntry->m_nType != MEDIA_GROUP || pEntry->m_nCheck != CHECK_FULL)
            continue;
        // Named as the tiles are: a year by its number, a month by its name.
        const bool bMonth = m_nSourceMode == 2;
        const INT nYear = bMonth ? m_nTimelineYear : pEntry->m_wYear;
        const INT nMonth = bMonth ? pEntry->m_wMonth : 0;
        ADD_GROUP group = TimelineGroup(m_folderItems,
                                        bMonth ? GetMonthName(TimelineIndex::MonthKey(nMonth))
                                               : TimelineIndex::YearKey(nYear),
                                        nYear, nMonth);
        if (!group.IsEmpty())
            groups.push_back(std::move(group));
    }
    return groups;
}

// ---- rename

void CLumarchDlg::OnRenameDone(const QString& strName, const int* pParams)
{
    // pParams[0] is the item's index and pParams[1] the control ID of the list it belongs to. An
    // empty name leaves the old one in place.
    if (strName.isEmpty() || !pParams)
        return;
    if (static_cast<UINT>(pParams[1]) == IDC_DEST_LIST)
        RenameDestItem(pParams[0], strName);
    else if (static_cast<UINT>(pParams[1]) == IDC_SOURCE_LIST)
        RenameSourceItem(pParams[0], strName);
}

void CLumarchDlg::RenameDestItem(int nItem, const QString& strName)
{
    ListEntry* pEntry = m_pDestList->GetEntry(nItem);
    CFileNode* pNode = DestNodeOf(pEntry);
    FolderContents* pContents = m_pDestFolder ? m_pDestFolder->GetFolder(false) : nullptr;
    if (!pNode || !pContents || pNode->GetName() == strName)
        return;
    CFileNode* pOther = pContents->FindChildByName(strName);
    if (pOther && pOther != pNode)
    {
        // The strings carry a printf-style %s, not a QString %1.
        CMsgDlg::ShowMessage(
            os::LoadResString(IDS_RENAME_NAME_EXISTS).replace(QLatin1String("%s"), strName),
            CMsgDlg::BUTTONS_OK, CMsgDlg::ICON_WARNING, this);
        return;
    }
    pNode->SetName(strName);
    pEntry->m_strName = strName;
    m_pDestList->RedrawTile(nItem);
    m_pDestList->viewport()->update();
    CompilationChanged();
}

void CLumarchDlg::RenameSourceItem(int nItem, const QString& strName)
{
    ListEntry* pEntry = m_pSourceList->GetEntry(nItem);
    if (!pEntry || pEntry->m_strPath.isEmpty())
        return;
    const QString strOld = pEntry->m_strPath;
    const SOURCE_RENAME result = RenameSourceFile(
        strOld, strName,
        [](const QString& strFrom, const QString& strTo)
        {
            return RunElevatedRename(ProgramFilePath(QStringLiteral("lumarch-rename-helper")),
                                     strFrom, strTo);
        });
    if (!result.bRenamed)
    {
        if (result.nMessageId != 0)
        {
            QString strText = os::LoadResString(result.nMessageId);
            if (!result.strArgument.isEmpty())
                strText.replace(QLatin1String("%s"), result.strArgument);
            CMsgDlg::ShowMessage(strText, CMsgDlg::BUTTONS_OK, CMsgDlg::ICON_WARNING, this);
        }
        return;
    }
    MediaCache::Instance().Rekey(strOld, result.strNewPath);
    pEntry->m_strName = strName;
    pEntry->m_strPath = result.strNewPath;
    m_pSourceList->RedrawTile(nItem);
    m_pSourceList->viewport()->update();
}

// ---- keeping the compilation

void CLumarchDlg::CompilationChanged()
{
    // Called after each edit of the tree: size first, then the bar and commands that depend on it,
    // then the save file. A compilation without new entries deletes the save, so the next start
    // has nothing to offer.
    RecomputeCompilationSize();
    UpdateCapacity(true);
    if (HasNewEntries(m_compilation.get()))
    {
        // An empty result means there is no data folder to write to; the save is then skipped
        // without a message.
        if (!os::CreateLumarchDataFolder().isEmpty())
            SaveCompilation(m_compilation.get(), CompilationSavePath());
    }
    else
    {
        ClearCompilationSave(CompilationSavePath());
    }
}

void CLumarchDlg::OfferCompilationRestore()
{
    std::unique_ptr<CFileNode> pSaved;
    switch (LoadCompilation(CompilationSavePath(), &pSaved))
    {
    case CompilationLoad::DAMAGED:
        CMsgDlg::ShowMessage(IDS_COMPILATION_SAVE_DAMAGED, CMsgDlg::BUTTONS_OK,
                             CMsgDlg::ICON_WARNING, this);
        return;
    case CompilationLoad::NONE:
        return;
    case CompilationLoad::RESTORED:
        break;
    }
    if (CMsgDlg::ShowMessage(IDS_RESTORE_COMPILATION, CMsgDlg::BUTTONS_OK_CANCEL,
                             CMsgDlg::ICON_QUESTION, this) != IDOK)
    {
        ClearCompilationSave(CompilationSavePath());
        return;
    }
    // The saved entries join the compilation beside whatever it holds; a name taken there
    // already keeps the entry that is there.
    FolderContents* pSavedContents = pSaved->GetFolder(false);
    FolderContents* pContents = m_compilation->GetFolder(true);
    INT nRemaining = 0;
    while (CFileNode* pChild =
               pSavedContents ? pSavedContents->m_children.RemoveHead(&nRemaining) : nullptr)
    {
        pChild->SetParent(m_compilation.get());
        CFileNode* pExisting = nullptr;
        if (pContents->InsertSorted(pChild, &pExisting, 1, 3) != 0 && nRemaining == 0)
            CFileNode::DeleteUnheld(pChild);
    }
    m_pDestFolder = m_compilation.get();
    StartDestFill();
    CompilationChanged();
}
