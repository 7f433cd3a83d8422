#include "CDiscFileReader.h"

#include "FileExtents.h"
#include "brenix/CDriveSession.h"
#include "brenix/private/LibBurnia.h"

#include <cstring>

namespace morvane
{

int CDiscFileReader::Read(brenix::CDriveSession& session, CFileNode& node, void* pBuffer,
                          DWORD nBytes, ULONGLONG nOffset, DWORD* pRead)
{
    *pRead = 0;
    if (!MapFileRange(node, nOffset, nBytes, m_spans))
        return brenix::BX_ERR_READ;
    return ReadSpans(session, m_spans, pBuffer, pRead);
}

int CDiscFileReader::ReadSpans(brenix::CDriveSession& session, const std::vector<DiscSpan>& spans,
                               void* pBuffer, DWORD* pRead)
{
    *pRead = 0;
    if (spans.empty())
        return brenix::BX_OK;
    const auto lock = brenix::CDriveSession::LockLibrary();
    // libburn fills a read that runs past the end of an image file with zeros and counts it as
    // read: every piece is held against what the medium really holds.
    const ULONGLONG nReadable = session.ReadableBytes();
    char* pOut = static_cast<char*>(pBuffer);
    DWORD nDone = 0;
    for (const DiscSpan& span : spans)
    {
        if (span.nByteAddress + span.nBytes > nReadable)
        {
            *pRead = nDone;
            return brenix::BX_ERR_READ;
        }
        // libburn reads from block boundaries; a span that starts inside a block goes through
        // the bounce buffer.
        const ULONGLONG nSkip = span.nByteAddress % 2048;
        char* pTarget = pOut + nDone;
        ULONGLONG nAddress = span.nByteAddress;
        off_t nLength = span.nBytes;
        if (nSkip != 0)
        {
            m_bounce.resize(static_cast<size_t>(nSkip + span.nBytes));
            pTarget = m_bounce.data();
            nAddress -= nSkip;
            nLength += static_cast<off_t>(nSkip);
        }
        ULONGLONG nCount = 0;
        // bit1: no message queue entry for a read error (it is our result); bit2: no retry in
        // single blocks, which would hide where the medium fails.
        if (session.ReadData(nAddress, pTarget, static_cast<ULONGLONG>(nLength), &nCount, 2 | 4) <=
                0 ||
            nCount != static_cast<ULONGLONG>(nLength))
        {
            brenix::CDriveSession::TakeLibraryMessages();
            *pRead = nDone;
            return brenix::BX_ERR_READ;
        }
        if (nSkip != 0)
            std::memcpy(pOut + nDone, m_bounce.data() + nSkip, span.nBytes);
        nDone += span.nBytes;
    }
    *pRead = nDone;
    return brenix::BX_OK;
}

} // namespace morvane
