#include "CDiscRecovery.h"

#include "CDiscRangeReader.h"

#include <QString>

#include <algorithm>

using namespace brenix;
using morvane::DiscSessionFile;
using recovery::CRecoveryRepairer;
using recovery::kSectorBytes;

namespace
{

bool InLumarchFolder(const DiscSessionFile& file)
{
    return file.strPath.startsWith(QLatin1String("/.lumarch/"));
}

// Sectors of the file as the repairer asks for them, through the file's extents.
bool ReadFileSectors(CDiscRangeReader& reader, const DiscSessionFile& file, ULONGLONG nFirst,
                     DWORD nCount, unsigned char* pBuffer, bool* pUnreadable)
{
    std::vector<morvane::DiscSpan> spans;
    const ULONGLONG nOffset = nFirst * kSectorBytes;
    const DWORD nBytes = nCount * kSectorBytes;
    std::fill(pBuffer, pBuffer + nBytes, 0);
    std::fill(pUnreadable, pUnreadable + nCount, true);
    if (nOffset >= file.nSize ||
        !morvane::MapExtentRange(file.extents, file.nSize, nOffset, nBytes, spans))
        return true;
    DWORD nAt = 0;
    std::vector<CDiscRangeReader::Lost> lost;
    for (const morvane::DiscSpan& span : spans)
    {
        lost.clear();
        const int nRead = reader.Read(span.nByteAddress, reinterpret_cast<char*>(pBuffer) + nAt,
                                      span.nBytes, &lost);
        if (nRead != BX_OK && nRead != BX_ERR_READ)
            return false;
        const DWORD nFrom = nAt / kSectorBytes;
        const DWORD nTo = (nAt + span.nBytes + kSectorBytes - 1) / kSectorBytes;
        for (DWORD i = nFrom; i < nTo; ++i)
            pUnreadable[i] = false;
        for (const CDiscRangeReader::Lost& gap : lost)
        {
            const ULONGLONG nStart = nAt + (gap.nByteAddress - span.nByteAddress);
            for (ULONGLONG n = nStart / kSectorBytes; n * kSectorBytes < nStart + gap.nBytes; ++n)
                pUnreadable[n] = true;
        }
        nAt += span.nBytes;
    }
    return true;
}

// The header at the file's first sector, else at its last.
std::optional<recovery::RecoveryGeometry> ProbeHeader(CDiscRangeReader& reader,
                                                      const DiscSessionFile& file)
{
    const ULONGLONG nSectors = file.nSize / kSectorBytes;
    if (nSectors < 2 || file.nSize % kSectorBytes != 0)
        return std::nullopt;
    unsigned char sector[kSectorBytes];
    bool bUnreadable = false;
    for (const ULONGLONG nAt : {ULONGLONG(0), nSectors - 1})
    {
        recovery::RecoveryGeometry geometry;
        if (ReadFileSectors(reader, file, nAt, 1, sector, &bUnreadable) && !bUnreadable &&
            recovery::ReadRecoveryHeader(sector, &geometry) && geometry.FileSectors() == nSectors)
            return geometry;
    }
    return std::nullopt;
}

} // namespace

void ForEachFileBlock(const DiscSessionFile& file,
                      const std::function<void(DWORD nBlock, ULONGLONG nOffset, DWORD nBytes)>& f)
{
    ULONGLONG nOffset = 0;
    for (const morvane::DiscExtent& extent : file.extents)
    {
        const ULONGLONG nUsed = std::min<ULONGLONG>(extent.nBytes, file.nSize - nOffset);
        for (ULONGLONG n = 0; n < nUsed; n += kSectorBytes)
            f(extent.nBlock + static_cast<DWORD>(n / kSectorBytes), nOffset + n,
              static_cast<DWORD>(std::min<ULONGLONG>(kSectorBytes, nUsed - n)));
        nOffset += nUsed;
        if (nOffset >= file.nSize)
            break;
    }
}

