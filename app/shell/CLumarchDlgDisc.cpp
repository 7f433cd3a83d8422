// The main window's side of the writers and disc: the writer list and the capacity bar bound to
// the disc controller, what a media change or a disc read does to the panes, and adding to the
// compilation (the arrow button and files dropped from outside) on the transfer worker.

#include "CLumarchDlg.h"
#include "DriveTexts.h"

#include "brenix/Brenix.h"
#include "controls/CDlgLoadFiles.h"
#include "controls/CListCtrlEx1.h"
#include "controls/CMsgDlg.h"
#include "controls/ListEntry.h"
#include "controls/LoadingDlg.h"
#include "disc/CDiscCapBar.h"
#include "disc/CFileConflictDlg.h"
#include "disc/CInsertDisc.h"
#include "disc/DiscPaths.h"
#include "disc/WriterList.h"
#include "framework/AppMessages.h"
#include "framework/WindowMessages.h"
#include "media/CFileNode.h"
#include "media/CompilationTree.h"
#include "media/MediaScan.h"
#include "os/FindData.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QTimer>

#include <chrono>

namespace
{

// The checked items of a list level: a fully checked entry stands for itself, a partly checked
// folder for its checked entries.
void CollectChecked(const ListEntry* pEntry, std::vector<std::pair<QString, bool>>& items)
{
    // A timeline group is no path: its files are gathered apart.
    if (pEntry->m_nType == MEDIA_GROUP)
        return;
    if (pEntry->m_nCheck == CHECK_FULL)
    {
        if (!pEntry->HasChildren() || FolderHasMedia(pEntry->m_strPath))
            items.emplace_back(pEntry->m_strPath, pEntry->IsOnDisc());
        return;
    }
    if (pEntry->m_nCheck == CHECK_PARTLY)
        for (const ListEntry* pChild : pEntry->m_children)
            CollectChecked(pChild, items);
}

} // namespace

QString CLumarchDlg::DestPathText(CFileNode* pFolder) const
{
    return ::DestPathText(brenix::GetDriveLetter(m_pDisc->GetWriter()), pFolder);
}

bool CLumarchDlg::IsFromCurrentDisc(const CFileNode& entry) const
{
    return ::IsFromCurrentDisc(brenix::GetDriveLetter(m_pDisc->GetWriter()), entry);
}

void CLumarchDlg::BindDisc()
{
    CDiscController* pDisc = m_pDisc.get();
    pDisc->SetConflictAsker([this](const CONFLICT_QUESTION& question)
                            { return CONFLICT_ANSWER::Unpack(OnAskConflict(&question)); });
    connect(pDisc, &CDiscController::writerControlsEnabled, this,
            [this](bool bEnable)
            {
                EnableControl(IDC_EJECT, bEnable);
                EnableControl(IDC_WRITER_LIST, bEnable);
            });
    connect(pDisc, &CDiscController::loadingShown, this,
            [this](bool bShow)
            {
                if (m_pDestLoading)
                    m_pDestLoading->setVisible(bShow);
            });
    connect(pDisc, &CDiscController::treeChanged, this,
            [this]
            {
                ResetDestToRoot();
                StartDestFill();
            });
    connect(pDisc, &CDiscController::writerChanged, this,
            [this]
            {
                for (int i = 0; i < m_pSourceList->GetItemCount(); ++i)
                {
                    ListEntry* pEntry = m_pSourceList->GetEntry(i);
                    if (pEntry->IsOnDisc())
                    {
                        pEntry->m_nFlags &= ~LISTENTRY_ON_DISC;
                        m_pSourceList->RedrawTile(i);
                    }
                }
                DropDiscEntries();
            });
    connect(pDisc, &CDiscController::discChanged, this, [this] { DropDiscEntries(); });
    connect(pDisc, &CDiscController::busyChanged, this, [this] { ApplyEnabling(); });
    connect(pDisc, &CDiscController::readingChanged, this,
            [this](bool bReading)
            {
                EnableControl(IDC_EJECT, !bReading);
                EnableControl(IDC_WRITER_LIST, !bReading);
                ApplyEnabling();
            });
    connect(pDisc, &CDiscController::discRead, this, &CLumarchDlg::OnDiscRead);
    connect(pDisc, &CDiscController::marksChanged, this, &CLumarchDlg::OnMarksChanged);
    // A disc the library learnt (burned, read in, erased) changes what the source pane's
    // badges say: they are looked up again, once for a burst of changes.
    connect(pDisc, &CDiscController::libraryChanged, this,
            [this]
            {
                if (std::exchange(m_bBackupLookupDue, true))
                    return;
                QTimer::singleShot(300, this,
                                   [this]
                                   {
                                       m_bBackupLookupDue = false;
                                       if (!m_bClosing && !IsSourceFilling())
                                           StartBackupLookup();
                                   });
            });
}

