#include "CDiscKeyReader.h"

#include "CDiscFileReader.h"
#include "brenix/Brenix.h"
#include "brenix/CDriveSession.h"
#include "media/CContentDigest.h"
#include "media/CFileNode.h"

namespace morvane
{

using namespace brenix;

namespace
{

constexpr DWORD kPieceBytes = 1024 * 1024;

void CollectKeyless(CFileNode* pNode, std::vector<CFileNode*>& files)
{
    if (!pNode->IsDirectory())
    {
        if (pNode->IsOnDisc() && pNode->m_strOriginKey.isEmpty())
            files.push_back(pNode);
        return;
    }
    const FolderContents* pContents = pNode->GetFolder(false);
    if (!pContents)
        return;
    POSITION pos = pContents->m_children.GetHeadPosition();
    while (pos)
        CollectKeyless(pContents->m_children.GetNext(pos), files);
}

} // namespace

CDiscKeyReader::CDiscKeyReader(BX_DEVICE_TYPE dev, KEY_PROGRESS_CALLBACK pfnProgress,
                               void* pContext)
    : m_nDevice(dev), m_pfnProgress(pfnProgress), m_pContext(pContext)
{
    // Remembered so that the destructor releases only a lock obtained here.
    m_bLocked = LockUnit(dev, true) == BX_OK;
}

CDiscKeyReader::~CDiscKeyReader()
{
    if (m_bLocked)
        LockUnit(m_nDevice, false);
}

int CDiscKeyReader::FileKey(CFileNode* pFile, QString* pKey)
{
    if (!pFile || !pKey || pFile->IsDirectory())
        return BX_ERR_INVALID_ARGUMENT;
    pKey->clear();
    m_nDone = 0;
    m_nTotal = pFile->m_nSize;
    return Hash(*pFile, pKey);
}

int CDiscKeyReader::MissingKeys(CFileNode* pNode)
{
    if (!pNode)
        return BX_ERR_INVALID_ARGUMENT;
    std::vector<CFileNode*> files;
    CollectKeyless(pNode, files);
    m_nDone = 0;
    m_nTotal = 0;
    for (const CFileNode* pFile : files)
        m_nTotal += pFile->m_nSize;
    // A file that cannot be read stays without a key; the others still get theirs.
    int nResult = BX_OK;
    // An abort ends the loop at once, but keys already stored stay. Other errors let it go on, and
    // the first of them is returned.
    for (CFileNode* pFile : files)
    {
        const ULONGLONG nEnd = m_nDone + pFile->m_nSize;
        QString strKey;
        const int nHashed = Hash(*pFile, &strKey);
        if (nHashed == BX_OK)
            pFile->m_strOriginKey = strKey;
        else if (nHashed == BX_ABORTED)
            return nHashed;
        else if (nResult == BX_OK)
            nResult = nHashed;
        // Moves to the file's planned end even if it failed part-way: with files of 5 and 3 MiB,
        // the second starts at 5 whatever happened to the first.
        m_nDone = nEnd;
    }
    return nResult;
}

int CDiscKeyReader::Hash(CFileNode& file, QString* pKey)
{
    if (m_pfnProgress && m_pfnProgress(m_pContext, m_nDone, m_nTotal) == BX_ABORTED)
        return BX_ABORTED;
    m_buffer.resize(kPieceBytes);
    CDiscFileReader reader;
    CContentDigest digest;
    for (ULONGLONG nOffset = 0; nOffset < file.m_nSize;)
    {
        DWORD nGot = 0;
        {
            CDriveSession session(m_nDevice, CDriveSession::Mode::Data);
            if (session.Result() != BX_OK)
                return session.Result();
            const int nRead =
                reader.Read(session, file, m_buffer.data(), kPieceBytes, nOffset, &nGot);
            if (nRead != BX_OK)
                return nRead;
        }
        if (nGot == 0)
            return BX_ERR_READ;
        digest.Add(m_buffer.data(), nGot);
        nOffset += nGot;
        m_nDone += nGot;
        if (m_pfnProgress && m_pfnProgress(m_pContext, m_nDone, m_nTotal) == BX_ABORTED)
            return BX_ABORTED;
    }
    *pKey = digest.Finish();
    return pKey->isEmpty() ? BX_ERR_LIBRARY : BX_OK;
}

} // namespace morvane
