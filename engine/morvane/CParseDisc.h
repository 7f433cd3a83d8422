#pragma once
// Reads a disc's tree and file data back for verification: real reads from the medium.

#include "CDiscFileReader.h"
#include "MorvaneTypes.h"

#include <QObject>

class CFileNode;

namespace morvane
{

class CParseDisc
{
public:
    explicit CParseDisc(QObject* pOwner);
    ~CParseDisc();
    CParseDisc(const CParseDisc&) = delete;
    CParseDisc& operator=(const CParseDisc&) = delete;

    // Chooses the drive. nSession -1 reads the newest session, the only one supported.
    int Init(brenix::BX_DEVICE_TYPE dev, int nSession);
    // Appends the newest session's tree to pRoot (a folder): the same nodes as ExpolerDisc,
    // also from a damaged disc (IsDamaged()).
    int Parse(CFileNode* pRoot);
    // Whether the last successful Parse found the disc's file system damaged (see
    // PHOTO_MANAGER::ExpolerDisc); false before.
    bool IsDamaged() const { return m_bDamaged; }
    // Reads up to nBytes (a multiple of 2048) of the file of pNode, from byte nOffset, straight
    // from the medium into pBuffer. *pRead receives the file bytes read: nBytes, or less at the
    // end of the file (0 from the end on). BX_ERR_READ when the medium cannot deliver them
    // (damaged, or the image ends before them), with *pRead the bytes read before.
    int Read(CFileNode* pNode, void* pBuffer, DWORD nBytes, ULONGLONG nOffset, DWORD* pRead);

private:
    QObject* m_pOwner = nullptr;
    brenix::BX_DEVICE_TYPE m_nDevice = -1;
    CDiscFileReader m_reader;
    bool m_bDamaged = false;
};

} // namespace morvane
