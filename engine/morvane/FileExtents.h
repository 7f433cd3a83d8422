#pragma once
// Where a disc file's bytes lie. A file read from a disc carries its extents in the node's extent
// record (flag bit 2 set, so the record is archived with the node):
//   record  m_nValue2 = first block of the session the tree was read from,
//           m_nValue3 = number of extents;
//   entry i m_nValue1 = first block, m_nValue2 = byte length (unsigned 32 bits), m_nValue3 = i.
// Files above 4 GiB have several extents (ISO 9660 level 3); a node without the record is taken
// as one extent of m_nSize bytes from m_nLocation.

#include "os/WinTypes.h"

#include <vector>

class CFileNode;

namespace morvane
{

struct DiscExtent
{
    DWORD nBlock = 0;
    DWORD nBytes = 0;
};

// A piece of the disc that holds part of a file's bytes.
struct DiscSpan
{
    ULONGLONG nByteAddress = 0;
    DWORD nBytes = 0;
};

void SetFileExtents(CFileNode& node, const std::vector<DiscExtent>& extents, INT nSessionStart);

// The disc pieces holding nBytes of the file from byte nOffset, clipped at the file's end. False
// when the node's extents do not cover its size (a damaged record).
bool MapFileRange(CFileNode& node, ULONGLONG nOffset, DWORD nBytes, std::vector<DiscSpan>& spans);
// The same for a file of nSize bytes held by extents.
bool MapExtentRange(const std::vector<DiscExtent>& extents, ULONGLONG nSize, ULONGLONG nOffset,
                    DWORD nBytes, std::vector<DiscSpan>& spans);

} // namespace morvane
