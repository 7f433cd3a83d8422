#pragma once
// The recovery data of a disc's sessions: each session Lumarch wrote may carry a recovery file in
// the disc's .lumarch folder, known by its header (at its first or last sector), which names the
// range of blocks it protects. The check, the restore and lumarch-check --repair run the
// repairer of every session whose blocks they need, reading the range once through the drive.

#include "CRecoveryRepairer.h"
#include "brenix/BrenixTypes.h"
#include "morvane/DiscSessions.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CDiscRangeReader;

class CDiscRecovery
{
public:
    using State = recovery::CRecoveryRepairer::State;
    // Disc blocks read so far by the repairers (for the caller's progress); worker thread.
    using Progress = std::function<void(ULONGLONG nBlocks)>;

    struct Session
    {
        const morvane::DiscSessionFile* pFile = nullptr; // the recovery file
        recovery::RecoveryGeometry geometry;             // from the header found first
        recovery::CRecoveryRepairer repairer;
        bool bRun = false;     // its repairer is done (or there was nothing to run)
        bool bFeeding = false; // begun, taking the range's sectors as the caller reads them
        recovery::CRecoveryRepairer::Result nResult =
            recovery::CRecoveryRepairer::Result::NoRecoveryData;
    };

    // Looks for recovery files among content's files (content must outlive this); reads only
    // their headers. nRetries as CDiscRangeReader's.
    CDiscRecovery(brenix::BX_DEVICE_TYPE dev, const morvane::DiscSessionsContent& content,
                  int nRetries);
    ~CDiscRecovery();
    CDiscRecovery(const CDiscRecovery&) = delete;
    CDiscRecovery& operator=(const CDiscRecovery&) = delete;

    bool IsRecoveryFile(const morvane::DiscSessionFile& file) const;
    // Blocks every repairer reads when all are run: their ranges and files.
    ULONGLONG BlocksToRead() const;
    // Runs every repairer not yet run, each reading its range; false when cancelled (or the
    // drive went).
    bool RunAll(const std::atomic_bool* pCancel, const Progress& progress = {});

    // The same in steps, for a caller that reads the disc in block order itself (the check):
    // BeginAll reads the recovery files (FileBlocks of them), Feed takes every stretch of blocks
    // the caller read (pUnreadable: per block) and gives each repairer what it covers, reading
    // itself what the caller's reads leave out before it; EndAll reads the rest of each range
    // and rebuilds. False when cancelled or the drive went.
    bool BeginAll(const std::atomic_bool* pCancel, const Progress& progress = {});
    bool Feed(DWORD nFirstBlock, DWORD nCount, const unsigned char* pSectors,
              const bool* pUnreadable, const std::atomic_bool* pCancel);
    bool EndAll(const std::atomic_bool* pCancel, const Progress& progress = {});
    ULONGLONG FileBlocks() const;
    // The repaired session whose range holds nBlock, running its repairer on first use; null
    // when no recovery data covers the block (or it could not be used, or was cancelled).
    const recovery::CRecoveryRepairer* For(DWORD nBlock, const std::atomic_bool* pCancel);

    // What the recovery data makes of a file's blocks: Lost when one is lost for good, else
    // Repaired when one was rebuilt, else Good; nullopt when some block lies outside every
    // protected range (read or not, the recovery data says nothing of it). Only after RunAll or
    // For for the file's blocks.
    std::optional<State> FileState(const morvane::DiscSessionFile& file) const;

    std::vector<std::unique_ptr<Session>>& Sessions() { return m_sessions; }
    const std::vector<std::unique_ptr<Session>>& Sessions() const { return m_sessions; }

private:
    bool Run(Session& session, const std::atomic_bool* pCancel, const Progress& progress);
    bool Begin(Session& session, const std::atomic_bool* pCancel, const Progress& progress);
    // Feeds the session's range from where it stands up to nUntil, read here.
    bool CatchUp(Session& session, DWORD nUntil, const std::atomic_bool* pCancel,
                 const Progress& progress);
    bool Finish(Session& session, const std::atomic_bool* pCancel, const Progress& progress);
    recovery::CRecoveryRepairer::SectorReader FileReader(const morvane::DiscSessionFile& file,
                                                         const std::atomic_bool* pCancel,
                                                         const Progress& progress);
    void Count(DWORD nBlocks, const Progress& progress);
    Session* Covering(DWORD nBlock) const;

    std::unique_ptr<CDiscRangeReader> m_pReader;
    ULONGLONG m_nBlocksRead = 0;
    std::vector<std::unique_ptr<Session>> m_sessions;
};

// Every block of the file's data: f(disc block, offset in the file, bytes of the file in it).
void ForEachFileBlock(const morvane::DiscSessionFile& file,
                      const std::function<void(DWORD nBlock, ULONGLONG nOffset, DWORD nBytes)>& f);
