#pragma once
// One running Lumarch per computer: an exclusive, non-blocking fcntl lock on /tmp/Lumarch.lock,
// held for the life of the process (the lock goes with the process, so a crash frees it). The
// file is made with mode 0666 so that every user can open it and learn who holds it.

#include <QString>

#include <functional>
#include <optional>

#include <sys/types.h>

namespace os
{

class CSingleInstance
{
public:
    enum class Result
    {
        Acquired,       // this process holds the lock now
        AlreadyRunning, // a process of the same user holds it
        AnotherUser     // a process of another user holds it, or the file cannot be opened
    };
    // The effective user id of a running process; nullopt when it is not visible to us.
    using ProcessOwner = std::function<std::optional<uid_t>(pid_t)>;

    static constexpr const char* s_pszLockPath = "/tmp/Lumarch.lock";

    // strPath empty: s_pszLockPath. pfnOwner empty: the owner of /proc/PID.
    explicit CSingleInstance(QString strPath = {}, ProcessOwner pfnOwner = {});
    // Releases the lock (closing the file releases it).
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // Takes the lock once; later calls return the first answer.
    Result Acquire();
    bool IsHeld() const { return m_nFd >= 0; }
    QString GetPath() const { return m_strPath; }

private:
    std::optional<uid_t> OwnerOf(pid_t pid) const;

    QString m_strPath;
    ProcessOwner m_pfnOwner;
    int m_nFd = -1;
    std::optional<Result> m_result;
};

} // namespace os
