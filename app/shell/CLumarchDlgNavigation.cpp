// The main window's navigation: the source pane's place (folders, My Computer, the timeline),
// the path combo with the path bar over it, Back, Forward and Up, the view menu, and the
// destination's folder history. Filling a place is collected off the window thread.

#include "CLumarchDlg.h"

#include "SourceCollect.h"
#include "TypedPath.h"
#include "controls/CListCtrlEx1.h"
#include "controls/CMsgDlg.h"
#include "controls/CPathNavBar.h"
#include "framework/AppMessages.h"
#include "framework/WindowMessages.h"
#include "media/CFileNode.h"
#include "media/MediaCache.h"
#include "media/TimelineCommands.h"
#include "media/TimelineKeys.h"
#include "os/Folders.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"

#include "CMenuEx.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>

namespace
{

// The names handed to ResolveTypedPath as My Computer: two from the string resources and two fixed
// English ones, so the English spellings are offered for matching whatever language the resources
// are in.
QStringList MyComputerNames()
{
    return {os::LoadResString(IDS_MY_COMPUTER), os::LoadResString(IDS_COMPUTER),
            QStringLiteral("My Computer"), QStringLiteral("Computer")};
}

} // namespace

// An empty path stands for My Computer throughout this class, and this turns it into the text the
// user sees. The combo's list holds these texts, not raw paths, so a search in the combo must pass
// the place through here first, as OnSourceBack does.
QString CLumarchDlg::PlaceText(const QString& strPath) const
{
    return strPath.isEmpty() ? os::LoadResString(IDS_MY_COMPUTER) : strPath;
}

// Sets up the first place step by step instead of through GoToFolder, so startup neither moves the
// focus nor touches a running folder check. The place is pushed as the first history entry, which
// later Back steps can return to.
void CLumarchDlg::OpenStartupFolder()
{
    SetSourceFolder(StartupSourceFolder(os::GetMyPicturesFolder(), QDir::homePath()));
    m_pPathCombo->insertItem(0, PlaceText(m_strSourcePath));
    m_pPathCombo->setCurrentIndex(0);
    ShowPathInBar(m_strSourcePath);
    m_sourceHistory.Push(m_strSourcePath);
    for (UINT nId : {IDC_SOURCE_BACK, IDC_SOURCE_FORWARD, IDC_DEST_BACK, IDC_DEST_FORWARD,
                     IDC_DEST_EDIT, IDC_DEST_UP})
        EnableControl(nId, false);
    EnableControl(IDC_SOURCE_UP, !m_bMyComputer);
    m_pSourceList->SetTopLevel(m_bMyComputer);
    StartSourceFill(true);
}

// Resets the state for a new folder but lists nothing: the caller must start a fill afterwards.
// The timeline and its history go because they describe the old folder's items; OnSourceCollected
// installs the new timeline. The mode returns to 0, the folder view.
void CLumarchDlg::SetSourceFolder(const QString& strPath)
{
    m_timeline.Clear();
    m_timelineHistory.Clear();
    m_nSourceMode = 0;
    SetViewCaption(os::LoadResString(IDS_FOLDER_VIEW));
    m_strSourcePath = strPath;
    m_bMyComputer = strPath.isEmpty();
    m_pSourceNode = nullptr;
    if (m_pFolderWatch)
        m_pFolderWatch->Watch(m_strSourcePath);
    // Posted, so the recount of checked entries runs after the calling handler has finished its
    // own changes.
    PostMessage(this, WM_SELECTION_CHANGED, reinterpret_cast<WPARAM>(m_pSourceList));
}

// The bar and the combo take turns in the same spot, so both get the place even though one of them
// is hidden. setEditText changes only the edit text, not the combo's list or its current index.
void CLumarchDlg::ShowPathInBar(const QString& strPath)
{
    m_pPathBar->SetPath(strPath);
    m_pPathCombo->setEditText(PlaceText(strPath));
}

