#include "RecoveryFormat.h"

#include <isa-l/crc.h>

#include <algorithm>
#include <cstring>

namespace recovery
{

namespace
{

// The GF(2^8) code's limit: data and parity rows of a group together.
constexpr DWORD kMaxGroupRows = 255;
// Larger groups stand scattered losses better; the encoding's work per sector grows with M.
constexpr DWORD kMaxDataRows = 200;

constexpr unsigned char kMagic[8] = {'L', 'U', 'M', 'A', 'R', 'E', 'C', 0};
constexpr DWORD kHeaderCrcAt = kSectorBytes - 4;

void Put32(unsigned char* p, DWORD nValue)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(nValue >> (8 * i));
}

DWORD Get32(const unsigned char* p)
{
    return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 |
           static_cast<DWORD>(p[2]) << 16 | static_cast<DWORD>(p[3]) << 24;
}

DWORD CeilDiv(ULONGLONG n, ULONGLONG d)
{
    return static_cast<DWORD>((n + d - 1) / d);
}

// Ties a table sector to its place and to its file's header.
DWORD CrcSectorSeed(const RecoveryGeometry& geometry, DWORD nIndex)
{
    unsigned char header[kSectorBytes];
    WriteRecoveryHeader(geometry, header);
    return Get32(header + kHeaderCrcAt) ^ (nIndex + 1);
}

} // namespace

DWORD RecoveryGeometry::CrcSectors() const
{
    return CeilDiv(static_cast<ULONGLONG>(nCapacity) + ParitySectors(), kCrcsPerSector);
}

bool RecoveryGeometry::IsUsable() const
{
    if (nCount == 0 || nCount > nCapacity || nGroups == 0 || nDataRows == 0 || nParityRows == 0 ||
        nPercent > static_cast<DWORD>(kMaxPercent) || nPercent == 0 ||
        nDataRows + nParityRows > kMaxGroupRows || nGroups > nCapacity)
        return false;
    // Every group holds at least one sector of the capacity, and the capacity fits the groups.
    const ULONGLONG nRows = nDataRows;
    if (nRows * nGroups < nCapacity || (nRows - 1) * nGroups >= nCapacity)
        return false;
    if (static_cast<ULONGLONG>(nFirstBlock) + nCount > 0xFFFFFFFFULL)
        return false;
    const ULONGLONG nParity = static_cast<ULONGLONG>(nGroups) * nParityRows;
    const ULONGLONG nCrcs = (nCapacity + nParity + kCrcsPerSector - 1) / kCrcsPerSector;
    return 2 * (1 + nCrcs) + nParity <= 0x7FFFFFFFULL;
}

RecoveryGeometry MakeRecoveryGeometry(DWORD nFirstBlock, DWORD nCount, int nPercent)
{
    const DWORD nPct = static_cast<DWORD>(std::clamp(nPercent, 0, kMaxPercent));
    if (nCount == 0 || nPct == 0)
        return {};
    DWORD nMaxData = kMaxDataRows;
    while (nMaxData + CeilDiv(static_cast<ULONGLONG>(nMaxData) * nPct, 100) > kMaxGroupRows)
        --nMaxData;
    RecoveryGeometry geometry;
    geometry.nFirstBlock = nFirstBlock;
    geometry.nCount = nCount;
    geometry.nCapacity = nCount;
    geometry.nPercent = nPct;
    geometry.nGroups = CeilDiv(nCount, nMaxData);
    geometry.nDataRows = CeilDiv(nCount, geometry.nGroups);
    geometry.nParityRows = CeilDiv(static_cast<ULONGLONG>(geometry.nDataRows) * nPct, 100);
    return geometry.IsUsable() ? geometry : RecoveryGeometry{};
}

ULONGLONG RecoveryFileBytes(DWORD nCount, int nPercent)
{
    const RecoveryGeometry geometry = MakeRecoveryGeometry(0, nCount, nPercent);
    return geometry.nCount == 0 ? 0 : static_cast<ULONGLONG>(geometry.FileSectors()) * kSectorBytes;
}

