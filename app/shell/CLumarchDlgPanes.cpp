// The main window's panes: enabling, view switches, Edit and context menus, the keyboard, filling
// both panes (records listed in slices, tiles made by the lists' workers through PaneTiles) and
// sorting the report view.

#include "CLumarchDlg.h"

#include "MainWindowEnabling.h"
#include "MainWindowKeys.h"
#include "DriveTexts.h"
#include "SourceCollect.h"
#include "controls/CDlgLoadFilesDes.h"
#include "controls/CDlgLoadFilesSrc.h"
#include "controls/CListCtrlEx1.h"
#include "controls/CPathNavBar.h"
#include "controls/ProgramValues.h"
#include "controls/CPngButtonSwitch.h"
#include "controls/ListMessages.h"
#include "framework/AppMessages.h"
#include "framework/WindowMessages.h"
#include "media/CFileNode.h"
#include "media/CompilationTree.h"
#include "media/MediaCache.h"
#include "media/MediaScan.h"
#include "framework/Shell.h"
#include "os/Drives.h"
#include "os/FileTime.h"
#include "media/TimelineDate.h"
#include "media/TimelineKeys.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"

#include "CMenuEx.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <array>

MAIN_WINDOW_STATE CLumarchDlg::GatherState() const
{
    MAIN_WINDOW_STATE state;
    state.nSourceMode = m_nSourceMode;
    state.bMyComputer = m_bMyComputer;
    state.bFolderCanBack = m_sourceHistory.CanBack();
    state.bFolderCanForward = m_sourceHistory.CanForward();
    state.bTimelineCanBack = m_timelineHistory.CanBack();
    state.bTimelineCanForward = m_timelineHistory.CanForward();
    state.bSourceRecord = !m_bMyComputer;
    state.bSourceChecked = m_bSourceChecked;
    state.bSourceHasItems = m_pSourceList && m_pSourceList->GetItemCount() > 0;
    state.bSourceFilling = IsSourceFilling();
    state.bDestCanBack = m_destHistory.CanBack();
    state.bDestCanForward = m_destHistory.CanForward();
    state.bDestHasParent = m_pDestFolder && m_pDestFolder->GetParent();
    // While a transfer adds to the compilation its worker has the tree: the figure is the one
    // taken before it began.
    state.bDestHasNewEntries = m_hTransferWorker.IsRunning() ? m_bNewEntriesBeforeTransfer
                                                             : HasNewEntries(m_compilation.get());
    state.bDiscCheckable = CanCheckDisc();
    state.bDiscReading = m_pDisc->IsReading();
    state.bDiscLoading = m_pDisc->IsLoading();
    state.bDestFits = CompilationFits();
    state.bHaveWriter = m_pDisc->HasWriter();
    state.bTransferRunning = m_hTransferWorker.IsRunning();
    return state;
}

// Does nothing when the id has no control or the state already fits, which makes repeated calls
// from ApplyEnabling cheap.
void CLumarchDlg::EnableControl(UINT nId, bool bEnable)
{
    QWidget* pWidget = GetDlgItem(nId);
    if (!pWidget || pWidget->isEnabled() == bEnable)
        return;
    // Read before disabling, because a disabled widget cannot keep the focus and the answer would
    // be lost.
    const bool bHadFocus = pWidget->hasFocus();
    pWidget->setEnabled(bEnable);
    // A button that loses its enabling hands the focus to the view menu.
    if (!bEnable && bHadFocus)
    {
        if (QWidget* pView = GetDlgItem(IDC_SOURCE_VIEW))
            pView->setFocus();
    }
}

// Computes every button from a fresh snapshot, so call it after changing the mode, a history or a
// fill, not before. Until the controls are registered there is nothing to apply.
void CLumarchDlg::ApplyEnabling()
{
    if (m_controls.empty())
        return;
    for (const BUTTON_ENABLING& e : ComputeEnabling(GatherState()))
        EnableControl(e.nId, e.bEnabled);
}

// For the source list, looks again whether any entry is checked, stopping at the first one, and
// caches the answer for GatherState and the Edit menu. For another list it only refreshes the
// buttons.
void CLumarchDlg::OnSelectionChanged(QObject* pList)
{
    if (pList == m_pSourceList && m_pSourceList)
    {
        bool bChecked = false;
        for (int i = 0; i < m_pSourceList->GetItemCount() && !bChecked; ++i)
        {
            const ListEntry* pEntry = m_pSourceList->GetEntry(i);
            bChecked = pEntry && pEntry->m_nCheck != CHECK_NONE;
        }
        m_bSourceChecked = bChecked;
    }
    ApplyEnabling();
}