void CLumarchDlg::InitDisc()
{
    m_pCapBar = new CDiscCapBar(this);
    m_pCapBar->setGeometry(ControlRect(IDC_CAPACITY_BAR));
    m_pCapBar->SetTextControl(m_pCapacityText);
    m_pCapBar->show();
    m_controls[IDC_CAPACITY_BAR] = m_pCapBar;
    m_pCapBar->setAccessibleName(os::LoadResString(IDS_CAPACITY));
    QObject::connect(m_pWriterCombo, qOverload<int>(&QComboBox::activated), this,
                     [this](int nItem) { OnWriterChosen(nItem); });

    EnumerateWriters();
    if (m_pDisc->HasWriter())
    {
        m_pDisc->ReadCapacity();
        SyncDiscFigures();
    }
    else
    {
        // The engine's drive scan leaves out the drives this user may not open, without a word:
        // with no writer to offer, the window names them and what helps, once it is up.
        const QString strText = DriveAccessText(
            m_driveAccessProbe ? m_driveAccessProbe() : os::InaccessibleOpticalDrives());
        if (!strText.isEmpty())
            QTimer::singleShot(0, this,
                               [this, strText] {
                                   CMsgDlg::ShowMessage(strText, CMsgDlg::BUTTONS_OK,
                                                        CMsgDlg::ICON_WARNING, this);
                               });
    }
    m_pDisc->StartMediaEvents();
    m_pDisc->StartDiscLoad();
}

void CLumarchDlg::EnumerateWriters()
{
    m_pWriterCombo->clear();
    const QIcon icon = QIcon::fromTheme(QStringLiteral("drive-optical"));
    for (const WRITER_ENTRY& entry : m_pDisc->EnumerateWriters())
        m_pWriterCombo->addItem(icon, entry.strText, entry.dev);
    if (m_pWriterCombo->count() > 0)
        m_pWriterCombo->setCurrentIndex(0);
}

void CLumarchDlg::SyncDiscFigures()
{
    // The editing code's figures follow the disc status.
    RecomputeCompilationSize();
    UpdateCapacity(true);
}

// Has to follow any removal of the disc's nodes: the open folder and the places in the history may
// be among them, and both would otherwise lead to nodes that are gone. The history restarts with
// the root as its single entry.
void CLumarchDlg::ResetDestToRoot()
{
    m_pDestFolder = m_compilation.get();
    m_destHistory = NavHistory();
    m_destHistory.Push(QString(), m_compilation.get());
    ApplyEnabling();
}

void CLumarchDlg::DropDiscEntries()
{
    // The last disc's entries go; the new ones stay.
    if (FolderContents* pContents = m_compilation->GetFolder(false))
        pContents->RemoveNodes(true);
    ResetDestToRoot();
    // The pane's tiles of the old disc stand for nodes just removed.
    StartDestFill();
}

void CLumarchDlg::OnWriterChosen(int nItem)
{
    if (m_pDisc->ChooseWriter(nItem))
        EnableControl(IDC_EJECT, true);
}

