#pragma once
// Keeping the system awake while a disc is burned or erased: the Windows execution state maps
// onto a systemd-logind inhibitor lock (org.freedesktop.login1 Inhibit "sleep:idle", mode
// "block") over the system D-Bus, held from the request to its end. Without a system bus or
// logind nothing happens.

#include "WinTypes.h"

#include <QString>

#include <memory>

namespace os
{

constexpr DWORD ES_SYSTEM_REQUIRED = 0x00000001;
constexpr DWORD ES_CONTINUOUS = 0x80000000;

// What holds the system awake. The process has one (logind's unless a test replaced it).
class IPowerInhibitor
{
public:
    virtual ~IPowerInhibitor() = default;
    // Takes the lock; false when it cannot be had. Not called while held.
    virtual bool Hold(const QString& strWhy) = 0;
    // Gives it back; nothing when not held.
    virtual void Release() = 0;
};

// The logind inhibitor: the lock is the file descriptor Inhibit returns, held until closed.
class CLogindInhibitor : public IPowerInhibitor
{
public:
    CLogindInhibitor() = default;
    ~CLogindInhibitor() override;
    CLogindInhibitor(const CLogindInhibitor&) = delete;
    CLogindInhibitor& operator=(const CLogindInhibitor&) = delete;

    bool Hold(const QString& strWhy) override;
    void Release() override;

private:
    int m_nFd = -1;
};

// ES_CONTINUOUS | ES_SYSTEM_REQUIRED holds the process's inhibitor (once, however often it is
// asked), ES_CONTINUOUS alone releases it; other flags change nothing. Returns the previous
// state. Any thread.
DWORD SetThreadExecutionState(DWORD esFlags);

// Replaces the process's inhibitor, releasing the old one first; returns the old one. Tests use
// it to see the requests; null restores logind's.
std::unique_ptr<IPowerInhibitor> SetPowerInhibitor(std::unique_ptr<IPowerInhibitor> pInhibitor);

} // namespace os
