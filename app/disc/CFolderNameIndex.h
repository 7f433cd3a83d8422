#pragma once
// The names of one folder for a run that puts many entries into it: finds a child by name and
// puts a new one into its place with a few map lookups, where the folder's own FindChildByName
// and InsertSorted walk every sibling. The answers are theirs (the first child whose name equals
// without regard to case; kind 1 in name mode 3) for a list in any order, a disc's folder in
// the disc's own order included, as long as every change of the folder's children during the
// run goes through the index.
//
// The children are kept in list order in a balanced tree that knows, for each part of the list,
// its lowest sort key: the walk's stopping place, the last child whose key is below the new
// one's, is found by descending it.

#include "media/FolderContents.h"

#include <QMultiHash>
#include <QString>

#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

class CFileNode;

class CFolderNameIndex
{
public:
    explicit CFolderNameIndex(FolderContents& contents);
    ~CFolderNameIndex();
    CFolderNameIndex(const CFolderNameIndex&) = delete;
    CFolderNameIndex& operator=(const CFolderNameIndex&) = delete;

    // As FolderContents::FindChildByName.
    CFileNode* Find(const QString& strName) const;
    // As FolderContents::InsertSorted(pNode, ppExisting, 1, 3).
    int Insert(CFileNode* pNode, CFileNode** ppExisting);
    // As FolderContents::RemoveChild.
    bool Remove(CFileNode* pNode);
    // The child pNode was named strOldName and has its own name now (an entry replaced in place).
    void Renamed(CFileNode* pNode, const QString& strOldName);

private:
    struct Item;

    // The children whose name equals strName without regard to case.
    std::vector<Item*> Named(const QString& strName) const;
    // The last child whose sort key is below strKey; null when none is.
    Item* LastBelow(const QString& strKey) const;
    static size_t RankOf(const Item* pItem);
    static void Update(Item* pItem);
    static Item* Merge(Item* pLeft, Item* pRight);
    // The first nCount items of pTree, and the rest.
    static std::pair<Item*, Item*> Split(Item* pTree, size_t nCount);

    FolderContents& m_contents;
    QMultiHash<QString, Item*> m_byName; // by case-folded name
    std::unordered_map<const CFileNode*, std::unique_ptr<Item>> m_items;
    std::vector<std::unique_ptr<Item>> m_spare;
    Item* m_pRoot = nullptr;
    std::minstd_rand m_random;
};