CDiscRecovery::CDiscRecovery(BX_DEVICE_TYPE dev, const morvane::DiscSessionsContent& content,
                             int nRetries)
    : m_pReader(std::make_unique<CDiscRangeReader>(dev, nRetries))
{
    CDiscRangeReader& reader = *m_pReader;
    for (const DiscSessionFile& file : content.files)
    {
        if (!InLumarchFolder(file))
            continue;
        const std::optional<recovery::RecoveryGeometry> geometry = ProbeHeader(reader, file);
        if (!geometry)
            continue;
        // One set of recovery data per range: a file carried into a later session's tree is
        // the same file.
        if (std::any_of(m_sessions.begin(), m_sessions.end(),
                        [&](const std::unique_ptr<Session>& p)
                        { return p->geometry.nFirstBlock == geometry->nFirstBlock; }))
            continue;
        auto pSession = std::make_unique<Session>();
        pSession->pFile = &file;
        pSession->geometry = *geometry;
        m_sessions.push_back(std::move(pSession));
    }
    std::sort(m_sessions.begin(), m_sessions.end(),
              [](const std::unique_ptr<Session>& a, const std::unique_ptr<Session>& b)
              { return a->geometry.nFirstBlock < b->geometry.nFirstBlock; });
}

CDiscRecovery::~CDiscRecovery() = default;

bool CDiscRecovery::IsRecoveryFile(const DiscSessionFile& file) const
{
    return std::any_of(m_sessions.begin(), m_sessions.end(),
                       [&](const std::unique_ptr<Session>& p)
                       { return p->pFile->FirstBlock() == file.FirstBlock(); });
}

ULONGLONG CDiscRecovery::BlocksToRead() const
{
    ULONGLONG nBlocks = 0;
    for (const std::unique_ptr<Session>& pSession : m_sessions)
        nBlocks += pSession->geometry.nCount + pSession->geometry.FileSectors();
    return nBlocks;
}

CRecoveryRepairer::SectorReader CDiscRecovery::FileReader(const DiscSessionFile& file,
                                                          const std::atomic_bool* pCancel,
                                                          const Progress& progress)
{
    return [this, &file, pCancel, progress](ULONGLONG nFirst, DWORD nCount, unsigned char* pBuffer,
                                            bool* pUnreadable)
    {
        if (pCancel && pCancel->load())
            return false;
        Count(nCount, progress);
        return ReadFileSectors(*m_pReader, file, nFirst, nCount, pBuffer, pUnreadable);
    };
}

void CDiscRecovery::Count(DWORD nBlocks, const Progress& progress)
{
    m_nBlocksRead += nBlocks;
    if (progress)
        progress(m_nBlocksRead);
}

bool CDiscRecovery::CatchUp(Session& session, DWORD nUntil, const std::atomic_bool* pCancel,
                            const Progress& progress)
{
    constexpr DWORD kChunk = 512;
    CRecoveryRepairer& repairer = session.repairer;
    const recovery::RecoveryGeometry& g = repairer.Geometry();
    nUntil = std::min(nUntil, g.nFirstBlock + g.nCount);
    std::vector<unsigned char> buffer;
    std::vector<CDiscRangeReader::Lost> lost;
    while (g.nFirstBlock + repairer.Fed() < nUntil)
    {
        if (pCancel && pCancel->load())
            return false;
        const DWORD nFirst = g.nFirstBlock + repairer.Fed();
        const DWORD nCount = std::min(kChunk, nUntil - nFirst);
        buffer.resize(size_t(nCount) * kSectorBytes);
        lost.clear();
        const ULONGLONG nAddress = ULONGLONG(nFirst) * kSectorBytes;
        const int nRead = m_pReader->Read(nAddress, reinterpret_cast<char*>(buffer.data()),
                                          nCount * kSectorBytes, &lost, pCancel);
        if (nRead != BX_OK && nRead != BX_ERR_READ)
            return false;
        const auto pUnreadable = std::make_unique<bool[]>(nCount);
        for (const CDiscRangeReader::Lost& gap : lost)
        {
            for (ULONGLONG n = gap.nByteAddress; n < gap.nByteAddress + gap.nBytes;
                 n += kSectorBytes)
                pUnreadable[(n - nAddress) / kSectorBytes] = true;
        }
        repairer.Feed(buffer.data(), nCount, pUnreadable.get());
        Count(nCount, progress);
    }
    return true;
}

bool CDiscRecovery::Begin(Session& session, const std::atomic_bool* pCancel,
                          const Progress& progress)
{
    const DiscSessionFile& file = *session.pFile;
    session.nResult = session.repairer.Begin(FileReader(file, pCancel, progress),
                                             static_cast<DWORD>(file.nSize / kSectorBytes));
    if (session.nResult == CRecoveryRepairer::Result::Stopped)
        return false;
    session.bFeeding = session.nResult == CRecoveryRepairer::Result::Done;
    session.bRun = !session.bFeeding;
    return true;
}

