#include "FolderContents.h"

#include "CFileNode.h"
#include "DiscEstimate.h"
#include "os/FileTime.h"

#include <algorithm>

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
// A code unit in upper case; the upper case of a unit of the basic plane stays in that plane.
char32_t UpperUnit(QChar ch)
{
    return QChar::toUpper(static_cast<char32_t>(ch.unicode()));
}

// Ordinal comparison without regard to case, as disc names compare: each code unit is taken in
// upper case ("_" sorts after the letters, as on the system the names come from).
int CompareNoCase(const QString& a, const QString& b)
{
    const qsizetype nCommon = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < nCommon; ++i)
    {
        const char32_t ca = UpperUnit(a.at(i));
        const char32_t cb = UpperUnit(b.at(i));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The extension as the path splitter gives it: from the last dot of the last path component,
// the dot included; empty without a dot.
QString SplitExtension(const QString& strName)
{
    const qsizetype nSlash = std::max(strName.lastIndexOf(u'/'), strName.lastIndexOf(u'\\'));
    const qsizetype nDot = strName.lastIndexOf(u'.');
    return nDot > nSlash ? strName.mid(nDot) : QString();
}

// The node's name as nNameMode compares it (MatchesName).
QString NameInMode(CFileNode& node, int nNameMode)
{
    switch (nNameMode)
    {
    case 1:
        return node.GetShortName(false);
    case 2:
        return node.GetShortName(true);
    case 31:
        return node.GetEffectivePath();
    default:
        return node.m_strName;
    }
}

enum class Verdict
{
    Walk,      // go on towards the head
    Insert,    // insert the new node after this element
    Duplicate, // this element already has the name
};

Verdict ByName(CFileNode& e, CFileNode& n, int nNameMode)
{
    if (e.MatchesName(NameInMode(n, nNameMode), nNameMode))
        return Verdict::Duplicate;
    if (nNameMode == 0 &&
        (e.MatchesName(n.GetShortName(false), 1) || e.MatchesName(n.GetShortName(true), 2)))
    {
        // Same short name, different long name: give the new node a unique short name among
        // the folder's children.
        n.m_pParent = e.m_pParent;
        n.SetName(n.m_strName);
    }
    bool bBelow = false;
    if (nNameMode >= 0 && nNameMode <= 2)
        bBelow = e.GetShortName(nNameMode == 2) < n.GetShortName(nNameMode == 2);
    else
        bBelow = CompareNoCase(e.m_strName, n.m_strName) < 0;
    return bBelow ? Verdict::Insert : Verdict::Walk;
}

Verdict ByDepth(CFileNode& e, CFileNode& n, int nNameMode, const CFileNodeList& list)
{
    const int nDepthE = e.GetDepth();
    const int nDepthN = n.GetDepth();
    if (nDepthE != nDepthN)
        return nDepthE < nDepthN ? Verdict::Insert : Verdict::Walk;
    if (e.m_pParent == n.m_pParent)
    {
        const int nPathMode = nNameMode == 0 ? 1 : nNameMode;
        const QString strE = e.GetPath(nPathMode).replace(u'\\', u' ');
        const QString strN = n.GetPath(nPathMode).replace(u'\\', u' ');
        const bool bExact = nNameMode >= 0 && nNameMode <= 2;
        const bool bBelow = bExact ? strE < strN : CompareNoCase(strE, strN) < 0;
        return bBelow ? Verdict::Insert : Verdict::Walk;
    }
    // Different parents: the one listed first decides.
    INT_PTR nIndex = 0;
    POSITION pos = list.GetHeadPosition();
    while (pos)
    {
        const CFileNode* pAt = list.GetNext(pos);
        if (pAt == e.m_pParent)
            return nIndex != 0 ? Verdict::Insert : Verdict::Walk;
        if (pAt == n.m_pParent)
            return Verdict::Walk;
        ++nIndex;
    }
    return Verdict::Walk;
}

Verdict ByBaseAndExtension(const CFileNode& e, const CFileNode& n)
{
    const auto split = [](const QString& strName)
    {
        const qsizetype nDot = strName.lastIndexOf(u'.');
        if (nDot < 0)
            return std::pair(QString(), strName);
        return std::pair(strName.left(nDot), strName.mid(nDot + 1));
    };
    const auto [strBaseE, strExtE] = split(e.m_strName);
    const auto [strBaseN, strExtN] = split(n.m_strName);
    const bool bBelow = CompareNoCase(strBaseE, strBaseN) == 0
                            ? CompareNoCase(strExtE, strExtN) < 0
                            : CompareNoCase(e.m_strName, n.m_strName) < 0;
    return bBelow ? Verdict::Insert : Verdict::Walk;
}

// The rule of sort kind nKind for element e and new node n.
Verdict ApplyRule(int nKind, int nNameMode, CFileNode& e, CFileNode& n, const CFileNodeList& list)
{
    const auto insertIf = [](bool b) { return b ? Verdict::Insert : Verdict::Walk; };
    switch (nKind)
    {
    case 1:
        return ByName(e, n, nNameMode);
    case 2:
        return ByDepth(e, n, nNameMode, list);
    case 3:
        if (e.m_byGroup != n.m_byGroup)
            return insertIf(e.m_byGroup < n.m_byGroup);
        return insertIf(static_cast<DWORD>(e.m_nId) < static_cast<DWORD>(n.m_nId));
    case 4:
        return insertIf(CompareNoCase(e.m_strName, n.m_strName) < 0);
    case 5:
    {
        const int nExt = CompareNoCase(SplitExtension(e.m_strName), SplitExtension(n.m_strName));
        if (nExt != 0)
            return insertIf(nExt < 0);
        return insertIf(CompareNoCase(e.m_strName, n.m_strName) < 0);
    }
    case 6:
        return insertIf(e.m_nSize > n.m_nSize);
    case 7:
        return insertIf(os::FileTimeToQuad(e.m_ftLastWrite) > os::FileTimeToQuad(n.m_ftLastWrite));
    case 8:
        return insertIf(e.m_nLocation < n.m_nLocation);
    case 9:
        return insertIf(static_cast<DWORD>(e.m_nId) < static_cast<DWORD>(n.m_nId));
    case 15:
    case 16:
        if (!e.m_pParent || !n.m_pParent)
            return Verdict::Walk;
        if (e.m_pParent != n.m_pParent)
            return Verdict::Insert;
        if (nKind == 15)
            return insertIf(e.m_nSize > n.m_nSize);
        return insertIf(e.m_strName > n.m_strName);
    case 17:
        return ByBaseAndExtension(e, n);
    default: // 10 to 13, and kinds without a rule: the node ends up at the head
        return Verdict::Walk;
    }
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

void FolderContents::RemoveChildAt(POSITION pos, CFileNode* pChild)
{
    TakeOut(m_children, pos, pChild);
}

POSITION FolderContents::InsertChildAfter(POSITION posAfter, CFileNode* pNode)
{
    if (!pNode)
        throw CInvalidArgException(QStringLiteral("FolderContents::InsertChildAfter: null node"));
    if (!posAfter)
        return m_children.AddHead(pNode);
    const std::lock_guard lock(m_children.GetLock());
    ++pNode->m_nListCount;
    try
    {
        return m_children.InsertAfter(posAfter, pNode);
    }
    catch (...)
    {
        --pNode->m_nListCount;
        throw;
    }
}

QString FolderContents::SortKey(const QString& strName)
{
    QString strKey(strName.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < strName.size(); ++i)
        strKey[i] = QChar(static_cast<char16_t>(UpperUnit(strName.at(i))));
    return strKey;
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

DWORD FolderContents::GetBlocks(bool bSkipOnDisc, INT nType, bool bRecursive) const
{
    DWORD nBlocks = disc::GetDirectoryBlocks(*this, nType);
    if (!bRecursive)
        return nBlocks;
    POSITION pos = m_children.GetHeadPosition();
    while (pos)
    {
        CFileNode* pChild = m_children.GetNext(pos);
        nBlocks = disc::AddBlocks(nBlocks, pChild->GetTotalBlocks(bSkipOnDisc, nType, true));
    }
    if (m_pLinked)
    {
        pos = m_pLinked->GetHeadPosition();
        while (pos)
        {
            CFileNode* pLinked = m_pLinked->GetNext(pos);
            nBlocks = disc::AddBlocks(nBlocks, pLinked->GetTotalBlocks(bSkipOnDisc, nType, true));
        }
    }
    return nBlocks;
}

// Sort kinds, each a rule for the element e met while walking from the tail and the new node n
// ("insert" puts n right after e; a walk that reaches the head puts n first):
//   1  duplicate when e matches n's name in the name mode; else insert when e's name is below
//      n's (short names exactly for modes 0 to 2, long names without case otherwise)
//   2  by depth, then by path within one parent, else by which parent the list holds first
//   3  by group byte, then id      4  long name without case    5  extension, then long name
//   6  largest first               7  newest first              8  location     9  id
//   10 to 13 at the head           14 at the head at once
//   15, 16  within one parent largest first (15) or long names descending (16); a node of
//           another parent goes right after
//   17 base name and extension without case
int FolderContents::InsertSorted(CFileNode* pNode, CFileNode** ppExisting, int nKind, int nNameMode)
{
    if (!pNode)
        throw CInvalidArgException(QStringLiteral("FolderContents::InsertSorted: null node"));
    const std::lock_guard lock(m_children.GetLock());
    if (m_children.IsEmpty())
    {
        m_children.AddTail(pNode);
        return 0;
    }
    if (nKind != 14)
    {
        POSITION pos = m_children.GetTailPosition();
        while (pos)
        {
            const POSITION posAt = pos;
            CFileNode* pAt = m_children.GetPrev(pos);
            const Verdict verdict = ApplyRule(nKind, nNameMode, *pAt, *pNode, m_children);
            if (verdict == Verdict::Duplicate)
            {
                if (ppExisting)
                    *ppExisting = pAt;
                return kInsertDuplicate;
            }
            if (verdict == Verdict::Insert)
            {
                // InsertAfter does not count: the membership is taken first, so that no other
                // list's removal sees the count reach 0 while this list holds the node.
                ++pNode->m_nListCount;
                try
                {
                    m_children.InsertAfter(posAt, pNode);
                }
                catch (...)
                {
                    --pNode->m_nListCount;
                    throw;
                }
                return 0;
            }
        }
    }
    m_children.AddHead(pNode);
    return 0;
}

INT FolderContents::AssignIds(INT nNext)
{
    POSITION pos = m_children.GetHeadPosition();
    while (pos)
        nNext = m_children.GetNext(pos)->AssignIds(nNext);
    return nNext;
}
