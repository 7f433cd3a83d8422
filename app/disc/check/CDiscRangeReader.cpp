/*
 * Tries the whole stretch in one read and, on a read error alone, goes through it again in 64 KB
 * pieces and then in 2048-byte blocks. Blocks that still fail are zeroed and noted as lost, while
 * the rest of the buffer holds real data. Any other error ends the call at once, since smaller
 * reads would not help a drive that cannot be used.
 */
#include "CDiscRangeReader.h"

#include "brenix/CDriveSession.h"

#include <algorithm>
#include <cstring>

using namespace brenix;

namespace
{

constexpr DWORD kBlock = 2048;
constexpr DWORD kSmallPiece = 64 * 1024;

void AddLost(std::vector<CDiscRangeReader::Lost>* pLost, ULONGLONG nAddress, DWORD nBytes)
{
    if (!pLost || nBytes == 0)
        return;
    // Losses come in address order, so comparing with the last one is enough: blocks lost at 4096
    // and 6144 become one gap of 4096 bytes.
    if (!pLost->empty() && pLost->back().nByteAddress + pLost->back().nBytes == nAddress)
        pLost->back().nBytes += nBytes;
    else
        pLost->push_back(CDiscRangeReader::Lost{nAddress, nBytes});
}

} // namespace

CDiscRangeReader::CDiscRangeReader(BX_DEVICE_TYPE dev, int nRetries)
    : m_nDevice(dev), m_nRetries(std::max(nRetries, 0)), m_span(1)
{
}

int CDiscRangeReader::ReadOnce(ULONGLONG nByteAddress, char* pBuffer, DWORD nBytes)
{
    CDriveSession session(m_nDevice, CDriveSession::Mode::Data);
    if (session.Result() != BX_OK)
        return session.Result();
    // Asked once and then kept, so the object must not outlive the disc it first read; while
    // unknown, the value is the largest possible and no address counts as past the end.
    if (m_nReadable == kUnknown)
        m_nReadable = session.ReadableBytes();
    m_span[0] = morvane::DiscSpan{nByteAddress, nBytes};
    DWORD nRead = 0;
    const int nResult = m_reader.ReadSpans(session, m_span, pBuffer, &nRead);
    session.Pace(nRead);
    return nResult;
}

int CDiscRangeReader::Read(ULONGLONG nByteAddress, char* pBuffer, DWORD nBytes,
                           std::vector<Lost>* pLost, const std::atomic_bool* pCancel)
{
    if (nBytes == 0)
        return BX_OK;
    const int nResult = ReadOnce(nByteAddress, pBuffer, nBytes);
    if (nResult != BX_ERR_READ)
        return nResult;
    // A request of 64 KB or less goes straight to blocks, as a piece of that size would mostly
    // repeat the failed read.
    return ReadPieces(nByteAddress, pBuffer, nBytes, nBytes > kSmallPiece ? kSmallPiece : kBlock,
                      pLost, pCancel);
}

int CDiscRangeReader::ReadPieces(ULONGLONG nByteAddress, char* pBuffer, DWORD nBytes, DWORD nPiece,
                                 std::vector<Lost>* pLost, const std::atomic_bool* pCancel)
{
    int nOverall = BX_OK;
    DWORD nDone = 0;
    while (nDone < nBytes)
    {
        if (pCancel && pCancel->load())
            return BX_ABORTED;
        // From address 100000 with 64 KB pieces the first take is 65536 - 34464 = 31072 bytes,
        // which ends at 131072; later pieces are then aligned.
        const ULONGLONG nAddress = nByteAddress + nDone;
        // Pieces end on piece boundaries of the disc, so the smaller reads find the same blocks.
        const DWORD nTake =
            static_cast<DWORD>(std::min<ULONGLONG>(nBytes - nDone, nPiece - nAddress % nPiece));
        char* pOut = pBuffer + nDone;
        // Advanced before the read, so each continue below moves on to the next piece.
        nDone += nTake;
        // What lies beyond the end of the medium cannot be read however often it is tried.
        if (nAddress >= m_nReadable)
        {
            std::memset(pOut, 0, nTake);
            AddLost(pLost, nAddress, nTake);
            nOverall = BX_ERR_READ;
            continue;
        }
        int nResult = ReadOnce(nAddress, pOut, nTake);
        if (nResult == BX_OK)
            continue;
        if (nResult != BX_ERR_READ)
            return nResult;
        if (nPiece > kBlock)
        {
            // Goes one level deeper at most, since block-sized pieces take the other branch; that
            // call zeroes and notes its own losses, so they are not added again here.
            nResult = ReadPieces(nAddress, pOut, nTake, kBlock, pLost, pCancel);
        }
        else
        {
            // With no retries the loop is skipped and the first failure already counts the block
            // as lost.
            for (int i = 0; i < m_nRetries && nResult == BX_ERR_READ; ++i)
            {
                if (pCancel && pCancel->load())
                    return BX_ABORTED;
                nResult = ReadOnce(nAddress, pOut, nTake);
            }
            if (nResult == BX_ERR_READ)
            {
                std::memset(pOut, 0, nTake);
                AddLost(pLost, nAddress, nTake);
            }
        }
        if (nResult != BX_OK && nResult != BX_ERR_READ)
            return nResult;
        // The error is remembered but the loop goes on, so that readable blocks after a bad one
        // are still delivered.
        if (nResult == BX_ERR_READ)
            nOverall = BX_ERR_READ;
    }
    return nOverall;
}
