#include "DeviceEvents.h"

#include <QFile>

#include <libudev.h>

#include <fcntl.h>
#include <linux/cdrom.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <map>

namespace os
{

const DEV_BROADCAST_VOLUME* VolumeRecord(const QString& strDrive)
{
    static std::mutex cs;
    static std::map<QString, std::unique_ptr<DEV_BROADCAST_VOLUME>> records;
    const std::lock_guard lock(cs);
    // The map holds pointers and entries are never erased, so a record's address stays valid while
    // other drives are added. The lock is needed because the monitor, the poller and callers of
    // Raise can arrive here at once.
    std::unique_ptr<DEV_BROADCAST_VOLUME>& pRecord = records[strDrive];
    if (!pRecord)
    {
        pRecord = std::make_unique<DEV_BROADCAST_VOLUME>();
        pRecord->strDrive = strDrive;
    }
    return pRecord.get();
}

DeviceEvents::DeviceEvents(Listener fnListener) : m_fnListener(std::move(fnListener)) {}

DeviceEvents::~DeviceEvents()
{
    Stop();
}

bool DeviceEvents::IsUdevRunning()
{
    struct stat st
    {
    };
    return ::stat("/run/udev/control", &st) == 0;
}

// Must not be called from the listener on the monitor's or poller's thread, which would then join
// itself.
void DeviceEvents::Stop()
{
    // The flag is set before the wake-ups, because each woken thread checks it to tell a stop from
    // a stray wake.
    m_bStop = true;
    {
        // Sleep holds this mutex from testing the flag until it waits, so the notification cannot
        // fall between the two and be lost.
        const std::lock_guard lock(m_csWake);
        m_cvWake.notify_all();
    }
    if (m_nWakePipe[1] >= 0)
    {
        const char c = 0;
        // The byte is never read, so the pipe stays readable and poll keeps returning at once
        // until the monitor sees the flag.
        [[maybe_unused]] const ssize_t n = ::write(m_nWakePipe[1], &c, 1);
    }
    if (m_monitor.joinable())
        m_monitor.join();
    if (m_poller.joinable())
        m_poller.join();
    // Closed only after the join, since the monitor polls the read end. The -1 lets a later Stop,
    // such as the destructor's, pass over the pipe.
    for (int& fd : m_nWakePipe)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    // Cleared so that monitoring or polling can be started again.
    m_bStop = false;
}

void DeviceEvents::Raise(const QString& strDrive, bool bArrival)
{
    if (m_fnListener)
        m_fnListener(bArrival, VolumeRecord(strDrive));
}

bool DeviceEvents::KernelReportsMediaChanges(const QString& strDrive, const QString& strSysfs)
{
    auto read = [](const QString& strPath)
    {
        QFile file(strPath);
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed()
                                              : QString();
    };
    const QString strBlock = strSysfs + QStringLiteral("/block/") + strDrive;
    const QString strMediaChange = QStringLiteral("media_change");
    if (read(strBlock + QStringLiteral("/events_async")).split(' ').contains(strMediaChange))
        return true;
    if (!read(strBlock + QStringLiteral("/events")).split(' ').contains(strMediaChange))
        return false;
    // -1: the block layer's default period; 0: no polling.
    bool bOk = false;
    int nPeriod = read(strBlock + QStringLiteral("/events_poll_msecs")).toInt(&bOk);
    if (!bOk || nPeriod < 0)
        nPeriod = read(strSysfs + QStringLiteral("/module/block/parameters/events_dfl_poll_msecs"))
                      .toInt();
    return nPeriod > 0;
}

bool DeviceEvents::StartMonitor(const QStringList& drives)
{
    if (m_monitor.joinable() || !IsUdevRunning())
        return false;
    for (const QString& strDrive : drives)
    {
        if (!KernelReportsMediaChanges(strDrive))
            return false;
    }
    // Made here, so that a monitor that cannot be made is a false answer (the caller polls
    // then) rather than a thread that ends at once and reports nothing.
    udev* pUdev = udev_new();
    udev_monitor* pMonitor = pUdev ? udev_monitor_new_from_netlink(pUdev, "udev") : nullptr;
    if (!pMonitor ||
        udev_monitor_filter_add_match_subsystem_devtype(pMonitor, "block", "disk") < 0 ||
        udev_monitor_enable_receiving(pMonitor) < 0 || ::pipe2(m_nWakePipe, O_CLOEXEC) != 0)
    {
        if (pMonitor)
            udev_monitor_unref(pMonitor);
        if (pUdev)
            udev_unref(pUdev);
        return false;
    }
    m_monitor =
        std::thread([this, drives, pUdev, pMonitor] { MonitorLoop(drives, pUdev, pMonitor); });
    return true;
}

int DeviceEvents::DriveMediumState(const QString& strDrive)
{
    const QByteArray node = QFile::encodeName(QStringLiteral("/dev/") + strDrive);
    const int fd = ::open(node.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const int nStatus = ::ioctl(fd, CDROM_DRIVE_STATUS, CDSL_CURRENT);
    ::close(fd);
    switch (nStatus)
    {
    case CDS_DISC_OK:
        return 1;
    case CDS_NO_DISC:
    case CDS_TRAY_OPEN:
        return 0;
    default:
        return -1;
    }
}

void DeviceEvents::MonitorLoop(QStringList drives, udev* pUdev, udev_monitor* pMonitor)
{
    // The kernel reports a disc that comes, but the removal from a drive whose tray is not
    // locked only as the drive's event "medium removed", which it passes over: the drives are
    // also looked at now and then, and each change of presence is told once, whichever way it
    // was seen first.
    std::map<QString, int> known;
    for (const QString& strDrive : drives)
        known[strDrive] = DriveMediumState(strDrive);
    auto tell = [&](const QString& strDrive, int nNow)
    {
        int& nWas = known[strDrive];
        if (nNow < 0)
            return;
        if (nWas >= 0 && nNow != nWas)
            Raise(strDrive, nNow == 1);
        nWas = nNow;
    };
    pollfd fds[2] = {{udev_monitor_get_fd(pMonitor), POLLIN, 0}, {m_nWakePipe[0], POLLIN, 0}};
    while (!m_bStop)
    {
        const int nReady = ::poll(fds, 2, kMonitorLookMs);
        if (m_bStop)
            break;
        if (nReady == 0)
        {
            for (const QString& strDrive : drives)
                tell(strDrive, DriveMediumState(strDrive));
            continue;
        }
        if (nReady < 0 || (fds[1].revents & POLLIN))
            continue;
        udev_device* pDevice = udev_monitor_receive_device(pMonitor);
        if (!pDevice)
            continue;
        const char* pszAction = udev_device_get_action(pDevice);
        const char* pszChange = udev_device_get_property_value(pDevice, "DISK_MEDIA_CHANGE");
        const QString strName = QString::fromLocal8Bit(udev_device_get_sysname(pDevice));
        if (pszAction && qstrcmp(pszAction, "change") == 0 && pszChange &&
            qstrcmp(pszChange, "1") == 0 && drives.contains(strName))
        {
            // The optical drive rules set ID_CDROM_MEDIA while a medium lies in the drive.
            const char* pszMedia = udev_device_get_property_value(pDevice, "ID_CDROM_MEDIA");
            tell(strName, pszMedia && qstrcmp(pszMedia, "1") == 0 ? 1 : 0);
        }
        udev_device_unref(pDevice);
    }
    udev_monitor_unref(pMonitor);
    udev_unref(pUdev);
}

void DeviceEvents::StartPolling(const QStringList& drives, PresenceProbe fnProbe, int nPeriodMs)
{
    if (m_poller.joinable())
    {
        m_bStop = true;
        {
            const std::lock_guard lock(m_csWake);
            m_cvWake.notify_all();
        }
        // Assigning to a std::thread that is still joinable terminates the program, so the old
        // poller is joined before the new one takes its place.
        m_poller.join();
        m_bStop = false;
    }
    m_poller = std::thread([this, drives, fnProbe = std::move(fnProbe), nPeriodMs]
                           { PollLoop(drives, fnProbe, nPeriodMs); });
}

// True after the full period, false as soon as a stop is requested, which ends PollLoop. The
// predicate also covers spurious wake-ups and a stop set before the wait began.
bool DeviceEvents::Sleep(int nMs)
{
    std::unique_lock lock(m_csWake);
    return !m_cvWake.wait_for(lock, std::chrono::milliseconds(nMs),
                              [this] { return m_bStop.load(); });
}

void DeviceEvents::PollLoop(QStringList drives, PresenceProbe fnProbe, int nPeriodMs)
{
    std::map<QString, int> known;
    for (const QString& strDrive : drives)
        known[strDrive] = fnProbe(strDrive);
    while (Sleep(nPeriodMs))
    {
        for (const QString& strDrive : drives)
        {
            const int nNow = fnProbe(strDrive);
            int& nWas = known[strDrive];
            // An unknown state leaves the last known one in place: readings 0, -1, 1 raise an
            // arrival at the third.
            if (nNow < 0)
                continue;
            // A drive unknown so far is only learned: -1, 1, 0 raises nothing at 1 and a removal
            // at 0. A medium swapped between two probes reads 1 both times and raises nothing.
            if (nWas >= 0 && nNow != nWas)
                Raise(strDrive, nNow == 1);
            nWas = nNow;
        }
    }
}

} // namespace os
