// The main window's panes: enabling, view switches, Edit and context menus, the keyboard, and
// filling the source pane with the places navigation opens.

#include "CLumarchDlg.h"

#include "MainWindowEnabling.h"
#include "MainWindowKeys.h"
#include "SourceCollect.h"
#include "controls/CListCtrlEx1.h"
#include "controls/CPngButtonSwitch.h"
#include "controls/ListMessages.h"
#include "framework/AppMessages.h"
#include "framework/WindowMessages.h"
#include "media/CFileNode.h"
#include "media/MediaCache.h"
#include "media/TimelineDate.h"
#include "media/TimelineKeys.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"

#include "CMenuEx.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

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
    state.bDestHasNewEntries = HasNewEntries(m_compilation.get());
    state.bHaveWriter = m_pWriterCombo && m_pWriterCombo->count() > 0;
    state.bTransferRunning = m_hTransferWorker.IsRunning();
    return state;
}

void CLumarchDlg::EnableControl(UINT nId, bool bEnable)
{
    QWidget* pWidget = GetDlgItem(nId);
    if (!pWidget || pWidget->isEnabled() == bEnable)
        return;
    const bool bHadFocus = pWidget->hasFocus();
    pWidget->setEnabled(bEnable);
    // A button that loses its enabling hands the focus to the view menu.
    if (!bEnable && bHadFocus)
    {
        if (QWidget* pView = GetDlgItem(IDC_SOURCE_VIEW))
            pView->setFocus();
    }
}

void CLumarchDlg::ApplyEnabling()
{
    if (m_controls.empty())
        return;
    for (const BUTTON_ENABLING& e : ComputeEnabling(GatherState()))
        EnableControl(e.nId, e.bEnabled);
}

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
        m_hSourceWorker.RequestCancel();
    PostMessage(this, nPane == 0 ? WM_SOURCE_VIEW : WM_DEST_VIEW,
                nView == CListCtrlEx1::VIEW_REPORT ? 1 : 0);
}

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
        if (QAction* pRemove = nullptr; pRemove == nullptr)
        {
            for (QAction* pAction : menu.actions())
            {
                if (CMenuEx::GetCommandId(pAction) == ID_EDIT_REMOVE)
                    menu.removeAction(pAction);
            }
        }
    }
    else
    {
        const bool bNew = HasNewEntries(m_compilation.get());
        menu.EnableMenuItem(ID_EDIT_DESELECT_ALL, bNew ? MF_ENABLED : MF_GRAYED);
        menu.EnableMenuItem(ID_EDIT_REMOVE, bNew ? MF_ENABLED : MF_GRAYED);
    }
    QWidget* pButton = GetDlgItem(nPane == 1 ? IDC_SOURCE_EDIT : IDC_DEST_EDIT);
    const QPoint pt = pButton->mapToGlobal(QPoint(0, pButton->height()));
    const UINT nCommand = menu.TrackPopupMenu(0, pt.x(), pt.y(), this);
    if (nCommand != 0)
        PostCommand(this, nCommand, 0);
}

