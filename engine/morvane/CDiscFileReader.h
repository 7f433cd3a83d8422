#pragma once
// Reads the bytes of a file of a disc tree straight from the medium, piece by piece, refusing
// every piece that lies beyond what the medium can deliver.

#include "FileExtents.h"
#include "os/WinTypes.h"

#include <vector>

class CFileNode;

namespace brenix
{
class CDriveSession;
}

namespace morvane
{

class CDiscFileReader
{
public:
    // Reads up to nBytes of the file of node, from byte nOffset, through session (grabbed, a
    // medium present) into pBuffer. *pRead receives the file bytes read: nBytes, or less at the
    // end of the file (0 from the end on). BX_ERR_READ when the medium cannot deliver them, with
    // *pRead the bytes read before. Takes the library lock itself.
    int Read(brenix::CDriveSession& session, CFileNode& node, void* pBuffer, DWORD nBytes,
             ULONGLONG nOffset, DWORD* pRead);
    // Reads the disc pieces one after the other into pBuffer; *pRead and the result as for Read.
    int ReadSpans(brenix::CDriveSession& session, const std::vector<DiscSpan>& spans, void* pBuffer,
                  DWORD* pRead);

private:
    std::vector<char> m_bounce; // for reads that start inside a block
    std::vector<DiscSpan> m_spans;
};

} // namespace morvane
