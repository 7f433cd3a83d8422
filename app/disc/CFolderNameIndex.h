#pragma once
// The names of one folder for a run that puts many entries into it: finds a child by name and
// puts a new one into its sorted place with a few map lookups, where the folder's own
// FindChildByName and InsertSorted walk every sibling. The answers are theirs (the first child
// whose name equals without regard to case; kind 1 in name mode 3), as long as every change of
// the folder's children during the run goes through the index.
//
// A folder whose list the case-blind sort does not order (a disc's folder in the disc's own
// order) is still searched through the map of names; new entries go into it by the folder's walk.

#include "media/FolderContents.h"

#include <QMultiHash>
#include <QString>

#include <map>
#include <vector>

class CFileNode;

class CFolderNameIndex
{
public:
    explicit CFolderNameIndex(FolderContents& contents);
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

    // The list is in the sort's order, so that new entries find their place through the map.
    bool IsSorted() const { return m_bSorted; }

private:
    struct Slot
    {
        CFileNode* pNode;
        POSITION pos;
    };
    using Order = std::multimap<QString, Slot>;

    Order::iterator SlotOf(const CFileNode* pNode, const QString& strName);
    // The children whose name equals strName without regard to case.
    std::vector<CFileNode*> Named(const QString& strName) const;
    // Of two children of a sorted list, a is listed before b.
    bool IsBefore(const CFileNode* a, const CFileNode* b) const;
    void Unsorted();

    FolderContents& m_contents;
    QMultiHash<QString, CFileNode*> m_byName; // by case-folded name
    Order m_order;                            // by sort key, in list order; empty when unsorted
    bool m_bSorted = true;
};
