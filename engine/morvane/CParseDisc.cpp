/*
 * Reads a disc's tree and file data, with a drive session opened for one call and closed when it
 * returns. Only the device number, the damage flag and the file reader are kept between calls.
 * Init must have stored a device first, else Parse and Read return BX_ERR_SEQUENCE.
 */
#include "CParseDisc.h"

#include "CDiscTreeReader.h"
#include "brenix/CDriveSession.h"
#include "media/CFileNode.h"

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
    DiscTreeFacts facts;
    const int nResult = CDiscTreeReader::Read(session, pRoot, &facts);
    if (nResult == BX_OK)
        m_bDamaged = facts.bDamaged;
    return nResult;
}

int CParseDisc::Read(CFileNode* pNode, void* pBuffer, DWORD nBytes, ULONGLONG nOffset, DWORD* pRead)
{
    if (pRead)
        *pRead = 0;
    // Whole blocks only: 4096 bytes pass, 3000 are refused.
    if (!pNode || !pBuffer || !pRead || nBytes % 2048 != 0 || pNode->IsDirectory())
        return BX_ERR_INVALID_ARGUMENT;
    if (m_nDevice < 0)
        return BX_ERR_SEQUENCE;
    CDriveSession session(m_nDevice, CDriveSession::Mode::Data);
    if (session.Result() != BX_OK)
        return session.Result();
    const int nResult = m_reader.Read(session, *pNode, pBuffer, nBytes, nOffset, pRead);
    // Runs after a failed read too, with the bytes that did arrive.
    session.Pace(*pRead);
    return nResult;
}

} // namespace morvane
