#pragma once
// The content keys of the source pane's files, computed once per file version: a key is kept with
// the file's size and last write time and computed again when either changed. Shared by the
// marking worker and the transfer worker; every call may come from any thread.

#include "os/WinTypes.h"

#include <QString>

#include <atomic>
#include <map>
#include <mutex>

class ContentKeyCache
{
public:
    // The key of a file, computed on first use (ContentKey); empty when it cannot be computed,
    // and then asked again next time. pCancel as for ContentKey.
    QString Get(const QString& strPath, const std::atomic_bool* pCancel = nullptr);
    // The key already known for the file's present version, or empty; computes nothing.
    QString Peek(const QString& strPath) const;
    // Keeps strKey, made elsewhere (the MD5 a burn recorded of the file's bytes), as the key of
    // the file's version of nSize bytes written at nWriteTime (FILETIME as a quad): only when
    // that is still the file's present version.
    void Put(const QString& strPath, ULONGLONG nSize, ULONGLONG nWriteTime, const QString& strKey);
    // Forgets the keys of the path and of everything below it (after a rename or removal).
    void Forget(const QString& strPath);
    // How many keys were computed so far (not taken from the cache).
    int GetComputedCount() const { return m_nComputed; }

private:
    struct Entry
    {
        ULONGLONG nSize = 0;
        ULONGLONG nWriteTime = 0;
        QString strKey;
    };
    mutable std::mutex m_cs;
    std::map<QString, Entry> m_keys;
    std::atomic_int m_nComputed{0};
};
