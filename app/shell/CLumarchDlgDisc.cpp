// The main window's writers and disc: the writer list, switching writers, media changes, the
// disc-load and marking workers, the capacity bar, and adding to the compilation (the arrow
// button and files dropped from outside) on the transfer worker.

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
#include "os/DeviceEvents.h"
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

// What the disc-load worker asks of the window: posted, the conflict question sent.
class CWindowDiscHost : public IDiscLoadHost
{
public:
    explicit CWindowDiscHost(QObject* hWnd) : m_hWnd(hWnd) {}
    void EnableWriterControls(bool bEnable) override
    {
        PostMessage(m_hWnd, WM_DISC_CONTROLS, bEnable ? 1 : 0);
    }
    void ShowLoading(bool bShow) override { PostMessage(m_hWnd, WM_DISC_LOADING, bShow ? 1 : 0); }
    void KeyProgress(ULONGLONG, ULONGLONG) override {}
    CONFLICT_ANSWER AskConflict(const CONFLICT_QUESTION& question) override
    {
        return Unpack(SendMessage(m_hWnd, WM_ASK_CONFLICT, 0, reinterpret_cast<LPARAM>(&question)));
    }
    void ChangeCompilation(const std::function<void()>& fnChange) override
    {
        SendMessage(m_hWnd, WM_DISC_TREE, 0, reinterpret_cast<LPARAM>(&fnChange));
    }
    static CONFLICT_ANSWER Unpack(LRESULT lResult)
    {
        return CONFLICT_ANSWER{static_cast<int>(lResult & 0xFF), (lResult & 0x100) != 0};
    }

private:
    QObject* m_hWnd;
};

void MediaEvent(void* pContext, brenix::BX_DEVICE_TYPE dev, bool bArrival)
{
    static_cast<os::DeviceEvents*>(pContext)->Raise(brenix::GetDriveLetter(dev), bArrival);
}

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
    return ::DestPathText(brenix::GetDriveLetter(m_disc.m_writer), pFolder);
}

bool CLumarchDlg::IsFromCurrentDisc(const CFileNode& entry) const
{
    return ::IsFromCurrentDisc(brenix::GetDriveLetter(m_disc.m_writer), entry);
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
    if (m_nWriterItem >= 0)
    {
        m_disc.m_dwCapacity = brenix::GetTotalDiscCapacity(m_disc.m_writer);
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
                               [this, strText]
                               { CMsgDlg::ShowMessage(strText, 0, CMsgDlg::ICON_WARNING, this); });
    }
    // Media events: the emulated trays through the engine, real drives through udev or, where
    // no udev daemon runs, the engine's poll of their media.
    m_pDeviceEvents = std::make_unique<os::DeviceEvents>(
        [this](bool bArrival, const os::DEV_BROADCAST_VOLUME* pRecord)
        {
            PostMessage(this, WM_DEVICECHANGE,
                        bArrival ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE,
                        reinterpret_cast<LPARAM>(pRecord));
        });
    brenix::SetMediaEventCallback(&MediaEvent, m_pDeviceEvents.get());
    QStringList realDrives;
    for (int i = 0; i < m_pWriterCombo->count(); ++i)
    {
        const auto dev = static_cast<brenix::BX_DEVICE_TYPE>(m_pWriterCombo->itemData(i).toInt());
        if (!WriterDeviceNode(dev).isEmpty())
            realDrives << brenix::GetDriveLetter(dev);
    }
    if (!realDrives.isEmpty() && !m_pDeviceEvents->StartMonitor(realDrives))
        m_pDeviceEvents->StartPolling(
            realDrives,
            [](const QString& strDrive)
            {
                for (int i = 0; i < brenix::GetDeviceCount(); ++i)
                {
                    const brenix::BX_DEVICE_TYPE dev = brenix::GetDevice(i);
                    if (brenix::GetDriveLetter(dev) != strDrive)
                        continue;
                    if (brenix::TestUnitReady(dev) == brenix::BX_NOT_READY)
                        return -1;
                    return brenix::IsDiscPresent(dev) ? 1 : 0;
                }
                return -1;
            });
    if (m_nWriterItem >= 0)
        StartDiscLoad();
}

void CLumarchDlg::StopDiscWorkers()
{
    if (m_pDeviceEvents)
    {
        brenix::SetMediaEventCallback(nullptr, nullptr);
        m_pDeviceEvents->Stop();
    }
    m_hDiscLoadWorker.Stop();
    m_hDiscMarkWorker.Stop();
}

