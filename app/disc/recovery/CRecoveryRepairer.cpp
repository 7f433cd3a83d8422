#include "CRecoveryRepairer.h"

#include "private/CParityAccumulator.h"

#include <isa-l/erasure_code.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <thread>

namespace recovery
{

CRecoveryRepairer::CRecoveryRepairer(int nThreads) : m_nThreads(nThreads) {}

CRecoveryRepairer::~CRecoveryRepairer() = default;

CRecoveryRepairer::CRecoveryRepairer(CRecoveryRepairer&&) noexcept = default;

CRecoveryRepairer& CRecoveryRepairer::operator=(CRecoveryRepairer&&) noexcept = default;

namespace
{

// Sectors read at once.
constexpr DWORD kChunk = 512;

// Reads nCount sectors from nFirst of a source nAvailable sectors long (what lies past it is
// unreadable).
bool ReadSectors(const CRecoveryRepairer::SectorReader& read, ULONGLONG nAvailable,
                 ULONGLONG nFirst, DWORD nCount, unsigned char* pBuffer, bool* pUnreadable)
{
    std::fill(pUnreadable, pUnreadable + nCount, false);
    const DWORD nThere = nFirst >= nAvailable
                             ? 0
                             : static_cast<DWORD>(std::min<ULONGLONG>(nCount, nAvailable - nFirst));
    std::fill(pUnreadable + nThere, pUnreadable + nCount, true);
    return nThere == 0 || read(nFirst, nThere, pBuffer, pUnreadable);
}

} // namespace

CRecoveryRepairer::Result CRecoveryRepairer::Run(const SectorReader& readFile, DWORD nFileSectors,
                                                 const SectorReader& readDisc)
{
    const Result begun = Begin(readFile, nFileSectors);
    if (begun != Result::Done)
        return begun;
    std::vector<unsigned char> buffer(static_cast<size_t>(kChunk) * kSectorBytes);
    const auto pUnreadable = std::make_unique<bool[]>(kChunk);
    for (DWORD nDone = 0; nDone < m_geometry.nCount;)
    {
        const DWORD nTake = std::min(kChunk, m_geometry.nCount - nDone);
        if (!ReadSectors(readDisc, ~0ULL, static_cast<ULONGLONG>(m_geometry.nFirstBlock) + nDone,
                         nTake, buffer.data(), pUnreadable.get()))
        {
            m_pAccumulator.reset();
            return Result::Stopped;
        }
        Feed(buffer.data(), nTake, pUnreadable.get());
        nDone += nTake;
    }
    End();
    return Result::Done;
}

CRecoveryRepairer::Result CRecoveryRepairer::Begin(const SectorReader& readFile, DWORD nFileSectors)
{
    *this = CRecoveryRepairer(m_nThreads);
    unsigned char sector[kSectorBytes];
    bool bUnreadable = false;
    bool bFound = false;
    for (const ULONGLONG nAt : {ULONGLONG{0}, static_cast<ULONGLONG>(nFileSectors) - 1})
    {
        if (nFileSectors == 0 || bFound)
            break;
        if (!ReadSectors(readFile, nFileSectors, nAt, 1, sector, &bUnreadable))
            return Result::Stopped;
        bFound = !bUnreadable && ReadRecoveryHeader(sector, &m_geometry);
        m_nLostFileSectors += bFound ? 0 : 1;
    }
    if (!bFound)
    {
        m_geometry = {};
        return Result::NoRecoveryData;
    }
    m_states.assign(m_geometry.nCount, static_cast<BYTE>(State::Good));
    if (!ReadTable(readFile, nFileSectors) || !ReadParity(readFile, nFileSectors))
        return Result::Stopped;
    m_pAccumulator =
        std::make_unique<CParityAccumulator>(m_geometry, m_parity.data(), nullptr, m_nThreads);
    return Result::Done;
}

void CRecoveryRepairer::Feed(const unsigned char* pSectors, DWORD nCount, const bool* pUnreadable)
{
    if (!m_pAccumulator)
        return;
    nCount = std::min(nCount, m_geometry.nCount - m_nFed);
    if (nCount > m_nLostSize)
    {
        m_pLost = std::make_unique<bool[]>(nCount);
        m_nLostSize = nCount;
    }
    for (DWORD i = 0; i < nCount; ++i)
    {
        const DWORD nIndex = m_nFed + i;
        bool bLost = pUnreadable && pUnreadable[i];
        if (!bLost && m_crcKnown[nIndex])
            bLost = Crc32c(pSectors + static_cast<size_t>(i) * kSectorBytes, kSectorBytes) !=
                    m_crcs[nIndex];
        if (bLost)
            m_states[nIndex] = static_cast<BYTE>(State::Lost);
        m_pLost[i] = bLost;
    }
    m_pAccumulator->Add(pSectors, nCount, m_pLost.get());
    m_nFed += nCount;
}

void CRecoveryRepairer::End()
{
    if (!m_pAccumulator)
        return;
    // What never came is lost.
    std::fill(m_states.begin() + m_nFed, m_states.end(), static_cast<BYTE>(State::Lost));
    m_pAccumulator->Finish();
    const std::vector<unsigned char> matrix = m_pAccumulator->ParityMatrix();
    m_pAccumulator.reset();
    Rebuild(matrix);
}

bool CRecoveryRepairer::ReadTable(const SectorReader& readFile, DWORD nFileSectors)
{
    const DWORD nCrcSectors = m_geometry.CrcSectors();
    const size_t nEntries = static_cast<size_t>(m_geometry.nCapacity) + m_geometry.ParitySectors();
    m_crcs.assign(nEntries, 0);
    m_crcKnown.assign(nEntries, false);
    std::vector<bool> missing(nCrcSectors, true);
    std::vector<unsigned char> buffer(static_cast<size_t>(kChunk) * kSectorBytes);
    const auto pUnreadable = std::make_unique<bool[]>(kChunk);
    const DWORD nSecondTable = m_geometry.ParityFileSector(0, 0) + m_geometry.ParitySectors();
    for (const DWORD nTableStart : {DWORD{1}, nSecondTable})
    {
        for (DWORD nDone = 0; nDone < nCrcSectors;)
        {
            const DWORD nTake = std::min(kChunk, nCrcSectors - nDone);
            const bool bWanted = std::any_of(
                missing.begin() + nDone, missing.begin() + nDone + nTake, [](bool b) { return b; });
            if (bWanted && !ReadSectors(readFile, nFileSectors, nTableStart + nDone, nTake,
                                        buffer.data(), pUnreadable.get()))
                return false;
            for (DWORD i = 0; bWanted && i < nTake; ++i)
            {
                const DWORD c = nDone + i;
                if (!missing[c])
                    continue;
                if (!pUnreadable[i] &&
                    ReadCrcSector(m_geometry, buffer.data() + static_cast<size_t>(i) * kSectorBytes,
                                  c, m_crcs.data()))
                {
                    missing[c] = false;
                    const size_t nFirst = static_cast<size_t>(c) * kCrcsPerSector;
                    std::fill(m_crcKnown.begin() + nFirst,
                              m_crcKnown.begin() + std::min(nEntries, nFirst + kCrcsPerSector),
                              true);
                }
                else
                {
                    ++m_nLostFileSectors;
                }
            }
            nDone += nTake;
        }
    }
    return true;
}

bool CRecoveryRepairer::ReadParity(const SectorReader& readFile, DWORD nFileSectors)
{
    const DWORD nParity = m_geometry.ParitySectors();
    m_parity.assign(static_cast<size_t>(nParity) * kSectorBytes, 0);
    m_parityLost.assign(nParity, false);
    const auto pUnreadable = std::make_unique<bool[]>(kChunk);
    for (DWORD nDone = 0; nDone < nParity;)
    {
        const DWORD nTake = std::min(kChunk, nParity - nDone);
        unsigned char* pAt = m_parity.data() + static_cast<size_t>(nDone) * kSectorBytes;
        if (!ReadSectors(readFile, nFileSectors, m_geometry.ParityFileSector(0, 0) + nDone, nTake,
                         pAt, pUnreadable.get()))
            return false;
        for (DWORD i = 0; i < nTake; ++i)
        {
            const size_t nEntry = static_cast<size_t>(m_geometry.nCapacity) + nDone + i;
            const bool bLost =
                pUnreadable[i] ||
                (m_crcKnown[nEntry] && Crc32c(pAt + static_cast<size_t>(i) * kSectorBytes,
                                              kSectorBytes) != m_crcs[nEntry]);
            m_parityLost[nDone + i] = bLost;
            m_nLostFileSectors += bLost ? 1 : 0;
        }
        nDone += nTake;
    }
    return true;
}

void CRecoveryRepairer::Rebuild(const std::vector<unsigned char>& matrix)
{
    // Groups are rebuilt independently: each thread takes a stretch of them, with its own
    // output; a thread touches only its groups' sectors.
    const int nThreads = RecoveryThreads(m_nThreads, m_geometry.nGroups);
    std::vector<RebuildShare> shares(static_cast<size_t>(nThreads));
    std::vector<std::thread> threads;
    for (int i = 0; i < nThreads; ++i)
    {
        const ULONGLONG nGroups = m_geometry.nGroups;
        threads.emplace_back(&CRecoveryRepairer::RebuildGroups, this, std::cref(matrix),
                             static_cast<DWORD>(nGroups * i / nThreads),
                             static_cast<DWORD>(nGroups * (i + 1) / nThreads),
                             std::ref(shares[static_cast<size_t>(i)]));
    }
    for (std::thread& thread : threads)
        thread.join();

    DWORD nMargin = m_geometry.nParityRows;
    bool bFailed = false;
    for (RebuildShare& share : shares)
    {
        nMargin = std::min(nMargin, share.nMargin);
        bFailed = bFailed || share.bFailed;
        for (const auto& [nIndex, nOffset] : share.repaired)
            m_repaired.emplace_back(nIndex, share.bytes.data() + nOffset);
        m_repairedBytes.push_back(std::move(share.bytes));
    }
    std::sort(m_repaired.begin(), m_repaired.end());
    m_nLost = static_cast<DWORD>(
        std::count(m_states.begin(), m_states.end(), static_cast<BYTE>(State::Lost)));
    m_nMargin = bFailed || m_nLost > 0 ? 0 : nMargin;
}

void CRecoveryRepairer::RebuildGroups(const std::vector<unsigned char>& matrix, DWORD nFrom,
                                      DWORD nTo, RebuildShare& share)
{
    const DWORD nGroups = m_geometry.nGroups;
    const DWORD k = m_geometry.nDataRows;
    const DWORD m = m_geometry.nParityRows;
    share.nMargin = m;
    std::vector<DWORD> lostRows;
    std::vector<DWORD> goodParity;
    std::vector<unsigned char> sub;
    std::vector<unsigned char> inverse;
    std::vector<unsigned char> tables;
    std::vector<unsigned char*> sources;
    std::vector<unsigned char*> outputs;
    for (DWORD g = nFrom; g < nTo; ++g)
    {
        lostRows.clear();
        goodParity.clear();
        for (DWORD r = 0; r < k; ++r)
        {
            const ULONGLONG nIndex = static_cast<ULONGLONG>(r) * nGroups + g;
            if (nIndex < m_geometry.nCount && m_states[nIndex] == static_cast<BYTE>(State::Lost))
                lostRows.push_back(r);
        }
        for (DWORD j = 0; j < m; ++j)
        {
            if (!m_parityLost[static_cast<size_t>(j) * nGroups + g])
                goodParity.push_back(j);
        }
        const DWORD nLost = static_cast<DWORD>(lostRows.size());
        if (nLost > goodParity.size())
        {
            share.bFailed = true;
            continue;
        }
        share.nMargin = std::min(share.nMargin, static_cast<DWORD>(goodParity.size()) - nLost);
        if (nLost == 0)
            continue;
        // What is left in the good parity rows is the lost sectors' share alone:
        // left[a] = sum over b of matrix[goodParity[a]][lostRows[b]] * lost[b]. Any square part
        // of a Cauchy matrix can be inverted.
        sub.resize(static_cast<size_t>(nLost) * nLost);
        for (DWORD a = 0; a < nLost; ++a)
        {
            for (DWORD b = 0; b < nLost; ++b)
                sub[a * nLost + b] = matrix[static_cast<size_t>(goodParity[a]) * k + lostRows[b]];
        }
        inverse.resize(sub.size());
        if (gf_invert_matrix(sub.data(), inverse.data(), static_cast<int>(nLost)) != 0)
        {
            share.bFailed = true;
            continue;
        }
        tables.resize(static_cast<size_t>(32) * nLost * nLost);
        ec_init_tables(static_cast<int>(nLost), static_cast<int>(nLost), inverse.data(),
                       tables.data());
        const size_t nOffset = share.bytes.size();
        share.bytes.resize(nOffset + static_cast<size_t>(nLost) * kSectorBytes);
        sources.resize(nLost);
        outputs.resize(nLost);
        for (DWORD a = 0; a < nLost; ++a)
        {
            sources[a] =
                m_parity.data() + (static_cast<size_t>(goodParity[a]) * nGroups + g) * kSectorBytes;
            outputs[a] = share.bytes.data() + nOffset + static_cast<size_t>(a) * kSectorBytes;
        }
        ec_encode_data(static_cast<int>(kSectorBytes), static_cast<int>(nLost),
                       static_cast<int>(nLost), tables.data(), sources.data(), outputs.data());
        for (DWORD b = 0; b < nLost; ++b)
        {
            const DWORD nIndex = lostRows[b] * nGroups + g;
            // A good parity row or a survivor that was wrong without its CRC telling gives a
            // wrong rebuild; the CRC tells.
            if (m_crcKnown[nIndex] && Crc32c(outputs[b], kSectorBytes) != m_crcs[nIndex])
                continue;
            m_states[nIndex] = static_cast<BYTE>(State::Repaired);
            share.repaired.emplace_back(nIndex, nOffset + static_cast<size_t>(b) * kSectorBytes);
        }
    }
}

std::optional<CRecoveryRepairer::State> CRecoveryRepairer::BlocksState(ULONGLONG nBlock,
                                                                       ULONGLONG nCount) const
{
    const ULONGLONG nFirst = m_geometry.nFirstBlock;
    if (nBlock < nFirst || nBlock + nCount > nFirst + m_states.size())
        return std::nullopt;
    BYTE byWorst = static_cast<BYTE>(State::Good);
    for (ULONGLONG i = nBlock - nFirst; i < nBlock - nFirst + nCount; ++i)
        byWorst = std::max(byWorst, m_states[static_cast<size_t>(i)]);
    return static_cast<State>(byWorst);
}

const unsigned char* CRecoveryRepairer::RepairedSector(DWORD nIndex) const
{
    const auto it = std::lower_bound(m_repaired.begin(), m_repaired.end(), nIndex,
                                     [](const std::pair<DWORD, const unsigned char*>& entry,
                                        DWORD n) { return entry.first < n; });
    if (it == m_repaired.end() || it->first != nIndex)
        return nullptr;
    return it->second;
}

} // namespace recovery
