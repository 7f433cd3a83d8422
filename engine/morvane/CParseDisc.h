#pragma once
// Reads a disc's tree and file data back for verification: real reads from the medium.

#include "MorvaneTypes.h"

#include <QObject>

#include <memory>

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

    // The program passes (writer, -1).
    int Init(brenix::BX_DEVICE_TYPE dev, int nSession);
    // Fills pRoot with the disc's tree; 0 = ok.
    int Parse(CFileNode* pRoot);
    // Reads nBytes (a multiple of 2048) of the file of pNode from byte nOffset into pBuffer;
    // *pRead receives the bytes read. 0 = ok.
    int Read(CFileNode* pNode, void* pBuffer, DWORD nBytes, ULONGLONG nOffset, DWORD* pRead);

private:
    struct Impl;
    QObject* m_pOwner = nullptr;
    std::unique_ptr<Impl> m_pImpl;
};

} // namespace morvane