void CLumarchDlg::EnumerateWriters()
{
    m_pWriterCombo->clear();
    const QIcon icon = QIcon::fromTheme(QStringLiteral("drive-optical"));
    for (const WRITER_ENTRY& entry : EnumerateWriterEntries())
        m_pWriterCombo->addItem(icon, entry.strText, entry.dev);
    if (m_pWriterCombo->count() == 0)
        return;
    m_pWriterCombo->setCurrentIndex(0);
    m_nWriterItem = 0;
    m_disc.m_writer = static_cast<brenix::BX_DEVICE_TYPE>(m_pWriterCombo->itemData(0).toInt());
    m_strWriterDevice = WriterDeviceNode(m_disc.m_writer);
    m_strWriterDrive = brenix::GetDriveLetter(m_disc.m_writer) + QLatin1Char(':');
}

void CLumarchDlg::SyncDiscFigures()
{
    // The editing code's figures follow the disc status.
    m_nDiscCapacity = m_disc.m_dwCapacity ? m_disc.m_dwCapacity : kDefaultDiscCapacity;
    m_nUsedOnDisc = m_disc.m_dwUsed;
    m_nFileSystemType = m_disc.m_fileSystem;
    m_bDiscLoaded = m_disc.m_bDiscLoaded;
    RecomputeCompilationSize();
    UpdateCapacity(true);
}

void CLumarchDlg::ResetDestToRoot()
{
    m_pDestFolder = m_compilation.get();
    m_destHistory = NavHistory();
    m_destHistory.Push(QString(), m_compilation.get());
    ApplyEnabling();
}

void CLumarchDlg::OnWriterChosen(int nItem)
{
    if (nItem < 0 || nItem == m_nWriterItem)
        return;
    m_nWriterItem = nItem;
    const auto dev = static_cast<brenix::BX_DEVICE_TYPE>(m_pWriterCombo->itemData(nItem).toInt());
    if (dev == m_disc.m_writer)
        return;
    m_hDiscLoadWorker.Stop();
    m_hDiscMarkWorker.Stop();
    m_disc.m_writer = dev;
    m_strWriterDevice = WriterDeviceNode(dev);
    m_strWriterDrive = brenix::GetDriveLetter(dev) + QLatin1Char(':');
    m_disc.m_bDiscUnreadable = false;
    m_disc.m_bDiscLoaded = false;
    m_conflicts.Clear();
    for (int i = 0; i < m_pSourceList->GetItemCount(); ++i)
    {
        ListEntry* pEntry = m_pSourceList->GetEntry(i);
        if (pEntry->IsOnDisc())
        {
            pEntry->m_nFlags &= ~LISTENTRY_ON_DISC;
            m_pSourceList->RedrawTile(i);
        }
    }
    if (FolderContents* pContents = m_compilation->GetFolder(false))
        pContents->RemoveNodes(true);
    ResetDestToRoot();
    // The pane's tiles of the old disc stand for nodes just removed.
    StartDestFill();
    StartDiscLoad();
    EnableControl(IDC_EJECT, true);
}

void CLumarchDlg::OnDeviceChange(WPARAM wParam, LPARAM lParam)
{
    if (!IsWriterMediaEvent(wParam, lParam, brenix::GetDriveLetter(m_disc.m_writer),
                            m_disc.m_nBurnState))
        return;
    // A removal ejects, so the tray is open for the next disc. An emulated tray toggles on every
    // use and is open already: ejecting it again would put the disc straight back.
    if (wParam == DBT_DEVICEREMOVECOMPLETE && !brenix::IsEmulatedWriter(m_disc.m_writer))
        brenix::OpenTray(m_disc.m_writer, true);
    // A check or restore has the disc: it is read in again once they end.
    if (m_bDiscReading)
    {
        m_bMediaChanged = true;
        return;
    }
    OnWriterMediaChanged();
}

void CLumarchDlg::OnWriterMediaChanged()
{
    m_hDiscLoadWorker.Stop();
    m_hDiscMarkWorker.Stop();
    m_disc.m_bDiscUnreadable = false;
    m_disc.m_bDiscLoaded = false;
    m_conflicts.Clear();
    // The last disc's entries go; the new ones stay.
    if (FolderContents* pContents = m_compilation->GetFolder(false))
        pContents->RemoveNodes(true);
    m_disc.m_fileSystem = morvane::ZEL_FS_ISO_JOLIET_RR;
    m_disc.m_nDiscValue = -1;
    m_disc.m_strDiscLabel.clear();
    ResetDestToRoot();
    StartDestFill();
    StartDiscLoad();
}

