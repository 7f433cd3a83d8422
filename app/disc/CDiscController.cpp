#include "CDiscController.h"

#include "CDiscCheckJob.h"
#include "CDiscJobHandler.h"
#include "CRestoreJob.h"
#include "DiscPaths.h"
#include "RecoverySetting.h"

#include "brenix/Brenix.h"
#include "framework/AppMessages.h"
#include "framework/WindowMessages.h"
#include "media/CFileNode.h"
#include "media/CompilationTree.h"
#include "os/DeviceEvents.h"

namespace
{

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
    BURN_SPEC spec;
    spec.group = 0;
    spec.writer = m_disc.m_writer;
    spec.pCompilation = m_pCompilation;
    spec.bDiscLoaded = m_disc.m_bDiscLoaded;
    spec.nFileSystem = m_disc.m_fileSystem;
    spec.nDiscValue = m_disc.m_nDiscValue;
    spec.strLabel = m_disc.m_strDiscLabel;
    spec.bFits = bFits;
    spec.nRecoveryPercent = RecoveryPercent(BurnProfilePath());
    spec.bFitsWithRecovery =
        FitsWithRecovery(GetCapacity(), m_disc.m_dwUsed,
                         CompilationSize(m_pCompilation, m_disc.m_fileSystem, m_disc.m_dwUsed),
                         spec.nRecoveryPercent);
    const int nOutcome = CBurnCommand::Run(spec, m_disc.m_nBurnState, handler, events);
    m_disc.m_strDiscLabel = spec.strLabel;
    return nOutcome;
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
        [this, status = m_disc, nRun](const std::atomic_bool& bCancel) mutable
        {
            CControllerDiscHost host(this);
            CDiscLoad load(status, m_pCompilation, m_conflicts, host);
            load.SetKeyCache(&m_keys);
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
