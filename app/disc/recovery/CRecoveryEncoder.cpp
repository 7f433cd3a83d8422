#include "CRecoveryEncoder.h"

#include "private/CParityAccumulator.h"

#include <algorithm>
#include <cstring>

namespace recovery
{

CRecoveryEncoder::CRecoveryEncoder(DWORD nFirstBlock, DWORD nCount, int nPercent, int nThreads)
    : m_geometry(MakeRecoveryGeometry(nFirstBlock, nCount, nPercent)),
      m_nLimit(static_cast<ULONGLONG>(nCount) * kSectorBytes)
{
    if (m_geometry.nCount == 0)
        return;
    m_file = QByteArray(static_cast<qsizetype>(m_geometry.FileSectors()) * kSectorBytes, '\0');
    m_pCrcs = std::make_unique<DWORD[]>(static_cast<size_t>(m_geometry.nCapacity) +
                                        m_geometry.ParitySectors());
    auto* pParity = reinterpret_cast<unsigned char*>(m_file.data()) +
                    static_cast<size_t>(m_geometry.ParityFileSector(0, 0)) * kSectorBytes;
    m_pAccumulator =
        std::make_unique<CParityAccumulator>(m_geometry, pParity, m_pCrcs.get(), nThreads);
}

CRecoveryEncoder::~CRecoveryEncoder() = default;

bool CRecoveryEncoder::Add(const void* pData, size_t nBytes)
{
    if (nBytes > m_nLimit - m_nAdded)
        return false;
    m_nAdded += nBytes;
    if (nBytes == 0 || !m_pAccumulator)
        return true;
    const auto* p = static_cast<const unsigned char*>(pData);
    if (m_nPartial > 0)
    {
        const size_t nTake = std::min<size_t>(nBytes, kSectorBytes - m_nPartial);
        std::memcpy(m_partial + m_nPartial, p, nTake);
        m_nPartial += static_cast<DWORD>(nTake);
        p += nTake;
        nBytes -= nTake;
        if (m_nPartial < kSectorBytes)
            return true;
        m_pAccumulator->Add(m_partial, 1);
        m_nPartial = 0;
    }
    const size_t nWhole = nBytes / kSectorBytes;
    if (nWhole > 0)
        m_pAccumulator->Add(p, static_cast<DWORD>(nWhole));
    m_nPartial = static_cast<DWORD>(nBytes % kSectorBytes);
    std::memcpy(m_partial, p + nWhole * kSectorBytes, m_nPartial);
    return true;
}

QByteArray CRecoveryEncoder::Finish()
{
    // Whole sectors, at least one: the range may end before the capacity.
    if (!m_pAccumulator || m_nPartial != 0 || m_nAdded == 0)
        return {};
    m_geometry.nCount = static_cast<DWORD>(m_nAdded / kSectorBytes);
    m_pAccumulator->Finish();
    m_pAccumulator.reset();

    auto* pFile = reinterpret_cast<unsigned char*>(m_file.data());
    const DWORD nParity = m_geometry.ParitySectors();
    const unsigned char* pParity =
        pFile + static_cast<size_t>(m_geometry.ParityFileSector(0, 0)) * kSectorBytes;
    for (DWORD p = 0; p < nParity; ++p)
        m_pCrcs[m_geometry.nCapacity + p] =
            Crc32c(pParity + static_cast<size_t>(p) * kSectorBytes, kSectorBytes);

    const DWORD nCrcSectors = m_geometry.CrcSectors();
    const DWORD nSecondTable = m_geometry.ParityFileSector(0, 0) + nParity;
    for (DWORD c = 0; c < nCrcSectors; ++c)
    {
        unsigned char* pFirst = pFile + static_cast<size_t>(1 + c) * kSectorBytes;
        WriteCrcSector(m_geometry, m_pCrcs.get(), c, pFirst);
        std::memcpy(pFile + static_cast<size_t>(nSecondTable + c) * kSectorBytes, pFirst,
                    kSectorBytes);
    }
    WriteRecoveryHeader(m_geometry, pFile);
    std::memcpy(pFile + static_cast<size_t>(m_geometry.FileSectors() - 1) * kSectorBytes, pFile,
                kSectorBytes);
    return std::move(m_file);
}

} // namespace recovery