void CLumarchDlg::OnDiscRead(const DISC_LOAD_OUTCOME& outcome)
{
    SyncDiscFigures();
    // Otherwise the disc would just show nothing.
    if (outcome.nReadResult == brenix::BX_ERR_DISC_DAMAGED)
        CMsgDlg::ShowMessage(IDS_DISC_TREE_DAMAGED, CMsgDlg::BUTTONS_OK, CMsgDlg::ICON_WARNING,
                             this);
    if (!outcome.bJustBurned && !CompilationFits())
        CInsertDisc(m_pDisc->GetWriter(), CInsertDisc::MODE_NO_SPACE, this).DoModal();
    StartDestFill();
    if (outcome.marking)
        StartMarking(*outcome.marking);
}

void CLumarchDlg::StartMarking(MarkMode nMode)
{
    std::vector<MARK_ITEM> items;
    for (int i = 0; i < m_pSourceList->GetItemCount(); ++i)
    {
        const ListEntry* pEntry = m_pSourceList->GetEntry(i);
        items.push_back(MARK_ITEM{i, pEntry->m_strPath, pEntry->m_nType, pEntry->IsOnDisc()});
    }
    m_pDisc->StartMarking(std::move(items), nMode);
}

void CLumarchDlg::OnMarksChanged(const std::vector<MARK_ITEM>& items)
{
    for (const MARK_ITEM& item : items)
    {
        ListEntry* pEntry = item.nIndex < m_pSourceList->GetItemCount()
                                ? m_pSourceList->GetEntry(item.nIndex)
                                : nullptr;
        // The list may have been filled anew meanwhile: only the entry of that path counts.
        if (!pEntry || pEntry->m_strPath != item.strPath)
            continue;
        if (item.bMarked)
            pEntry->m_nFlags |= LISTENTRY_ON_DISC;
        else
            pEntry->m_nFlags &= ~LISTENTRY_ON_DISC;
        m_pSourceList->RedrawTile(item.nIndex);
    }
}

void CLumarchDlg::AddChecked(CFileNode* pTarget)
{
    std::vector<std::pair<QString, bool>> items;
    for (int i = 0; i < m_pSourceList->GetItemCount(); ++i)
        CollectChecked(m_pSourceList->GetEntry(i), items);
    std::vector<ADD_GROUP> groups = CheckedTimelineGroups();
    if (!pTarget)
        pTarget = m_pDestFolder ? m_pDestFolder : m_compilation.get();
    if (!items.empty() || !groups.empty())
        StartTransfer(std::move(items), std::move(groups), pTarget);
}

void CLumarchDlg::DropFiles(const QStringList& paths)
{
    const QString strDrive = brenix::GetDriveLetter(m_pDisc->GetWriter());
    std::vector<std::pair<QString, bool>> items;
    for (const QString& strPath : paths)
    {
        if (m_pDisc->HasWriter() && IsOnWriterDrive(strPath, strDrive, m_pDisc->GetWriterDevice()))
        {
            CMsgDlg::ShowMessage(
                os::LoadResString(IDS_FILE_ON_WRITER).replace(QLatin1String("%s"), strPath),
                CMsgDlg::BUTTONS_OK, CMsgDlg::ICON_WARNING, this);
            continue;
        }
        const INT nType = ClassifyPath(strPath);
        if (nType == MEDIA_PHOTO || nType == MEDIA_VIDEO || nType == MEDIA_FOLDER)
            items.emplace_back(strPath, false);
    }
    if (!items.empty())
        StartTransfer(std::move(items), {}, m_pDestFolder ? m_pDestFolder : m_compilation.get());
}