void CLumarchDlg::StartDiscLoad()
{
    if (m_hDiscLoadWorker.IsRunning() || m_nWriterItem < 0)
        return;
    m_hDiscMarkWorker.Stop();
    // The run works on its own copy of the disc status: the window goes on reading m_disc, which
    // takes the run's figures only from its done message.
    const WPARAM nRun = ++m_nDiscLoadRun;
    m_hDiscLoadWorker.Start(
        [this, status = m_disc, nRun](const std::atomic_bool& bCancel) mutable
        {
            CWindowDiscHost host(this);
            CDiscLoad load(status, m_compilation.get(), m_conflicts, host);
            const DISC_LOAD_OUTCOME outcome = load.Run(bCancel);
            {
                const std::lock_guard lock(m_csDisc);
                m_discOutcome = outcome;
                m_discRead = status;
            }
            PostMessage(this, WM_DISC_LOAD_DONE, nRun);
        });
    // Burn waits for the disc's content.
    ApplyEnabling();
}

void CLumarchDlg::OnDiscLoadDone(WPARAM nRun)
{
    // A later run has started since: its own message follows.
    if (nRun != m_nDiscLoadRun)
        return;
    // The worker has posted its last word: once it has ended, the disc's commands are free.
    m_hDiscLoadWorker.Wait();
    ApplyEnabling();
    DISC_LOAD_OUTCOME outcome;
    DISC_STATUS status;
    {
        const std::lock_guard lock(m_csDisc);
        outcome = m_discOutcome;
        status = m_discRead;
    }
    if (!outcome.bRan)
        return;
    // The burn state stays the burn command's; the run only takes over a burn that has ended.
    const int nBurnState = outcome.bJustBurned ? 0 : m_disc.m_nBurnState.load();
    m_disc = status;
    m_disc.m_nBurnState = nBurnState;
    SyncDiscFigures();
    // Otherwise the disc would just show nothing.
    if (outcome.nReadResult == brenix::BX_ERR_DISC_DAMAGED)
        CMsgDlg::ShowMessage(IDS_DISC_TREE_DAMAGED, 0, CMsgDlg::ICON_WARNING, this);
    if (!outcome.bJustBurned && !CompilationFits())
        CInsertDisc(m_disc.m_writer, CInsertDisc::MODE_NO_SPACE, this).DoModal();
    StartDestFill();
    if (outcome.nMarking >= 0)
        StartMarking(static_cast<MarkMode>(outcome.nMarking));
}

void CLumarchDlg::StartMarking(MarkMode nMode)
{
    m_hDiscMarkWorker.Stop();
    std::vector<MARK_ITEM> items;
    for (int i = 0; i < m_pSourceList->GetItemCount(); ++i)
    {
        const ListEntry* pEntry = m_pSourceList->GetEntry(i);
        items.push_back(MARK_ITEM{i, pEntry->m_strPath, pEntry->m_nType, pEntry->IsOnDisc()});
    }
    const int nGeneration = ++m_nMarkGeneration;
    // The tree is the window's: Remove frees its nodes while the worker runs.
    m_hDiscMarkWorker.Start(
        [this, items = std::move(items), compilation = CompilationKeys(m_compilation.get()), nMode,
         nGeneration](const std::atomic_bool& bCancel)
        {
            MarkSourceItems(items, compilation, nMode, m_keys, bCancel,
                            [&](const MARK_ITEM& item)
                            {
                                {
                                    const std::lock_guard lock(m_csDisc);
                                    m_markChanges.emplace_back(nGeneration, item);
                                }
                                PostMessage(this, WM_DISC_MARKS);
                            });
        });
}

