#include "FolderContents.h"

#include "CFileNode.h"

namespace
{
// Takes the child at pos out of the list; deletes it when that was its last membership.
void TakeOut(CFileNodeList& children, POSITION pos, CFileNode* pChild)
{
    INT nRemaining = 0;
    {
        const std::lock_guard lock(children.GetLock());
        children.RemoveAt(pos);
        nRemaining = --pChild->m_nListCount;
    }
    if (nRemaining == 0)
        CFileNode::DeleteUnheld(pChild);
}
} // namespace

FolderContents::FolderContents() = default;

FolderContents::~FolderContents()
{
    // The linked list counts its memberships like every list: it gives them back before it goes,
    // so that a linked node no other list holds is deleted rather than lost, and one the children
    // still hold is deleted with them.
    if (m_pLinked)
    {
        INT nRemaining = 0;
        while (CFileNode* pNode = m_pLinked->RemoveHead(&nRemaining))
        {
            if (nRemaining == 0)
                CFileNode::DeleteUnheld(pNode);
        }
        m_pLinked.reset();
    }
}

CFileNode* FolderContents::FindChildByName(const QString& strName) const
{
    POSITION pos = m_children.GetHeadPosition();
    while (pos)
    {
        CFileNode* pChild = m_children.GetNext(pos);
        if (pChild->m_strName.compare(strName, Qt::CaseInsensitive) == 0)
            return pChild;
    }
    return nullptr;
}

CFileNode* FolderContents::FindChild(const QString& strName, bool bByPath) const
{
    if (!bByPath)
        return FindChildByName(strName);
    POSITION pos = m_children.GetHeadPosition();
    while (pos)
    {
        CFileNode* pChild = m_children.GetNext(pos);
        if (pChild->GetEffectivePath() == strName)
            return pChild;
    }
    return nullptr;
}

bool FolderContents::IsNameTaken(const QString& strCandidate, const CFileNode* pSkip,
                                 bool bAlt) const
{
    POSITION pos = m_children.GetHeadPosition();
    while (pos)
    {
        CFileNode* pChild = m_children.GetNext(pos);
        if (pChild != pSkip && pChild->GetShortName(bAlt) == strCandidate)
            return true;
    }
    return false;
}

bool FolderContents::RemoveChild(CFileNode* pNode)
{
    INT nRemaining = 0;
    if (!m_children.Remove(pNode, &nRemaining))
        return false;
    if (nRemaining == 0)
        CFileNode::DeleteUnheld(pNode);
    return true;
}

int FolderContents::RemoveNodes(bool bOnlyOnDisc)
{
    int nRemoved = 0;
    POSITION pos = m_children.GetHeadPosition();
    while (pos)
    {
        const POSITION posChild = pos;
        CFileNode* pChild = m_children.GetNext(pos);
        if (pChild->IsDirectory())
        {
            FolderContents* pFolder = pChild->GetFolder(true);
            if (pFolder)
            {
                nRemoved += pFolder->RemoveNodes(bOnlyOnDisc);
                if (!pFolder->m_children.IsEmpty())
                    continue;
            }
        }
        if (bOnlyOnDisc && !pChild->IsOnDisc())
            continue;
        TakeOut(m_children, posChild, pChild);
        ++nRemoved;
    }
    return nRemoved;
}

INT FolderContents::AssignIds(INT nNext)
{
    POSITION pos = m_children.GetHeadPosition();
    while (pos)
        nNext = m_children.GetNext(pos)->AssignIds(nNext);
    return nNext;
}
