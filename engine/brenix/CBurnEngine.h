#pragma once
// The running engine: the device table, the burn groups, the media event queue and the
// libraries' lifetime. One instance exists between Init and Deinit. Operations reach it through
// a CBurnEngine::CUse, which Deinit waits for, so no operation outlives the libraries.

#include "BrenixTypes.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace brenix
{

class CDriveDevice;
class CMediaEventQueue;

class CBurnEngine
{
public:
    // The engine while one operation uses it; false when the engine is not running.
    class CUse
    {
    public:
        CUse();
        ~CUse();
        CUse(const CUse&) = delete;
        CUse& operator=(const CUse&) = delete;
        explicit operator bool() const { return m_pEngine != nullptr; }
        CBurnEngine* operator->() const { return m_pEngine; }

    private:
        CBurnEngine* m_pEngine = nullptr;
    };

    static int Start(DWORD dwFlags, const char* pszWriters);
    // Starts with the one read-only image device of InitImageReader.
    static int StartImageReader(const QString& strImagePath);
    static int Stop();

    // Every call into libburn, libisofs or libisoburn holds this lock: the libraries keep
    // process-wide lists (drives, emulation records, messages) that are not safe for
    // concurrent callers.
    static std::unique_lock<std::recursive_mutex> LockLibrary();
    // Takes the libraries' pending messages; returns the text of the most severe one of
    // severity SORRY or above (empty when none).
    static QString TakeLibraryMessages();
    // libburn's write threads: a cancelled write's thread lingers for a while after the drive
    // reports idle, and the drive refuses the next write until it is gone. Writers count the
    // writes they start; the thread's end shows only as a message.
    static void NoteWriteStarted();
    // Waits until every started write thread has ended, at most nMillis.
    static void WaitForWriteThreads(int nMillis);

    ~CBurnEngine();
    CBurnEngine(const CBurnEngine&) = delete;
    CBurnEngine& operator=(const CBurnEngine&) = delete;

    int DeviceCount() const { return static_cast<int>(m_devices.size()); }
    // Null for an index outside the table.
    CDriveDevice* Device(BX_DEVICE_TYPE dev) const;
    CMediaEventQueue& Events() { return *m_pEvents; }

    int AddGroup(GROUP_TYPE group);
    int RemoveGroup(GROUP_TYPE group);
    int AddWriter(GROUP_TYPE group, BX_DEVICE_TYPE dev);
    int RemoveAllWriters(GROUP_TYPE group);
    int WriterCount(GROUP_TYPE group);
    BX_DEVICE_TYPE Writer(GROUP_TYPE group, int nIndex);
    // True when dev belongs to group.
    bool HasWriter(GROUP_TYPE group, BX_DEVICE_TYPE dev);

private:
    CBurnEngine();
    // Starts the libraries and an engine whose device table fill makes. bImageReader: the
    // engine of InitImageReader, which an engine already running refuses.
    static int StartWith(bool bImageReader, const std::function<void(CBurnEngine&)>& fill);
    void ScanRealDrives();
    void AddImageReader(const QString& strPath);
    void AddEmulatedWriters(const QString& strSpec);

    std::vector<std::unique_ptr<CDriveDevice>> m_devices;
    std::unique_ptr<CMediaEventQueue> m_pEvents;
    std::mutex m_groupMutex;
    std::map<GROUP_TYPE, std::vector<BX_DEVICE_TYPE>> m_groups;
};

} // namespace brenix
