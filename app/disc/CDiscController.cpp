#include "CDiscController.h"

#include "CDiscCheckJob.h"
#include "CDiscJobHandler.h"
#include "CRestoreJob.h"
#include "DiscPaths.h"
#include "LibraryThumbnail.h"
#include "RecoverySetting.h"

#include "brenix/Brenix.h"
#include "brenix/MediumTable.h"
#include "framework/AppMessages.h"
#include "framework/WindowMessages.h"
#include "media/CFileNode.h"
#include "media/CompilationTree.h"
#include "library/CDiscLibrary.h"
#include "library/DiscRecords.h"
#include "media/ContentKeyCache.h"
#include "morvane/LumarchFolder.h"
#include "os/DeviceEvents.h"
#include "os/FileTime.h"

#include <QEventLoop>
#include <QTimer>

namespace
{

constexpr ULONGLONG kSectorBytes = 2048;
// What the .lumarch folder itself may take beyond its files' data: its directory records in the
// ISO 9660, Joliet and Rock Ridge trees, and the recovery data's share of the records.
constexpr ULONGLONG kOwnFolderSectors = 8;

ULONGLONG Sectors(qsizetype nBytes)
{
    return (ULONGLONG(nBytes) + kSectorBytes - 1) / kSectorBytes;
}

// What the disc-load worker asks on its way: posted to the controller, the conflict question
// and the tree's changes sent, so they are made on the window thread.
class CControllerDiscHost : public IDiscLoadHost
{
public:
    explicit CControllerDiscHost(QObject* hWnd) : m_hWnd(hWnd) {}
    void EnableWriterControls(bool bEnable) override
    {
        PostMessage(m_hWnd, WM_DISC_CONTROLS, bEnable ? 1 : 0);
    }
    void ShowLoading(bool bShow) override { PostMessage(m_hWnd, WM_DISC_LOADING, bShow ? 1 : 0); }
    void KeyProgress(ULONGLONG, ULONGLONG) override {}
    CONFLICT_ANSWER AskConflict(const CONFLICT_QUESTION& question) override
    {
        return CONFLICT_ANSWER::Unpack(
            SendMessage(m_hWnd, WM_ASK_CONFLICT, 0, reinterpret_cast<LPARAM>(&question)));
    }
    void ChangeCompilation(const std::function<void()>& fnChange) override
    {
        SendMessage(m_hWnd, WM_DISC_TREE, 0, reinterpret_cast<LPARAM>(&fnChange));
    }

private:
    QObject* m_hWnd;
};

void MediaEvent(void* pContext, brenix::BX_DEVICE_TYPE dev, bool bArrival)
{
    static_cast<os::DeviceEvents*>(pContext)->Raise(brenix::GetDriveLetter(dev), bArrival);
}

} // namespace

CDiscController::CDiscController(CFileNode* pCompilation, ContentKeyCache& keys, QObject* pParent)
    : QObject(pParent), m_pCompilation(pCompilation), m_keys(keys)
{
    AttachMessages(this);
}

CDiscController::~CDiscController()
{
    Shutdown();
}

void CDiscController::Shutdown()
{
    DetachMessages();
    if (m_pDeviceEvents)
    {
        brenix::SetMediaEventCallback(nullptr, nullptr);
        m_pDeviceEvents->Stop();
        m_pDeviceEvents.reset();
    }
    StopWorkers();
    // Not with the others: the burned disc's removal must not drop its session's thumbnails.
    m_hLibraryWorker.Stop();
}

void CDiscController::StopWorkers()
{
    m_hDiscLoadWorker.Stop();
    m_hDiscMarkWorker.Stop();
}

const std::vector<WRITER_ENTRY>& CDiscController::EnumerateWriters()
{
    m_writers = EnumerateWriterEntries();
    if (!m_writers.empty())
    {
        m_nWriterItem = 0;
        ChooseDevice(m_writers.front().dev);
    }
    return m_writers;
}

