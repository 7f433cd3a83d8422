#include "CParseDisc.h"

#include "CDiscTreeReader.h"
#include "FileExtents.h"
#include "brenix/CDriveSession.h"
#include "brenix/private/LibBurnia.h"
#include "media/CFileNode.h"

#include <cstring>

namespace morvane
{

using namespace brenix;

CParseDisc::CParseDisc(QObject* pOwner) : m_pOwner(pOwner) {}

CParseDisc::~CParseDisc() = default;

int CParseDisc::Init(BX_DEVICE_TYPE dev, int nSession)
{
    if (nSession != -1)
        return BX_ERR_INVALID_ARGUMENT;
    m_nDevice = dev;
    return BX_OK;
}

int CParseDisc::Parse(CFileNode* pRoot)
{
    if (m_nDevice < 0)
        return BX_ERR_SEQUENCE;
    CDriveSession session(m_nDevice, CDriveSession::Mode::Read);
    if (session.Result() != BX_OK)
        return session.Result();
    return CDiscTreeReader::Read(session, pRoot, nullptr);
}

int CParseDisc::Read(CFileNode* pNode, void* pBuffer, DWORD nBytes, ULONGLONG nOffset, DWORD* pRead)
{
    if (pRead)
        *pRead = 0;
    if (!pNode || !pBuffer || !pRead || nBytes % 2048 != 0 || pNode->IsDirectory())
        return BX_ERR_INVALID_ARGUMENT;
    if (m_nDevice < 0)
        return BX_ERR_SEQUENCE;
    std::vector<DiscSpan> spans;
    if (!MapFileRange(*pNode, nOffset, nBytes, spans))
        return BX_ERR_READ;
    if (spans.empty())
        return BX_OK;
    CDriveSession session(m_nDevice, CDriveSession::Mode::Data);
    if (session.Result() != BX_OK)
        return session.Result();
    const auto lock = CDriveSession::LockLibrary();
    char* pOut = static_cast<char*>(pBuffer);
    DWORD nDone = 0;
    for (const DiscSpan& span : spans)
    {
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
        off_t nCount = 0;
        // bit1: no message queue entry for a read error (it is our result); bit2: no retry in
        // single blocks, which would hide where the medium fails.
        if (burn_read_data(session.Drive(), static_cast<off_t>(nAddress), pTarget, nLength, &nCount,
                           2 | 4) <= 0 ||
            nCount != nLength)
        {
            CDriveSession::TakeLibraryMessages();
            *pRead = nDone;
            return BX_ERR_READ;
        }
        if (nSkip != 0)
            std::memcpy(pOut + nDone, m_bounce.data() + nSkip, span.nBytes);
        nDone += span.nBytes;
    }
    *pRead = nDone;
    return BX_OK;
}

} // namespace morvane
