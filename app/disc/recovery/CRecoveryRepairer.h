#pragma once
// Repairs a session's protected sectors from its recovery file (RecoveryFormat.h): reads the
// file, then the protected range once, in order; a sector that cannot be read or whose CRC32C
// differs from the table's is lost, and every group rebuilds its lost sectors while it has as
// many good parity rows left. The recovery file may be damaged too: a lost parity sector costs
// its group one row, a lost table sector is read from the table's second copy, and with both
// copies lost the sectors it covers are taken as read.

#include "RecoveryFormat.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace recovery
{

class CParityAccumulator;

class CRecoveryRepairer
{
public:
    enum class State : BYTE
    {
        Good,
        Repaired,
        Lost,
    };
    enum class Result
    {
        Done,
        NoRecoveryData, // neither header of the file could be read: nothing to repair with
        Stopped,        // the reader asked to stop
    };

    // Reads nCount sectors from nFirst into pBuffer (nCount * 2048 bytes) and sets
    // pUnreadable[i] for every sector it could not read (the others false). False: stop
    // (cancelled, the drive gone).
    using SectorReader = std::function<bool(ULONGLONG nFirst, DWORD nCount, unsigned char* pBuffer,
                                            bool* pUnreadable)>;

    // nThreads 0: a few, by the machine.
    explicit CRecoveryRepairer(int nThreads = 0);
    ~CRecoveryRepairer();
    CRecoveryRepairer(CRecoveryRepairer&&) noexcept;
    CRecoveryRepairer& operator=(CRecoveryRepairer&&) noexcept;

    // readFile reads the recovery file by its sector numbers (nFileSectors of them), readDisc
    // the disc by block addresses; the range comes from the file's header.
    Result Run(const SectorReader& readFile, DWORD nFileSectors, const SectorReader& readDisc);

    // Run in steps, for a caller that reads the range itself (a disc check that reads the disc
    // once and hashes the same buffers). Begin reads the recovery file (Done when it can be
    // used; the range is in Geometry()); Feed takes the range's sectors in order from its first
    // on, pUnreadable (may be null) flagging those that could not be read, and encodes on the
    // repairer's threads meanwhile; End rebuilds, counting the sectors that never came as lost.
    Result Begin(const SectorReader& readFile, DWORD nFileSectors);
    void Feed(const unsigned char* pSectors, DWORD nCount, const bool* pUnreadable);
    DWORD Fed() const { return m_nFed; }
    void End();

    // After Run (Done):
    const RecoveryGeometry& Geometry() const { return m_geometry; }
    // Protected sector nIndex (disc block Geometry().nFirstBlock + nIndex).
    State SectorState(DWORD nIndex) const { return static_cast<State>(m_states[nIndex]); }
    // Of the disc blocks nBlock .. nBlock + nCount - 1 (a file's extent): Lost when one of them
    // is lost, else Repaired when one is repaired, else Good; nullopt when one of them lies
    // outside the protected range (the recovery data says nothing of it).
    std::optional<State> BlocksState(ULONGLONG nBlock, ULONGLONG nCount) const;
    // The rebuilt bytes of a Repaired sector; null for the others.
    const unsigned char* RepairedSector(DWORD nIndex) const;
    DWORD RepairedCount() const { return static_cast<DWORD>(m_repaired.size()); }
    DWORD LostCount() const { return m_nLost; }
    // Sectors of the recovery file that were unreadable or wrong.
    DWORD LostFileSectors() const { return m_nLostFileSectors; }
    // How many more sectors the range could lose before a group cannot rebuild: the smallest
    // number of spare parity rows of any group; 0 once a group has lost sectors for good.
    DWORD Margin() const { return m_nMargin; }

private:
    bool ReadTable(const SectorReader& readFile, DWORD nFileSectors);
    bool ReadParity(const SectorReader& readFile, DWORD nFileSectors);
    bool ReadRange(const SectorReader& readDisc);
    // What one thread of Rebuild makes of its groups.
    struct RebuildShare
    {
        std::vector<std::pair<DWORD, size_t>> repaired; // sector, offset in bytes
        std::vector<unsigned char> bytes;
        DWORD nMargin = 0;
        bool bFailed = false;
    };
    void Rebuild(const std::vector<unsigned char>& matrix);
    void RebuildGroups(const std::vector<unsigned char>& matrix, DWORD nFrom, DWORD nTo,
                       RebuildShare& share);

    int m_nThreads;
    RecoveryGeometry m_geometry;
    std::unique_ptr<CParityAccumulator> m_pAccumulator; // between Begin and End
    std::unique_ptr<bool[]> m_pLost;                    // Feed's flags, one per sector
    DWORD m_nLostSize = 0;
    DWORD m_nFed = 0;
    std::vector<DWORD> m_crcs;
    std::vector<bool> m_crcKnown; // per table entry
    std::vector<unsigned char> m_parity;
    std::vector<bool> m_parityLost;
    std::vector<BYTE> m_states;
    std::vector<std::pair<DWORD, const unsigned char*>> m_repaired; // sector order
    std::vector<std::vector<unsigned char>> m_repairedBytes;        // what they point into
    DWORD m_nLost = 0;
    DWORD m_nLostFileSectors = 0;
    DWORD m_nMargin = 0;
};

} // namespace recovery