void CDiscController::ChooseDevice(brenix::BX_DEVICE_TYPE dev)
{
    m_disc.m_writer = dev;
    m_strWriterDevice = WriterDeviceNode(dev);
    m_strWriterDrive = brenix::GetDriveLetter(dev) + QLatin1Char(':');
}

bool CDiscController::ChooseWriter(int nItem)
{
    if (nItem < 0 || nItem >= static_cast<int>(m_writers.size()) || nItem == m_nWriterItem)
        return false;
    m_nWriterItem = nItem;
    const brenix::BX_DEVICE_TYPE dev = m_writers[nItem].dev;
    if (dev == m_disc.m_writer)
        return false;
    StopWorkers();
    ChooseDevice(dev);
    m_disc.m_bDiscUnreadable = false;
    m_disc.m_bDiscLoaded = false;
    m_conflicts.Clear();
    emit writerChanged();
    StartDiscLoad();
    return true;
}

DWORD CDiscController::GetCapacity() const
{
    return m_disc.m_dwCapacity ? m_disc.m_dwCapacity : kDefaultDiscCapacity;
}

void CDiscController::ReadCapacity()
{
    if (HasWriter())
        m_disc.m_dwCapacity = brenix::GetTotalDiscCapacity(m_disc.m_writer);
}

void CDiscController::Eject()
{
    if (HasWriter())
        brenix::OpenTray(m_disc.m_writer, true);
}

int CDiscController::Burn(bool bFits, CDiscJobHandler& handler, const BURN_COMMAND_EVENTS& events)
{
    if (m_disc.m_writer < 0)
        return CBurnCommand::NOT_BURNED;
    // The program's one burn group; adding it again changes nothing.
    brenix::AddBurnGroup(0);
    BURN_ORDER order;
    order.group = 0;
    order.writer = m_disc.m_writer;
    order.pCompilation = m_pCompilation;
    order.bDiscLoaded = m_disc.m_bDiscLoaded;
    order.nFileSystem = m_disc.m_fileSystem;
    order.nDiscValue = m_disc.m_nDiscValue;
    order.strLabel = m_disc.m_strDiscLabel;
    order.bFits = bFits;
    order.nRecoveryPercent = RecoveryPercent(BurnProfilePath());
    order.bFitsWithRecovery =
        FitsWithRecovery(GetCapacity(), m_disc.m_dwUsed,
                         CompilationSize(m_pCompilation, m_disc.m_fileSystem, m_disc.m_dwUsed),
                         order.nRecoveryPercent);
    BURN_COMMAND_EVENTS burnEvents = events;
    LIBRARY_SESSION burn;
    burnEvents.ownFiles = [&](BURN_ORDER& burnOrder)
    {
        burn = MakeLibrarySession(burnOrder);
        // The room the compilation and its recovery data leave; the records take only that, so
        // that a compilation that fits is burned with or without them.
        const DWORD dwSize = CompilationSize(m_pCompilation, m_disc.m_fileSystem, m_disc.m_dwUsed);
        const DWORD dwNew = dwSize > m_disc.m_dwUsed ? dwSize - m_disc.m_dwUsed : 0;
        const ULONGLONG nNeeded =
            ULONGLONG(dwSize) + morvane::RecoverySectors(dwNew, burnOrder.nRecoveryPercent);
        const ULONGLONG nFreeSectors = GetCapacity() > nNeeded ? GetCapacity() - nNeeded : 0;
        burnOrder.ownFiles.clear();
        QByteArray session =
            SessionRecordBytes({burn.disc.strDiscId, burn.session.nNumber, burn.session.date});
        const ULONGLONG nSessionSectors = kOwnFolderSectors + Sectors(session.size());
        if (nSessionSectors > nFreeSectors)
            return;
        QByteArray library =
            SessionLibraryRecord(burn, (nFreeSectors - nSessionSectors) * kSectorBytes);
        burnOrder.ownFiles.emplace_back(SessionRecordName(burn.session.nNumber).toUtf8(),
                                        std::move(session));
        if (!library.isEmpty() && nSessionSectors + Sectors(library.size()) <= nFreeSectors)
            burnOrder.ownFiles.emplace_back(LibraryRecordName(burn.session.nNumber).toUtf8(),
                                            std::move(library));
    };
    burnEvents.burned = [&]
    {
        RecordBurnedSession(burn);
        if (events.burned)
            events.burned();
    };
    const int nOutcome = CBurnCommand::Run(order, m_disc.m_nBurnState, handler, burnEvents);
    m_disc.m_strDiscLabel = order.strLabel;
    return nOutcome;
}

