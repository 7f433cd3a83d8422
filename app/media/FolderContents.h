#pragma once
// What a folder node holds: the values the disc library keeps for the folder, the children
// (owned through their list memberships) and an optional list of linked nodes (nodes of the
// same tree that the folder refers to besides its children).
//
// Destruction empties the linked list first (each linked node loses that membership) and deletes
// it, then empties the children; every node whose last membership went is deleted.

#include "CFileNodeList.h"
#include "os/WinTypes.h"

#include <QString>

#include <memory>

class CFileNode;

class FolderContents
{
public:
    FolderContents();
    ~FolderContents();

    FolderContents(const FolderContents&) = delete;
    FolderContents& operator=(const FolderContents&) = delete;

    // First child whose long name equals strName without regard to case; null when none.
    CFileNode* FindChildByName(const QString& strName) const;
    // As FindChildByName; with bByPath the child's effective path is compared instead, exactly
    // (local paths are case-sensitive here).
    CFileNode* FindChild(const QString& strName, bool bByPath) const;
    // True when a child other than pSkip has the short name (alt form when bAlt) strCandidate,
    // compared exactly. Fills the children's short names on demand.
    bool IsNameTaken(const QString& strCandidate, const CFileNode* pSkip, bool bAlt) const;

    // Takes pNode out of the children; deletes it when no other list holds it. False when it is
    // not a child.
    bool RemoveChild(CFileNode* pNode);
    // As RemoveChild, for the child at pos (no search).
    void RemoveChildAt(POSITION pos, CFileNode* pChild);
    // Puts pNode into the children right after posAfter, at the head when that is null, and
    // counts the membership. For callers that know the place already (an index of the names).
    POSITION InsertChildAfter(POSITION posAfter, CFileNode* pNode);

    // The long name as the sorts compare it without regard to case: each code unit in upper
    // case. Two names order as their keys do under QString's ordinal comparison.
    static QString SortKey(const QString& strName);
    // Removes, depth first, every file (and every folder left empty) that is on disc, or every
    // one when bOnlyOnDisc is clear. A folder that still has children stays. Returns the number
    // of nodes taken out, 0 when nothing was.
    int RemoveNodes(bool bOnlyOnDisc);

    // The blocks of the folder's directory data on a disc of file system type nType, plus, when
    // bRecursive, every child's and every linked node's GetTotalBlocks.
    DWORD GetBlocks(bool bSkipOnDisc, INT nType, bool bRecursive) const;

    // Puts pNode into the children in the order of nKind (1 to 17, see FolderContents.cpp),
    // names compared in nNameMode, holding the list's lock for the whole walk. Returns 0 when
    // inserted, or kInsertDuplicate (kind 1 only) when a child already has the name: that child
    // goes to *ppExisting and pNode is not inserted. A new node goes before children with an
    // equal key.
    static constexpr int kInsertDuplicate = 7;
    int InsertSorted(CFileNode* pNode, CFileNode** ppExisting, int nKind, int nNameMode);

    // Numbers the children in list order, each with its subtree; returns the next free number.
    INT AssignIds(INT nNext);

    INT m_nFolderValue1 = 0;
    DWORD m_nFolderValue2 = 0;
    ULONGLONG m_nFolderValue3 = 0;
    CFileNodeList m_children;
    std::unique_ptr<NodeList<CFileNode>> m_pLinked;
};