// First half of a view switch: it sets the two buttons, asks running fills to stop and posts the
// rest to OnSwitchView. Pane 0 is the source here and in the fill methods, but ShowEditMenu,
// SelectAll and m_nActivePane use 1 for the source.
void CLumarchDlg::OnViewButton(int nPane, int nView)
{
    CListCtrlEx1* pList = nPane == 0 ? m_pSourceList : m_pDestList;
    if (m_hTransferWorker.IsRunning() || !pList || pList->GetView() == nView)
        return;
    const UINT nThumb = nPane == 0 ? IDC_SOURCE_THUMBNAILS : IDC_DEST_THUMBNAILS;
    const UINT nReport = nPane == 0 ? IDC_SOURCE_REPORT : IDC_DEST_REPORT;
    static_cast<CPngButtonSwitch*>(GetDlgItem(nThumb))->m_bOn =
        nView == CListCtrlEx1::VIEW_THUMBNAIL;
    static_cast<CPngButtonSwitch*>(GetDlgItem(nReport))->m_bOn = nView == CListCtrlEx1::VIEW_REPORT;
    GetDlgItem(nThumb)->update();
    GetDlgItem(nReport)->update();
    if (nPane == 0)
    {
        // Only a request, so the click does not wait for the workers. The start of the next fill
        // stops them properly.
        m_hSourceWorker.RequestCancel();
        m_sourceFill.RequestCancel();
    }
    else
    {
        m_destFill.RequestCancel();
    }
    // The posted value is 1 for the report and 0 for thumbnails, not the VIEW constant itself;
    // OnSwitchView tests it against zero.
    PostMessage(this, nPane == 0 ? WM_SOURCE_VIEW : WM_DEST_VIEW,
                nView == CListCtrlEx1::VIEW_REPORT ? 1 : 0);
}

// Second half of the switch. The entries are listed again in the new view; for the source, false
// reuses the items already collected instead of reading the folder.
void CLumarchDlg::OnSwitchView(int nPane, int nView)
{
    CListCtrlEx1* pList = nPane == 0 ? m_pSourceList : m_pDestList;
    pList->SetView(nView != 0 ? CListCtrlEx1::VIEW_REPORT : CListCtrlEx1::VIEW_THUMBNAIL);
    if (nPane == 0)
        StartSourceFill(false);
    else
        StartDestFill();
}

void CLumarchDlg::ShowEditMenu(int nPane)
{
    CMenuEx menu(this);
    if (!menu.LoadMenuEx(IDR_MENU_EDIT))
        return;
    m_nActivePane = nPane;
    if (nPane == 1)
    {
        menu.EnableMenuItem(ID_EDIT_DESELECT_ALL, m_bSourceChecked ? MF_ENABLED : MF_GRAYED);
        // Removal is the compilation's.
        for (QAction* pAction : menu.actions())
        {
            if (CMenuEx::GetCommandId(pAction) == ID_EDIT_REMOVE)
                menu.removeAction(pAction);
        }
    }
    else
    {
        bool bChecked = false;
        for (int i = 0; i < m_pDestList->GetItemCount() && !bChecked; ++i)
            bChecked = m_pDestList->GetEntry(i)->m_nCheck != CHECK_NONE;
        const bool bNew = HasNewEntries(m_compilation.get());
        menu.EnableMenuItem(ID_EDIT_DESELECT_ALL, bChecked ? MF_ENABLED : MF_GRAYED);
        menu.EnableMenuItem(ID_EDIT_REMOVE, bNew && bChecked ? MF_ENABLED : MF_GRAYED);
    }
    QWidget* pButton = GetDlgItem(nPane == 1 ? IDC_SOURCE_EDIT : IDC_DEST_EDIT);
    const QPoint pt = pButton->mapToGlobal(QPoint(0, pButton->height()));
    const UINT nCommand = menu.TrackPopupMenu(0, pt.x(), pt.y(), this);
    if (nCommand != 0)
    {
        m_bRemoveSelected = false;
        PostCommand(this, nCommand, 0);
    }
}

void CLumarchDlg::SelectAll(int nPane)
{
    CListCtrlEx1* pList = nPane == 1 ? m_pSourceList : m_pDestList;
    m_nActivePane = nPane;
    if (!pList)
        return;
    // The two views select differently: thumbnails get their check marks set, and entries without
    // a check box are skipped, while the report selects its rows and leaves the marks alone.
    if (pList->GetView() == CListCtrlEx1::VIEW_THUMBNAIL)
    {
        for (int i = 0; i < pList->GetItemCount(); ++i)
        {
            if (pList->HasCheckBox(*pList->GetEntry(i)))
                pList->SetCheckState(i, CHECK_FULL);
        }
        return;
    }
    std::vector<int> all(static_cast<size_t>(pList->GetItemCount()));
    for (int i = 0; i < pList->GetItemCount(); ++i)
        all[static_cast<size_t>(i)] = i;
    pList->SetSelection(all);
}

// Handles double clicks only, and a negative item, a click beside the entries, is dropped. The
// source list opens the entry in the pane. A destination file is opened from its source path, so
// one without such a path does nothing.
void CLumarchDlg::OnListNotify(UINT nCtrlId, const void* pNotify)
{
    const auto* pItem = static_cast<const NMITEMACTIVATE*>(pNotify);
    if (!pItem || pItem->code != NM_DBLCLK || pItem->iItem < 0)
        return;
    if (nCtrlId == IDC_SOURCE_LIST)
    {
        OnSourceItemOpened(pItem->iItem);
        return;
    }
    const ListEntry* pEntry = m_pDestList->GetEntry(pItem->iItem);
    CFileNode* pNode = DestNodeOf(pEntry);
    if (pNode && pNode->IsDirectory())
        OnDestOpenFolder(pNode);
    else if (pNode && !pNode->GetSourcePath().isEmpty())
        ShellOpen(pNode->GetSourcePath());
}

