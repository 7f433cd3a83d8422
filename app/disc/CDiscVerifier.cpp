#include "CDiscVerifier.h"

#include "CBurnPhase.h"
#include "CDiscNameIndex.h"
#include "CReadBackKeys.h"
#include "brenix/Brenix.h"
#include "media/CFileNode.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <thread>

#include <sys/mman.h>

using namespace brenix;

namespace
{

// Pieces read back may run ahead of the MD5 workers by this many: enough for every worker to
// have a file of photos of its own.
constexpr int kKeyPieces = 160;

int KeyWorkers()
{
    const int nCores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(nCores, 2, 4);
}

} // namespace

// A buffer of whole pages, readable and writable, as the disc reads want it.
struct CDiscVerifier::PageBuffer
{
    explicit PageBuffer(size_t nBytes) : nSize(nBytes)
    {
        void* p = mmap(nullptr, nBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        pData = p == MAP_FAILED ? nullptr : static_cast<char*>(p);
    }
    ~PageBuffer()
    {
        if (pData)
            munmap(pData, nSize);
    }
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;

    size_t nSize;
    char* pData;
};

CDiscVerifier::CDiscVerifier(QObject* pOwner)
    : m_parser(pOwner), m_pFileBuf(std::make_unique<PageBuffer>(BUFFER_SIZE)),
      m_pKeys(std::make_unique<CReadBackKeys>(BUFFER_SIZE, kKeyPieces, KeyWorkers()))
{
}

CDiscVerifier::~CDiscVerifier() = default;

int CDiscVerifier::Fail(Failure nFailure, const QString& strPath, int nResult)
{
    m_nFailure = nFailure;
    m_strFailedPath = strPath;
    return nResult;
}

int CDiscVerifier::Run(BX_DEVICE_TYPE dev, CFileNode* pCompilation,
                       morvane::ZEL_FILE_SYSTEM_TYPE nFileSystem, const CBurnPhase& job,
                       Progress progress)
{
    m_pJob = &job;
    m_progress = std::move(progress);
    m_fileSystem = nFileSystem;
    m_nFailure = Failure::None;
    m_strFailedPath.clear();
    m_nReads = 0;
    m_nVerifyBlocks = 0;
    m_nVerifyTotal = 0;
    if (!m_pFileBuf->pData || !m_pKeys->IsValid())
        return Fail(Failure::ReadError, QString(), RESULT_DIFFERENT);

    LockUnit(dev, true);
    m_discTree = std::make_unique<CFileNode>(0);
    m_discTree->m_strName = QStringLiteral("\\");
    m_discTree->m_dwAttributes = 0x91;
    m_discTree->GetFolder(true);
    int nResult = m_parser.Init(dev, -1);
    if (nResult == BX_OK)
        nResult = m_parser.Parse(m_discTree.get());
    if (nResult != BX_OK)
    {
        Fail(Failure::DiscUnreadable, QString(), nResult);
    }
    else if (m_parser.IsDamaged())
    {
        // The session just written must read back whole; a tree that fails its own checks is
        // no backup to rely on, whatever its files say.
        nResult = Fail(Failure::DiscDamaged, QString(), RESULT_DIFFERENT);
    }
    else
    {
        m_nVerifyTotal = pCompilation->GetTotalBlocks(true, m_fileSystem, true);
        m_pIndex = std::make_unique<CDiscNameIndex>(m_discTree.get());
        nResult = CompareTree(pCompilation);
        m_pIndex.reset();
    }
    LockUnit(dev, false);
    return nResult;
}

int CDiscVerifier::CompareTree(CFileNode* pCompilation)
{
    m_pKeys->Reset();
    m_keyPaths.clear();
    const int nResult = Compare(pCompilation);
    // The files compared to their end must also give their recorded MD5s. Those all came
    // before any file the comparison stopped at, so the first of them that does not is the
    // failure.
    const int nFirstBad = m_pKeys->Finish();
    if (nResult == BX_ABORTED || nFirstBad < 0)
        return nResult;
    return Fail(Failure::KeyMismatch, m_keyPaths[static_cast<size_t>(nFirstBad)], RESULT_DIFFERENT);
}

int CDiscVerifier::Compare(CFileNode* pEntry)
{
    if (m_pJob && m_pJob->IsAborted())
        return BX_ABORTED;
    if (pEntry->IsDirectory())
    {
        FolderContents* pContents = pEntry->GetFolder(false);
        if (!pContents)
            return Fail(Failure::NoContents, pEntry->GetPath(0), RESULT_NO_CONTENTS);
        // Each file is read from the disc: not under the folder's list lock.
        for (CFileNode* pChild : pContents->m_children.Snapshot())
        {
            if (m_pJob && m_pJob->IsAborted())
                return BX_ABORTED;
            const int nResult = Compare(pChild);
            if (nResult != RESULT_EQUAL)
                return nResult;
        }
        return RESULT_EQUAL;
    }
    if (pEntry->IsOnDisc())
        return RESULT_EQUAL;
    return CompareFile(pEntry);
}

int CDiscVerifier::CompareFile(CFileNode* pEntry)
{
    // Long names: the one format the library writes keeps them (Rock Ridge).
    const QString strPath = pEntry->GetPath(0);
    CFileNode* pDisc = m_pIndex->Find(strPath);
    if (!pDisc)
        return Fail(Failure::MissingOnDisc, strPath, RESULT_DIFFERENT);
    if (m_progress)
        m_progress(m_nVerifyBlocks, m_nVerifyTotal);

    QFile file(pEntry->GetEffectivePath());
    if (!file.open(QIODevice::ReadOnly))
        return Fail(Failure::SourceUnreadable, strPath, RESULT_SOURCE_UNREADABLE);
    if (static_cast<ULONGLONG>(file.size()) != pDisc->GetSize())
        return Fail(Failure::Different, strPath, RESULT_DIFFERENT);

    m_pKeys->BeginFile(pDisc->GetOriginKey());
    m_keyPaths.push_back(strPath);
    ULONGLONG nOffset = 0;
    for (;;)
    {
        const qint64 n = file.read(m_pFileBuf->pData, m_nBufSize);
        if (n < 0)
            return Fail(Failure::SourceUnreadable, strPath, RESULT_SOURCE_UNREADABLE);
        if (n == 0)
            break;
        const DWORD nBlocks = static_cast<DWORD>((n + 2047) / 2048);
        DWORD nGot = 0;
        ++m_nReads;
        char* pDiscBuf = m_pKeys->TakePiece();
        const int nRead = m_parser.Read(pDisc, pDiscBuf, nBlocks * 2048, nOffset, &nGot);
        if (nRead != BX_OK || nGot == 0)
        {
            m_pKeys->ReturnPiece(pDiscBuf);
            return Fail(Failure::ReadError, strPath, RESULT_DIFFERENT);
        }
        if (nGot < static_cast<DWORD>(n) ||
            std::memcmp(m_pFileBuf->pData, pDiscBuf, static_cast<size_t>(n)) != 0)
        {
            m_pKeys->ReturnPiece(pDiscBuf);
            return Fail(Failure::Different, strPath, RESULT_DIFFERENT);
        }
        m_pKeys->AddPiece(pDiscBuf, static_cast<size_t>(n));
        nOffset += nGot;
        m_nVerifyBlocks += nBlocks;
        if (m_progress)
            m_progress(m_nVerifyBlocks, m_nVerifyTotal);
        if (m_pJob && m_pJob->IsAborted())
            return BX_ABORTED;
    }
    // The disc's own record of the file, what any later reader checks it against, is checked
    // by the workers; CompareTree collects the verdict.
    m_pKeys->EndFile();
    if (m_progress)
        m_progress(m_nVerifyTotal, m_nVerifyTotal);
    return RESULT_EQUAL;
}

CFileNode* CDiscVerifier::FindOnDisc(const QString& strPath, CFileNode* pNode)
{
    return CDiscNameIndex(pNode).Find(strPath);
}
