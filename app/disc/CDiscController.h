#pragma once
// The writer and the disc in it, for the main window: the writer choice, the disc's status, the
// disc-load and marking workers with what they hand over, the media events of the writers, and
// the commands that work on the disc (burn, erase, check, restore). It creates no window: it
// reports to the window by signals, the window asks it, and what a command shows or asks the
// user goes through the handler the window gives it.
//
// Everything here runs on the window thread but the workers' bodies. The compilation tree is the
// window's: the disc-load run hands its changes of it back to be made on the window thread
// (treeChanged follows each), and the marking worker gets the compilation's keys, never a node.
// What the window must do with the tree and its lists when the disc goes (discChanged) or after
// a read (discRead) it does in its slots, which run before the controller goes on.

#include "CBurnCommand.h"
#include "CCompilationAdder.h"
#include "DiscRestore.h"
#include "CDiscLoad.h"
#include "SourceMarking.h"
#include "WriterList.h"

#include "framework/CMessageTarget.h"
#include "framework/CWorkerThread.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <mutex>
#include <vector>

class CDiscJobHandler;
class CDiscLibrary;
class CFileNode;
class ContentKeyCache;

namespace os
{
class DeviceEvents;
}

class CDiscController : public QObject, public CMessageTarget
{
    Q_OBJECT

public:
    using ConflictAsker = std::function<CONFLICT_ANSWER(const CONFLICT_QUESTION& question)>;

    // pCompilation: the window's tree, read on the workers only as CDiscLoad does; keys: the
    // content keys of source files, shared with the window's transfer. Both outlive this.
    CDiscController(CFileNode* pCompilation, ContentKeyCache& keys, QObject* pParent = nullptr);
    // Shutdown().
    ~CDiscController() override;

    // The disc library every disc read, burned, checked or erased is told of; null: none.
    // It outlives this.
    void SetLibrary(CDiscLibrary* pLibrary) { m_pLibrary = pLibrary; }

    // The media events off, then the workers stopped; nothing is reported any more.
    void Shutdown();
    // The disc-load and marking workers stopped (the window closes or the disc goes).
    void StopWorkers();

    // The writers the engine offers; the first is chosen. Empty: no writer, nothing else runs.
    const std::vector<WRITER_ENTRY>& EnumerateWriters();
    const std::vector<WRITER_ENTRY>& GetWriters() const { return m_writers; }
    // The chosen writer's item in GetWriters; -1 without one.
    int GetWriterItem() const { return m_nWriterItem; }
    bool HasWriter() const { return m_nWriterItem >= 0; }
    brenix::BX_DEVICE_TYPE GetWriter() const { return m_disc.m_writer; }
    // "NAME:" of the chosen writer; empty without one.
    const QString& GetWriterDrive() const { return m_strWriterDrive; }
    // The writer's device node; empty for an emulated writer.
    const QString& GetWriterDevice() const { return m_strWriterDevice; }
    // Another writer: the workers stop, its disc counts as not read, writerChanged is emitted and
    // its disc is read. False, doing nothing, for the chosen writer or one of the same device.
    bool ChooseWriter(int nItem);

    const DISC_STATUS& GetStatus() const { return m_disc; }
    // The disc's capacity in sectors: the default one until the disc's is known.
    DWORD GetCapacity() const;
    // The chosen writer's capacity as the engine gives it before the disc is read.
    void ReadCapacity();
    // Opens the chosen writer's tray (Eject); the media event that follows does the rest.
    void Eject();
    // The Burn command on the chosen writer's disc, the compilation as it is (bFits: whether it
    // fits): the user answers through handler, the window's controls follow events. Media events
    // wait while it runs; the burn's outcome sets the state the next disc read takes up
    // (BURN_BURNED), and the disc keeps the name the user gave. The session gets the recovery
    // data the burn profile asks for (RecoverySetting.h). CBurnCommand::Run's result.
    int Burn(bool bFits, CDiscJobHandler& handler, const BURN_COMMAND_EVENTS& events = {});
    // The conflict memory of one transfer or merge.
    CONFLICT_MEMORY& GetConflicts() { return m_conflicts; }
    // Who answers the merge's name conflicts (a dialog of the window); unset: Cancel.
    void SetConflictAsker(ConflictAsker asker) { m_asker = std::move(asker); }

    // The writers' media events: the emulated trays through the engine, real drives through
    // udev or, where no udev daemon runs, the engine's poll of their media.
    void StartMediaEvents();
    // WM_DEVICECHANGE: a medium came or went; only the writer's count.
    void OnDeviceChange(WPARAM wParam, LPARAM lParam);
    // The writer's medium changed: its entries go (discChanged) and the disc is read again.
    void MediaChanged();

