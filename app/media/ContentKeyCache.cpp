#include "ContentKeyCache.h"

#include "ContentKey.h"
#include "os/FindData.h"

namespace
{

bool Stamp(const QString& strPath, ULONGLONG& nSize, ULONGLONG& nWriteTime)
{
    os::FindData fd;
    if (!os::GetFindData(strPath, fd) || fd.IsDirectory())
        return false;
    nSize = fd.Size();
    nWriteTime = (static_cast<ULONGLONG>(fd.ftLastWriteTime.dwHighDateTime) << 32) |
                 fd.ftLastWriteTime.dwLowDateTime;
    return true;
}

} // namespace

QString ContentKeyCache::Get(const QString& strPath, const std::atomic_bool* pCancel)
{
    ULONGLONG nSize = 0;
    ULONGLONG nWriteTime = 0;
    if (!Stamp(strPath, nSize, nWriteTime))
        return QString();
    {
        const std::lock_guard lock(m_cs);
        const auto it = m_keys.find(strPath);
        if (it != m_keys.end() && it->second.nSize == nSize && it->second.nWriteTime == nWriteTime)
            return it->second.strKey;
    }
    // Hashing runs without the lock: two workers asking for one new file both hash it, which
    // costs time but never a wrong key.
    const QString strKey = ContentKey(strPath, pCancel);
    if (strKey.isEmpty())
        return strKey;
    ++m_nComputed;
    const std::lock_guard lock(m_cs);
    m_keys[strPath] = Entry{nSize, nWriteTime, strKey};
    return strKey;
}

QString ContentKeyCache::Peek(const QString& strPath) const
{
    ULONGLONG nSize = 0;
    ULONGLONG nWriteTime = 0;
    if (!Stamp(strPath, nSize, nWriteTime))
        return QString();
    const std::lock_guard lock(m_cs);
    const auto it = m_keys.find(strPath);
    if (it != m_keys.end() && it->second.nSize == nSize && it->second.nWriteTime == nWriteTime)
        return it->second.strKey;
    return QString();
}

void ContentKeyCache::Put(const QString& strPath, ULONGLONG nSize, ULONGLONG nWriteTime,
                          const QString& strKey)
{
    ULONGLONG nPresentSize = 0;
    ULONGLONG nPresentTime = 0;
    if (strKey.isEmpty() || !Stamp(strPath, nPresentSize, nPresentTime) || nPresentSize != nSize ||
        nPresentTime != nWriteTime)
        return;
    const std::lock_guard lock(m_cs);
    m_keys[strPath] = Entry{nSize, nWriteTime, strKey};
}

void ContentKeyCache::Forget(const QString& strPath)
{
    const std::lock_guard lock(m_cs);
    // Every key below the path sorts after it and starts with it ("a-b" may lie between "a" and
    // "a/b", so the walk goes on while the prefix holds).
    for (auto it = m_keys.lower_bound(strPath);
         it != m_keys.end() && it->first.startsWith(strPath);)
    {
        if (it->first.size() == strPath.size() || it->first.at(strPath.size()) == QLatin1Char('/'))
            it = m_keys.erase(it);
        else
            ++it;
    }
}