DWORD Crc32c(const void* pData, DWORD nBytes, DWORD nSeed)
{
    // ISA-L's buffer parameter is not const; it only reads.
    return crc32_iscsi(static_cast<unsigned char*>(const_cast<void*>(pData)),
                       static_cast<int>(nBytes), nSeed);
}

void WriteRecoveryHeader(const RecoveryGeometry& geometry, unsigned char* pSector)
{
    std::memset(pSector, 0, kSectorBytes);
    std::memcpy(pSector, kMagic, sizeof kMagic);
    Put32(pSector + 8, kFormatVersion);
    Put32(pSector + 12, geometry.nFirstBlock);
    Put32(pSector + 16, geometry.nCount);
    Put32(pSector + 20, geometry.nGroups);
    Put32(pSector + 24, geometry.nDataRows);
    Put32(pSector + 28, geometry.nParityRows);
    Put32(pSector + 32, geometry.nPercent);
    Put32(pSector + 36, geometry.nCapacity);
    Put32(pSector + kHeaderCrcAt, Crc32c(pSector, kHeaderCrcAt));
}

bool ReadRecoveryHeader(const unsigned char* pSector, RecoveryGeometry* pGeometry)
{
    if (std::memcmp(pSector, kMagic, sizeof kMagic) != 0 ||
        Get32(pSector + kHeaderCrcAt) != Crc32c(pSector, kHeaderCrcAt) ||
        Get32(pSector + 8) != kFormatVersion)
        return false;
    RecoveryGeometry geometry;
    geometry.nFirstBlock = Get32(pSector + 12);
    geometry.nCount = Get32(pSector + 16);
    geometry.nGroups = Get32(pSector + 20);
    geometry.nDataRows = Get32(pSector + 24);
    geometry.nParityRows = Get32(pSector + 28);
    geometry.nPercent = Get32(pSector + 32);
    geometry.nCapacity = Get32(pSector + 36);
    if (!geometry.IsUsable())
        return false;
    *pGeometry = geometry;
    return true;
}

void WriteCrcSector(const RecoveryGeometry& geometry, const DWORD* pCrcs, DWORD nIndex,
                    unsigned char* pSector)
{
    std::memset(pSector, 0, kSectorBytes);
    const ULONGLONG nEntries =
        static_cast<ULONGLONG>(geometry.nCapacity) + geometry.ParitySectors();
    const ULONGLONG nFirst = static_cast<ULONGLONG>(nIndex) * kCrcsPerSector;
    const DWORD nHere = static_cast<DWORD>(std::min<ULONGLONG>(kCrcsPerSector, nEntries - nFirst));
    for (DWORD i = 0; i < nHere; ++i)
        Put32(pSector + 4 * i, pCrcs[nFirst + i]);
    Put32(pSector + kHeaderCrcAt, Crc32c(pSector, kHeaderCrcAt, CrcSectorSeed(geometry, nIndex)));
}

bool ReadCrcSector(const RecoveryGeometry& geometry, const unsigned char* pSector, DWORD nIndex,
                   DWORD* pCrcs)
{
    if (nIndex >= geometry.CrcSectors() ||
        Get32(pSector + kHeaderCrcAt) !=
            Crc32c(pSector, kHeaderCrcAt, CrcSectorSeed(geometry, nIndex)))
        return false;
    const ULONGLONG nEntries =
        static_cast<ULONGLONG>(geometry.nCapacity) + geometry.ParitySectors();
    const ULONGLONG nFirst = static_cast<ULONGLONG>(nIndex) * kCrcsPerSector;
    const DWORD nHere = static_cast<DWORD>(std::min<ULONGLONG>(kCrcsPerSector, nEntries - nFirst));
    for (DWORD i = 0; i < nHere; ++i)
        pCrcs[nFirst + i] = Get32(pSector + 4 * i);
    return true;
}

} // namespace recovery