CDiscController::LIBRARY_SESSION CDiscController::MakeLibrarySession(const BURN_ORDER& order) const
{
    LIBRARY_SESSION burn;
    // A disc read in goes on under its id; a blank or unread one is a new disc.
    const bool bAppend = order.bDiscLoaded && m_disc.m_nSessions > 0;
    burn.disc.strDiscId =
        bAppend && !m_disc.m_strDiscId.isEmpty() ? m_disc.m_strDiscId : NewDiscId();
    burn.disc.strLabel = order.strLabel;
    burn.disc.strMedium = brenix::ProfileName(m_disc.m_nMediumType);
    burn.disc.nCapacity = ULONGLONG(GetCapacity()) * 2048;
    burn.session.nNumber = bAppend ? m_disc.m_nSessions + 1 : 1;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    burn.session.date = QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch(), Qt::UTC);
    burn.disc.lastSeen = burn.session.date;
    // The compilation's new files, with the keys already known of their sources: the MD5s
    // the burn records come with the disc when it is read back in.
    std::vector<std::pair<CFileNode*, QString>> pending{{m_pCompilation, QString()}};
    while (!pending.empty())
    {
        auto [pNode, strPath] = std::move(pending.back());
        pending.pop_back();
        FolderContents* pFolder = pNode ? pNode->GetFolder(false) : nullptr;
        POSITION pos = pFolder ? pFolder->m_children.GetHeadPosition() : nullptr;
        while (pos)
        {
            CFileNode* pChild = pFolder->m_children.GetNext(pos);
            const QString strChild = strPath + QLatin1Char('/') + pChild->GetName();
            if (pChild->IsDirectory())
                pending.emplace_back(pChild, strChild);
            else if (!pChild->IsOnDisc())
            {
                LIB_FILE file;
                file.strPath = strChild;
                file.nSession = burn.session.nNumber;
                file.nSize = pChild->GetSize();
                file.strKey = m_keys.Peek(pChild->GetSourcePath());
                if (os::FileTimeToQuad(pChild->GetLastWriteTime()) != 0)
                {
                    const QDateTime modified = os::FileTimeToDateTime(pChild->GetLastWriteTime());
                    file.modified =
                        QDateTime::fromSecsSinceEpoch(modified.toSecsSinceEpoch(), Qt::UTC);
                }
                burn.files.push_back(std::move(file));
                burn.sources.push_back(pChild->GetSourcePath());
            }
        }
    }
    return burn;
}

