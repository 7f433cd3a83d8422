#pragma once
// Another running Lumarch, as the single-instance lock sees it: a child process holding a write
// lock on the lock file until it is released or the holder is destroyed.

#include <QString>

#include <sys/types.h>

class LockHolder
{
public:
    explicit LockHolder(const QString& strPath);
    ~LockHolder() { Release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    // Ends the child, and with it the lock.
    void Release();
    // Whether the child took the lock.
    bool IsLocked() const { return m_bLocked; }
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    int m_nRelease = -1;
    bool m_bLocked = false;
};
