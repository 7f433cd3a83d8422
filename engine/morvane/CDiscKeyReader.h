#pragma once
// Content keys of disc files that carry no recorded MD5: the MD5 of their bytes, read from the
// medium. The drive is held (LockUnit) while the reader lives, so the disc stays the one the
// tree was read from; each piece is read in a session of its own, so queries about the drive
// are answered in between.

#include "MorvaneTypes.h"

#include <QString>

#include <vector>

class CFileNode;

namespace morvane
{

class CDiscKeyReader
{
public:
    CDiscKeyReader(brenix::BX_DEVICE_TYPE dev, KEY_PROGRESS_CALLBACK pfnProgress, void* pContext);
    ~CDiscKeyReader();
    CDiscKeyReader(const CDiscKeyReader&) = delete;
    CDiscKeyReader& operator=(const CDiscKeyReader&) = delete;

    // The MD5 of pFile's bytes on the disc as 32 lower-case hexadecimal characters.
    int FileKey(CFileNode* pFile, QString* pKey);
    // Gives each on-disc file below pNode (or pNode itself) that has no origin key the MD5 of
    // its bytes as its key.
    int MissingKeys(CFileNode* pNode);

private:
    int Hash(CFileNode& file, QString* pKey);

    brenix::BX_DEVICE_TYPE m_nDevice;
    KEY_PROGRESS_CALLBACK m_pfnProgress;
    void* m_pContext;
    bool m_bLocked = false;
    ULONGLONG m_nDone = 0;
    ULONGLONG m_nTotal = 0;
    std::vector<char> m_buffer;
};

} // namespace morvane