void CLumarchDlg::StartTransfer(std::vector<std::pair<QString, bool>> items,
                                std::vector<ADD_GROUP> groups, CFileNode* pTarget)
{
    if (m_hTransferWorker.IsRunning())
        return;
    m_pDisc->StopMarking();
    const DISC_STATUS& disc = m_pDisc->GetStatus();
    const bool bLoaded = disc.m_bDiscLoaded;
    const INT nFileSystem = disc.m_fileSystem;
    const DWORD dwUsed = disc.m_dwUsed;
    if (bLoaded)
    {
        brenix::LockUnit(m_pDisc->GetWriter(), true);
        EnableControl(IDC_EJECT, false);
        EnableControl(IDC_WRITER_LIST, false);
    }
    if (m_pLoadingDlg)
        m_pLoadingDlg->StartDelayed();
    m_bNewEntriesBeforeTransfer = HasNewEntries(m_compilation.get());
    m_hTransferWorker.Start(
        [this, items = std::move(items), groups = std::move(groups), pTarget, bLoaded, nFileSystem,
         dwUsed](const std::atomic_bool& bCancel)
        {
            CCompilationAdder adder(
                m_compilation.get(), m_pDisc->GetConflicts(),
                [this](const CONFLICT_QUESTION& question)
                {
                    return CONFLICT_ANSWER::Unpack(
                        SendMessage(this, WM_ASK_CONFLICT, 0, reinterpret_cast<LPARAM>(&question)));
                });
            adder.SetDisc(bLoaded, nFileSystem, dwUsed);
            adder.SetKeyCache(&m_keys);
            adder.SetCancel(&bCancel);
            // Counting the size walks the whole compilation: the bar gets it at most every 100 ms
            // (ticking a folder of many photos adds each on its own), and exactly at the end.
            auto lastSize = std::chrono::steady_clock::time_point();
            auto step = [&](int nResult)
            {
                const auto now = std::chrono::steady_clock::now();
                if (now - lastSize >= std::chrono::milliseconds(100))
                {
                    {
                        const std::lock_guard lock(m_csTransfer);
                        m_nTransferSize = adder.GetCompilationSize();
                    }
                    PostMessage(this, WM_TRANSFER_STEP);
                    lastSize = std::chrono::steady_clock::now();
                }
                return nResult != ADD_CANCELLED;
            };
            bool bGoOn = true;
            for (auto it = items.begin(); bGoOn && it != items.end(); ++it)
            {
                const auto& [strPath, bBurned] = *it;
                const QString strKey =
                    QFileInfo(strPath).isDir() ? QString() : m_keys.Get(strPath, &bCancel);
                bGoOn = step(adder.AddPath(strPath, pTarget, bBurned,
                                           strKey.isEmpty() ? nullptr : &strKey, nullptr));
            }
            for (auto it = groups.begin(); bGoOn && it != groups.end(); ++it)
                bGoOn = step(adder.AddGroup(*it, pTarget, nullptr));
            const std::lock_guard lock(m_csTransfer);
            m_unreadable = adder.GetUnreadable();
            m_nTransferSize = adder.GetCompilationSize();
            PostMessage(this, WM_TRANSFER_DONE);
        });
    ApplyEnabling();
}

void CLumarchDlg::OnTransferDone()
{
    m_hTransferWorker.Wait();
    QStringList unreadable;
    {
        const std::lock_guard lock(m_csTransfer);
        unreadable.swap(m_unreadable);
    }
    m_pDisc->GetConflicts().Clear();
    // Kept at once, as every change of the compilation is: a crash must not lose what was added.
    CompilationChanged();
    if (m_pDisc->GetStatus().m_bDiscLoaded)
    {
        brenix::LockUnit(m_pDisc->GetWriter(), false);
        EnableControl(IDC_EJECT, true);
        EnableControl(IDC_WRITER_LIST, true);
    }
    if (m_pLoadingDlg)
        m_pLoadingDlg->Stop();
    SyncDiscFigures();
    StartDestFill();
    PostMessage(this, WM_SELECTION_CHANGED, reinterpret_cast<WPARAM>(m_pSourceList));
    // A file whose content could not be read was left out: it is named, never added silently.
    for (const QString& strPath : unreadable)
        CMsgDlg::ShowMessage(
            os::LoadResString(IDS_SOURCE_NOT_FOUND).replace(QLatin1String("%s"), strPath),
            CMsgDlg::BUTTONS_OK, CMsgDlg::ICON_WARNING, this);
    if (!CompilationFits())
        CInsertDisc(m_pDisc->GetWriter(), CInsertDisc::MODE_NO_SPACE, this).DoModal();
}

