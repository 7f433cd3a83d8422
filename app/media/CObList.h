#pragma once
// The class library's doubly linked list of object pointers, addressed by POSITION values.
// List nodes come from blocks of nBlockSize nodes; freed nodes are reused, and the blocks are
// released when the list becomes empty. Not synchronised: NodeList adds the lock.
// A null POSITION given where an element is needed raises CInvalidArgException, as does asking
// an empty list for its head or tail.

#include "CObject.h"

#include <cstdint>
#include <memory>
#include <vector>

using INT_PTR = std::intptr_t;

struct CPositionTag;
using POSITION = CPositionTag*;

class CObList : public CObject
{
public:
    explicit CObList(INT_PTR nBlockSize = 10);
    ~CObList() override;

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }

    CObject* GetHead() const;
    CObject* GetTail() const;
    CObject* RemoveHead();
    CObject* RemoveTail();
    POSITION AddHead(CObject* pObject);
    POSITION AddTail(CObject* pObject);
    void RemoveAll();

    POSITION GetHeadPosition() const;
    POSITION GetTailPosition() const;
    // Return the element at pos and move pos to the next (previous) one; null after the end.
    CObject* GetNext(POSITION& pos) const;
    CObject* GetPrev(POSITION& pos) const;

    CObject* GetAt(POSITION pos) const;
    void SetAt(POSITION pos, CObject* pObject);
    void RemoveAt(POSITION pos);
    // A null position inserts at the head (InsertBefore) or the tail (InsertAfter).
    POSITION InsertBefore(POSITION pos, CObject* pObject);
    POSITION InsertAfter(POSITION pos, CObject* pObject);

    // Searches from the head, or from the element after startAfter; null when absent.
    POSITION Find(const CObject* pSearch, POSITION startAfter = nullptr) const;
    // Position of the element at the zero-based index; null when out of range.
    POSITION FindIndex(INT_PTR nIndex) const;

private:
    struct CNode
    {
        CNode* pNext;
        CNode* pPrev;
        CObject* data;
    };

    CNode* NewNode(CNode* pPrev, CNode* pNext, CObject* pObject);
    void FreeNode(CNode* pNode);
    static CNode* NodeAt(POSITION pos, const char* pszOperation);

    CNode* m_pNodeHead = nullptr;
    CNode* m_pNodeTail = nullptr;
    INT_PTR m_nCount = 0;
    CNode* m_pNodeFree = nullptr;
    std::vector<std::unique_ptr<CNode[]>> m_blocks;
    INT_PTR m_nBlockSize;
};
