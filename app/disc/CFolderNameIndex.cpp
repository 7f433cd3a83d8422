#include "CFolderNameIndex.h"

#include "CDiscNameIndex.h"
#include "media/CFileNode.h"

#include <algorithm>
#include <iterator>

CFolderNameIndex::CFolderNameIndex(FolderContents& contents) : m_contents(contents)
{
    const std::lock_guard lock(m_contents.m_children.GetLock());
    m_byName.reserve(m_contents.m_children.GetCount());
    POSITION pos = m_contents.m_children.GetHeadPosition();
    while (pos)
    {
        const POSITION posChild = pos;
        CFileNode* pChild = m_contents.m_children.GetNext(pos);
        m_byName.insert(CDiscNameIndex::Fold(pChild->GetName()), pChild);
        if (!m_bSorted)
            continue;
        QString strKey = FolderContents::SortKey(pChild->GetName());
        if (!m_order.empty() && strKey < std::prev(m_order.end())->first)
            Unsorted();
        else
            m_order.emplace_hint(m_order.end(), std::move(strKey), Slot{pChild, posChild});
    }
}

void CFolderNameIndex::Unsorted()
{
    m_bSorted = false;
    m_order.clear();
}

std::vector<CFileNode*> CFolderNameIndex::Named(const QString& strName) const
{
    std::vector<CFileNode*> named;
    for (auto [it, end] = m_byName.equal_range(CDiscNameIndex::Fold(strName)); it != end; ++it)
        if ((*it)->GetName().compare(strName, Qt::CaseInsensitive) == 0)
            named.push_back(*it);
    return named;
}

CFolderNameIndex::Order::iterator CFolderNameIndex::SlotOf(const CFileNode* pNode,
                                                           const QString& strName)
{
    auto [it, end] = m_order.equal_range(FolderContents::SortKey(strName));
    while (it != end && it->second.pNode != pNode)
        ++it;
    return it == end ? m_order.end() : it;
}

bool CFolderNameIndex::IsBefore(const CFileNode* a, const CFileNode* b) const
{
    const QString strKeyA = FolderContents::SortKey(a->GetName());
    const QString strKeyB = FolderContents::SortKey(b->GetName());
    if (strKeyA != strKeyB)
        return strKeyA < strKeyB;
    for (auto [it, end] = m_order.equal_range(strKeyA); it != end; ++it)
    {
        if (it->second.pNode == a)
            return true;
        if (it->second.pNode == b)
            return false;
    }
    return false;
}

CFileNode* CFolderNameIndex::Find(const QString& strName) const
{
    const std::vector<CFileNode*> named = Named(strName);
    if (named.size() <= 1)
        return named.empty() ? nullptr : named.front();
    // Names that differ only in case: the first listed, which an unsorted list only tells by
    // its walk.
    if (!m_bSorted)
        return m_contents.FindChildByName(strName);
    CFileNode* pFirst = named.front();
    for (CFileNode* pOther : named)
        if (IsBefore(pOther, pFirst))
            pFirst = pOther;
    return pFirst;
}

int CFolderNameIndex::Insert(CFileNode* pNode, CFileNode** ppExisting)
{
    if (!pNode)
        throw CInvalidArgException(QStringLiteral("CFolderNameIndex::Insert: null node"));
    if (!m_bSorted)
    {
        const int nResult = m_contents.InsertSorted(pNode, ppExisting, 1, 3);
        if (nResult == 0)
            m_byName.insert(CDiscNameIndex::Fold(pNode->GetName()), pNode);
        return nResult;
    }
    // The walk from the tail passes every child whose key is not below the new one's and stops
    // at the first that is: the new node goes right after that one. Each child it meets, the
    // one it stops at included, is a duplicate when it has the name.
    QString strKey = FolderContents::SortKey(pNode->GetName());
    const auto itAt = m_order.lower_bound(strKey);
    CFileNode* pDuplicate = nullptr;
    const std::vector<CFileNode*> named = Named(pNode->GetName());
    for (CFileNode* pNamed : named)
    {
        if (FolderContents::SortKey(pNamed->GetName()) >= strKey &&
            (!pDuplicate || IsBefore(pDuplicate, pNamed)))
            pDuplicate = pNamed;
    }
    if (!pDuplicate && !named.empty() && itAt != m_order.begin())
    {
        CFileNode* pStop = std::prev(itAt)->second.pNode;
        if (std::find(named.begin(), named.end(), pStop) != named.end())
            pDuplicate = pStop;
    }
    if (pDuplicate)
    {
        if (ppExisting)
            *ppExisting = pDuplicate;
        return FolderContents::kInsertDuplicate;
    }
    const POSITION pos =
        m_contents.InsertChildBefore(itAt == m_order.end() ? nullptr : itAt->second.pos, pNode);
    m_order.emplace_hint(itAt, std::move(strKey), Slot{pNode, pos});
    m_byName.insert(CDiscNameIndex::Fold(pNode->GetName()), pNode);
    return 0;
}

bool CFolderNameIndex::Remove(CFileNode* pNode)
{
    POSITION pos = nullptr;
    if (m_bSorted)
    {
        const auto it = SlotOf(pNode, pNode->GetName());
        if (it == m_order.end())
            return false;
        pos = it->second.pos;
        m_order.erase(it);
    }
    else
    {
        pos = m_contents.m_children.Find(pNode);
        if (!pos)
            return false;
    }
    m_byName.remove(CDiscNameIndex::Fold(pNode->GetName()), pNode);
    m_contents.RemoveChildAt(pos, pNode);
    return true;
}

void CFolderNameIndex::Renamed(CFileNode* pNode, const QString& strOldName)
{
    m_byName.remove(CDiscNameIndex::Fold(strOldName), pNode);
    m_byName.insert(CDiscNameIndex::Fold(pNode->GetName()), pNode);
    if (!m_bSorted)
        return;
    const auto it = SlotOf(pNode, strOldName);
    if (it == m_order.end())
        return;
    QString strKey = FolderContents::SortKey(pNode->GetName());
    if (strKey == it->first)
        return;
    // The node keeps its place in the list: the list stays sorted only when the new key still
    // falls between its neighbours'.
    const auto itNext = std::next(it);
    const bool bAfterPrev = it == m_order.begin() || !(strKey < std::prev(it)->first);
    const bool bBeforeNext = itNext == m_order.end() || !(itNext->first < strKey);
    if (!bAfterPrev || !bBeforeNext)
    {
        Unsorted();
        return;
    }
    const Slot slot = it->second;
    m_order.erase(it);
    m_order.emplace_hint(itNext, std::move(strKey), slot);
}