void CLumarchDlg::OnContextMenu(CListCtrlEx1* pList, const QPoint& ptGlobal)
{
    const QPoint pt = pList->viewport()->mapFromGlobal(ptGlobal);
    const int nItem = pList->HitTest(pt);
    CMenuEx menu(this);
    bool bRemoveMenu = false;
    if (pList == m_pDestList && nItem < 0)
    {
        // The empty area: a new album, and the disc menu.
        menu.LoadMenuEx(IDR_MENU_ALBUM);
        AppendDiscItems(menu);
    }
    else if (pList == m_pDestList)
    {
        // The clicked item becomes the selection unless it is part of it. An entry of the disc
        // offers the disc menu (restoring the selection among it), a new entry its removal.
        const std::vector<int> selected = pList->GetView() == CListCtrlEx1::VIEW_REPORT
                                              ? pList->GetReportSelection()
                                              : pList->GetSelection();
        if (std::find(selected.begin(), selected.end(), nItem) == selected.end())
            pList->SetSelection({nItem});
        if (m_pDestList->GetEntry(nItem)->IsOnDisc())
        {
            if (!menu.LoadMenuEx(IDR_MENU_DISC))
                return;
            EnableDiscItems(menu);
        }
        else
        {
            if (!menu.LoadMenuEx(IDR_MENU_EDIT))
                return;
            for (QAction* pAction : menu.actions())
            {
                if (CMenuEx::GetCommandId(pAction) != ID_EDIT_REMOVE)
                    menu.removeAction(pAction);
            }
            bRemoveMenu = true;
        }
    }
    else if (pList == m_pSourceList && nItem < 0 && m_nSourceMode == 0)
    {
        menu.LoadMenuEx(IDR_MENU_SOURCE);
    }
    else
    {
        return;
    }
    const UINT nCommand = menu.TrackPopupMenu(0, ptGlobal.x(), ptGlobal.y(), this);
    if (nCommand == 0)
        return;
    if (bRemoveMenu)
    {
        m_nActivePane = 0;
        m_bRemoveSelected = true;
    }
    PostCommand(this, nCommand, 0);
}

void CLumarchDlg::OnKeyAction(int nAction, QWidget* pFocus)
{
    switch (static_cast<KeyAction>(nAction))
    {
    case KeyAction::POST_OPEN:
        PostCommand(this, IDC_SOURCE_OPEN);
        break;
    case KeyAction::POST_BUTTON:
        // The action carries no id, so the focused button is looked up among the controls and its
        // own command is posted, as a click would do.
        for (const auto& [nId, pWidget] : m_controls)
        {
            if (pWidget == pFocus)
                PostCommand(this, nId);
        }
        break;
    case KeyAction::HELP:
        PostCommand(this, ID_HELP_TOPICS, 0);
        break;
    case KeyAction::REFRESH_SOURCE:
        StartSourceFill(true);
        break;
    case KeyAction::REFRESH_DEST:
        StartDestFill();
        break;
    // Prepares the same state as the context menu of a new entry: destination pane, selected
    // entries instead of checked ones.
    case KeyAction::REMOVE_DEST:
        m_nActivePane = 0;
        m_bRemoveSelected = true;
        PostCommand(this, ID_EDIT_REMOVE, 0);
        break;
    case KeyAction::SELECT_ALL_SOURCE:
        SelectAll(1);
        break;
    case KeyAction::SELECT_ALL_DEST:
        SelectAll(0);
        break;
    default:
        break;
    }
}