void CLumarchDlg::AddComboText(const QString& strText)
{
    // The list holds every place once; texts differing in case are different folders here.
    int nIndex = m_pPathCombo->findText(strText, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    // lower_bound needs a sorted list, and inserting at the position it returns keeps the list
    // sorted for the next call. With "/a" and "/c" present, "/b" gets index 1. An entry added
    // elsewhere out of order would break this.
    if (nIndex < 0)
    {
        QStringList texts;
        for (int i = 0; i < m_pPathCombo->count(); ++i)
            texts << m_pPathCombo->itemText(i);
        nIndex =
            static_cast<int>(std::lower_bound(texts.begin(), texts.end(), strText) - texts.begin());
        m_pPathCombo->insertItem(nIndex, strText);
    }
    m_pPathCombo->setCurrentIndex(nIndex);
}

void CLumarchDlg::GoToCheckedFolder(const QString& strPath)
{
    m_folderCheck.Check(strPath,
                        [this, strPath](bool bExists)
                        {
                            if (m_bClosing)
                                return;
                            if (bExists)
                                GoToFolder(strPath, true);
                            else
                                CMsgDlg::ShowMessage(IDS_INVALID_DIRECTORY, CMsgDlg::BUTTONS_OK,
                                                     CMsgDlg::ICON_WARNING, this);
                        });
}

// The common end of the source pane's moves between folders. It does not test whether the folder
// exists: callers go through GoToCheckedFolder or a check of their own, except for My Computer,
// which is no directory.
void CLumarchDlg::GoToFolder(const QString& strPath, bool bPush)
{
    // Going somewhere drops a place still being checked.
    m_folderCheck.Cancel();
    // Read before SetSourceFolder overwrites the flag; the comparison below needs the old value to
    // notice a move into or out of My Computer.
    const bool bWasMyComputer = m_bMyComputer;
    AddComboText(PlaceText(strPath));
    ShowPathInBar(strPath);
    SetSourceFolder(strPath);
    // Back and Forward pass false because the history already stands at this place. The push comes
    // before ApplyEnabling, so the buttons are computed from the updated history.
    if (bPush)
        m_sourceHistory.Push(m_strSourcePath);
    ApplyEnabling();
    if (bWasMyComputer != m_bMyComputer)
        m_pSourceList->SetTopLevel(m_bMyComputer);
    m_pSourceList->setFocus();
    StartSourceFill(true);
}

void CLumarchDlg::OnOpenTypedPath()
{
    const QString strText = m_pPathCombo->currentText();
    const TypedPath path =
        ResolveTypedPath(strText, m_nSourceMode == 0 ? m_strSourcePath : QStringLiteral("\n"),
                         QDir::homePath(), MyComputerNames());
    switch (path.nKind)
    {
    case TypedPathKind::NONE:
        ShowPathInBar(m_strSourcePath);
        return;
    case TypedPathKind::INVALID:
        CMsgDlg::ShowMessage(IDS_INVALID_DIRECTORY, CMsgDlg::BUTTONS_OK, CMsgDlg::ICON_WARNING,
                             this);
        return;
    case TypedPathKind::MY_COMPUTER:
        GoToFolder(path.strPath, true);
        return;
    case TypedPathKind::FOLDER:
        GoToCheckedFolder(path.strPath);
        return;
    }
}

void CLumarchDlg::OnPathComboChosen(int nIndex)
{
    if (nIndex < 0)
        return;
    const QString strText = m_pPathCombo->itemText(nIndex);
    // Choosing the folder already on view does nothing, but in a timeline mode the same choice is
    // let through, since it leads back from the timeline to the folder.
    if (strText != PlaceText(m_strSourcePath) || m_nSourceMode != 0)
    {
        m_pPathCombo->setEditText(strText);
        OnOpenTypedPath();
    }
}

void CLumarchDlg::OnSourceUp()
{
    QString strParent;
    // The timeline modes have no parent place. An empty parent is My Computer and is entered
    // directly below; a real folder is checked first.
    if (m_nSourceMode != 0 || !ParentPlace(m_strSourcePath, &strParent))
        return;
    if (strParent.isEmpty())
        GoToFolder(strParent, true);
    else
        GoToCheckedFolder(strParent);
}

void CLumarchDlg::OnSourceBack(bool bForward)
{
    if (m_nSourceMode != 0)
    {
        OnTimelineStep(bForward);
        return;
    }
    QString strPlace;
    if (!(bForward ? m_sourceHistory.Forward(&strPlace) : m_sourceHistory.Back(&strPlace)))
        return;
    // The history keeps the step whatever the answer; the buttons follow it at once.
    ApplyEnabling();
    const UINT nPressed = bForward ? IDC_SOURCE_FORWARD : IDC_SOURCE_BACK;
    auto go = [this, strPlace, nPressed](bool bExists)
    {
        if (m_bClosing)
            return;
        if (!bExists)
            CMsgDlg::ShowMessage(IDS_INVALID_DIRECTORY, CMsgDlg::BUTTONS_OK, CMsgDlg::ICON_WARNING,
                                 this);
        else if (m_pPathCombo->findText(PlaceText(strPlace),
                                        Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0)
            GoToFolder(strPlace, false);
        MoveFocusFromDisabled(nPressed);
    };
    if (strPlace.isEmpty())
        go(true);
    else
        m_folderCheck.Check(strPlace, go);
}

void CLumarchDlg::OnTimelineStep(bool bForward)
{
    QString strKey;
    if (!(bForward ? m_timelineHistory.Forward(&strKey) : m_timelineHistory.Back(&strKey)))
        return;
    const QStringList years = m_timeline.GetYearKeys();
    const QStringList parts = strKey.split(QLatin1Char('_'));
    const int nYearPos = static_cast<int>(years.indexOf(parts.value(0)));
    bool bFound = strKey.isEmpty() || nYearPos >= 0;
    int nMonthPos = -1;
    if (bFound && parts.size() == 2)
    {
        const QString strMonth = TimelineIndex::MonthKey(parts[1].toInt());
        nMonthPos = static_cast<int>(m_timeline.GetMonthKeys(years[nYearPos]).indexOf(strMonth));
        bFound = nMonthPos >= 0;
    }
    if (!bFound)
    {
        QString strText = parts.value(0);
        if (parts.size() == 2)
            strText = GetMonthName(TimelineIndex::MonthKey(parts[1].toInt())) + QLatin1Char(' ') +
                      parts[0];
        CMsgDlg::ShowMessage(os::LoadResString(IDS_INVALID_TIMELINE).arg(strText),
                             CMsgDlg::BUTTONS_OK, CMsgDlg::ICON_WARNING, this);
        // Back where it was.
        if (bForward)
            m_timelineHistory.Back(nullptr);
        else
            m_timelineHistory.Forward(nullptr);
        return;
    }
    if (strKey.isEmpty())
        OnTimelineAll(false);
    else if (nMonthPos < 0)
        OnTimelineYear(YearCommandId(nYearPos), false);
    else
        OnTimelineMonth(MonthCommandId(nYearPos, nMonthPos), false);
    MoveFocusFromDisabled(bForward ? IDC_SOURCE_FORWARD : IDC_SOURCE_BACK);
}

// Disabling a focused button can leave the window with no focus widget at all, so that case counts
// as well as the button still holding it. Focus resting anywhere else is left alone.
void CLumarchDlg::MoveFocusFromDisabled(UINT nId)
{
    QWidget* pButton = GetDlgItem(nId);
    if (pButton && !pButton->isEnabled() && (pButton->hasFocus() || !focusWidget()))
        GetDlgItem(IDC_SOURCE_VIEW)->setFocus();
}

void CLumarchDlg::OnPathBarShow(bool bShown)
{
    if (bShown == m_bPathBarShown)
        return;
    // Set before the focus moves: setFocus below can bring a focus event back here through
    // OnComboEditFocus, and the test above then ends that second call.
    m_bPathBarShown = bShown;
    m_pPathBar->setVisible(bShown);
    m_pPathCombo->setVisible(!bShown);
    if (!bShown)
    {
        m_pPathCombo->setFocus();
        m_pPathCombo->lineEdit()->selectAll();
    }
}

void CLumarchDlg::OnPathBarChosen()
{
    // Clearing the index also clears the edit text, so it must come before the choice is written.
    // The choice then goes through the posted open command, like a typed path.
    m_pPathCombo->setCurrentIndex(-1);
    m_pPathCombo->setEditText(g_strPathBarChoice());
    PostCommand(this, IDC_SOURCE_OPEN);
}

// Entering the edit swaps the bar for the combo. Leaving it drops text that was typed but not
// opened, puts the current place back and shows the bar again.
void CLumarchDlg::OnComboEditFocus(bool bIn)
{
    if (bIn)
    {
        OnPathBarShow(false);
        return;
    }
    m_pPathCombo->setEditText(PlaceText(m_strSourcePath));
    m_pPathCombo->lineEdit()->end(false);
    OnPathBarShow(true);
}

void CLumarchDlg::ShowViewMenu()
{
    if (m_hTransferWorker.IsRunning())
        return;
    CMenuEx menu(this);
    if (!menu.LoadMenuEx(IDR_MENU_VIEW))
        return;
    CMenuEx years(this);
    if (years.LoadMenuEx(IDR_MENU_YEARS))
    {
        years.setMaximumHeight(489);
        const QStringList yearKeys = m_timeline.GetYearKeys();
        for (int k = 0; k < yearKeys.size() && k <= kMaxYearIndex; ++k)
        {
            years.AppendMenuW(MF_STRING, YearCommandId(k), yearKeys[k]);
            const QStringList months = m_timeline.GetMonthKeys(yearKeys[k]);
            for (int m = 0; m < months.size() && MonthCommandId(k, m) != 0; ++m)
                years.AppendMenuW(MF_STRING, MonthCommandId(k, m),
                                  QStringLiteral("    ") + GetMonthName(months[m]));
        }
        menu.AppendMenuW(MF_POPUP, &years, os::LoadResString(IDS_TIMELINE));
    }
    menu.AppendMenuW(m_bMyComputer      ? MF_STRING | MF_GRAYED
                     : IsTimelineDeep() ? MF_STRING | MF_CHECKED
                                        : MF_STRING,
                     ID_VIEW_TIMELINE_DEEP, os::LoadResString(IDS_VIEW_TIMELINE_DEEP));
    menu.AppendMenuW(MF_SEPARATOR);
    menu.AppendMenuW(m_bMyComputer ? MF_STRING | MF_GRAYED : MF_STRING, ID_VIEW_FILL_NEXT_DISC,
                     os::LoadResString(IDS_VIEW_FILL_NEXT_DISC));
    menu.AppendMenuW(MF_SEPARATOR);
    menu.AppendMenuW(m_nBackupFilter == 0 ? MF_STRING | MF_CHECKED : MF_STRING, ID_VIEW_ALL_BACKUPS,
                     os::LoadResString(IDS_VIEW_ALL_BACKUPS));
    for (int n = 1; n <= kMaxBackupFilter; ++n)
        menu.AppendMenuW(m_nBackupFilter == n ? MF_STRING | MF_CHECKED : MF_STRING,
                         ID_VIEW_ON_FEWER_DISCS_FIRST + UINT(n - 1),
                         n == 1 ? os::LoadResString(IDS_VIEW_ON_NO_DISC)
                                : os::LoadResString(IDS_VIEW_ON_FEWER_DISCS)
                                      .replace(QLatin1String("%d"), QString::number(n)));
    QWidget* pButton = GetDlgItem(IDC_SOURCE_VIEW);
    const QPoint pt = pButton->mapToGlobal(QPoint(0, pButton->height()));
    const UINT nCommand = menu.TrackPopupMenu(0, pt.x(), pt.y(), this);
    if (nCommand != 0)
        PostCommand(this, nCommand, 0);
}

// Leaves the timeline without reading the folder again: a fill with false lists the items already
// held. In the folder view already, only the button is repainted.
void CLumarchDlg::OnFolderView()
{
    if (m_nSourceMode == 0)
    {
        GetDlgItem(IDC_SOURCE_VIEW)->update();
        return;
    }
    m_nSourceMode = 0;
    m_pSourceNode = nullptr;
    SetViewCaption(os::LoadResString(IDS_FOLDER_VIEW));
    ShowPathInBar(m_strSourcePath);
    ApplyEnabling();
    StartSourceFill(false);
}

// Mode 1, one tile per year. Its history key is the empty string, which OnTimelineStep reads as
// the whole timeline.
void CLumarchDlg::OnTimelineAll(bool bPush)
{
    m_nSourceMode = 1;
    m_nTimelineYear = m_nTimelineMonth = 0;
    SetViewCaption(os::LoadResString(IDS_TIMELINE));
    if (bPush)
        m_timelineHistory.Push(QString());
    ApplyEnabling();
    StartSourceFill(false);
}

void CLumarchDlg::OnTimelineYear(UINT nId, bool bPush)
{
    INT nYearPos = 0;
    // Tested before any member changes, so an id that does not decode, or a position without a
    // year, leaves the view and the history untouched.
    if (!DecodeYearCommand(nId, &nYearPos) || m_timeline.GetYearKey(nYearPos).isEmpty())
        return;
    m_nTimelineYear = m_timeline.GetYearKey(nYearPos).toInt();
    m_nTimelineMonth = 0;
    m_nSourceMode = 2;
    SetViewCaption(TimelineIndex::YearKey(m_nTimelineYear));
    if (bPush)
        m_timelineHistory.Push(QString::asprintf("%d", m_nTimelineYear));
    ApplyEnabling();
    StartSourceFill(false);
}

void CLumarchDlg::OnTimelineMonth(UINT nId, bool bPush)
{
    INT nYearPos = 0;
    INT nMonthPos = 0;
    SYSTEMTIME st{};
    if (!DecodeMonthCommand(nId, &nYearPos, &nMonthPos) ||
        !m_timeline.ResolveYearMonth(nYearPos, nMonthPos, &st))
        return;
    // Choosing the month already on view neither lists it again nor adds a second history entry.
    if (m_nSourceMode == 3 && m_nTimelineYear == st.wYear && m_nTimelineMonth == st.wMonth)
        return;
    m_nTimelineYear = st.wYear;
    m_nTimelineMonth = st.wMonth;
    m_nSourceMode = 3;
    SetViewCaption(GetMonthName(TimelineIndex::MonthKey(st.wMonth)) + QLatin1Char(' ') +
                   TimelineIndex::YearKey(st.wYear));
    // Year and month without padding, such as "2023_5"; OnTimelineStep relies on the underscore to
    // tell a month from a year.
    if (bPush)
        m_timelineHistory.Push(QString::asprintf("%d_%d", st.wYear, st.wMonth));
    ApplyEnabling();
    StartSourceFill(false);
}

// Folders and drives are entered after a check, and groups lead one level deeper into the
// timeline; other types do nothing here.
void CLumarchDlg::OnSourceItemOpened(int nItem)
{
    const ListEntry* pEntry = m_pSourceList->GetEntry(nItem);
    if (!pEntry)
        return;
    switch (pEntry->m_nType)
    {
    case MEDIA_FOLDER:
    case MEDIA_DRIVE:
        GoToCheckedFolder(NormalizeFolderPath(pEntry->m_strPath, QDir::homePath()));
        break;
    case MEDIA_GROUP:
    {
        const QStringList years = m_timeline.GetYearKeys();
        if (m_nSourceMode == 1)
        {
            // The tile knows its date, but the command wants a position. If the year keys are
            // "2021" and "2023", the 2023 tile gives position 1 and so YearCommandId(1). A date no
            // longer in the timeline gives -1 and is ignored.
            const int nYearPos =
                static_cast<int>(years.indexOf(TimelineIndex::YearKey(pEntry->m_wYear)));
            if (nYearPos >= 0)
                OnTimelineYear(YearCommandId(nYearPos));
        }
        else if (m_nSourceMode == 2)
        {
            const int nYearPos =
                static_cast<int>(years.indexOf(TimelineIndex::YearKey(pEntry->m_wYear)));
            const int nMonthPos =
                nYearPos < 0
                    ? -1
                    : static_cast<int>(m_timeline.GetMonthKeys(years[nYearPos])
                                           .indexOf(TimelineIndex::MonthKey(pEntry->m_wMonth)));
            if (nMonthPos >= 0)
                OnTimelineMonth(MonthCommandId(nYearPos, nMonthPos));
        }
        break;
    }
    default:
        break;
    }
}

void CLumarchDlg::OnDestOpenFolder(CFileNode* pFolder)
{
    if (!pFolder || !pFolder->IsDirectory())
        return;
    m_pDestFolder = pFolder;
    QString strPath;
    // The walk stops at the node without a parent, so the root's own name is left out. For Day1
    // inside Trip under the root this builds "/Trip/Day1", which is appended to the first history
    // entry. The node is stored beside the text.
    for (CFileNode* p = pFolder; p && p->GetParent(); p = p->GetParent())
        strPath = QLatin1Char('/') + p->GetName() + strPath;
    m_destHistory.Push(m_destHistory.Entries().value(0) + strPath, pFolder);
    ApplyEnabling();
    StartDestFill();
}

void CLumarchDlg::OnDestBack(bool bForward)
{
    QString strPlace;
    CFileNode* pFolder = nullptr;
    if (!(bForward ? m_destHistory.Forward(&strPlace, &pFolder)
                   : m_destHistory.Back(&strPlace, &pFolder)))
        return;
    // The step goes by the stored node, not by the path text. An entry without a node keeps the
    // current folder, which is then listed again.
    if (pFolder)
        m_pDestFolder = pFolder;
    ApplyEnabling();
    MoveFocusFromDisabled(bForward ? IDC_DEST_FORWARD : IDC_DEST_BACK);
    StartDestFill();
}

// Going up sets the folder without pushing it, so the destination history keeps its position.
void CLumarchDlg::OnDestUp()
{
    if (!m_pDestFolder || !m_pDestFolder->GetParent())
        return;
    m_pDestFolder = m_pDestFolder->GetParent();
    ApplyEnabling();
    StartDestFill();
}
