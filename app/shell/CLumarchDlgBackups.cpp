// The source pane's backups in the disc library: each photo's count of discs and their names,
// each folder's and timeline group's share on a disc, looked up after every complete listing;
// and Fill the next disc, which adds the oldest photos and videos on no disc yet as far as the
// disc in the writer has room.

#include "CLumarchDlg.h"
#include "SourceCollect.h"
#include "controls/CListCtrlEx1.h"
#include "controls/CMsgDlg.h"
#include "controls/ListEntry.h"
#include "disc/CCompilationAdder.h"
#include "disc/SourceBackups.h"
#include "library/CDiscLibrary.h"
#include "media/CFileNode.h"
#include "media/MediaItem.h"
#include "media/MediaScan.h"
#include "media/TimelineDate.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"

#include <QLocale>
#include <QSet>
#include <QTimer>

#include <algorithm>

#include <unordered_map>

namespace
{

void AppendFiles(const ADD_GROUP& group, QStringList& files)
{
    files.append(group.files);
    for (const ADD_GROUP& sub : group.groups)
        AppendFiles(sub, files);
}

// The source files of the compilation's entries below pFolder.
void CollectSources(CFileNode* pFolder, QSet<QString>& sources)
{
    FolderContents* pContents = pFolder ? pFolder->GetFolder(false) : nullptr;
    POSITION pos = pContents ? pContents->m_children.GetHeadPosition() : nullptr;
    while (pos)
    {
        CFileNode* pNode = pContents->m_children.GetNext(pos);
        if (pNode->IsDirectory())
            CollectSources(pNode, sources);
        else if (!pNode->GetSourcePath().isEmpty())
            sources.insert(pNode->GetSourcePath());
    }
}

// The text with each %d or %s replaced by the next argument, in order.
QString Fill(QString strText, const QStringList& args)
{
    qsizetype nFrom = 0;
    for (const QString& strArg : args)
    {
        const qsizetype nD = strText.indexOf(QLatin1String("%d"), nFrom);
        const qsizetype nS = strText.indexOf(QLatin1String("%s"), nFrom);
        const qsizetype nAt = nD < 0 ? nS : nS < 0 ? nD : std::min(nD, nS);
        if (nAt < 0)
            break;
        strText.replace(nAt, 2, strArg);
        nFrom = nAt + strArg.size();
    }
    return strText;
}

} // namespace

bool CLumarchDlg::IsLookingUpBackups() const
{
    return m_pBackups && m_pBackups->IsRunning();
}

void CLumarchDlg::StartBackupLookup()
{
    if (m_bMyComputer || m_strSourcePath.isEmpty())
    {
        if (m_pBackups)
            m_pBackups->Stop();
        return;
    }
    if (!m_pLibrary)
        return;
    if (!m_pBackups)
        m_pBackups = std::make_unique<CSourceBackups>(*m_pLibrary, m_keys,
                                                      [this](const std::vector<BACKUP_MARK>& marks)
                                                      { OnBackupMarks(marks); });
    std::vector<BACKUP_ITEM> items;
    items.reserve(size_t(m_pSourceList->GetItemCount()));
    for (int i = 0; i < m_pSourceList->GetItemCount(); ++i)
    {
        const ListEntry* pEntry = m_pSourceList->GetEntry(i);
        BACKUP_ITEM item{i, pEntry->m_strPath, pEntry->m_nType, {}};
        if (pEntry->m_nType == MEDIA_GROUP)
        {
            if (m_nSourceMode != 1 && m_nSourceMode != 2)
                continue;
            const bool bMonth = m_nSourceMode == 2;
            AppendFiles(TimelineGroup(m_folderItems, QString(),
                                      bMonth ? m_nTimelineYear : pEntry->m_wYear,
                                      bMonth ? pEntry->m_wMonth : 0),
                        item.members);
        }
        else if (pEntry->m_nType != MEDIA_PHOTO && pEntry->m_nType != MEDIA_VIDEO &&
                 !(pEntry->m_nType == MEDIA_FOLDER && m_nSourceMode == 0))
        {
            continue;
        }
        items.push_back(std::move(item));
    }
    m_pBackups->Start(std::move(items));
}

