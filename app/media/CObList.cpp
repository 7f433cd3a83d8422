/*
 * Keeps object pointers in doubly linked nodes drawn from a pool. Adding goes through NewNode,
 * which takes a node off the free list or allocates a block first; removal unlinks a node and then
 * hands it to FreeNode, which releases the whole pool once the count reaches zero. A POSITION is a
 * node's address under another type, so it stays good while its element is listed, whatever is
 * added or removed around it. The objects pointed to are not deleted here.
 */
#include "CObList.h"

#include "Exceptions.h"

#include <QString>

#include <algorithm>

namespace
{
POSITION ToPosition(void* pNode)
{
    return static_cast<POSITION>(pNode);
}
} // namespace

// A size of zero or less falls back to 10, as NewNode relies on a block giving at least one free
// node.
CObList::CObList(INT_PTR nBlockSize) : m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10) {}

CObList::~CObList() = default;

// Turns a position back into its node. Only null is noticed: the position must belong to an
// element still in this list.
CObList::CNode* CObList::NodeAt(POSITION pos, const char* pszOperation)
{
    if (!pos)
        throw CInvalidArgException(
            QStringLiteral("CObList::%1: null position").arg(QLatin1String(pszOperation)));
    return reinterpret_cast<CNode*>(pos);
}

// Sets the new node's own links only; the caller must still point the neighbours, or head and
// tail, at it. A failed allocation throws before the links or the count change.
CObList::CNode* CObList::NewNode(CNode* pPrev, CNode* pNext, CObject* pObject)
{
    if (!m_pNodeFree)
    {
        // Room first, so that nothing below can throw once the free list points into the block.
        if (m_blocks.size() == m_blocks.capacity())
            m_blocks.reserve(std::max<std::size_t>(4, 2 * m_blocks.capacity()));
        auto pBlock = std::make_unique<CNode[]>(static_cast<std::size_t>(m_nBlockSize));
        // Chain the new nodes into the free list, last one first, so they are used in order.
        for (INT_PTR i = m_nBlockSize - 1; i >= 0; --i)
        {
            pBlock[i].pNext = m_pNodeFree;
            m_pNodeFree = &pBlock[i];
        }
        m_blocks.push_back(std::move(pBlock));
    }
    CNode* pNode = m_pNodeFree;
    m_pNodeFree = m_pNodeFree->pNext;
    pNode->pPrev = pPrev;
    pNode->pNext = pNext;
    pNode->data = pObject;
    ++m_nCount;
    return pNode;
}

// Takes a node that is already unlinked. Freeing the last element releases every block, so callers
// copy the data out and finish relinking before this call.
void CObList::FreeNode(CNode* pNode)
{
    pNode->data = nullptr;
    pNode->pNext = m_pNodeFree;
    m_pNodeFree = pNode;
    if (--m_nCount == 0)
        RemoveAll();
}

void CObList::RemoveAll()
{
    m_pNodeHead = m_pNodeTail = m_pNodeFree = nullptr;
    m_nCount = 0;
    m_blocks.clear();
}

CObject* CObList::GetHead() const
{
    if (!m_pNodeHead)
        throw CInvalidArgException(QStringLiteral("CObList::GetHead: empty list"));
    return m_pNodeHead->data;
}

CObject* CObList::GetTail() const
{
    if (!m_pNodeTail)
        throw CInvalidArgException(QStringLiteral("CObList::GetTail: empty list"));
    return m_pNodeTail->data;
}

CObject* CObList::RemoveHead()
{
    if (!m_pNodeHead)
        throw CInvalidArgException(QStringLiteral("CObList::RemoveHead: empty list"));
    CNode* pOld = m_pNodeHead;
    CObject* pObject = pOld->data;
    m_pNodeHead = pOld->pNext;
    if (m_pNodeHead)
        m_pNodeHead->pPrev = nullptr;
    else
        m_pNodeTail = nullptr;
    FreeNode(pOld);
    return pObject;
}

CObject* CObList::RemoveTail()
{
    if (!m_pNodeTail)
        throw CInvalidArgException(QStringLiteral("CObList::RemoveTail: empty list"));
    CNode* pOld = m_pNodeTail;
    CObject* pObject = pOld->data;
    m_pNodeTail = pOld->pPrev;
    if (m_pNodeTail)
        m_pNodeTail->pNext = nullptr;
    else
        m_pNodeHead = nullptr;
    FreeNode(pOld);
    return pObject;
}