bool CLumarchDlg::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    const QEvent::Type nType = pEvent->type();
    if (m_pPathCombo && pWatched == m_pPathCombo->lineEdit() &&
        (nType == QEvent::FocusIn || nType == QEvent::FocusOut))
    {
        const bool bIn = nType == QEvent::FocusIn;
        // A popup of the combo itself takes the focus for a moment: not a leave.
        if (bIn || m_pPathCombo->view()->isVisible() == false)
            OnComboEditFocus(bIn);
        return false;
    }
    if (nType == QEvent::ContextMenu)
    {
        auto* pMenuEvent = static_cast<QContextMenuEvent*>(pEvent);
        for (CListCtrlEx1* pList : {m_pSourceList, m_pDestList})
        {
            if (pList && (pWatched == pList || pWatched == pList->viewport()))
            {
                OnContextMenu(pList, pMenuEvent->globalPos());
                return true;
            }
        }
    }
    if (nType != QEvent::KeyPress && nType != QEvent::ShortcutOverride)
        return QDialog::eventFilter(pWatched, pEvent);
    auto* pKey = static_cast<QKeyEvent*>(pEvent);
    QWidget* pFocus = qobject_cast<QWidget*>(pWatched);
    KeyFocus nFocus = KeyFocus::OTHER;
    UINT nFocusId = 0;
    // The editable combo takes the keys itself while it has the focus and passes them on to its
    // edit field: both are the path's edit field here.
    if (m_pPathCombo && (pWatched == m_pPathCombo || pWatched == m_pPathCombo->lineEdit()))
        nFocus = KeyFocus::COMBO_EDIT;
    else if (pWatched == m_pSourceList || (m_pSourceList && pWatched == m_pSourceList->viewport()))
        nFocus = KeyFocus::SOURCE_LIST;
    else if (pWatched == m_pDestList || (m_pDestList && pWatched == m_pDestList->viewport()))
        nFocus = KeyFocus::DEST_LIST;
    else if (qobject_cast<QAbstractButton*>(pWatched))
    {
        nFocus = KeyFocus::BUTTON;
        for (const auto& [nId, pWidget] : m_controls)
        {
            if (pWidget == pWatched)
                nFocusId = nId;
        }
    }
    const KeyAction nAction =
        MainWindowKeyAction(pKey->key(), pKey->modifiers(), nFocus, nFocusId, m_nSourceMode);
    if (nAction == KeyAction::PASS)
        return QDialog::eventFilter(pWatched, pEvent);
    // Claim the key before any shortcut, then act once on the press.
    pEvent->accept();
    if (nType == QEvent::KeyPress)
        OnKeyAction(static_cast<int>(nAction), pFocus);
    return true;
}

// The names of the entries listed so far; equal names collapse into one. m_shown grows while a
// fill runs, so during a fill the set is incomplete.
QSet<QString> CLumarchDlg::SourceNames() const
{
    QSet<QString> names;
    for (const MediaItem* pItem : m_shown)
        names.insert(pItem->m_strName);
    return names;
}

// ---- setting up the lists

void CLumarchDlg::SetupLists()
{
    // The tile makers run on the lists' workers. They hold the facts through a shared pointer and
    // never touch the window, so a tile still being made keeps its facts alive. Later changes to
    // the facts are made under csFacts.
    m_pTileFacts = std::make_shared<PANE_TILE_FACTS>();
    m_pTileFacts->images = PANE_TILE_IMAGES::Load();
    m_pTileFacts->bClassicWindows = g_bClassicWindows;
    const std::shared_ptr<PANE_TILE_FACTS> pFacts = m_pTileFacts;
    m_pSourceList->SetTileMaker([pFacts](const TileRequest& request, MediaItem* pItem)
                                { return pFacts->MakeSourceTile(request, pItem); });
    m_pDestList->SetTileMaker([pFacts](const TileRequest& request, MediaItem* pItem)
                              { return pFacts->MakeDestTile(request, pItem); });
    for (CListCtrlEx1* pList : {m_pSourceList, m_pDestList})
    {
        SetReportColumns(pList, false);
        const int nPane = pList == m_pSourceList ? 0 : 1;
        pList->GetHeaderCtrl()->setSectionsClickable(true);
        // The header reports only a column, so each connection carries the number of its pane: 0
        // for the source, 1 for the destination.
        QObject::connect(pList->GetHeaderCtrl(), &QHeaderView::sectionClicked, this,
                         [this, nPane](int nColumn) { OnColumnClick(nPane, nColumn); });
    }
    auto* pSource = new CDlgLoadFilesSrc(m_pSourceList, this);
    auto* pDest = new CDlgLoadFilesDes(m_pDestList, this);
    for (CDlgLoadFiles* pLoading :
         {static_cast<CDlgLoadFiles*>(pSource), static_cast<CDlgLoadFiles*>(pDest)})
    {
        pLoading->SetWindowText(os::LoadResString(IDS_LOADING_FILES));
        pLoading->hide();
    }
    m_pSourceLoading = pSource;
    m_pDestLoading = pDest;
    UpdateCapacity(true);
    // Offered once the window is up: a compilation left by a crash.
    QTimer::singleShot(0, this, [this] { OfferCompilationRestore(); });
}

void CLumarchDlg::SetReportColumns(CListCtrlEx1* pList, bool bDrives)
{
    // Remembered so that ListSourceItems rebuilds the columns only when the pane changes between
    // drives and files.
    if (pList == m_pSourceList)
        m_bSourceDriveColumns = bDrives;
    CHeaderCtrlEx* pHeader = pList->GetHeaderCtrl();
    // Titles and widths go by position and must stay equal in number: five for drives, six for
    // files. The first column has width 0 in both.
    if (bDrives)
        pHeader->SetColumns(
            {QString(), os::LoadResString(IDS_COLUMN_NAME), os::LoadResString(IDS_COLUMN_TYPE),
             os::LoadResString(IDS_COLUMN_TOTAL_SIZE), os::LoadResString(IDS_COLUMN_FREE_SPACE)},
            {0, 137, 120, 82, 82});
    else
        pHeader->SetColumns({QString(), QString(), os::LoadResString(IDS_COLUMN_TYPE), QString(),
                             os::LoadResString(IDS_COLUMN_NAME),
                             os::LoadResString(IDS_COLUMN_DATE)},
                            {0, 34, 56, 36, 174, 121});
    pHeader->SetSortKey(pList == m_pSourceList ? m_sourceSort.nKey : m_destSort.nKey);
}

