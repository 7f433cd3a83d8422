#pragma once
// The recovery data of a session: Reed-Solomon parity over the session's 2048-byte sectors,
// with a CRC32C of every protected sector so that a sector that reads but is wrong counts as
// lost, in one file that the session carries.
//
// Code groups are interleaved across the session: sector i of the protected range belongs to
// group i % G, at row i / G of that group. A group holds K data rows (rows past the range's end
// are zeros that are never stored) and M parity rows, and survives any M lost rows, so a
// contiguous damaged stretch of L sectors costs each group only about L / G of them. The code
// is laid out for a capacity of sectors, which the range may fall short of: the file's size
// follows from the capacity alone, so that it can be reserved before the range's end is known.
//
// The file (little-endian, sectors of 2048 bytes):
//   sector 0            the header: "LUMAREC\0", then 32-bit words from byte 8: version,
//                       first block, count, groups, data rows, parity rows, percent, capacity;
//                       its last 4 bytes the CRC32C of the 2044 before them
//   sectors 1 .. C      the CRC table: CRC32C of every sector of the capacity (0 past the
//                       range), then of every parity sector; 511 per sector, each sector closed
//                       by a CRC32C of its own
//   C+1 .. C+P          the parity, row-major: parity row j of group g at C + 1 + j * G + g
//   C+P+1 .. 2C+P       the CRC table again
//   sector 2C+P+1       the header again, the file's last sector
// Both ends hold the header and the table, so a damaged part of the file loses only the parity
// it holds; the header is found at the file's first or last sector whatever else is lost.

#include "os/WinTypes.h"

namespace recovery
{

constexpr DWORD kSectorBytes = 2048;
constexpr int kDefaultPercent = 10;
constexpr int kMaxPercent = 30;
constexpr DWORD kFormatVersion = 1;
// The CRC32Cs one table sector holds: 2044 bytes, then the sector's own CRC.
constexpr DWORD kCrcsPerSector = (kSectorBytes - 4) / 4;

struct RecoveryGeometry
{
    DWORD nFirstBlock = 0; // the protected range's first block on the disc
    DWORD nCount = 0;      // protected sectors, at most nCapacity
    DWORD nCapacity = 0;   // the sectors the code is laid out for
    DWORD nGroups = 0;     // G
    DWORD nDataRows = 0;   // K
    DWORD nParityRows = 0; // M
    DWORD nPercent = 0;    // the redundancy asked for, 1 to kMaxPercent

    DWORD ParitySectors() const { return nGroups * nParityRows; }
    DWORD CrcSectors() const;
    DWORD FileSectors() const { return 2 * (1 + CrcSectors()) + ParitySectors(); }
    // The file sector of parity row j of group g.
    DWORD ParityFileSector(DWORD nGroup, DWORD nRow) const
    {
        return 1 + CrcSectors() + nRow * nGroups + nGroup;
    }
    // Whether the figures describe a code this version can run (a header that checks out may
    // still come from a writer with other limits).
    bool IsUsable() const;
    bool operator==(const RecoveryGeometry&) const = default;
};

// The code for nCount sectors (count and capacity) from nFirstBlock at nPercent redundancy
// (clamped to 0 .. kMaxPercent); nCount 0 or nPercent 0 give an empty geometry (no recovery
// data).
RecoveryGeometry MakeRecoveryGeometry(DWORD nFirstBlock, DWORD nCount, int nPercent);

// The size of the recovery file for a capacity of nCount sectors, known before any of them is:
// the burn reserves it in the session's tree. 0 when there is none.
ULONGLONG RecoveryFileBytes(DWORD nCount, int nPercent);

// CRC32C (Castagnoli) of nBytes, as the table stores it.
DWORD Crc32c(const void* pData, DWORD nBytes, DWORD nSeed = 0);

// The header sector for geometry; pSector holds kSectorBytes.
void WriteRecoveryHeader(const RecoveryGeometry& geometry, unsigned char* pSector);
// The geometry from a header sector; false when it is no header of this format (wrong magic or
// CRC, another version, figures that make no code).
bool ReadRecoveryHeader(const unsigned char* pSector, RecoveryGeometry* pGeometry);

// Table sector nIndex of geometry's table: pCrcs holds every CRC of the table (nCapacity +
// ParitySectors entries); the sector's own CRC ties it to its place and to the header.
void WriteCrcSector(const RecoveryGeometry& geometry, const DWORD* pCrcs, DWORD nIndex,
                    unsigned char* pSector);
// Whether pSector is table sector nIndex of this geometry's file; when it is, its entries go to
// pCrcs (the whole table's array).
bool ReadCrcSector(const RecoveryGeometry& geometry, const unsigned char* pSector, DWORD nIndex,
                   DWORD* pCrcs);

} // namespace recovery