void CLumarchDlg::OnBackupMarks(const std::vector<BACKUP_MARK>& marks)
{
    for (const BACKUP_MARK& mark : marks)
    {
        ListEntry* pEntry = mark.nIndex < m_pSourceList->GetItemCount()
                                ? m_pSourceList->GetEntry(mark.nIndex)
                                : nullptr;
        // The list may have been filled anew meanwhile: only the entry of that path counts.
        if (!pEntry || pEntry->m_strPath != mark.strPath || pEntry->m_nType != mark.nType)
            continue;
        const bool bFile = mark.nType == MEDIA_PHOTO || mark.nType == MEDIA_VIDEO;
        const int nDiscs = bFile ? mark.nDiscs : 0;
        const int nOn = bFile ? -1 : mark.nOnDisc;
        const int nFiles = bFile ? 0 : mark.nFiles;
        const QString strTip =
            bFile ? BackupDiscsText(mark.labels) : BackupCountText(mark.nOnDisc, mark.nFiles);
        if (pEntry->m_nDiscs == nDiscs && pEntry->m_nBackupOn == nOn &&
            pEntry->m_nBackupFiles == nFiles && pEntry->m_strBackup == strTip)
            continue;
        pEntry->m_nDiscs = nDiscs;
        pEntry->m_nBackupOn = nOn;
        pEntry->m_nBackupFiles = nFiles;
        pEntry->m_strBackup = strTip;
        m_pSourceList->RedrawTile(mark.nIndex);
    }
    if (m_nBackupFilter == 0 || marks.empty() || !marks.front().bFinal)
        return;
    const QString strPlace = BackupPlace();
    if (m_strBackupPlace != strPlace)
    {
        m_backupHidden.clear();
        m_strBackupPlace = strPlace;
    }
    bool bHidden = false;
    for (int i = 0; i < m_pSourceList->GetItemCount(); ++i)
    {
        const ListEntry* pEntry = m_pSourceList->GetEntry(i);
        if ((pEntry->m_nType == MEDIA_PHOTO || pEntry->m_nType == MEDIA_VIDEO) &&
            pEntry->m_nDiscs >= m_nBackupFilter)
        {
            m_backupHidden.insert(pEntry->m_strPath);
            bHidden = true;
        }
    }
    // Listed again once this answer is done with: the listing starts the next lookup.
    if (bHidden)
        QTimer::singleShot(0, this,
                           [this]
                           {
                               if (!IsSourceFilling())
                                   ListSourceItems();
                           });
}

QString CLumarchDlg::BackupPlace() const
{
    return QStringLiteral("%1|%2|%3|%4")
        .arg(m_nSourceMode)
        .arg(m_nTimelineYear)
        .arg(m_nTimelineMonth)
        .arg(m_strSourcePath);
}

void CLumarchDlg::FilterBackupRecords(std::vector<PANE_RECORD>& records) const
{
    if (m_nBackupFilter == 0 || m_backupHidden.isEmpty() || m_strBackupPlace != BackupPlace())
        return;
    std::erase_if(records, [this](const PANE_RECORD& record)
                  { return record.pItem && m_backupHidden.contains(record.pItem->m_strPath); });
}

void CLumarchDlg::SetBackupFilter(int nFewerThan)
{
    nFewerThan = std::clamp(nFewerThan, 0, kMaxBackupFilter);
    if (nFewerThan == m_nBackupFilter)
        return;
    m_nBackupFilter = nFewerThan;
    // What was hidden under the old choice may show now: everything is listed and looked up
    // again, and the lookup hides what the new choice does not show.
    m_backupHidden.clear();
    if (!IsSourceFilling() && !m_bMyComputer)
        ListSourceItems();
}