// ---- filling

void CLumarchDlg::BeginFill(int nPane)
{
    // Shows the loading panel over the pane and blocks its view buttons, so the view cannot be
    // switched by them in the middle of a fill. Each fill that runs to its end must reach EndFill,
    // or the panel stays up.
    CDlgLoadFiles* pLoading = nPane == 0 ? m_pSourceLoading : m_pDestLoading;
    if (pLoading)
    {
        pLoading->FollowPane();
        pLoading->show();
        pLoading->raise();
    }
    for (UINT nId : nPane == 0 ? std::array{IDC_SOURCE_THUMBNAILS, IDC_SOURCE_REPORT}
                               : std::array{IDC_DEST_THUMBNAILS, IDC_DEST_REPORT})
        EnableControl(nId, false);
}

void CLumarchDlg::EndFill(int nPane)
{
    // Works without a BeginFill before it as well; an empty listing comes straight here.
    if (CDlgLoadFiles* pLoading = nPane == 0 ? m_pSourceLoading : m_pDestLoading)
        pLoading->hide();
    for (UINT nId : nPane == 0 ? std::array{IDC_SOURCE_THUMBNAILS, IDC_SOURCE_REPORT}
                               : std::array{IDC_DEST_THUMBNAILS, IDC_DEST_REPORT})
        EnableControl(nId, true);
}

void CLumarchDlg::InsertRecord(CListCtrlEx1* pList, const PANE_RECORD& record)
{
    // Appends at the end, so the rows follow the order of the records. The entry starts with what
    // the list takes from the item, and the record then replaces only the parts it carries.
    const int nIndex = pList->InsertEntry(pList->GetItemCount(), record.strKey, record.pItem);
    ListEntry* pEntry = pList->GetEntry(nIndex);
    if (!pEntry)
        return;
    if (!record.strName.isEmpty())
        pEntry->m_strName = record.strName;
    if (record.bDates)
    {
        pEntry->m_wYear = record.wYear;
        pEntry->m_wMonth = record.wMonth;
        pEntry->m_wDay = record.wDay;
    }
    // Clears the old on-disc bit before the record's flags are added, so a record without it
    // really removes the mark. The entry's other flags survive.
    pEntry->m_nFlags = (pEntry->m_nFlags & ~LISTENTRY_ON_DISC) | record.nFlags;
    if (!record.strTexts.isEmpty())
        pEntry->m_strTexts = record.strTexts;
}

void CLumarchDlg::StopSourceFill()
{
    // Raised before the stops, which may wait and let messages through. A result already posted
    // then carries an old number: if fill 4 has posted and this makes it 5, OnSourceCollected
    // drops the 4.
    ++m_nSourceGeneration;
    m_hSourceWorker.Stop();
    m_sourceFill.Stop();
    m_bSourceFillPending = false;
}

void CLumarchDlg::StartSourceFill(bool bRefresh)
{
    StopSourceFill();
    if (!m_pSourceList)
        return;
    const WPARAM nGeneration = m_nSourceGeneration;
    // A collection that stopped before its end is collected again, whatever the view.
    const bool bDeep = m_bTimelineDeep && m_nSourceMode != 0;
    if ((!bRefresh || m_nSourceMode != 0) && m_bFolderItemsComplete && m_bFolderItemsDeep == bDeep)
    {
        // The held collection is listed again: a view switch or a timeline position.
        ListSourceItems();
        return;
    }
    m_bSourceFillPending = true;
    m_pSourceList->DeleteAllItems();
    m_shown.clear();
    BeginFill(0);
    EnableControl(IDC_SOURCE_EDIT, false);
    {
        const std::lock_guard lock(m_csCollected);
        m_collected.clear();
        m_bCollectedAll = false;
        m_bCollectPosted = false;
    }
    m_bFolderItemsComplete = false;
    m_bFolderItemsDeep = bDeep;
    m_bStreamListed = false;
    const QString strPlace = m_strSourcePath;
    // Sorted here, off the window thread, and listed as it is made: a folder of 100,000 photos
    // shows its first tiles long before its last record exists. Every listing of the collection
    // starts by name, so the order holds until the next fill. The timeline's views need the
    // whole collection and its dates: they get it at once.
    const PANE_SORT sort = InitialSourceSort(!strPlace.isEmpty());
    const bool bStream = m_nSourceMode == 0;
    m_hSourceWorker.Start(
        [this, strPlace, sort, bStream, bDeep, nGeneration](const std::atomic_bool& bCancel)
        {
            std::vector<MediaItem*> items;
            bool bSubfolders = true;
            size_t nListed = 0;
            const auto post = [&](bool bAll)
            {
                bool bPost = false;
                {
                    const std::lock_guard lock(m_csCollected);
                    bPost = !m_bCollectPosted;
                    m_bCollectPosted = true;
                    m_bCollectedAll = bAll;
                    m_nCollectedListed = nListed;
                }
                // One message in flight: a slow window takes the batches made meanwhile at once.
                if (bPost)
                    PostMessage(this, WM_FILL_SOURCE, nGeneration);
            };
            StreamSourceItems(
                strPlace, sort, bCancel, &bSubfolders,
                [&](std::vector<MediaItem*>&& batch)
                {
                    items.insert(items.end(), batch.begin(), batch.end());
                    {
                        const std::lock_guard lock(m_csCollected);
                        m_collected.insert(m_collected.end(), batch.begin(), batch.end());
                    }
                    if (bStream && !bCancel)
                        post(false);
                },
                &nListed);
            if (bDeep)
                AddSubfolderMedia(items, bCancel);
            TimelineIndex timeline;
            AddTimelineDates(items, timeline);
            if (bCancel)
                return;
            {
                const std::lock_guard lock(m_csCollected);
                m_collectedTimeline = std::move(timeline);
                m_bCollectedSubfolders = bSubfolders;
            }
            post(true);
        });
}