QByteArray CDiscController::SessionLibraryRecord(const LIBRARY_SESSION& burn, ULONGLONG nFreeBytes)
{
    QByteArray bytes;
    if (m_pLibrary)
    {
        // The command runs on the window thread: the window goes on while the library's worker
        // makes the record. A library that does not answer in time is left out of this session.
        QEventLoop loop;
        bool bAnswered = false;
        m_pLibrary->SessionLibraryRecord(burn.disc, burn.session, burn.files, nFreeBytes, &loop,
                                         [&](bool bOk, const QByteArray& record)
                                         {
                                             if (bOk)
                                                 bytes = record;
                                             bAnswered = true;
                                             loop.quit();
                                         });
        if (!bAnswered)
        {
            QTimer::singleShot(30000, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }
    if (bytes.isEmpty())
    {
        // Without a library the disc still carries its own entry.
        LIB_RECORD record;
        record.date = burn.session.date;
        AddSessionToRecord(record, burn.disc, burn.session, burn.files);
        bytes = LibraryRecordBytes(record);
    }
    return bytes;
}

void CDiscController::RecordBurnedSession(const LIBRARY_SESSION& burn)
{
    m_disc.m_strDiscId = burn.disc.strDiscId;
    m_disc.m_nSessions = burn.session.nNumber;
    if (!m_pLibrary)
        return;
    if (burn.session.nNumber == 1)
    {
        LIB_DISC_CONTENT content;
        content.disc = burn.disc;
        content.disc.sessions = {burn.session};
        content.files = burn.files;
        m_pLibrary->RecordDisc(std::move(content), this,
                               [this](bool bOk, const QString&)
                               {
                                   if (bOk)
                                       emit libraryChanged();
                               });
    }
    else
        m_pLibrary->AddSession(burn.disc.strDiscId, burn.session, burn.files, this,
                               LibraryChanged());
    // The session's thumbnails and capture dates follow from the sources, read on a worker;
    // the keys then are those the disc read back gave the key cache, when it was read since.
    // An earlier burn's run still going is called off: its session stays without them.
    m_hLibraryWorker.Stop();
    m_hLibraryWorker.Start(
        [this, burn = LIBRARY_SESSION(burn)](const std::atomic_bool& bCancel) mutable
        {
            AddLibraryLooks(burn.files, burn.sources, bCancel);
            if (bCancel)
                return;
            {
                const std::lock_guard lock(m_csDisc);
                m_libraryLooks = std::move(burn);
            }
            PostMessage(this, WM_DISC_LIBRARY_LOOKS);
        });
}

void CDiscController::OnLibraryLooks()
{
    std::optional<LIBRARY_SESSION> burn;
    {
        const std::lock_guard lock(m_csDisc);
        burn.swap(m_libraryLooks);
    }
    if (!burn || !m_pLibrary)
        return;
    for (size_t i = 0; i < burn->files.size(); ++i)
    {
        if (const QString strKey = m_keys.Peek(burn->sources[i]); !strKey.isEmpty())
            burn->files[i].strKey = strKey;
    }
    m_pLibrary->AddSession(burn->disc.strDiscId, burn->session, std::move(burn->files), this,
                           LibraryChanged());
}

std::function<void(bool, const bool&)> CDiscController::LibraryChanged()
{
    return [this](bool bOk, const bool& bDone)
    {
        if (bOk && bDone)
            emit libraryChanged();
    };
}

void CDiscController::RecordDiscRead(LIB_DISC_READ read)
{
    if (!m_pLibrary)
        return;
    const WPARAM nRun = m_nDiscLoadRun;
    m_pLibrary->RecordDisc(std::move(read.content), this,
                           [this, nRun](bool bOk, const QString& strDiscId)
                           {
                               if (!bOk)
                                   return;
                               // The disc still in the drive keeps the id the library gave it.
                               if (nRun == m_nDiscLoadRun && m_disc.m_bDiscLoaded)
                                   m_disc.m_strDiscId = strDiscId;
                               emit libraryChanged();
                           });
    if (read.record)
        m_pLibrary->RestoreFromRecord(std::move(*read.record), this, LibraryChanged());
}

void CDiscController::StartMediaEvents()
{
    m_pDeviceEvents = std::make_unique<os::DeviceEvents>(
        [this](bool bArrival, const os::DEV_BROADCAST_VOLUME* pRecord)
        {
            PostMessage(this, WM_DEVICECHANGE,
                        bArrival ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE,
                        reinterpret_cast<LPARAM>(pRecord));
        });
    brenix::SetMediaEventCallback(&MediaEvent, m_pDeviceEvents.get());
    QStringList realDrives;
    for (const WRITER_ENTRY& entry : m_writers)
    {
        if (!WriterDeviceNode(entry.dev).isEmpty())
            realDrives << brenix::GetDriveLetter(entry.dev);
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
}

void CDiscController::OnDeviceChange(WPARAM wParam, LPARAM lParam)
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
    MediaChanged();
}

void CDiscController::MediaChanged()
{
    StopWorkers();
    m_disc.m_bDiscUnreadable = false;
    m_disc.m_bDiscLoaded = false;
    m_conflicts.Clear();
    m_disc.m_fileSystem = morvane::ZEL_FS_ISO_JOLIET_RR;
    m_disc.m_nDiscValue = -1;
    m_disc.m_strDiscLabel.clear();
    m_disc.m_strDiscId.clear();
    m_disc.m_nSessions = 0;
    emit discChanged();
    StartDiscLoad();
}

void CDiscController::StartDiscLoad()
{
    if (m_hDiscLoadWorker.IsRunning() || !HasWriter())
        return;
    m_hDiscMarkWorker.Stop();
    // The run works on its own copy of the disc status: the window goes on reading m_disc, which
    // takes the run's figures only from its done message.
    const WPARAM nRun = ++m_nDiscLoadRun;
    m_hDiscLoadWorker.Start(
        [this, status = m_disc, nRun,
         bLibrary = m_pLibrary != nullptr](const std::atomic_bool& bCancel) mutable
        {
            CControllerDiscHost host(this);
            CDiscLoad load(status, m_pCompilation, m_conflicts, host);
            load.SetKeyCache(&m_keys);
            load.SetLibraryRead(bLibrary);
            const DISC_LOAD_OUTCOME outcome = load.Run(bCancel);
            {
                const std::lock_guard lock(m_csDisc);
                m_discOutcome = outcome;
                m_discRead = status;
            }
            PostMessage(this, WM_DISC_LOAD_DONE, nRun);
        });
    // Burn waits for the disc's content.
    emit busyChanged();
}

void CDiscController::OnDiscLoadDone(WPARAM nRun)
{
    // A later run has started since: its own message follows.
    if (nRun != m_nDiscLoadRun)
        return;
    // The worker has posted its last word: once it has ended, the disc's commands are free.
    m_hDiscLoadWorker.Wait();
    emit busyChanged();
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
    const int nBurnState = outcome.bJustBurned ? BURN_IDLE : m_disc.m_nBurnState.load();
    m_disc = status;
    m_disc.m_nBurnState = nBurnState;
    if (outcome.library && m_disc.m_bDiscLoaded)
        RecordDiscRead(std::move(*outcome.library));
    outcome.library.reset();
    emit discRead(outcome);
}

void CDiscController::StartMarking(std::vector<MARK_ITEM> items, MarkMode nMode)
{
    m_hDiscMarkWorker.Stop();
    const int nGeneration = ++m_nMarkGeneration;
    // The tree is the window's: Remove frees its nodes while the worker runs, so the worker
    // gets the keys, taken here.
    m_hDiscMarkWorker.Start(
        [this, items = std::move(items), compilation = CompilationKeys(m_pCompilation), nMode,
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

void CDiscController::OnMarksPosted()
{
    std::vector<std::pair<int, MARK_ITEM>> changes;
    {
        const std::lock_guard lock(m_csDisc);
        changes.swap(m_markChanges);
    }
    std::vector<MARK_ITEM> items;
    for (auto& [nGeneration, item] : changes)
    {
        if (nGeneration == m_nMarkGeneration)
            items.push_back(std::move(item));
    }
    if (!items.empty())
        emit marksChanged(items);
}

void CDiscController::BeginReading()
{
    m_hDiscMarkWorker.Stop();
    m_bDiscReading = true;
    m_bMediaChanged = false;
    emit readingChanged(true);
}

void CDiscController::EndReading()
{
    m_bDiscReading = false;
    emit readingChanged(false);
    if (std::exchange(m_bMediaChanged, false))
        MediaChanged();
}

bool CDiscController::Erase(CDiscJobHandler& handler)
{
    BeginReading();
    const bool bErased = handler.EraseDisc(m_disc.m_writer);
    if (bErased && !m_disc.m_strDiscId.isEmpty())
    {
        // The thumbnails of the disc's last session, if still coming, would bring it back.
        m_hLibraryWorker.Stop();
        {
            const std::lock_guard lock(m_csDisc);
            if (m_libraryLooks && m_libraryLooks->disc.strDiscId == m_disc.m_strDiscId)
                m_libraryLooks.reset();
        }
        if (m_pLibrary)
            m_pLibrary->MarkErased(m_disc.m_strDiscId, this, LibraryChanged());
    }
    m_bMediaChanged = true;
    EndReading();
    return bErased;
}

void CDiscController::Check(CDiscJobHandler& handler)
{
    BeginReading();
    {
        CDiscCheckJob job(m_disc.m_writer);
        handler.WatchJob(job);
        const DISC_CHECK_RESULT& result = job.GetCheckResult();
        if (m_pLibrary && !m_disc.m_strDiscId.isEmpty() && !result.bCancelled &&
            result.nSessions > 0)
            m_pLibrary->RecordCheck(m_disc.m_strDiscId,
                                    LibraryCheck(result, QDateTime::currentDateTimeUtc()), this,
                                    LibraryChanged());
    }
    EndReading();
}

int CDiscController::Restore(std::vector<RESTORE_ITEM> items, const QString& strTarget,
                             CDiscJobHandler& handler, std::vector<RESTORE_FILE_RESULT>& results)
{
    BeginReading();
    int nResult = brenix::BX_OK;
    {
        CRestoreJob job(m_disc.m_writer, std::move(items), strTarget, &handler);
        handler.WatchJob(job);
        nResult = job.GetResult().nCode;
        results = job.GetResults();
    }
    EndReading();
    return nResult;
}

bool CDiscController::IsBusy() const
{
    return m_bDiscReading || m_hDiscLoadWorker.IsRunning() || m_disc.m_nBurnState == BURN_RUNNING;
}

LRESULT CDiscController::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_DEVICECHANGE:
        OnDeviceChange(wParam, lParam);
        return 0;
    case WM_DISC_LOAD_DONE:
        OnDiscLoadDone(wParam);
        return 0;
    case WM_DISC_CONTROLS:
        emit writerControlsEnabled(wParam != 0);
        return 0;
    case WM_DISC_LOADING:
        emit loadingShown(wParam != 0);
        return 0;
    case WM_DISC_MARKS:
        OnMarksPosted();
        return 0;
    case WM_DISC_LIBRARY_LOOKS:
        OnLibraryLooks();
        return 0;
    case WM_ASK_CONFLICT:
    {
        const auto* pQuestion = reinterpret_cast<const CONFLICT_QUESTION*>(lParam);
        const CONFLICT_ANSWER answer =
            m_asker ? m_asker(*pQuestion) : CONFLICT_ANSWER{CONFLICT_CANCEL, false};
        return answer.Pack();
    }
    case WM_DISC_TREE:
        // The window reads the compilation tree at any time: the disc-load worker's changes of
        // it are made here, on its thread. A change may take entries out (those of a disc just
        // burned) or put the disc's own in: the window starts its destination again from the
        // root at once, so that nothing it shows stands for a node that went.
        (*reinterpret_cast<const std::function<void()>*>(lParam))();
        emit treeChanged();
        return 0;
    default:
        return CMessageTarget::WindowProc(message, wParam, lParam);
    }
}
