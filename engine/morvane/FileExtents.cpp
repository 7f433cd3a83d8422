/*
 * Stores a file's extents in its node and turns a byte range of the file into byte addresses on
 * the disc. SetFileExtents fills the record that MapFileRange later reads back; MapFileRange
 * rebuilds the extent list and leaves the arithmetic to MapExtentRange, which needs no node.
 */
#include "FileExtents.h"

#include "media/CFileNode.h"

#include <algorithm>

namespace morvane
{

void SetFileExtents(CFileNode& node, const std::vector<DiscExtent>& extents, INT nSessionStart)
{
    ExtentRecord* pRecord = node.GetExtents(true);
    if (!pRecord)
        return;
    pRecord->m_nValue2 = nSessionStart;
    pRecord->m_nValue3 = static_cast<INT>(extents.size());
    pRecord->SetEntryCount(static_cast<DWORD>(extents.size()));
    for (size_t i = 0; i < extents.size(); ++i)
    {
        ExtentEntry& entry = pRecord->m_pEntries[i];
        // Values above 2^31 - 1 turn negative here; MapFileRange casts them back to DWORD, so
        // nothing is lost.
        entry.m_nValue1 = static_cast<INT>(extents[i].nBlock);
        entry.m_nValue2 = static_cast<INT>(extents[i].nBytes);
        entry.m_nValue3 = static_cast<INT>(i);
    }
    node.m_dwFlags |= CFileNode::kFlagExtents;
    // Without extents the location stays as it was, and MapFileRange falls back to it because the
    // record has no entries.
    if (!extents.empty())
        node.m_nLocation = static_cast<INT>(extents.front().nBlock);
}

bool MapFileRange(CFileNode& node, ULONGLONG nOffset, DWORD nBytes, std::vector<DiscSpan>& spans)
{
    spans.clear();
    std::vector<DiscExtent> extents;
    const ExtentRecord* pRecord = node.HasExtentRecord() ? node.GetExtents(false) : nullptr;
    if (pRecord && pRecord->m_nEntryCount > 0 && pRecord->m_pEntries)
    {
        for (DWORD i = 0; i < pRecord->m_nEntryCount; ++i)
        {
            const ExtentEntry& entry = pRecord->m_pEntries[i];
            extents.push_back(DiscExtent{static_cast<DWORD>(entry.m_nValue1),
                                         static_cast<DWORD>(entry.m_nValue2)});
        }
    }
    else
    {
        // One extent; more than 4 GiB - 2 KiB never fits one.
        if (node.m_nSize > 0xFFFFF800ULL || node.m_nLocation < 0)
            return false;
        extents.push_back(
            DiscExtent{static_cast<DWORD>(node.m_nLocation), static_cast<DWORD>(node.m_nSize)});
    }
    return MapExtentRange(extents, node.m_nSize, nOffset, nBytes, spans);
}

bool MapExtentRange(const std::vector<DiscExtent>& extents, ULONGLONG nSize, ULONGLONG nOffset,
                    DWORD nBytes, std::vector<DiscSpan>& spans)
{
    spans.clear();
    ULONGLONG nCovered = 0;
    for (const DiscExtent& extent : extents)
        nCovered += extent.nBytes;
    // Checked against the whole file, so a short list fails even when the wanted range itself is
    // covered.
    if (nCovered < nSize)
        return false;
    if (nOffset >= nSize || nBytes == 0)
        return true;
    ULONGLONG nWanted = std::min<ULONGLONG>(nBytes, nSize - nOffset);
    ULONGLONG nStart = 0; // file offset where the current extent begins
    for (const DiscExtent& extent : extents)
    {
        const ULONGLONG nEnd = nStart + extent.nBytes;
        if (nWanted > 0 && nOffset < nEnd)
        {
            // Never underflows: earlier extents were passed whole or used up to their end. With
            // extents {100, 4096} and {500, 3000}, 1000 bytes from offset 4000 give 96 bytes at
            // 208800, then 904 at 1024000.
            const ULONGLONG nInside = nOffset - nStart;
            const ULONGLONG nTake = std::min<ULONGLONG>(nWanted, extent.nBytes - nInside);
            spans.push_back(DiscSpan{static_cast<ULONGLONG>(extent.nBlock) * 2048 + nInside,
                                     static_cast<DWORD>(nTake)});
            nOffset += nTake;
            nWanted -= nTake;
        }
        nStart = nEnd;
    }
    return nWanted == 0;
}

} // namespace morvane