void CLumarchDlg::OnSourceCollected(WPARAM nGeneration)
{
    if (nGeneration != m_nSourceGeneration || m_bClosing)
        return;
    // No join here: the worker posts as its last step, and a wait would pump messages (a close
    // among them) inside this handler. The next start or stop joins it.
    const bool bAssumed = m_strSubfoldersPath != m_strSourcePath || m_bSubfolders;
    std::vector<MediaItem*> batch;
    bool bAll = false;
    size_t nListed = 0;
    {
        const std::lock_guard lock(m_csCollected);
        nListed = m_nCollectedListed;
        batch = std::move(m_collected);
        m_collected.clear();
        m_bCollectPosted = false;
        bAll = m_bCollectedAll;
        if (bAll)
        {
            m_timeline = std::move(m_collectedTimeline);
            m_strSubfoldersPath = m_strSourcePath;
            m_bSubfolders = m_bCollectedSubfolders;
        }
    }
    // The bar is laid out again only when its arrow changes.
    if (bAll && m_pPathBar && m_pPathBar->GetPath() == m_strSourcePath && bAssumed != m_bSubfolders)
        m_pPathBar->SetPath(m_strSourcePath);
    if (!m_bStreamListed)
    {
        // The collection's first batch (or all of it): listed from the start.
        m_bStreamListed = true;
        m_bSourceFillPending = false;
        m_folderItems = std::move(batch);
        m_bFolderItemsComplete = bAll;
        ListSourceItems(!bAll, nListed);
        return;
    }
    // A later batch: its records follow the ones listed.
    m_folderItems.insert(m_folderItems.end(), batch.begin(), batch.end());
    m_bFolderItemsComplete = bAll;
    if (!m_sourceFill.IsRunning())
        return;
    std::vector<PANE_RECORD> records;
    records.reserve(batch.size());
    for (MediaItem* pItem : batch)
        records.push_back(FolderRecord(pItem));
    m_sourceFill.Append(std::move(records), !bAll);
}

PANE_RECORD CLumarchDlg::FolderRecord(MediaItem* pItem)
{
    PANE_RECORD record;
    record.strKey = pItem->m_strPath;
    record.pItem = pItem;
    if (pItem->m_nType == MEDIA_DRIVE)
    {
        record.strName = GetDriveDisplayName(pItem->m_strPath);
        record.strTexts = DriveRowTexts(os::CDrives::System(), pItem->m_strPath);
    }
    return record;
}

