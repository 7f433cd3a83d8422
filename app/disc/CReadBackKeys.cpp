#include "CReadBackKeys.h"

#include "media/CContentDigest.h"

#include <algorithm>

#include <sys/mman.h>

void CReadBackKeys::PoolDeleter::operator()(char* p) const
{
    // munmap needs the length that was mapped, so the deleter carries it; the constructor computes
    // both from the same product.
    munmap(p, nBytes);
}

CReadBackKeys::CReadBackKeys(size_t nPieceBytes, int nPieces, int nWorkers)
    : m_nPieceBytes(nPieceBytes), m_nRefill(std::max<size_t>(1, static_cast<size_t>(nPieces) / 8)),
      m_pPool(nullptr, PoolDeleter{nPieceBytes * static_cast<size_t>(std::max(nPieces, 1))})
{
    const size_t nPool = nPieceBytes * static_cast<size_t>(std::max(nPieces, 1));
    void* p = mmap(nullptr, nPool, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // On failure the pool stays null and no worker starts, so IsValid() must be checked before
    // BeginFile, which needs a worker to choose.
    if (p == MAP_FAILED)
        return;
    m_pPool.reset(static_cast<char*>(p));
    for (int i = 0; i < std::max(nPieces, 1); ++i)
        m_free.push_back(m_pPool.get() + static_cast<size_t>(i) * nPieceBytes);
    for (int i = 0; i < std::max(nWorkers, 1); ++i)
    {
        m_workers.push_back(std::make_unique<Worker>());
        Worker& worker = *m_workers.back();
        worker.thread = std::thread([this, &worker] { Work(worker); });
    }
}

CReadBackKeys::~CReadBackKeys()
{
    {
        // Set under the lock, or a worker that has just tested its condition and is about to sleep
        // would miss the notification.
        const std::lock_guard lock(m_mutex);
        m_bStop = true;
    }
    for (const auto& pWorker : m_workers)
    {
        pWorker->cvWork.notify_one();
        pWorker->thread.join();
    }
}

void CReadBackKeys::Reset()
{
    Finish();
    const std::lock_guard lock(m_mutex);
    m_nFiles = 0;
    m_nFirstBad = kNoFile;
}

int CReadBackKeys::BeginFile(const QString& strKey)
{
    std::unique_lock lock(m_mutex);
    // The least busy worker takes the file.
    m_pCurrent =
        std::min_element(m_workers.begin(), m_workers.end(),
                         [](const auto& a, const auto& b) { return a->nPending < b->nPending; })
            ->get();
    m_nCurrent = m_nFiles++;
    Item item;
    item.nFile = m_nCurrent;
    item.strKey = strKey;
    m_pCurrent->queue.push_back(std::move(item));
    m_pCurrent->cvWork.notify_one();
    return m_nCurrent;
}

char* CReadBackKeys::TakePiece()
{
    std::unique_lock lock(m_mutex);
    if (m_free.empty())
    {
        // Woken once a batch of pieces is back, not for every piece.
        m_bWantPieces = true;
        m_cvPiece.wait(lock, [this] { return !m_bWantPieces; });
    }
    char* pPiece = m_free.back();
    m_free.pop_back();
    return pPiece;
}

void CReadBackKeys::ReturnPiece(char* pPiece)
{
    {
        const std::lock_guard lock(m_mutex);
        m_free.push_back(pPiece);
    }
    m_cvPiece.notify_all();
}

void CReadBackKeys::Push(Item item)
{
    const std::lock_guard lock(m_mutex);
    if (item.pPiece)
        ++m_pCurrent->nPending;
    if (item.bEnd)
    {
        ++m_nOpen;
        m_nCurrent = kNoFile;
    }
    m_pCurrent->queue.push_back(std::move(item));
    m_pCurrent->cvWork.notify_one();
}

void CReadBackKeys::AddPiece(char* pPiece, size_t nBytes)
{
    Item item;
    item.pPiece = pPiece;
    item.nBytes = nBytes;
    Push(std::move(item));
}

void CReadBackKeys::EndFile()
{
    Item item;
    item.bEnd = true;
    Push(std::move(item));
}

int CReadBackKeys::Finish()
{
    std::unique_lock lock(m_mutex);
    if (m_nCurrent != kNoFile && m_pCurrent)
    {
        // A file left half way: its worker drops it at the next file's start or here.
        Item item;
        item.bEnd = true;
        item.nFile = kDroppedFile;
        m_pCurrent->queue.push_back(std::move(item));
        m_pCurrent->cvWork.notify_one();
        m_nCurrent = kNoFile;
        ++m_nOpen;
    }
    m_cvPiece.wait(lock, [this] { return m_nOpen == 0; });
    return m_nFirstBad;
}

void CReadBackKeys::Work(Worker& worker)
{
    CContentDigest digest;
    int nFile = kNoFile;
    QString strKey;
    std::unique_lock lock(m_mutex);
    for (;;)
    {
        worker.cvWork.wait(lock, [&] { return m_bStop || !worker.queue.empty(); });
        if (m_bStop)
            return;
        Item item = std::move(worker.queue.front());
        worker.queue.pop_front();
        lock.unlock();
        bool bBad = false;
        if (item.pPiece)
        {
            digest.Add(item.pPiece, item.nBytes);
        }
        else if (item.bEnd)
        {
            // A file dropped half way says nothing about its key; an empty key is a digest
            // that failed.
            const QString strGot = digest.Finish();
            bBad = item.nFile != kDroppedFile && (strGot.isEmpty() || strGot != strKey);
        }
        else
        {
            nFile = item.nFile;
            strKey = item.strKey;
            digest.Start();
        }
        lock.lock();
        if (item.pPiece)
        {
            --worker.nPending;
            m_free.push_back(item.pPiece);
            if (m_bWantPieces && m_free.size() >= m_nRefill)
            {
                m_bWantPieces = false;
                m_cvPiece.notify_one();
            }
        }
        if (item.bEnd)
        {
            if (bBad && (m_nFirstBad == kNoFile || nFile < m_nFirstBad))
                m_nFirstBad = nFile;
            --m_nOpen;
            if (m_bWantPieces && !m_free.empty())
                m_bWantPieces = false; // the last pieces of a file may be all there is
            m_cvPiece.notify_all();
        }
    }
}
