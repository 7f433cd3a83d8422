#pragma once
// Media arrival and removal of optical drives, the Linux form of WM_DEVICECHANGE's volume
// events. Three sources end in one listener: a libudev monitor (block disks, "change" events
// carrying DISK_MEDIA_CHANGE) for real drives; where no udev daemon runs (containers, build
// machines) or the kernel does not watch the drives' media, a poll of each watched drive's medium
// presence every two seconds through a probe the caller gives (the burn engine); and Raise, which
// the caller uses for the emulated writers' trays. The listener runs on the monitor's or poller's
// thread, or Raise's caller's: it should only post.

#include "WinTypes.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

struct udev;
struct udev_monitor;

namespace os
{

constexpr DWORD DBT_DEVTYP_VOLUME = 2;
constexpr WORD DBTF_MEDIA = 0x0001;

// The volume record of a media event. A drive is named by its drive name (sr0, or an emulated
// writer's name) where Windows has a bit of the unit mask; dbcv_unitmask stays 0.
struct DEV_BROADCAST_VOLUME
{
    DWORD dbch_size = sizeof(DEV_BROADCAST_VOLUME);
    DWORD dbch_devicetype = DBT_DEVTYP_VOLUME;
    DWORD dbch_reserved = 0;
    DWORD dbcv_unitmask = 0;
    WORD dbcv_flags = DBTF_MEDIA;
    QString strDrive;
};

// The one record of a drive name, made on first use and kept for the process's life, so that a
// posted message may carry its address whenever it is handled.
const DEV_BROADCAST_VOLUME* VolumeRecord(const QString& strDrive);

class DeviceEvents
{
public:
    using Listener = std::function<void(bool bArrival, const DEV_BROADCAST_VOLUME* pRecord)>;
    // 1 when a medium lies in the drive, 0 when none, -1 when that cannot be told now (the drive
    // is busy); -1 changes nothing.
    using PresenceProbe = std::function<int(const QString& strDrive)>;

    explicit DeviceEvents(Listener fnListener);
    // Stops the monitor and the poll and waits for their threads.
    ~DeviceEvents();
    DeviceEvents(const DeviceEvents&) = delete;
    DeviceEvents& operator=(const DeviceEvents&) = delete;

    // A udev daemon runs on this machine (its control socket exists).
    static bool IsUdevRunning();

    // The kernel tells udev of the drive's media changes: it polls the drive (its own period, or
    // the block layer's default when the drive has none) or the drive notifies it. Without
    // either, as where no udev rule has switched the block layer's polling on, udev never hears
    // of a disc going or coming. strSysfs is where sysfs is mounted.
    static bool KernelReportsMediaChanges(const QString& strDrive,
                                          const QString& strSysfs = QStringLiteral("/sys"));

    // Starts the libudev monitor for the drives' kernel names. False when no udev daemon runs,
    // the kernel does not report a drive's media changes or the monitor cannot be made; nothing
    // started then.
    bool StartMonitor(const QStringList& drives);
    // Starts polling the drives every nPeriodMs milliseconds; the first round only learns the
    // present state. Replaces an earlier poll.
    void StartPolling(const QStringList& drives, PresenceProbe fnProbe, int nPeriodMs = 2000);
    // Tells the listener of an arrival or removal in the drive.
    void Raise(const QString& strDrive, bool bArrival);

    void Stop();

    // What the drive's own driver says of its medium: 1 a disc, 0 none (or the tray open), -1
    // unknown (no such drive, no access, not ready).
    static int DriveMediumState(const QString& strDrive);

private:
    // How often the monitor looks at the drives itself, in milliseconds.
    static constexpr int kMonitorLookMs = 2000;
    // Follows the monitor until Stop; releases pMonitor and pUdev at its end.
    void MonitorLoop(QStringList drives, udev* pUdev, udev_monitor* pMonitor);
    void PollLoop(QStringList drives, PresenceProbe fnProbe, int nPeriodMs);
    bool Sleep(int nMs);

    Listener m_fnListener;
    std::atomic_bool m_bStop{false};
    std::mutex m_csWake;
    std::condition_variable m_cvWake;
    int m_nWakePipe[2] = {-1, -1};
    std::thread m_monitor;
    std::thread m_poller;
};

} // namespace os