void CLumarchDlg::SelectAll(int nPane)
{
    CListCtrlEx1* pList = nPane == 1 ? m_pSourceList : m_pDestList;
    m_nActivePane = nPane;
    if (!pList)
        return;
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

void CLumarchDlg::OnListNotify(UINT nCtrlId, const void* pNotify)
{
    const auto* pItem = static_cast<const NMITEMACTIVATE*>(pNotify);
    if (!pItem || pItem->code != NM_DBLCLK || pItem->iItem < 0)
        return;
    if (nCtrlId == IDC_SOURCE_LIST)
        OnSourceItemOpened(pItem->iItem);
}

void CLumarchDlg::OnContextMenu(CListCtrlEx1* pList, const QPoint& ptGlobal)
{
    const QPoint pt = pList->viewport()->mapFromGlobal(ptGlobal);
    const bool bOnItem = pList->HitTest(pt) >= 0;
    CMenuEx menu(this);
    if (pList == m_pDestList && !bOnItem)
        menu.LoadMenuEx(IDR_MENU_ALBUM);
    else if (pList == m_pSourceList && !bOnItem && m_nSourceMode == 0)
        menu.LoadMenuEx(IDR_MENU_SOURCE);
    else
        return;
    const UINT nCommand = menu.TrackPopupMenu(0, ptGlobal.x(), ptGlobal.y(), this);
    if (nCommand != 0)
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
    case KeyAction::REMOVE_DEST:
        m_nActivePane = 0;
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
    if (m_pPathCombo && pWatched == m_pPathCombo->lineEdit())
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

QSet<QString> CLumarchDlg::SourceNames() const
{
    QSet<QString> names;
    for (const MediaItem* pItem : m_shown)
        names.insert(pItem->m_strName);
    return names;
}

void CLumarchDlg::StopSourceFill()
{
    ++m_nSourceGeneration;
    m_hSourceWorker.Stop();
    m_bSourceFillPending = false;
}

void CLumarchDlg::StartSourceFill(bool bRefresh)
{
    StopSourceFill();
    if (!m_pSourceList)
        return;
    const WPARAM nGeneration = m_nSourceGeneration;
    if (!bRefresh || m_nSourceMode != 0)
    {
        // The held collection is listed again: a view switch or a timeline position.
        ListSourceItems();
        return;
    }
    m_bSourceFillPending = true;
    EnableControl(IDC_SOURCE_EDIT, false);
    const QString strPlace = m_strSourcePath;
    m_hSourceWorker.Start(
        [this, strPlace, nGeneration](const std::atomic_bool& bCancel)
        {
            std::vector<MediaItem*> items;
            CollectSourceItems(strPlace, items, bCancel);
            TimelineIndex timeline;
            AddTimelineDates(items, timeline);
            if (bCancel)
                return;
            {
                const std::lock_guard lock(m_csCollected);
                m_collected = std::move(items);
                m_collectedTimeline = std::move(timeline);
            }
            PostMessage(this, WM_FILL_SOURCE, nGeneration);
        });
}

void CLumarchDlg::OnSourceCollected(WPARAM nGeneration)
{
    if (nGeneration != m_nSourceGeneration || m_bClosing)
        return;
    // No join here: the worker posts as its last step, and a wait would pump messages (a close
    // among them) inside this handler. The next start or stop joins it.
    m_bSourceFillPending = false;
    {
        const std::lock_guard lock(m_csCollected);
        m_folderItems = std::move(m_collected);
        m_timeline = std::move(m_collectedTimeline);
        m_collected.clear();
    }
    ListSourceItems();
}

void CLumarchDlg::ListSourceItems()
{
    m_pSourceList->DeleteAllItems();
    m_shown.clear();
    auto insert = [this](const QString& strKey, MediaItem* pItem)
    {
        const int nIndex = m_pSourceList->InsertEntry(m_pSourceList->GetItemCount(), strKey, pItem);
        m_shown.push_back(pItem);
        return m_pSourceList->GetEntry(nIndex);
    };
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
        if (ListEntry* pEntry = insert(strKey, pItem))
        {
            pEntry->m_strName = strName;
            pEntry->m_wYear = static_cast<WORD>(nYear);
            pEntry->m_wMonth = static_cast<WORD>(nMonth);
        }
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
        break;
    case 3:
        for (MediaItem* pItem : m_folderItems)
        {
            if (pItem->m_nType != MEDIA_PHOTO && pItem->m_nType != MEDIA_VIDEO)
                continue;
            SYSTEMTIME st{};
            if (GetDate(*pItem, &st) == 0 && st.wYear == m_nTimelineYear &&
                st.wMonth == m_nTimelineMonth)
                insert(pItem->m_strPath, pItem);
        }
        break;
    default:
        for (MediaItem* pItem : m_folderItems)
            insert(pItem->m_strPath, pItem);
        break;
    }
    m_pSourceList->EntriesChanged();
    ApplyEnabling();
}

void CLumarchDlg::StartDestFill()
{
    // The compilation's entries are listed by the compilation editing; until it holds some, the
    // pane shows the empty folder.
    m_pDestList->DeleteAllItems();
    m_pDestList->EntriesChanged();
    ApplyEnabling();
}
