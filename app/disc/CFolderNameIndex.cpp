#include "CFolderNameIndex.h"

#include "CDiscNameIndex.h"
#include "media/CFileNode.h"

#include <algorithm>

// One child in the tree: ordered by its place in the list, heap-ordered by a random priority.
struct CFolderNameIndex::Item
{
    CFileNode* pNode = nullptr;
    POSITION pos = nullptr;
    QString strKey;                   // FolderContents::SortKey of the name
    const QString* pLowest = nullptr; // the lowest key of the subtree
    Item* pLeft = nullptr;
    Item* pRight = nullptr;
    Item* pUp = nullptr;
    size_t nSize = 1;
    std::uint_fast32_t nPriority = 0;
};

CFolderNameIndex::CFolderNameIndex(FolderContents& contents) : m_contents(contents)
{
    const std::lock_guard lock(m_contents.m_children.GetLock());
    const auto nCount = static_cast<size_t>(m_contents.m_children.GetCount());
    m_byName.reserve(static_cast<qsizetype>(nCount));
    m_items.reserve(nCount);
    POSITION pos = m_contents.m_children.GetHeadPosition();
    while (pos)
    {
        auto pItem = std::make_unique<Item>();
        pItem->pos = pos;
        pItem->pNode = m_contents.m_children.GetNext(pos);
        pItem->strKey = FolderContents::SortKey(pItem->pNode->GetName());
        pItem->nPriority = m_random();
        Update(pItem.get());
        m_byName.insert(CDiscNameIndex::Fold(pItem->pNode->GetName()), pItem.get());
        m_pRoot = Merge(m_pRoot, pItem.get());
        if (const auto [it, bNew] = m_items.try_emplace(pItem->pNode, std::move(pItem)); !bNew)
            m_spare.push_back(std::move(pItem)); // a node the list holds twice keeps both places
    }
}

CFolderNameIndex::~CFolderNameIndex() = default;

size_t CFolderNameIndex::RankOf(const Item* pItem)
{
    size_t nRank = pItem->pLeft ? pItem->pLeft->nSize : 0;
    for (const Item* p = pItem; p->pUp; p = p->pUp)
    {
        if (p->pUp->pRight == p)
            nRank += (p->pUp->pLeft ? p->pUp->pLeft->nSize : 0) + 1;
    }
    return nRank;
}

void CFolderNameIndex::Update(Item* pItem)
{
    pItem->nSize = 1;
    pItem->pLowest = &pItem->strKey;
    for (Item* pChild : {pItem->pLeft, pItem->pRight})
    {
        if (!pChild)
            continue;
        pChild->pUp = pItem;
        pItem->nSize += pChild->nSize;
        if (*pChild->pLowest < *pItem->pLowest)
            pItem->pLowest = pChild->pLowest;
    }
}

CFolderNameIndex::Item* CFolderNameIndex::Merge(Item* pLeft, Item* pRight)
{
    if (!pLeft || !pRight)
    {
        Item* pTree = pLeft ? pLeft : pRight;
        if (pTree)
            pTree->pUp = nullptr;
        return pTree;
    }
    if (pLeft->nPriority > pRight->nPriority)
    {
        pLeft->pRight = Merge(pLeft->pRight, pRight);
        Update(pLeft);
        pLeft->pUp = nullptr;
        return pLeft;
    }
    pRight->pLeft = Merge(pLeft, pRight->pLeft);
    Update(pRight);
    pRight->pUp = nullptr;
    return pRight;
}

std::pair<CFolderNameIndex::Item*, CFolderNameIndex::Item*> CFolderNameIndex::Split(Item* pTree,
                                                                                    size_t nCount)
{
    if (!pTree)
        return {nullptr, nullptr};
    const size_t nLeft = pTree->pLeft ? pTree->pLeft->nSize : 0;
    if (nCount <= nLeft)
    {
        const auto [pA, pB] = Split(pTree->pLeft, nCount);
        pTree->pLeft = pB;
        Update(pTree);
        pTree->pUp = nullptr;
        if (pA)
            pA->pUp = nullptr;
        return {pA, pTree};
    }
    const auto [pA, pB] = Split(pTree->pRight, nCount - nLeft - 1);
    pTree->pRight = pA;
    Update(pTree);
    pTree->pUp = nullptr;
    if (pB)
        pB->pUp = nullptr;
    return {pTree, pB};
}