std::vector<PANE_RECORD> CLumarchDlg::SourceRecords()
{
    std::vector<PANE_RECORD> records;
    std::unordered_map<QString, QString> previews;
    auto group = [&](const QString& strKey, const QString& strName, INT nYear, INT nMonth)
    {
        MediaItem* pItem = GetOrCreate(strKey, MEDIA_GROUP);
        if (!pItem)
            return;
        SYSTEMTIME st{};
        st.wYear = static_cast<WORD>(nYear);
        st.wMonth = static_cast<WORD>(nMonth > 0 ? nMonth : 1);
        st.wDay = 1;
        pItem->m_stCreated = pItem->m_stModified = st;
        PANE_RECORD record;
        record.strKey = strKey;
        record.pItem = pItem;
        record.strName = strName;
        record.bDates = true;
        record.wYear = static_cast<WORD>(nYear);
        record.wMonth = static_cast<WORD>(nMonth);
        records.push_back(std::move(record));
    };
    // The month of a photo or video of the shown year, else 0.
    auto monthOf = [this](MediaItem* pItem) -> INT
    {
        if (pItem->m_nType != MEDIA_PHOTO && pItem->m_nType != MEDIA_VIDEO)
            return 0;
        SYSTEMTIME st{};
        return GetDate(*pItem, &st) == 0 && st.wYear == m_nTimelineYear ? st.wMonth : 0;
    };
    switch (m_nSourceMode)
    {
    case 1:
        for (const QString& strYear : m_timeline.GetYearKeys())
            group(YearGroupKey(strYear.toInt()), strYear, strYear.toInt(), 0);
        break;
    case 2:
        for (const QString& strMonth :
             m_timeline.GetMonthKeys(TimelineIndex::YearKey(m_nTimelineYear)))
            group(MonthGroupKey(m_nTimelineYear, strMonth.toInt()), GetMonthName(strMonth),
                  m_nTimelineYear, strMonth.toInt());
        // A month's tile shows its first member; one pass finds them for every month.
        for (MediaItem* pItem : m_folderItems)
        {
            if (const INT nMonth = monthOf(pItem); nMonth > 0)
                previews.try_emplace(MonthGroupKey(m_nTimelineYear, nMonth), pItem->m_strPath);
        }
        break;
    case 3:
        for (MediaItem* pItem : m_folderItems)
        {
            if (m_nTimelineMonth <= 0 || monthOf(pItem) != m_nTimelineMonth)
                continue;
            PANE_RECORD record;
            record.strKey = pItem->m_strPath;
            record.pItem = pItem;
            records.push_back(std::move(record));
        }
        break;
    default:
        for (MediaItem* pItem : m_folderItems)
            records.push_back(FolderRecord(pItem));
        break;
    }
    if (m_pTileFacts)
    {
        const std::lock_guard lock(m_pTileFacts->csFacts);
        m_pTileFacts->source.nSourceMode = m_nSourceMode;
        m_pTileFacts->source.wYear = static_cast<WORD>(m_nTimelineYear);
        m_pTileFacts->source.wMonth = static_cast<WORD>(m_nTimelineMonth);
        m_pTileFacts->source.bDiscLoaded = m_pDisc->GetStatus().m_bDiscLoaded;
        m_pTileFacts->groupPreviews = std::move(previews);
    }
    return records;
}

void CLumarchDlg::ListSourceItems(bool bMore, size_t nExpected)
{
    m_sourceFill.Stop();
    m_pSourceList->DeleteAllItems();
    m_pSourceList->ReserveItems(std::max(nExpected, m_folderItems.size()));
    m_shown.clear();
    m_sourceSort = InitialSourceSort(!m_bMyComputer && m_nSourceMode == 0);
    if (m_bSourceDriveColumns != m_bMyComputer)
        SetReportColumns(m_pSourceList, m_bMyComputer);
    m_pSourceList->GetHeaderCtrl()->SetSortKey(m_sourceSort.nKey);
    std::vector<PANE_RECORD> records = SourceRecords();
    FilterBackupRecords(records);
    if (records.empty() && !bMore)
    {
        // Nothing to show: the view buttons stay usable.
        OnSourceFillDone(true);
        return;
    }
    m_bSourceFillPending = true;
    BeginFill(0);
    m_sourceFill.Start(
        std::move(records),
        [this](const PANE_RECORD& record)
        {
            InsertRecord(m_pSourceList, record);
            m_shown.push_back(record.pItem);
        },
        [this](bool bCompleted) { OnSourceFillDone(bCompleted); }, bMore);
}

void CLumarchDlg::OnSourceFillDone(bool bCompleted)
{
    m_bSourceFillPending = false;
    EndFill(0);
    m_pSourceList->EntriesChanged();
    // Entries listed after the disc was read carry no marks yet: what is already on the disc
    // must show on every folder the user opens, not only on the one open when it was read.
    if (bCompleted && m_pDisc->GetStatus().m_bDiscLoaded)
        StartMarking(MarkMode::Marking);
    if (bCompleted)
        StartBackupLookup();
    ApplyEnabling();
    PostMessage(this, WM_SELECTION_CHANGED, reinterpret_cast<WPARAM>(m_pSourceList));
}