void CLumarchDlg::OnFillNextDisc()
{
    if (m_hTransferWorker.IsRunning() || IsDiscBusy())
        return;
    // A photo not yet confirmed to be on a disc would be counted as missing and burned again.
    if (IsSourceFilling() || !m_pBackups || m_pBackups->IsRunning())
    {
        CMsgDlg::ShowMessage(IDS_FILL_WAIT, CMsgDlg::BUTTONS_OK, CMsgDlg::ICON_INFO, this);
        return;
    }
    QSet<QString> inCompilation;
    CollectSources(m_compilation.get(), inCompilation);
    std::unordered_map<QString, ULONGLONG> dates;
    for (MediaItem* pItem : m_folderItems)
    {
        SYSTEMTIME st{};
        if (GetDate(*pItem, &st) == 0 && st.wYear != 0)
            dates[pItem->m_strPath] = st.wYear * 10000ull + st.wMonth * 100ull + st.wDay;
    }
    std::vector<FILL_CANDIDATE> candidates;
    for (const BACKUP_FILE& file : m_pBackups->Files())
    {
        if (file.bInFolder || inCompilation.contains(file.strPath))
            continue;
        const auto it = dates.find(file.strPath);
        candidates.push_back(FILL_CANDIDATE{file.strPath, file.nSize, ClassifyPath(file.strPath),
                                            it != dates.end() ? it->second : 0, file.nDiscs});
    }
    const DWORD nCapacity = GetDiscCapacity() ? GetDiscCapacity() : kDefaultDiscCapacity;
    const DWORD nFree = nCapacity > m_nCompilationSize ? nCapacity - m_nCompilationSize : 0;
    const FILL_CHOICE choice = ChooseNextDiscFill(std::move(candidates), nFree);
    if (choice.paths.isEmpty())
    {
        CMsgDlg::ShowMessage(choice.nLeftFiles ? IDS_FILL_NO_ROOM : IDS_FILL_NOTHING,
                             CMsgDlg::BUTTONS_OK, CMsgDlg::ICON_INFO, this);
        return;
    }
    // The chosen files the pane shows are ticked, so the user sees which they are.
    const QSet<QString> chosen(choice.paths.begin(), choice.paths.end());
    for (int i = 0; i < m_pSourceList->GetItemCount(); ++i)
    {
        ListEntry* pEntry = m_pSourceList->GetEntry(i);
        if (chosen.contains(pEntry->m_strPath))
            m_pSourceList->SetCheckState(pEntry, CHECK_FULL);
    }
    DropFiles(choice.paths);
    const QLocale locale;
    CMsgDlg::ShowMessage(
        Fill(os::LoadResString(IDS_FILL_CHOSEN),
             {locale.toString(choice.paths.size()), locale.formattedDataSize(qint64(choice.nBytes)),
              locale.toString(choice.nLeftFiles),
              locale.formattedDataSize(qint64(choice.nLeftBytes))}),
        CMsgDlg::BUTTONS_OK, CMsgDlg::ICON_INFO, this);
}

void CLumarchDlg::OnTimelineDeep()
{
    if (m_bMyComputer)
        return;
    m_bTimelineDeep = true;
    OnTimelineAll();
    SetViewCaption(os::LoadResString(IDS_VIEW_TIMELINE_DEEP));
}

void CLumarchDlg::AddSubfolderMedia(std::vector<MediaItem*>& items, const std::atomic_bool& bCancel)
{
    std::vector<QString> pending;
    for (const MediaItem* pItem : items)
        if (pItem->m_nType == MEDIA_FOLDER)
            pending.push_back(pItem->m_strPath);
    std::vector<MediaItem*> below;
    while (!pending.empty() && !bCancel)
    {
        const QString strFolder = pending.back();
        pending.pop_back();
        below.clear();
        CollectSourceItems(strFolder, below, bCancel);
        std::vector<MediaItem*> media;
        for (MediaItem* pItem : below)
        {
            if (pItem->m_nType == MEDIA_FOLDER)
                pending.push_back(pItem->m_strPath);
            else if (pItem->m_nType == MEDIA_PHOTO || pItem->m_nType == MEDIA_VIDEO)
                media.push_back(pItem);
        }
        items.insert(items.end(), media.begin(), media.end());
        const std::lock_guard lock(m_csCollected);
        m_collected.insert(m_collected.end(), media.begin(), media.end());
    }
}