LRESULT CLumarchDlg::OnAskConflict(const CONFLICT_QUESTION* pQuestion)
{
    if (m_pLoadingDlg)
        m_pLoadingDlg->Stop();
    // Over the dialog that is open (the restore's progress), else over the window.
    QWidget* pModal = QApplication::activeModalWidget();
    CFileConflictDlg dlg(pModal ? pModal : this, pQuestion->pNew, pQuestion->pExisting,
                         pQuestion->nMode, pQuestion->bAllowAll,
                         brenix::GetDriveLetter(m_pDisc->GetWriter()));
    if (pQuestion->bLocalTarget)
        dlg.SetLocalTarget();
    const CONFLICT_ANSWER answer = dlg.Ask();
    return answer.Pack();
}

CDiscRestore::Asker
CLumarchDlg::RestoreAsker(std::shared_ptr<const std::map<QString, os::FindData>> facts)
{
    const QString strDrive = brenix::GetDriveLetter(m_pDisc->GetWriter());
    return [this, facts = std::move(facts), strDrive](const QString& strLocalPath,
                                                      const QString& strDiscPath, bool* pbForAll)
    {
        // Both sides as entries of their own, so the dialog shows their names, folders, sizes
        // and dates.
        os::FindData fdDisc;
        if (const auto it = facts->find(strDiscPath); it != facts->end())
            fdDisc = it->second;
        fdDisc.cFileName = strDiscPath.section(QLatin1Char('/'), -1);
        CFileNode discFile(1, fdDisc, 0, strDrive + QLatin1Char(':') + strDiscPath, nullptr, 2,
                           true);
        os::FindData fdLocal;
        os::GetFindData(strLocalPath, fdLocal);
        fdLocal.cFileName = QFileInfo(strLocalPath).fileName();
        CFileNode localFile(1, fdLocal, 0, strLocalPath, nullptr, 2, false);
        CONFLICT_QUESTION question;
        question.nMode = CONFLICT_MODE_NAME;
        question.pNew = &discFile;
        question.pExisting = &localFile;
        question.bLocalTarget = true;
        const CONFLICT_ANSWER answer = CONFLICT_ANSWER::Unpack(
            SendMessage(this, WM_ASK_CONFLICT, 0, reinterpret_cast<LPARAM>(&question)));
        if (pbForAll)
            *pbForAll = answer.bForAll;
        switch (answer.nAnswer)
        {
        case CONFLICT_REPLACE:
            return RestoreConflict::Replace;
        case CONFLICT_DUPLICATE:
            return RestoreConflict::KeepBoth;
        case CONFLICT_SKIP:
            return RestoreConflict::Skip;
        default:
            return RestoreConflict::Cancel;
        }
    };
}

bool CLumarchDlg::OnDiscCommand(UINT nID)
{
    switch (nID)
    {
    case IDC_EJECT:
        m_pDisc->Eject();
        return true;
    case IDC_ADD_TO_ALBUM:
        AddChecked();
        return true;
    case IDC_DISC_MENU:
        ShowDiscMenu();
        return true;
    case ID_EDIT_CHECK_DISC:
        OnCheckDisc();
        return true;
    case ID_EDIT_RESTORE:
        OnRestore();
        return true;
    case ID_EDIT_DISC_LIBRARY:
        OnDiscLibrary();
        return true;
    default:
        return false;
    }
}

bool CLumarchDlg::DiscWindowProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    *pResult = 0;
    switch (message)
    {
    case WM_DEVICECHANGE:
        m_pDisc->OnDeviceChange(wParam, lParam);
        return true;
    case WM_ASK_CONFLICT:
        *pResult = OnAskConflict(reinterpret_cast<const CONFLICT_QUESTION*>(lParam));
        return true;
    case WM_TRANSFER_STEP:
    {
        const std::lock_guard lock(m_csTransfer);
        m_nCompilationSize = m_nTransferSize;
        if (m_pCapBar)
            m_pCapBar->SetFigures(CapacityFigures(
                m_pDisc->GetCapacity(), m_pDisc->GetStatus().m_dwUsed, m_nCompilationSize));
        return true;
    }
    case WM_TRANSFER_DONE:
        OnTransferDone();
        return true;
    case WM_DROP_FILES:
        if (wParam)
            DropFiles(*reinterpret_cast<const QStringList*>(wParam));
        return true;
    default:
        return false;
    }
}
