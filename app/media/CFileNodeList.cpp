#include "CFileNodeList.h"

#include "CFileNode.h"

#include <memory>

CFileNodeList::CFileNodeList() = default;

CFileNodeList::~CFileNodeList()
{
    CFileNodeList::RemoveAll();
}

void CFileNodeList::RemoveAll()
{
    INT nRemaining = 0;
    while (CFileNode* pNode = RemoveHead(&nRemaining))
    {
        if (nRemaining == 0)
            const std::unique_ptr<CFileNode> pOrphan(pNode); // no list holds it any more
    }
}
