#pragma once
// Makes a session's recovery file while the session is written: the burn hands over every
// sector it writes, in order, and the parity is encoded on threads beside it; at the end the
// file's bytes are ready (RecoveryFormat.h). Its size is known beforehand: RecoveryFileBytes.
//
// The parity is held in memory until the end: about nPercent of the protected bytes.

#include "RecoveryFormat.h"

#include <QByteArray>

#include <memory>

namespace recovery
{

class CParityAccumulator;

class CRecoveryEncoder
{
public:
    // Up to nCount sectors from disc block nFirstBlock at nPercent redundancy; nThreads 0: a
    // few, by the machine. With nCount or nPercent 0 there is nothing to encode (Finish gives
    // nothing).
    CRecoveryEncoder(DWORD nFirstBlock, DWORD nCount, int nPercent = kDefaultPercent,
                     int nThreads = 0);
    ~CRecoveryEncoder();
    CRecoveryEncoder(const CRecoveryEncoder&) = delete;
    CRecoveryEncoder& operator=(const CRecoveryEncoder&) = delete;

    // The code; after Finish, nCount is the sectors that came.
    const RecoveryGeometry& Geometry() const { return m_geometry; }

    // The protected sectors' bytes in order, in pieces of any size. False (and nothing taken)
    // when they would run past the nCount sectors.
    bool Add(const void* pData, size_t nBytes);
    // Bytes taken so far.
    ULONGLONG Added() const { return m_nAdded; }

    // After the last sector: the recovery file, RecoveryFileBytes(nCount, nPercent) long, for
    // the sectors that came (nCount at most: a burn that reserved the file for an upper bound
    // of its sectors protects the range it really wrote). Empty when no whole sector came or
    // a sector came only in part, or when there is no recovery data.
    QByteArray Finish();

private:
    RecoveryGeometry m_geometry;
    QByteArray m_file;
    std::unique_ptr<DWORD[]> m_pCrcs; // data sectors, then parity sectors
    std::unique_ptr<CParityAccumulator> m_pAccumulator;
    unsigned char m_partial[kSectorBytes] = {};
    DWORD m_nPartial = 0;     // bytes of a sector not yet whole
    const ULONGLONG m_nLimit; // the protected sectors' bytes
    ULONGLONG m_nAdded = 0;
};

} // namespace recovery