bool CDiscRecovery::Finish(Session& session, const std::atomic_bool* pCancel,
                           const Progress& progress)
{
    if (!session.bFeeding)
        return true;
    if (!CatchUp(session, ~DWORD(0), pCancel, progress))
    {
        session.nResult = CRecoveryRepairer::Result::Stopped;
        session.bFeeding = false;
        return false;
    }
    session.repairer.End();
    session.bFeeding = false;
    session.bRun = true;
    return true;
}

bool CDiscRecovery::Run(Session& session, const std::atomic_bool* pCancel, const Progress& progress)
{
    if (session.bRun)
        return true;
    return Begin(session, pCancel, progress) && Finish(session, pCancel, progress);
}

bool CDiscRecovery::BeginAll(const std::atomic_bool* pCancel, const Progress& progress)
{
    for (const std::unique_ptr<Session>& pSession : m_sessions)
    {
        if (!pSession->bRun && !pSession->bFeeding && !Begin(*pSession, pCancel, progress))
            return false;
    }
    return true;
}

bool CDiscRecovery::Feed(DWORD nFirstBlock, DWORD nCount, const unsigned char* pSectors,
                         const bool* pUnreadable, const std::atomic_bool* pCancel)
{
    for (const std::unique_ptr<Session>& pSession : m_sessions)
    {
        if (!pSession->bFeeding)
            continue;
        CRecoveryRepairer& repairer = pSession->repairer;
        const recovery::RecoveryGeometry& g = repairer.Geometry();
        const DWORD nEnd = g.nFirstBlock + g.nCount;
        if (nFirstBlock >= nEnd || nFirstBlock + nCount <= g.nFirstBlock + repairer.Fed())
            continue;
        // Sectors the caller's reads left out (between files) are read here, in order.
        if (!CatchUp(*pSession, nFirstBlock, pCancel, {}))
            return false;
        const DWORD nFrom = g.nFirstBlock + repairer.Fed();
        const DWORD nTo = std::min(nEnd, nFirstBlock + nCount);
        repairer.Feed(pSectors + size_t(nFrom - nFirstBlock) * kSectorBytes, nTo - nFrom,
                      pUnreadable ? pUnreadable + (nFrom - nFirstBlock) : nullptr);
    }
    return true;
}

bool CDiscRecovery::EndAll(const std::atomic_bool* pCancel, const Progress& progress)
{
    for (const std::unique_ptr<Session>& pSession : m_sessions)
    {
        if (!Finish(*pSession, pCancel, progress))
            return false;
    }
    return true;
}

ULONGLONG CDiscRecovery::FileBlocks() const
{
    ULONGLONG nBlocks = 0;
    for (const std::unique_ptr<Session>& pSession : m_sessions)
        nBlocks += pSession->pFile->nSize / kSectorBytes;
    return nBlocks;
}

bool CDiscRecovery::RunAll(const std::atomic_bool* pCancel, const Progress& progress)
{
    for (const std::unique_ptr<Session>& pSession : m_sessions)
    {
        if (!Run(*pSession, pCancel, progress))
            return false;
    }
    return true;
}

CDiscRecovery::Session* CDiscRecovery::Covering(DWORD nBlock) const
{
    for (const std::unique_ptr<Session>& pSession : m_sessions)
    {
        const recovery::RecoveryGeometry& g = pSession->geometry;
        if (nBlock >= g.nFirstBlock && nBlock - g.nFirstBlock < g.nCount)
            return pSession.get();
    }
    return nullptr;
}

const CRecoveryRepairer* CDiscRecovery::For(DWORD nBlock, const std::atomic_bool* pCancel)
{
    Session* pSession = Covering(nBlock);
    if (!pSession || !Run(*pSession, pCancel, {}) ||
        pSession->nResult != CRecoveryRepairer::Result::Done)
        return nullptr;
    return &pSession->repairer;
}

std::optional<CDiscRecovery::State> CDiscRecovery::FileState(const DiscSessionFile& file) const
{
    std::optional<State> worst = State::Good;
    ForEachFileBlock(file,
                     [&](DWORD nBlock, ULONGLONG, DWORD)
                     {
                         if (!worst)
                             return;
                         const Session* pSession = Covering(nBlock);
                         if (!pSession || !pSession->bRun ||
                             pSession->nResult != CRecoveryRepairer::Result::Done)
                         {
                             worst.reset();
                             return;
                         }
                         const State n = pSession->repairer.SectorState(
                             nBlock - pSession->geometry.nFirstBlock);
                         if (static_cast<int>(n) > static_cast<int>(*worst))
                             worst = n;
                     });
    return worst;
}
