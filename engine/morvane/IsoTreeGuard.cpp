#include "IsoTreeGuard.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace morvane
{

namespace
{

constexpr DWORD kBlock = 2048;
constexpr int kMaxDescriptors = 64;
// A record's Rock Ridge entries rarely need more than one continuation area.
constexpr int kMaxContinuations = 64;
constexpr DWORD kMaxContinuationBlocks = 16;
constexpr DWORD kReadBlocks = 32;
constexpr size_t kMinRecord = 34;

DWORD Le32(const unsigned char* p)
{
    return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 |
           static_cast<DWORD>(p[2]) << 16 | static_cast<DWORD>(p[3]) << 24;
}

// What a record's Rock Ridge entries say about where the walk goes.
struct RecordLinks
{
    DWORD nChildLink = 0; // CL: the directory this record stands for lies there
    bool bChildLink = false;
    bool bRelocated = false; // RE: reached through its child link instead
    int nSkip = -1;          // SP (root only): bytes to skip in every other record
};

class CTreeWalk
{
public:
    CTreeWalk(const IsoBlockReader& read, DWORD nMediumBlocks, const std::atomic_bool* pCancel)
        : m_read(read), m_nMediumBlocks(nMediumBlocks), m_pCancel(pCancel)
    {
    }

    IsoTreeVerdict Walk(DWORD nRootBlock, DWORD nRootBytes)
    {
        struct Dir
        {
            DWORD nBlock;
            DWORD nBytes; // 0: as its own "." record says
            int nDepth;
        };
        std::vector<Dir> pending{Dir{nRootBlock, nRootBytes, 0}};
        bool bRoot = true;
        std::vector<char> buffer;
        while (!pending.empty())
        {
            Dir dir = pending.back();
            pending.pop_back();
            if (dir.nDepth > kIsoMaxDepth)
                return IsoTreeVerdict::Looped;
            if (dir.nBlock >= m_nMediumBlocks)
                continue;
            if (dir.nBytes == 0)
            {
                buffer.resize(kBlock);
                const auto* p = reinterpret_cast<const unsigned char*>(buffer.data());
                if (!m_read(dir.nBlock, 1, buffer.data()) || p[0] < kMinRecord)
                    continue;
                dir.nBytes = Le32(p + 10);
            }
            const DWORD nBlocks = static_cast<DWORD>((ULONGLONG(dir.nBytes) + kBlock - 1) / kBlock);
            if (nBlocks == 0 || nBlocks > m_nMediumBlocks - dir.nBlock)
                continue;
            for (DWORD i = 0; i < nBlocks; ++i)
            {
                if (!m_dirBlocks.insert(dir.nBlock + i).second)
                    return IsoTreeVerdict::Looped;
            }
            int nIndex = 0; // of the record in the directory: 0 is ".", 1 is ".."
            for (DWORD nDone = 0; nDone < nBlocks;)
            {
                if (m_pCancel && m_pCancel->load())
                    return IsoTreeVerdict::Cancelled;
                const DWORD nCount = std::min(kReadBlocks, nBlocks - nDone);
                buffer.resize(static_cast<size_t>(nCount) * kBlock);
                if (!m_read(dir.nBlock + nDone, nCount, buffer.data()))
                    break;
                for (DWORD b = 0; b < nCount; ++b)
                {
                    const auto* pBlock =
                        reinterpret_cast<const unsigned char*>(buffer.data()) + size_t(b) * kBlock;
                    size_t nAt = 0;
                    while (nAt + kMinRecord <= kBlock)
                    {
                        const unsigned char* pRecord = pBlock + nAt;
                        const size_t nLength = pRecord[0];
                        const size_t nName = pRecord[32];
                        // Zero: the rest of the block is padding; malformed: libisofs fails.
                        if (nLength < kMinRecord || nAt + nLength > kBlock || 33 + nName > nLength)
                            break;
                        nAt += nLength;
                        if (++m_nRecords > m_nMaxRecords)
                            return IsoTreeVerdict::Looped;
                        const bool bSelfOfRoot = bRoot && nIndex == 0;
                        size_t nUse = 33 + nName + (nName % 2 == 0 ? 1 : 0);
                        if (!bSelfOfRoot)
                            nUse += static_cast<size_t>(m_nSkip);
                        RecordLinks links;
                        if (nUse < nLength)
                        {
                            const IsoTreeVerdict verdict =
                                SystemUse(pRecord + nUse, nLength - nUse, links);
                            if (verdict != IsoTreeVerdict::Sound)
                                return verdict;
                        }
                        if (bSelfOfRoot && links.nSkip >= 0)
                            m_nSkip = links.nSkip;
                        if (nIndex++ < 2 || links.bRelocated)
                            continue;
                        if (links.bChildLink)
                            pending.push_back(Dir{links.nChildLink, 0, dir.nDepth + 1});
                        else if (pRecord[25] & 0x02)
                            pending.push_back(
                                Dir{Le32(pRecord + 2), Le32(pRecord + 10), dir.nDepth + 1});
                    }
                }
                nDone += nCount;
            }
            bRoot = false;
        }
        return IsoTreeVerdict::Sound;
    }

private:
    // The System Use entries of one record, through its continuation areas.
    IsoTreeVerdict SystemUse(const unsigned char* pArea, size_t nBytes, RecordLinks& links)
    {
        std::vector<char> continuation;
        int nFollowed = 0;
        for (;;)
        {
            bool bContinued = false;
            DWORD nBlock = 0;
            DWORD nOffset = 0;
            DWORD nLength = 0;
            for (size_t i = 0; i + 4 <= nBytes;)
            {
                const unsigned char* p = pArea + i;
                const size_t nEntry = p[2];
                if (nEntry < 4 || i + nEntry > nBytes)
                    break;
                if (p[0] == 'S' && p[1] == 'T')
                    break;
                if (p[0] == 'C' && p[1] == 'E' && nEntry >= 28)
                {
                    bContinued = true;
                    nBlock = Le32(p + 4);
                    nOffset = Le32(p + 12);
                    nLength = Le32(p + 20);
                }
                else if (p[0] == 'C' && p[1] == 'L' && nEntry >= 12)
                {
                    links.bChildLink = true;
                    links.nChildLink = Le32(p + 4);
                }
                else if (p[0] == 'R' && p[1] == 'E')
                {
                    links.bRelocated = true;
                }
                else if (p[0] == 'S' && p[1] == 'P' && nEntry >= 7 && p[4] == 0xBE && p[5] == 0xEF)
                {
                    links.nSkip = p[6];
                }
                i += nEntry;
            }
            if (!bContinued)
                return IsoTreeVerdict::Sound;
            if (++nFollowed > kMaxContinuations ||
                !m_continuations.insert({nBlock, nOffset}).second)
                return IsoTreeVerdict::Looped;
            m_nContinuationBytes += nLength;
            if (m_nContinuationBytes > ULONGLONG(m_nMediumBlocks) * kBlock)
                return IsoTreeVerdict::Looped;
            const ULONGLONG nEnd = ULONGLONG(nOffset) + nLength;
            const DWORD nBlocks = static_cast<DWORD>((nEnd + kBlock - 1) / kBlock);
            // Past the medium or unreasonably long: libisofs refuses it without looping.
            if (nLength == 0 || nBlocks > kMaxContinuationBlocks || nBlock >= m_nMediumBlocks ||
                nBlocks > m_nMediumBlocks - nBlock)
                return IsoTreeVerdict::Sound;
            continuation.resize(static_cast<size_t>(nBlocks) * kBlock);
            if (!m_read(nBlock, nBlocks, continuation.data()))
                return IsoTreeVerdict::Sound;
            pArea = reinterpret_cast<const unsigned char*>(continuation.data()) + nOffset;
            nBytes = nLength;
        }
    }

    const IsoBlockReader& m_read;
    const DWORD m_nMediumBlocks;
    const std::atomic_bool* m_pCancel;
    // No directory block holds more records than this.
    const ULONGLONG m_nMaxRecords = ULONGLONG(m_nMediumBlocks) * (kBlock / kMinRecord);
    std::set<DWORD> m_dirBlocks;
    std::set<std::pair<DWORD, DWORD>> m_continuations;
    ULONGLONG m_nRecords = 0;
    ULONGLONG m_nContinuationBytes = 0;
    int m_nSkip = 0;
};

} // namespace

IsoTreeVerdict CheckIsoTree(const IsoBlockReader& read, DWORD nSessionStart, DWORD nMediumBlocks,
                            const std::atomic_bool* pCancel)
{
    std::vector<char> descriptor(kBlock);
    const auto* p = reinterpret_cast<const unsigned char*>(descriptor.data());
    for (int i = 0; i < kMaxDescriptors; ++i)
    {
        const ULONGLONG nBlock = ULONGLONG(nSessionStart) + 16 + static_cast<ULONGLONG>(i);
        if (nBlock >= nMediumBlocks || !read(static_cast<DWORD>(nBlock), 1, descriptor.data()) ||
            std::memcmp(p + 1, "CD001", 5) != 0 || p[0] == 255)
            break;
        // The primary volume descriptor and the supplementary ones (Joliet) each have a tree,
        // walked on their own.
        if (p[0] != 1 && p[0] != 2)
            continue;
        const unsigned char* pRoot = p + 156;
        CTreeWalk walk(read, nMediumBlocks, pCancel);
        const IsoTreeVerdict verdict = walk.Walk(Le32(pRoot + 2), Le32(pRoot + 10));
        if (verdict != IsoTreeVerdict::Sound)
            return verdict;
    }
    return IsoTreeVerdict::Sound;
}

} // namespace morvane
