#include "CParityAccumulator.h"

#include <isa-l/erasure_code.h>

#include <algorithm>
#include <cstring>

namespace recovery
{

namespace
{

// Sectors a batch may hold: two batches stay within 128 MiB whatever the session's size,
// except that a batch holds at least one row.
constexpr ULONGLONG kBatchBytes = 64ULL << 20;

} // namespace

int RecoveryThreads(int nThreads, DWORD nGroups)
{
    // Four encode faster than a burn or a page cache can deliver; more only crowd the burn's
    // own threads.
    if (nThreads <= 0)
        nThreads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()) / 2, 1, 4);
    return static_cast<int>(std::clamp<ULONGLONG>(static_cast<ULONGLONG>(nThreads), 1, nGroups));
}

CParityAccumulator::CParityAccumulator(const RecoveryGeometry& geometry, unsigned char* pParity,
                                       DWORD* pCrcs, int nThreads)
    : m_geometry(geometry), m_pParity(pParity), m_pCrcs(pCrcs)
{
    const int k = static_cast<int>(geometry.nDataRows);
    const int m = static_cast<int>(geometry.nParityRows);
    std::vector<unsigned char> whole(static_cast<size_t>((k + m) * k));
    gf_gen_cauchy1_matrix(whole.data(), k + m, k);
    m_matrix.assign(whole.begin() + k * k, whole.end());
    m_tables.resize(static_cast<size_t>(32 * k * m));
    ec_init_tables(k, m, m_matrix.data(), m_tables.data());

    const ULONGLONG nRowBytes = static_cast<ULONGLONG>(geometry.nGroups) * kSectorBytes;
    m_nBatchRows =
        static_cast<DWORD>(std::clamp<ULONGLONG>(kBatchBytes / nRowBytes, 1, geometry.nDataRows));
    const size_t nBatchSectors = static_cast<size_t>(m_nBatchRows) * geometry.nGroups;
    for (Batch& batch : m_batches)
    {
        batch.sectors =
            std::make_unique_for_overwrite<unsigned char[]>(nBatchSectors * kSectorBytes);
        batch.skip.assign(nBatchSectors, false);
    }
    m_nWorkers = RecoveryThreads(nThreads, geometry.nGroups);
    for (int i = 0; i < m_nWorkers; ++i)
        m_threads.emplace_back(&CParityAccumulator::Worker, this, i);
}

CParityAccumulator::~CParityAccumulator()
{
    {
        const std::lock_guard lock(m_mutex);
        m_bStop = true;
    }
    m_cvWork.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void CParityAccumulator::Add(const unsigned char* pSectors, DWORD nSectors, const bool* pSkip)
{
    nSectors = std::min(nSectors, m_geometry.nCapacity - m_nAdded);
    const DWORD nCapacity = m_nBatchRows * m_geometry.nGroups;
    while (nSectors > 0)
    {
        Batch& batch = m_batches[m_nFill];
        const DWORD nTake = std::min(nSectors, nCapacity - batch.nFilled);
        std::memcpy(batch.sectors.get() + static_cast<size_t>(batch.nFilled) * kSectorBytes,
                    pSectors, static_cast<size_t>(nTake) * kSectorBytes);
        for (DWORD i = 0; i < nTake; ++i)
            batch.skip[batch.nFilled + i] = pSkip && pSkip[i];
        batch.nFilled += nTake;
        m_nAdded += nTake;
        pSectors += static_cast<size_t>(nTake) * kSectorBytes;
        if (pSkip)
            pSkip += nTake;
        nSectors -= nTake;
        if (batch.nFilled == nCapacity)
            Submit();
    }
}

void CParityAccumulator::Submit()
{
    Batch& batch = m_batches[m_nFill];
    std::unique_lock lock(m_mutex);
    // One batch at a time: the previous one must be done before this one is handed out.
    m_cvDone.wait(lock, [this] { return m_nBusy == 0; });
    m_pWork = &batch;
    m_nBusy = m_nWorkers;
    ++m_nGeneration;
    lock.unlock();
    m_cvWork.notify_all();

    // The other batch is free: the workers finished it before this one was handed out.
    m_nFill ^= 1;
    Batch& next = m_batches[m_nFill];
    next.nFirst = batch.nFirst + batch.nFilled;
    next.nFilled = 0;
}

void CParityAccumulator::Finish()
{
    if (m_batches[m_nFill].nFilled > 0)
        Submit();
    std::unique_lock lock(m_mutex);
    m_cvDone.wait(lock, [this] { return m_nBusy == 0; });
}

void CParityAccumulator::Worker(int nIndex)
{
    const ULONGLONG nGroups = m_geometry.nGroups;
    const DWORD nFrom = static_cast<DWORD>(nGroups * nIndex / m_nWorkers);
    const DWORD nTo = static_cast<DWORD>(nGroups * (nIndex + 1) / m_nWorkers);
    unsigned nSeen = 0;
    for (;;)
    {
        const Batch* pBatch = nullptr;
        {
            std::unique_lock lock(m_mutex);
            m_cvWork.wait(lock, [&] { return m_bStop || m_nGeneration != nSeen; });
            if (m_bStop)
                return;
            nSeen = m_nGeneration;
            pBatch = m_pWork;
        }
        EncodeShare(*pBatch, nFrom, nTo);
        bool bLast = false;
        {
            const std::lock_guard lock(m_mutex);
            bLast = --m_nBusy == 0;
        }
        if (bLast)
            m_cvDone.notify_all();
    }
}

void CParityAccumulator::EncodeShare(const Batch& batch, DWORD nGroupFrom, DWORD nGroupTo)
{
    const DWORD nGroups = m_geometry.nGroups;
    const DWORD nParity = m_geometry.nParityRows;
    const int k = static_cast<int>(m_geometry.nDataRows);
    const DWORD nFirstRow = batch.nFirst / nGroups;
    std::vector<unsigned char*> parity(nParity);
    for (DWORD g = nGroupFrom; g < nGroupTo; ++g)
    {
        for (DWORD j = 0; j < nParity; ++j)
            parity[j] = m_pParity + (static_cast<size_t>(j) * nGroups + g) * kSectorBytes;
        for (DWORD r = 0; r < m_nBatchRows; ++r)
        {
            const DWORD nAt = r * nGroups + g;
            if (nAt >= batch.nFilled)
                break;
            if (batch.skip[nAt])
                continue;
            unsigned char* pSector = batch.sectors.get() + static_cast<size_t>(nAt) * kSectorBytes;
            if (m_pCrcs)
                m_pCrcs[batch.nFirst + nAt] = Crc32c(pSector, kSectorBytes);
            ec_encode_data_update(static_cast<int>(kSectorBytes), k, static_cast<int>(nParity),
                                  static_cast<int>(nFirstRow + r), m_tables.data(), pSector,
                                  parity.data());
        }
    }
}

} // namespace recovery