void CLumarchDlg::OnMarksChanged()
{
    std::vector<std::pair<int, MARK_ITEM>> changes;
    {
        const std::lock_guard lock(m_csDisc);
        changes.swap(m_markChanges);
    }
    for (const auto& [nGeneration, item] : changes)
    {
        ListEntry* pEntry =
            nGeneration == m_nMarkGeneration && item.nIndex < m_pSourceList->GetItemCount()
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
    const QString strDrive = brenix::GetDriveLetter(m_disc.m_writer);
    std::vector<std::pair<QString, bool>> items;
    for (const QString& strPath : paths)
    {
        if (m_nWriterItem >= 0 && IsOnWriterDrive(strPath, strDrive, m_strWriterDevice))
        {
            CMsgDlg::ShowMessage(
                os::LoadResString(IDS_FILE_ON_WRITER).replace(QLatin1String("%s"), strPath), 0,
                CMsgDlg::ICON_WARNING, this);
            continue;
        }
        const INT nType = ClassifyPath(strPath);
        if (nType == 1 || nType == 2 || nType == 4)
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
    m_hDiscMarkWorker.Stop();
    const bool bLoaded = m_disc.m_bDiscLoaded;
    const INT nFileSystem = m_disc.m_fileSystem;
    const DWORD dwUsed = m_disc.m_dwUsed;
    if (bLoaded)
    {
        brenix::LockUnit(m_disc.m_writer, true);
        EnableControl(IDC_EJECT, false);
        EnableControl(IDC_WRITER_LIST, false);
    }
    if (m_pLoadingDlg)
        m_pLoadingDlg->StartDelayed();
    m_hTransferWorker.Start(
        [this, items = std::move(items), groups = std::move(groups), pTarget, bLoaded, nFileSystem,
         dwUsed](const std::atomic_bool& bCancel)
        {
            CCompilationAdder adder(
                m_compilation.get(), m_conflicts,
                [this](const CONFLICT_QUESTION& question)
                {
                    return CWindowDiscHost::Unpack(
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
                        const std::lock_guard lock(m_csDisc);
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
            const std::lock_guard lock(m_csDisc);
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
        const std::lock_guard lock(m_csDisc);
        unreadable.swap(m_unreadable);
    }
    m_conflicts.Clear();
    // Kept at once, as every change of the compilation is: a crash must not lose what was added.
    CompilationChanged();
    if (m_disc.m_bDiscLoaded)
    {
        brenix::LockUnit(m_disc.m_writer, false);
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
            os::LoadResString(IDS_SOURCE_NOT_FOUND).replace(QLatin1String("%s"), strPath), 0,
            CMsgDlg::ICON_WARNING, this);
    if (!CompilationFits())
        CInsertDisc(m_disc.m_writer, CInsertDisc::MODE_NO_SPACE, this).DoModal();
}

LRESULT CLumarchDlg::OnAskConflict(const CONFLICT_QUESTION* pQuestion)
{
    if (m_pLoadingDlg)
        m_pLoadingDlg->Stop();
    // Over the dialog that is open (the restore's progress), else over the window.
    QWidget* pModal = QApplication::activeModalWidget();
    CFileConflictDlg dlg(pModal ? pModal : this, pQuestion->pNew, pQuestion->pExisting,
                         pQuestion->nMode, pQuestion->bAllowAll,
                         brenix::GetDriveLetter(m_disc.m_writer));
    if (pQuestion->bLocalTarget)
        dlg.SetLocalTarget();
    const CONFLICT_ANSWER answer = dlg.Ask();
    return (answer.nAnswer & 0xFF) | (answer.bForAll ? 0x100 : 0);
}

CDiscRestore::Asker
CLumarchDlg::RestoreAsker(std::shared_ptr<const std::map<QString, os::FindData>> facts)
{
    const QString strDrive = brenix::GetDriveLetter(m_disc.m_writer);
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
        const CONFLICT_ANSWER answer = CWindowDiscHost::Unpack(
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
        if (m_nWriterItem >= 0)
            brenix::OpenTray(m_disc.m_writer, true);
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
        OnDeviceChange(wParam, lParam);
        return true;
    case WM_DISC_LOAD_DONE:
        OnDiscLoadDone(wParam);
        return true;
    case WM_DISC_CONTROLS:
        EnableControl(IDC_EJECT, wParam != 0);
        EnableControl(IDC_WRITER_LIST, wParam != 0);
        return true;
    case WM_DISC_LOADING:
        if (m_pDestLoading)
            m_pDestLoading->setVisible(wParam != 0);
        return true;
    case WM_DISC_MARKS:
        OnMarksChanged();
        return true;
    case WM_ASK_CONFLICT:
        *pResult = OnAskConflict(reinterpret_cast<const CONFLICT_QUESTION*>(lParam));
        return true;
    case WM_DISC_TREE:
        // The window reads the compilation tree at any time: the disc-load worker's changes of
        // it are made here. A change may take entries out (those of a disc just burned) or put
        // the disc's own in: the destination starts again from the root at once, so that
        // neither the folder it shows, its history nor its tiles stand for a node that went.
        (*reinterpret_cast<const std::function<void()>*>(lParam))();
        ResetDestToRoot();
        StartDestFill();
        return true;
    case WM_TRANSFER_STEP:
    {
        const std::lock_guard lock(m_csDisc);
        m_nCompilationSize = m_nTransferSize;
        if (m_pCapBar)
            m_pCapBar->SetFigures(
                CapacityFigures(m_nDiscCapacity, m_nUsedOnDisc, m_nCompilationSize));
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
