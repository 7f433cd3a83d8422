#pragma once
// Reads stretches of the disc in a drive that the caller holds (LockUnit), each read in a drive
// session of its own so that the drive answers queries in between. A stretch the medium cannot
// deliver whole is read again in smaller pieces, down to single blocks, so that only the blocks
// that fail are lost; they are left as zeros and reported.

#include "brenix/BrenixTypes.h"
#include "morvane/CDiscFileReader.h"

#include <atomic>
#include <vector>

class CDiscRangeReader
{
public:
    struct Lost
    {
        ULONGLONG nByteAddress = 0;
        DWORD nBytes = 0;
    };

    // nRetries: further attempts at a single block before it counts as lost.
    CDiscRangeReader(brenix::BX_DEVICE_TYPE dev, int nRetries);

    // Reads nBytes of the disc from byte nByteAddress into pBuffer. BX_OK when all of it was
    // read; BX_ERR_READ when parts stayed unreadable (zeros in pBuffer, appended to *pLost in
    // address order); BX_ABORTED when pCancel was set while retrying (pBuffer then undefined);
    // a drive error (no medium, busy ...) when the drive could not be used.
    int Read(ULONGLONG nByteAddress, char* pBuffer, DWORD nBytes, std::vector<Lost>* pLost,
             const std::atomic_bool* pCancel = nullptr);

private:
    int ReadOnce(ULONGLONG nByteAddress, char* pBuffer, DWORD nBytes);
    int ReadPieces(ULONGLONG nByteAddress, char* pBuffer, DWORD nBytes, DWORD nPiece,
                   std::vector<Lost>* pLost, const std::atomic_bool* pCancel);

    brenix::BX_DEVICE_TYPE m_nDevice;
    int m_nRetries;
    static constexpr ULONGLONG kUnknown = ~0ULL;
    ULONGLONG m_nReadable = kUnknown; // known after the first read; nothing lies past it
    morvane::CDiscFileReader m_reader;
    std::vector<morvane::DiscSpan> m_span;
};