    // Reads the disc into the compilation on the disc-load worker; nothing while one runs.
    void StartDiscLoad();
    bool IsLoading() const { return m_hDiscLoadWorker.IsRunning(); }
    // Marks or clears the source items (a snapshot of the source list) on the marking worker;
    // a run started earlier is stopped and its changes still to come are dropped.
    void StartMarking(std::vector<MARK_ITEM> items, MarkMode nMode);
    void StopMarking() { m_hDiscMarkWorker.Stop(); }
    bool IsMarking() const { return m_hDiscMarkWorker.IsRunning(); }

    // Erase Disc, Check Disc and Restore hold the disc while they run: marking stops, Eject and
    // the writer list are off (readingChanged), and a media change meanwhile is taken up at the
    // end. Each runs its work through handler, which shows it and answers for the user.
    // The erase of the chosen writer's disc; erased or not (a failed erase may have taken part of
    // the data), the medium counts as changed and is read again. True when it was erased.
    bool Erase(CDiscJobHandler& handler);
    // The check of the chosen writer's disc (CDiscCheckJob).
    void Check(CDiscJobHandler& handler);
    // Restores items of the disc into strTarget (CRestoreJob), the conflicts asked of handler:
    // the run's code (CDiscRestore::Run's) and what became of each file in results.
    int Restore(std::vector<RESTORE_ITEM> items, const QString& strTarget, CDiscJobHandler& handler,
                std::vector<RESTORE_FILE_RESULT>& results);
    bool IsReading() const { return m_bDiscReading; }
    // Something else has the disc: a reading, the disc load or a burn.
    bool IsBusy() const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

signals:
    // Eject and the writer list follow the disc load.
    void writerControlsEnabled(bool bEnable);
    // The destination's loading window.
    void loadingShown(bool bShow);
    // The disc load changed the tree: the destination starts again from the root.
    void treeChanged();
    // Another writer was chosen: the old disc's marks and entries must go.
    void writerChanged();
    // The writer's medium changed: the old disc's entries must go.
    void discChanged();
    // The disc load started or ended.
    void busyChanged();
    // An erase, check or restore took the disc, or gave it back.
    void readingChanged(bool bReading);
    // A disc-load run ended with the status taken over.
    void discRead(const DISC_LOAD_OUTCOME& outcome);
    // Marks of the latest marking run to apply to the source entries of their paths.
    void marksChanged(const std::vector<MARK_ITEM>& items);
    // The library took a change of a disc (read, burned, checked or erased).
    void libraryChanged();

private:
    void OnDiscLoadDone(WPARAM nRun);
    void OnMarksPosted();
    void ChooseDevice(brenix::BX_DEVICE_TYPE dev);
    void BeginReading();
    // The reading has ended: a media change meanwhile is taken up now.
    void EndReading();
    // The disc read in, in the library: its entry, and the others' from the record it carries.
    void RecordDiscRead(LIB_DISC_READ read);
    // The new session's records for .lumarch, and after the burn its entry in the library.
    struct LIBRARY_SESSION
    {
        LIB_DISC disc;
        LIB_SESSION session;
        std::vector<LIB_FILE> files;
        std::vector<QString> sources; // the source file of each of files
    };
    LIBRARY_SESSION MakeLibrarySession(const BURN_ORDER& order) const;
    // The burned session with its thumbnails and dates, handed over by the library worker.
    void OnLibraryLooks();
    QByteArray SessionLibraryRecord(const LIBRARY_SESSION& burn, ULONGLONG nFreeBytes);
    void RecordBurnedSession(const LIBRARY_SESSION& burn);
    // The answer of a library change: libraryChanged when it was taken.
    std::function<void(bool, const bool&)> LibraryChanged();

    CFileNode* m_pCompilation;
    ContentKeyCache& m_keys;
    CDiscLibrary* m_pLibrary = nullptr;
    ConflictAsker m_asker;
    std::vector<WRITER_ENTRY> m_writers;
    int m_nWriterItem = -1;
    QString m_strWriterDrive;
    QString m_strWriterDevice;
    DISC_STATUS m_disc;
    CONFLICT_MEMORY m_conflicts;
    bool m_bDiscReading = false;  // a check, restore or erase has the disc
    bool m_bMediaChanged = false; // the writer's medium changed meanwhile

    CWorkerThread m_hDiscLoadWorker;
    CWorkerThread m_hDiscMarkWorker;
    // Makes the thumbnails of a burned session's photos, which then go into the library.
    CWorkerThread m_hLibraryWorker;
    std::mutex m_csDisc;
    DISC_LOAD_OUTCOME m_discOutcome; // under m_csDisc
    DISC_STATUS m_discRead;          // under m_csDisc: as the run left it
    WPARAM m_nDiscLoadRun = 0;
    std::vector<std::pair<int, MARK_ITEM>> m_markChanges; // under m_csDisc: (generation, item)
    std::optional<LIBRARY_SESSION> m_libraryLooks;        // under m_csDisc: its thumbnails made
    int m_nMarkGeneration = 0;
    std::unique_ptr<os::DeviceEvents> m_pDeviceEvents;
};
