/*
 * Empties the list one node at a time, deleting each node that no list holds any longer.
 */
#include "CFileNodeList.h"

#include "CFileNode.h"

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
            CFileNode::DeleteUnheld(pNode);
    }
}