CFolderNameIndex::Item* CFolderNameIndex::LastBelow(const QString& strKey) const
{
    Item* pAt = m_pRoot;
    while (pAt)
    {
        if (pAt->pRight && *pAt->pRight->pLowest < strKey)
            pAt = pAt->pRight;
        else if (pAt->strKey < strKey)
            return pAt;
        else if (pAt->pLeft && *pAt->pLeft->pLowest < strKey)
            pAt = pAt->pLeft;
        else
            return nullptr;
    }
    return nullptr;
}

std::vector<CFolderNameIndex::Item*> CFolderNameIndex::Named(const QString& strName) const
{
    std::vector<Item*> named;
    for (auto [it, end] = m_byName.equal_range(CDiscNameIndex::Fold(strName)); it != end; ++it)
        if ((*it)->pNode->GetName().compare(strName, Qt::CaseInsensitive) == 0)
            named.push_back(*it);
    return named;
}

CFileNode* CFolderNameIndex::Find(const QString& strName) const
{
    const std::vector<Item*> named = Named(strName);
    const auto it =
        std::min_element(named.begin(), named.end(),
                         [](const Item* a, const Item* b) { return RankOf(a) < RankOf(b); });
    return it == named.end() ? nullptr : (*it)->pNode;
}

int CFolderNameIndex::Insert(CFileNode* pNode, CFileNode** ppExisting)
{
    if (!pNode)
        throw CInvalidArgException(QStringLiteral("CFolderNameIndex::Insert: null node"));
    // The walk from the tail stops at the last child whose key is below the new one's and puts
    // the new node right after it (first when there is none). Each child it meets on the way,
    // the one it stops at included, is a duplicate when it has the name; the first met counts.
    auto pItem = std::make_unique<Item>();
    pItem->pNode = pNode;
    pItem->strKey = FolderContents::SortKey(pNode->GetName());
    Item* pStop = LastBelow(pItem->strKey);
    const size_t nAt = pStop ? RankOf(pStop) + 1 : 0;
    Item* pDuplicate = nullptr;
    size_t nDuplicateRank = 0;
    for (Item* pNamed : Named(pNode->GetName()))
    {
        const size_t nRank = RankOf(pNamed);
        if ((pNamed == pStop || nRank >= nAt) && (!pDuplicate || nRank > nDuplicateRank))
        {
            pDuplicate = pNamed;
            nDuplicateRank = nRank;
        }
    }
    if (pDuplicate)
    {
        if (ppExisting)
            *ppExisting = pDuplicate->pNode;
        return FolderContents::kInsertDuplicate;
    }
    pItem->pos = m_contents.InsertChildAfter(pStop ? pStop->pos : nullptr, pNode);
    pItem->nPriority = m_random();
    Update(pItem.get());
    auto [pLeft, pRight] = Split(m_pRoot, nAt);
    m_pRoot = Merge(Merge(pLeft, pItem.get()), pRight);
    m_byName.insert(CDiscNameIndex::Fold(pNode->GetName()), pItem.get());
    m_items.insert_or_assign(pNode, std::move(pItem));
    return 0;
}

bool CFolderNameIndex::Remove(CFileNode* pNode)
{
    const auto it = m_items.find(pNode);
    if (it == m_items.end())
        return false;
    Item* pItem = it->second.get();
    const auto [pLeft, pRest] = Split(m_pRoot, RankOf(pItem));
    m_pRoot = Merge(pLeft, Split(pRest, 1).second);
    m_byName.remove(CDiscNameIndex::Fold(pNode->GetName()), pItem);
    const POSITION pos = pItem->pos;
    m_items.erase(it);
    m_contents.RemoveChildAt(pos, pNode);
    return true;
}

void CFolderNameIndex::Renamed(CFileNode* pNode, const QString& strOldName)
{
    const auto it = m_items.find(pNode);
    if (it == m_items.end())
        return;
    Item* pItem = it->second.get();
    m_byName.remove(CDiscNameIndex::Fold(strOldName), pItem);
    m_byName.insert(CDiscNameIndex::Fold(pNode->GetName()), pItem);
    pItem->strKey = FolderContents::SortKey(pNode->GetName());
    for (Item* p = pItem; p; p = p->pUp)
        Update(p);
}
