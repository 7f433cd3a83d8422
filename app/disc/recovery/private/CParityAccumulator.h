#pragma once
// Adds the protected sectors' share to the parity of their groups, on threads of its own: the
// caller hands sectors over in stream order and goes on while earlier ones are encoded. Encoding
// starts from zero parity; repairing starts from the stored parity and leaves the lost sectors
// out, which leaves in each parity row the lost sectors' share alone.
//
// Sectors are collected in batches of whole rows (R rows of G sectors each), so that a worker
// takes each of its groups' parity through R rows while it is in the cache.

#include "RecoveryFormat.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace recovery
{

// The threads to work with: nThreads, or with 0 a few by the machine; never more than there are
// groups to share out, never none.
int RecoveryThreads(int nThreads, DWORD nGroups);

class CParityAccumulator
{
public:
    // pParity: the geometry's ParitySectors() in file order (row j of group g at j * G + g),
    // owned by the caller, updated in place. pCrcs, when given: each sector's CRC32C is stored
    // at its index (nCount entries). nThreads 0: a few, by the machine.
    CParityAccumulator(const RecoveryGeometry& geometry, unsigned char* pParity, DWORD* pCrcs,
                       int nThreads);
    ~CParityAccumulator();
    CParityAccumulator(const CParityAccumulator&) = delete;
    CParityAccumulator& operator=(const CParityAccumulator&) = delete;

    // The next nSectors sectors of the range; pSkip (one flag per sector, may be null): leave
    // the sector out. Waits only while both batches are still being encoded.
    void Add(const unsigned char* pSectors, DWORD nSectors, const bool* pSkip = nullptr);
    // Sectors added so far.
    DWORD Added() const { return m_nAdded; }
    // Encodes what is left and waits for it; the parity is complete afterwards.
    void Finish();

    // The coefficients of parity row j for data row k: the code's matrix below its identity
    // part, M rows of K (for the repair's solving).
    const std::vector<unsigned char>& ParityMatrix() const { return m_matrix; }

private:
    struct Batch
    {
        std::unique_ptr<unsigned char[]> sectors; // filled before it is read
        std::vector<bool> skip;
        DWORD nFirst = 0;  // stream index of its first sector (a row's start)
        DWORD nFilled = 0; // sectors in it
    };

    void Submit();
    void Worker(int nIndex);
    void EncodeShare(const Batch& batch, DWORD nGroupFrom, DWORD nGroupTo);

    const RecoveryGeometry m_geometry;
    unsigned char* const m_pParity;
    DWORD* const m_pCrcs;
    std::vector<unsigned char> m_matrix;
    std::vector<unsigned char> m_tables; // ec_init_tables of m_matrix
    DWORD m_nBatchRows = 1;
    Batch m_batches[2];
    int m_nFill = 0; // the batch being filled
    DWORD m_nAdded = 0;

    int m_nWorkers = 1;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_cvWork; // a batch to encode, or stop
    std::condition_variable m_cvDone; // a batch encoded
    const Batch* m_pWork = nullptr;   // the batch the workers encode
    unsigned m_nGeneration = 0;       // counts handed-out batches
    int m_nBusy = 0;                  // workers still at m_pWork
    bool m_bStop = false;
};

} // namespace recovery
