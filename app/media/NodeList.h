#pragma once
// A list of nodes that counts its memberships and locks each single operation.
//
// AddHead and AddTail increment the node's m_nListCount before inserting; RemoveHead and Remove
// decrement it. RemoveAll, RemoveAt and InsertAfter leave counts alone: a caller that inserts
// with InsertAfter increments the count itself (see InsertSorted). The lock is held for one
// step only; a caller that needs several steps to stay together holds GetLock() around them
// (the lock is recursive, so the single steps re-enter it).
//
// The disc library is built against this declaration: members (the object list, then the
// lock) and the virtual slots (destructor, AddHead, AddTail, RemoveAll) keep their order.

#include "CObList.h"
#include "Exceptions.h"
#include "os/WinTypes.h"

#include <mutex>
#include <vector>

template <class T>
class NodeList
{
public:
    NodeList() : m_list(10) {}
    // Empties the list without touching counts.
    virtual ~NodeList() { m_list.RemoveAll(); }

    NodeList(const NodeList&) = delete;
    NodeList& operator=(const NodeList&) = delete;

    virtual POSITION AddHead(T* pNode);
    virtual POSITION AddTail(T* pNode);
    // Empties the list; counts unchanged.
    virtual void RemoveAll()
    {
        const std::lock_guard lock(m_cs);
        m_list.RemoveAll();
    }

    // Takes the head out and decrements its count; null when the list is empty. pnRemaining
    // receives the count after the decrement, read in the same atomic step, so that exactly one
    // owner sees it reach 0.
    T* RemoveHead(INT* pnRemaining = nullptr);
    POSITION Find(const T* pNode) const
    {
        const std::lock_guard lock(m_cs);
        return m_list.Find(pNode);
    }
    // Takes a held node out and decrements its count; false when the list does not hold it.
    bool Remove(T* pNode, INT* pnRemaining = nullptr);
    void RemoveAt(POSITION pos)
    {
        const std::lock_guard lock(m_cs);
        m_list.RemoveAt(pos);
    }

    INT_PTR GetCount() const
    {
        const std::lock_guard lock(m_cs);
        return m_list.GetCount();
    }
    bool IsEmpty() const
    {
        const std::lock_guard lock(m_cs);
        return m_list.IsEmpty();
    }
    POSITION GetHeadPosition() const
    {
        const std::lock_guard lock(m_cs);
        return m_list.GetHeadPosition();
    }
    POSITION GetTailPosition() const
    {
        const std::lock_guard lock(m_cs);
        return m_list.GetTailPosition();
    }
    // A null position raises CInvalidArgException.
    T* GetNext(POSITION& pos) const
    {
        const std::lock_guard lock(m_cs);
        return static_cast<T*>(m_list.GetNext(pos));
    }
    T* GetPrev(POSITION& pos) const
    {
        const std::lock_guard lock(m_cs);
        return static_cast<T*>(m_list.GetPrev(pos));
    }
    T* GetAt(POSITION pos) const
    {
        const std::lock_guard lock(m_cs);
        return static_cast<T*>(m_list.GetAt(pos));
    }
    POSITION FindIndex(INT_PTR nIndex) const
    {
        const std::lock_guard lock(m_cs);
        return m_list.FindIndex(nIndex);
    }
    // Count unchanged (see above); a null position appends.
    POSITION InsertAfter(POSITION pos, T* pNode)
    {
        const std::lock_guard lock(m_cs);
        return m_list.InsertAfter(pos, pNode);
    }

    // Calls fn(T*) for each node from the head, the lock taken once for the whole walk rather
    // than at every step; fn returns false to stop there. fn must not add to or take from this
    // list. True when the walk reached the end.
    template <class Fn>
    bool ForEach(Fn&& fn) const
    {
        const std::lock_guard lock(m_cs);
        POSITION pos = m_list.GetHeadPosition();
        while (pos)
        {
            if (!fn(static_cast<T*>(m_list.GetNext(pos))))
                return false;
        }
        return true;
    }

    // The list's nodes as they are now, under one taking of the lock: for walks whose steps read
    // a disc or call into a library with locks of its own, which must not run under this lock
    // (the window thread takes it too, and the lock order would go round).
    std::vector<T*> Snapshot() const
    {
        const std::lock_guard lock(m_cs);
        std::vector<T*> nodes;
        nodes.reserve(static_cast<size_t>(m_list.GetCount()));
        POSITION pos = m_list.GetHeadPosition();
        while (pos)
            nodes.push_back(static_cast<T*>(m_list.GetNext(pos)));
        return nodes;
    }

    std::recursive_mutex& GetLock() const { return m_cs; }

protected:
    CObList m_list;
    mutable std::recursive_mutex m_cs;
};

template <class T>
POSITION NodeList<T>::AddHead(T* pNode)
{
    if (!pNode)
        throw CInvalidArgException(QStringLiteral("NodeList::AddHead: null node"));
    const std::lock_guard lock(m_cs);
    ++pNode->m_nListCount;
    try
    {
        return m_list.AddHead(pNode);
    }
    catch (...)
    {
        --pNode->m_nListCount;
        throw;
    }
}

template <class T>
POSITION NodeList<T>::AddTail(T* pNode)
{
    if (!pNode)
        throw CInvalidArgException(QStringLiteral("NodeList::AddTail: null node"));
    const std::lock_guard lock(m_cs);
    ++pNode->m_nListCount;
    try
    {
        return m_list.AddTail(pNode);
    }
    catch (...)
    {
        --pNode->m_nListCount;
        throw;
    }
}

template <class T>
T* NodeList<T>::RemoveHead(INT* pnRemaining)
{
    const std::lock_guard lock(m_cs);
    if (m_list.IsEmpty())
        return nullptr;
    T* pNode = static_cast<T*>(m_list.RemoveHead());
    const INT nRemaining = --pNode->m_nListCount;
    if (pnRemaining)
        *pnRemaining = nRemaining;
    return pNode;
}

template <class T>
bool NodeList<T>::Remove(T* pNode, INT* pnRemaining)
{
    const std::lock_guard lock(m_cs);
    const POSITION pos = m_list.Find(pNode);
    if (!pos)
        return false;
    m_list.RemoveAt(pos);
    const INT nRemaining = --pNode->m_nListCount;
    if (pnRemaining)
        *pnRemaining = nRemaining;
    return true;
}