POSITION CObList::AddHead(CObject* pObject)
{
    CNode* pNew = NewNode(nullptr, m_pNodeHead, pObject);
    if (m_pNodeHead)
        m_pNodeHead->pPrev = pNew;
    else
        m_pNodeTail = pNew;
    m_pNodeHead = pNew;
    return ToPosition(pNew);
}

POSITION CObList::AddTail(CObject* pObject)
{
    CNode* pNew = NewNode(m_pNodeTail, nullptr, pObject);
    if (m_pNodeTail)
        m_pNodeTail->pNext = pNew;
    else
        m_pNodeHead = pNew;
    m_pNodeTail = pNew;
    return ToPosition(pNew);
}

POSITION CObList::GetHeadPosition() const
{
    return ToPosition(m_pNodeHead);
}

POSITION CObList::GetTailPosition() const
{
    return ToPosition(m_pNodeTail);
}

// The position moves on before the element is returned, so a loop may remove that element and
// continue from pos.
CObject* CObList::GetNext(POSITION& pos) const
{
    CNode* pNode = NodeAt(pos, "GetNext");
    pos = ToPosition(pNode->pNext);
    return pNode->data;
}

CObject* CObList::GetPrev(POSITION& pos) const
{
    CNode* pNode = NodeAt(pos, "GetPrev");
    pos = ToPosition(pNode->pPrev);
    return pNode->data;
}

CObject* CObList::GetAt(POSITION pos) const
{
    return NodeAt(pos, "GetAt")->data;
}

void CObList::SetAt(POSITION pos, CObject* pObject)
{
    NodeAt(pos, "SetAt")->data = pObject;
}

// Head and tail are tested separately, so removing a sole element takes the first branch of both
// and leaves both ends null.
void CObList::RemoveAt(POSITION pos)
{
    CNode* pOld = NodeAt(pos, "RemoveAt");
    if (pOld == m_pNodeHead)
        m_pNodeHead = pOld->pNext;
    else
        pOld->pPrev->pNext = pOld->pNext;
    if (pOld == m_pNodeTail)
        m_pNodeTail = pOld->pPrev;
    else
        pOld->pNext->pPrev = pOld->pPrev;
    FreeNode(pOld);
}

POSITION CObList::InsertBefore(POSITION pos, CObject* pObject)
{
    if (!pos)
        return AddHead(pObject);
    CNode* pOld = reinterpret_cast<CNode*>(pos);
    CNode* pNew = NewNode(pOld->pPrev, pOld, pObject);
    if (pOld->pPrev)
        pOld->pPrev->pNext = pNew;
    else
        m_pNodeHead = pNew;
    // Changed last, since the old link is what leads to the former neighbour.
    pOld->pPrev = pNew;
    return ToPosition(pNew);
}

POSITION CObList::InsertAfter(POSITION pos, CObject* pObject)
{
    if (!pos)
        return AddTail(pObject);
    CNode* pOld = reinterpret_cast<CNode*>(pos);
    CNode* pNew = NewNode(pOld, pOld->pNext, pObject);
    if (pOld->pNext)
        pOld->pNext->pPrev = pNew;
    else
        m_pNodeTail = pNew;
    pOld->pNext = pNew;
    return ToPosition(pNew);
}

// Compares addresses, not contents. In a list A, B, A, searching for A after the first position
// returns the third element.
POSITION CObList::Find(const CObject* pSearch, POSITION startAfter) const
{
    CNode* pNode = startAfter ? reinterpret_cast<CNode*>(startAfter)->pNext : m_pNodeHead;
    for (; pNode; pNode = pNode->pNext)
    {
        if (pNode->data == pSearch)
            return ToPosition(pNode);
    }
    return nullptr;
}

// Walks from the head: with three elements, index 2 follows two links and index 3 gives null.
POSITION CObList::FindIndex(INT_PTR nIndex) const
{
    if (nIndex < 0 || nIndex >= m_nCount)
        return nullptr;
    CNode* pNode = m_pNodeHead;
    while (nIndex-- > 0)
        pNode = pNode->pNext;
    return ToPosition(pNode);
}