void CLumarchDlg::StartDestFill()
{
    m_destFill.Stop();
    m_pDestList->DeleteAllItems();
    m_destNodes.clear();
    std::vector<PANE_RECORD> records;
    std::unordered_map<QString, DEST_TILE> folders;
    FolderContents* pContents = m_pDestFolder ? m_pDestFolder->GetFolder(false) : nullptr;
    POSITION pos = pContents ? pContents->m_children.GetHeadPosition() : nullptr;
    while (pos)
    {
        CFileNode* pNode = pContents->m_children.GetNext(pos);
        PANE_RECORD record;
        record.strKey =
            QStringLiteral(":compilation:/%1").arg(reinterpret_cast<quintptr>(pNode), 0, 16);
        record.strName = pNode->GetName();
        record.nFlags = pNode->IsOnDisc() ? LISTENTRY_ON_DISC : 0;
        // A folder's date and a disc file's are the node's: no local file gives one.
        SYSTEMTIME st{};
        if ((pNode->IsDirectory() || pNode->IsOnDisc()) &&
            os::FileTimeToLocalSystemTime(pNode->GetLastWriteTime(), st))
        {
            record.bDates = true;
            record.wYear = st.wYear;
            record.wMonth = st.wMonth;
            record.wDay = st.wDay;
        }
        if (pNode->IsDirectory())
        {
            record.pItem = GetOrCreateLight(record.strKey, MEDIA_FOLDER);
            DEST_TILE facts;
            FolderContents* pSub = pNode->GetFolder(false);
            facts.bEmptyFolder = !pSub || pSub->m_children.GetCount() == 0;
            POSITION posSub = pSub ? pSub->m_children.GetHeadPosition() : nullptr;
            while (posSub)
            {
                CFileNode* pChild = pSub->m_children.GetNext(posSub);
                if (!pChild->IsDirectory())
                {
                    facts.strPreviewSource = pChild->GetSourcePath();
                    break;
                }
            }
            folders[record.strKey] = facts;
        }
        else
        {
            const QString strSource = pNode->GetSourcePath();
            record.pItem = GetOrCreate(strSource, ClassifyPath(strSource));
        }
        if (!record.pItem)
            continue;
        m_destNodes[record.strKey] = pNode;
        records.push_back(std::move(record));
    }
    if (m_pTileFacts)
    {
        const std::lock_guard lock(m_pTileFacts->csFacts);
        m_pTileFacts->destFolders = std::move(folders);
    }
    auto done = [this](bool)
    {
        EndFill(1);
        m_pDestList->EntriesChanged();
        ApplyEnabling();
        if (HasNewEntries(m_compilation.get()))
            PostMessage(this, WM_SELECTION_CHANGED, reinterpret_cast<WPARAM>(m_pDestList));
    };
    if (records.empty())
    {
        done(true);
        return;
    }
    BeginFill(1);
    m_destFill.Start(
        std::move(records),
        [this](const PANE_RECORD& record) { InsertRecord(m_pDestList, record); }, done);
}

// Finds the node behind a destination row through the key made in StartDestFill. A null entry, or
// a key the current listing does not know, gives null, which callers test for.
CFileNode* CLumarchDlg::DestNodeOf(const ListEntry* pEntry) const
{
    if (!pEntry)
        return nullptr;
    const auto it = m_destNodes.find(pEntry->m_strKey);
    return it == m_destNodes.end() ? nullptr : it->second;
}

// ---- sorting

void CLumarchDlg::OnColumnClick(int nPane, int nColumn)
{
    // The drive list is not sorted. During a fill a click is ignored in both panes, since later
    // slices append at the end and would break the order just made.
    if (nPane == 0 && (m_strSourcePath.isEmpty() || IsSourceFilling()))
        return;
    if (nPane == 1 && IsDestFilling())
        return;
    PANE_SORT& sort = nPane == 0 ? m_sourceSort : m_destSort;
    // Updates the pane's sort state in place, as sort is a reference; when it reports false, the
    // rows stay as they are.
    if (!ApplyColumnClick(sort, nColumn))
        return;
    CListCtrlEx1* pList = nPane == 0 ? m_pSourceList : m_pDestList;
    pList->GetHeaderCtrl()->SetSortKey(sort.nKey);
    pList->GetHeaderCtrl()->viewport()->update();
    // Copied so that the comparison works with fixed values and does not depend on the pane's sort
    // state, which the next listing resets.
    const int nKey = sort.nKey;
    const int nTypeOrder = sort.nTypeOrder;
    pList->SortItems([nKey, nTypeOrder](const ListEntry& a, const ListEntry& b)
                     { return ComparePaneRows(a, b, nKey, nTypeOrder); });
}

// ---- tiles

void CLumarchDlg::OnRedrawTile(int nItem, int nPane)
{
    // The source pane is 0 here as well; both branches go on to the list's own RedrawTile after
    // settling the selection.
    if (nPane == 0)
        DrawSourceTile(nItem);
    else
        DrawDestTile(nItem, false);
}

namespace
{
// One pane holds a selection at a time: an item drawn selected in one list clears the other's.
void ClearOtherSelection(CListCtrlEx1* pList, CListCtrlEx1* pOther, int nItem)
{
    // binary_search requires the selection in ascending order. The other list is touched only if
    // it has a selection, so the usual redraw of an unselected tile changes nothing.
    const std::vector<int>& selected = pList->GetSelection();
    if (std::binary_search(selected.begin(), selected.end(), nItem) &&
        !pOther->GetSelection().empty())
        pOther->SetSelection({});
}
} // namespace

void CLumarchDlg::DrawSourceTile(int nItem)
{
    // The index may be older than the current listing, so an item that no longer exists is
    // skipped.
    if (!m_pSourceList || !m_pSourceList->GetEntry(nItem))
        return;
    ClearOtherSelection(m_pSourceList, m_pDestList, nItem);
    m_pSourceList->RedrawTile(nItem);
}

void CLumarchDlg::DrawDestTile(int nItem, bool /*bOnlyWithPicture*/)
{
    if (!m_pDestList || !m_pDestList->GetEntry(nItem))
        return;
    // The mirror of DrawSourceTile: here the destination's selection wins and the source's is
    // cleared.
    ClearOtherSelection(m_pDestList, m_pSourceList, nItem);
    m_pDestList->RedrawTile(nItem);
}
