/*
 * Holds one file or folder of a disc's tree, with its names, sizes, times and optional side
 * records, and saves or loads whole subtrees through CArchive. Children hang in a folder record
 * and point back through m_pParent; paths and depth are found by climbing, searches, flags and
 * block sums by descending. Side records are made on demand by Ensure, so a getter can return
 * null. Storing and loading walk the tree in the same order and the stream carries no markers, so
 * the two halves must change together. DeleteUnheld queues nested deletions so that deep trees do
 * not nest destructors.
 */
#include "CFileNode.h"

#include "CArchive.h"
#include "DiscEstimate.h"
#include "ShortName.h"
#include "os/Drives.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <new>
#include <vector>

// The disc library reads the members by position: they must come in exactly this order.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(CFileNode, m_nKind) == sizeof(void*));
// From here on only neighbours are compared: a member moved out of order stops the build, but one
// inserted between two others does not.
static_assert(offsetof(CFileNode, m_nKind) < offsetof(CFileNode, m_nId));
static_assert(offsetof(CFileNode, m_nId) < offsetof(CFileNode, m_dwFlags));
static_assert(offsetof(CFileNode, m_dwFlags) < offsetof(CFileNode, m_nListCount));
static_assert(offsetof(CFileNode, m_nListCount) < offsetof(CFileNode, m_strName));
static_assert(offsetof(CFileNode, m_strName) < offsetof(CFileNode, m_strShortName));
static_assert(offsetof(CFileNode, m_strShortName) < offsetof(CFileNode, m_strAltName));
static_assert(offsetof(CFileNode, m_strAltName) < offsetof(CFileNode, m_strSourcePath));
static_assert(offsetof(CFileNode, m_strSourcePath) < offsetof(CFileNode, m_strTempPath));
static_assert(offsetof(CFileNode, m_strTempPath) < offsetof(CFileNode, m_ftCreation));
static_assert(offsetof(CFileNode, m_ftCreation) < offsetof(CFileNode, m_ftLastAccess));
static_assert(offsetof(CFileNode, m_ftLastAccess) < offsetof(CFileNode, m_ftLastWrite));
static_assert(offsetof(CFileNode, m_ftLastWrite) < offsetof(CFileNode, m_nSize));
static_assert(offsetof(CFileNode, m_nSize) < offsetof(CFileNode, m_nLocation));
static_assert(offsetof(CFileNode, m_nLocation) < offsetof(CFileNode, m_nBlocks));
static_assert(offsetof(CFileNode, m_nBlocks) < offsetof(CFileNode, m_nBlockSize));
static_assert(offsetof(CFileNode, m_nBlockSize) < offsetof(CFileNode, m_dwAttributes));
static_assert(offsetof(CFileNode, m_dwAttributes) < offsetof(CFileNode, m_nExtra));
static_assert(offsetof(CFileNode, m_nExtra) < offsetof(CFileNode, m_byGroup));
static_assert(offsetof(CFileNode, m_byGroup) < offsetof(CFileNode, m_pParent));
static_assert(offsetof(CFileNode, m_pParent) < offsetof(CFileNode, m_pExtents));
static_assert(offsetof(CFileNode, m_pExtents) < offsetof(CFileNode, m_pFolder));
static_assert(offsetof(CFileNode, m_pFolder) < offsetof(CFileNode, m_pTempCopy));
static_assert(offsetof(CFileNode, m_pTempCopy) < offsetof(CFileNode, m_pViewLink));
static_assert(offsetof(CFileNode, m_pViewLink) < offsetof(CFileNode, m_strOriginKey));
static_assert(offsetof(FolderContents, m_nFolderValue1) <
              offsetof(FolderContents, m_nFolderValue2));
static_assert(offsetof(FolderContents, m_nFolderValue2) <
              offsetof(FolderContents, m_nFolderValue3));
static_assert(offsetof(FolderContents, m_nFolderValue3) < offsetof(FolderContents, m_children));
static_assert(offsetof(FolderContents, m_children) < offsetof(FolderContents, m_pLinked));
static_assert(offsetof(TempCopyRecord, m_strCopyPath) < offsetof(TempCopyRecord, m_nValue1));
#pragma GCC diagnostic pop
// Same widths as the 32-bit count and the one-word owned pointers the disc library expects.
static_assert(sizeof(std::atomic<INT>) == sizeof(INT) && std::atomic<INT>::is_always_lock_free);
static_assert(sizeof(std::unique_ptr<FolderContents>) == sizeof(void*));
static_assert(sizeof(std::unique_ptr<NodeList<CFileNode>>) == sizeof(void*));

namespace
{
// Makes a record on request; null when there is no memory for it (callers stop quietly).
template <class R>
R* Ensure(std::unique_ptr<R>& pRecord, bool bCreate)
{
    if (!pRecord && bCreate)
    {
        try
        {
            pRecord = std::make_unique<R>();
        }
        catch (const std::bad_alloc&)
        {
            return nullptr;
        }
    }
    return pRecord.get();
}

// The "otherwise" part of FindById: direct children first, then each child folder's subtree.
CFileNode* FindInContents(const FolderContents& folder, INT nId)
{
    // Two passes, so a direct child wins over a deeper node with the same id, even when the deeper
    // one lies under an earlier child.
    POSITION pos = folder.m_children.GetHeadPosition();
    while (pos)
    {
        CFileNode* pChild = folder.m_children.GetNext(pos);
        if (pChild->m_nId == nId)
            return pChild;
    }
    pos = folder.m_children.GetHeadPosition();
    while (pos)
    {
        CFileNode* pChild = folder.m_children.GetNext(pos);
        if (!pChild->IsDirectory())
            continue;
        if (CFileNode* pFound = pChild->FindById(nId))
            return pFound;
    }
    return nullptr;
}

void CollectByOriginKey(CFileNode* pNode, const QString& strKey, std::vector<CFileNode*>& out)
{
    if (pNode->m_strOriginKey == strKey)
    {
        // A match ends this branch: nodes below it are not reported even when they carry the same
        // key.
        out.push_back(pNode);
        return;
    }
    FolderContents* pFolder = pNode->GetFolder(false);
    if (!pFolder)
        return;
    POSITION pos = pFolder->m_children.GetHeadPosition();
    while (pos)
        CollectByOriginKey(pFolder->m_children.GetNext(pos), strKey, out);
}

void SetParentOfChildren(FolderContents& folder, CFileNode* pParent)
{
    const std::lock_guard lock(folder.m_children.GetLock());
    POSITION pos = folder.m_children.GetHeadPosition();
    while (pos)
        folder.m_children.GetNext(pos)->m_pParent = pParent;
}

// The queue of the outermost DeleteUnheld running on this thread; null when none runs.
thread_local std::vector<CFileNode*>* t_pPendingDeletes = nullptr;

[[noreturn]] void ThrowTooDeep()
{
    throw CArchiveException(
        CArchiveException::badFormat,
        QStringLiteral("Folders nested deeper than %1 levels").arg(CFileNode::kMaxArchiveDepth));
}
} // namespace

// Makes a bare node: no side records are created here and OnNodeCreated is not called. LoadAt
// starts each child this way with kind 0 and then overwrites the kind from the archive.
CFileNode::CFileNode(INT nKind) : m_nKind(nKind) {}

// m_nBlocks is computed from m_nSize, which works because m_nSize is declared first, as the
// asserts above hold fast; members are initialised in declaration order, not in the order of this
// list.
CFileNode::CFileNode(INT nKind, const os::FindData& fd, INT nLocation, const QString& strSourcePath,
                     CFileNode* pParent, BYTE byGroup, bool bOnDisc)
    : m_nKind(nKind), m_dwFlags(0), m_strName(fd.cFileName),
      m_strShortName(UpperCaseName(fd.cAlternateFileName)), m_strSourcePath(strSourcePath),
      m_ftCreation(fd.ftCreationTime), m_ftLastAccess(fd.ftLastAccessTime),
      m_ftLastWrite(fd.ftLastWriteTime), m_nSize(fd.Size()), m_nLocation(nLocation),
      m_nBlocks(BlocksForSize(m_nSize)), m_dwAttributes(fd.dwFileAttributes), m_byGroup(byGroup),
      m_pParent(pParent)
{
    if (strSourcePath.isEmpty() || os::CDrives::System().GetDriveType(strSourcePath) == DRIVE_FIXED)
        m_dwFlags |= kFlagFixedDrive;
    SetOnDisc(bOnDisc, false);
    if (IsDirectory())
        m_pFolder = std::make_unique<FolderContents>();
    if (m_nKind == 1)
        m_pViewLink = std::make_unique<ViewLink>();
    OnNodeCreated();
}

CFileNode::~CFileNode()
{
    // Records go before the temp file: left to themselves, members would be destroyed only after
    // this body, and so after RemoveTempFile.
    m_pExtents.reset();
    m_pFolder.reset();
    m_pTempCopy.reset();
    m_pViewLink.reset();
    RemoveTempFile(m_strTempPath);
}

void CFileNode::AssertValid() const {}

void CFileNode::Dump(QDebug& /*dc*/) const {}

void CFileNode::OnNodeCreated() {}

void CFileNode::OnNodeReserved()
{
    CFileNode::OnNodeCreated();
}

// Frees a node without nesting destructors. When a destructor frees further nodes through this
// function, they join the queue of the outermost call, so for folders A > B > C the loop deletes
// A, then B, then C, and stack use does not grow with the depth.
void CFileNode::DeleteUnheld(CFileNode* pNode)
{
    if (t_pPendingDeletes)
    {
        t_pPendingDeletes->push_back(pNode);
        return;
    }
    std::vector<CFileNode*> pending{pNode};
    t_pPendingDeletes = &pending;
    while (!pending.empty())
    {
        // The node is destroyed at the closing brace, after pop_back. Deleting it earlier would
        // let its destructor push children first, and pop_back would then drop one of them.
        const std::unique_ptr<CFileNode> pNext(pending.back());
        pending.pop_back();
    }
    // The queue is a local, so the pointer must not outlive it; the next call on this thread
    // starts a queue of its own.
    t_pPendingDeletes = nullptr;
}

DWORD CFileNode::BlocksForSize(ULONGLONG nSize)
{
    // Rounds up without adding to nSize first, which could wrap near the top of the range. Size 0
    // gives 0 blocks, kBlockBytes gives 1 and kBlockBytes + 1 gives 2.
    const ULONGLONG nBlocks = nSize / kBlockBytes + (nSize % kBlockBytes != 0 ? 1 : 0);
    // Saturate rather than wrap: a wrapped count would make a huge file look small.
    return nBlocks > std::numeric_limits<DWORD>::max() ? std::numeric_limits<DWORD>::max()
                                                       : static_cast<DWORD>(nBlocks);
}

void CFileNode::SetOnDisc(bool bOnDisc, bool bRecursive)
{
    if (bOnDisc)
        m_dwFlags |= kFlagOnDisc;
    else
        m_dwFlags &= ~kFlagOnDisc;
    if (!bRecursive)
        return;
    FolderContents* pFolder = GetFolder(false);
    if (!pFolder)
        return;
    POSITION pos = pFolder->m_children.GetHeadPosition();
    while (pos)
        pFolder->m_children.GetNext(pos)->SetOnDisc(bOnDisc, true);
}

FolderContents* CFileNode::GetFolder(bool bCreate)
{
    // Tested before Ensure, so bCreate never gives a file a folder record, and one that is already
    // there stays hidden while the node is no directory.
    if (!IsDirectory())
        return nullptr;
    return Ensure(m_pFolder, bCreate);
}

ExtentRecord* CFileNode::GetExtents(bool bCreate)
{
    return Ensure(m_pExtents, bCreate);
}

TempCopyRecord* CFileNode::GetTempCopy(bool bCreate)
{
    return Ensure(m_pTempCopy, bCreate);
}

ViewLink* CFileNode::GetViewLink(bool bCreate)
{
    if (m_nKind != 1)
        return nullptr;
    return Ensure(m_pViewLink, bCreate);
}

QString CFileNode::GetEffectivePath()
{
    // Makes an empty record when there is none, which is why asking for the path is not const; if
    // that fails, the next choice is used.
    const TempCopyRecord* pCopy = GetTempCopy(true);
    if (pCopy && !pCopy->m_strCopyPath.isEmpty())
        return pCopy->m_strCopyPath;
    if (!m_strTempPath.isEmpty())
        return m_strTempPath;
    return m_strSourcePath;
}

QString CFileNode::GetShortName(bool bAlt)
{
    if (bAlt && !m_strAltName.isEmpty())
        return m_strAltName;
    if (m_strShortName.isEmpty())
        m_strShortName = UpperCaseName(m_strName);
    return m_strShortName;
}

void CFileNode::SetName(const QString& strName)
{
    m_strName = strName;
    QString strShort = MakeShortName(strName, m_pParent, this, false);
    // An empty short name stands for one that adds nothing to the long name; GetShortName then
    // derives it in upper case. The alternate name is dropped below because it belonged to the old
    // name and GetShortName(true) would go on returning it.
    if (strShort == m_strName)
        strShort.clear();
    m_strShortName = strShort;
    m_strAltName.clear();
}

QString CFileNode::NamePart(int nNameMode)
{
    switch (nNameMode)
    {
    case 1:
        return GetShortName(false);
    case 2:
        return GetShortName(true);
    // Other modes, 31 among them, give the long name, so GetPath(31) is not the local path that
    // MatchesName compares in that mode.
    default:
        return m_strName;
    }
}

QString CFileNode::GetPath(int nNameMode)
{
    QString strPath = NamePart(nNameMode);
    for (CFileNode* pAncestor = m_pParent; pAncestor; pAncestor = pAncestor->m_pParent)
    {
        const QString strPart = pAncestor->NamePart(nNameMode);
        if (strPart == u"\\")
            strPath.prepend(strPart);
        else
            strPath.prepend(strPart + u'\\');
    }
    return strPath;
}

int CFileNode::GetDepth() const
{
    int nDepth = 1;
    for (const CFileNode* pAncestor = m_pParent; pAncestor; pAncestor = pAncestor->m_pParent)
        ++nDepth;
    return nDepth;
}

INT CFileNode::SetId(INT nId)
{
    m_nId = nId;
    return nId + 1;
}

INT CFileNode::AssignIds(INT nNext)
{
    nNext = SetId(nNext);
    if (FolderContents* pFolder = GetFolder(true))
        nNext = pFolder->AssignIds(nNext);
    return nNext;
}

CFileNode* CFileNode::FindById(INT nId)
{
    if (m_nId == nId)
        return this;
    const FolderContents* pFolder = GetFolder(false);
    return pFolder ? FindInContents(*pFolder, nId) : nullptr;
}

std::vector<CFileNode*> CFileNode::FindAllByOriginKey(const QString& strKey)
{
    std::vector<CFileNode*> found;
    // Folders and files of other programs' discs have no key: no key names no content.
    if (!strKey.isEmpty())
        CollectByOriginKey(this, strKey, found);
    return found;
}

bool CFileNode::MatchesName(const QString& strName, int nNameMode)
{
    switch (nNameMode)
    {
    case 1:
        return GetShortName(false).compare(strName, Qt::CaseInsensitive) == 0;
    case 2:
        return GetShortName(true).compare(strName, Qt::CaseInsensitive) == 0;
    // GetEffectivePath looks at the temp copy first, so a node with a copy matches the copy's path
    // and no longer its source path.
    case 31:
        // A local path: file systems here are case-sensitive.
        return GetEffectivePath() == strName;
    default:
        return m_strName.compare(strName, Qt::CaseInsensitive) == 0;
    }
}

DWORD CFileNode::GetTotalBlocks(bool bSkipOnDisc, INT nType, bool bRecursive)
{
    // Leaves before the contents are looked at, so whatever lies below a folder marked as on disc
    // counts as 0 too, whatever its own flags say.
    if (bSkipOnDisc && IsOnDisc())
        return 0;
    DWORD nBlocks = disc::AddBlocks(m_nBlocks, disc::NodeOverheadBlocks(nType));
    if (const FolderContents* pFolder = GetFolder(false))
        nBlocks = disc::AddBlocks(nBlocks, pFolder->GetBlocks(bSkipOnDisc, nType, bRecursive));
    return nBlocks;
}

// Takes over the source's data but shares its children: the same nodes end up in both lists, while
// their single m_pParent moves to this node, so their paths now run through it. This node's own
// m_pParent, m_strTempPath and temp copy record stay untouched; the destructor hands m_strTempPath
// to RemoveTempFile, so two nodes must not carry the same one.
void CFileNode::CopyFrom(const CFileNode& source)
{
    if (&source == this)
        return;
    // Sharing the children of an ancestor would make this node its own descendant.
    for (const CFileNode* pAncestor = m_pParent; pAncestor; pAncestor = pAncestor->m_pParent)
    {
        if (pAncestor == &source)
            throw CInvalidArgException(
                QStringLiteral("CFileNode::CopyFrom: source holds the node"));
    }

    m_nKind = source.m_nKind;
    m_nId = source.m_nId;
    m_strName = source.m_strName;
    m_strShortName = source.m_strShortName;
    m_strAltName = source.m_strAltName;
    m_strSourcePath = source.m_strSourcePath;
    m_strOriginKey = source.m_strOriginKey;
    m_ftCreation = source.m_ftCreation;
    m_ftLastAccess = source.m_ftLastAccess;
    m_ftLastWrite = source.m_ftLastWrite;
    m_dwAttributes = source.m_dwAttributes;
    m_nSize = source.m_nSize;
    m_nLocation = source.m_nLocation;
    m_nBlocks = source.m_nBlocks;
    m_nBlockSize = source.m_nBlockSize;
    m_byGroup = source.m_byGroup;
    m_dwFlags = source.m_dwFlags;
    m_nExtra = source.m_nExtra;

    // Built aside and moved in when complete, so an allocation failure here leaves the old record
    // in place; the plain members above have changed by then.
    std::unique_ptr<ExtentRecord> pExtents;
    if (source.m_pExtents)
    {
        pExtents = std::make_unique<ExtentRecord>();
        pExtents->CopyFrom(*source.m_pExtents);
    }
    m_pExtents = std::move(pExtents);

    std::unique_ptr<FolderContents> pFolder;
    if (const FolderContents* pSource = source.m_pFolder.get())
    {
        pFolder = std::make_unique<FolderContents>();
        pFolder->m_nFolderValue1 = pSource->m_nFolderValue1;
        pFolder->m_nFolderValue2 = pSource->m_nFolderValue2;
        pFolder->m_nFolderValue3 = pSource->m_nFolderValue3;
        POSITION pos = pSource->m_children.GetHeadPosition();
        while (pos)
            pFolder->m_children.AddTail(pSource->m_children.GetNext(pos));
        SetParentOfChildren(*pFolder, this);
        if (pSource->m_pLinked)
        {
            pFolder->m_pLinked = std::make_unique<NodeList<CFileNode>>();
            pos = pSource->m_pLinked->GetHeadPosition();
            while (pos)
            {
                const CFileNode* pLinked = pSource->m_pLinked->GetNext(pos);
                // Linked entries are matched by id within this node's own contents and left out
                // when nothing matches: with links to 12 and 40 and only 12 below, one entry
                // remains. Ids must therefore be unique in the subtree for this to find the right
                // node.
                if (CFileNode* pOwn = FindInContents(*pFolder, pLinked->m_nId))
                    pFolder->m_pLinked->AddTail(pOwn);
            }
        }
    }
    // The old contents go now: their children lose this membership.
    m_pFolder = std::move(pFolder);

    m_pViewLink = source.m_pViewLink ? std::make_unique<ViewLink>(*source.m_pViewLink) : nullptr;
}

void CFileNode::Serialize(CArchive& ar)
{
    // Depth starts at 1, so a tree of exactly kMaxArchiveDepth levels still passes.
    if (ar.IsStoring())
        StoreAt(ar, 1);
    else
        LoadAt(ar, 1);
}

// The recursive functions keep their frames small (deep trees nest them thousands of times);
// the fixed parts of a record are read and written outside them.
namespace
{
// The order of these fields is the format, and LoadRecord must mirror it. m_strTempPath,
// m_strOriginKey, m_nExtra and m_nBlockSize are not written.
[[gnu::noinline]] void StoreRecord(CArchive& ar, const CFileNode& node)
{
    ar << node.m_nKind << node.m_nId << node.m_dwFlags;
    ar << node.m_strName << node.m_strShortName << node.m_strAltName << node.m_strSourcePath;
    ar << node.m_dwAttributes;
    for (const FILETIME* pTime : {&node.m_ftCreation, &node.m_ftLastAccess, &node.m_ftLastWrite})
        ar << pTime->dwLowDateTime << pTime->dwHighDateTime;
    ar << node.m_nSize << node.m_nLocation << node.m_nBlocks;
    ar << node.m_byGroup << BYTE(node.IsOnDisc() ? 1 : 0);
}

[[gnu::noinline]] void LoadRecord(CArchive& ar, CFileNode& node)
{
    node.m_dwFlags = 0;
    ar >> node.m_nKind >> node.m_nId >> node.m_dwFlags;
    ar >> node.m_strName >> node.m_strShortName >> node.m_strAltName >> node.m_strSourcePath;
    ar >> node.m_dwAttributes;
    for (FILETIME* pTime : {&node.m_ftCreation, &node.m_ftLastAccess, &node.m_ftLastWrite})
        ar >> pTime->dwLowDateTime >> pTime->dwHighDateTime;
    ar >> node.m_nSize >> node.m_nLocation >> node.m_nBlocks;
    node.m_nBlockSize = CFileNode::kBlockBytes;
    BYTE byOnDisc = 0;
    ar >> node.m_byGroup >> byOnDisc;
    // The separate byte has the last word on the on-disc bit, so this must follow the reading of
    // m_dwFlags.
    node.SetOnDisc(byOnDisc != 0, false);
    // The parent is not in the archive. LoadAt sets it for children afterwards; the node that
    // Serialize was called on ends without one.
    node.m_pParent = nullptr;
}

[[gnu::noinline]] void StoreExtents(CArchive& ar, const ExtentRecord& extents)
{
    ar << extents.m_nValue1 << extents.m_nValue2 << extents.m_nValue3 << extents.m_nValue4
       << extents.m_nValue5 << extents.m_nValue6 << extents.m_nValue7;
    ar << extents.m_nEntryCount;
    for (DWORD i = 0; i < extents.m_nEntryCount; ++i)
    {
        const ExtentEntry& entry = extents.m_pEntries[i];
        ar << entry.m_nValue1 << entry.m_nValue2 << entry.m_nValue3;
    }
}

[[gnu::noinline]] void LoadExtents(CArchive& ar, ExtentRecord& extents)
{
    ar >> extents.m_nValue1 >> extents.m_nValue2 >> extents.m_nValue3 >> extents.m_nValue4 >>
        extents.m_nValue5 >> extents.m_nValue6 >> extents.m_nValue7;
    DWORD nEntries = 0;
    ar >> nEntries;
    // Old entries go first, so input that ends midway leaves no entries rather than the previous
    // ones beside new values.
    extents.AdoptEntries(nullptr, 0);
    // Grown as entries arrive, so a count the data does not back costs nothing.
    std::vector<ExtentEntry> entries;
    for (DWORD i = 0; i < nEntries; ++i)
    {
        ExtentEntry entry;
        ar >> entry.m_nValue1 >> entry.m_nValue2 >> entry.m_nValue3;
        entries.push_back(entry);
    }
    if (nEntries > 0)
    {
        auto pEntries = std::make_unique<ExtentEntry[]>(nEntries);
        std::copy(entries.begin(), entries.end(), pEntries.get());
        extents.AdoptEntries(std::move(pEntries), nEntries);
    }
}

[[gnu::noinline]] void LoadFolderValues(CArchive& ar, FolderContents& folder)
{
    ar >> folder.m_nFolderValue1 >> folder.m_nFolderValue2 >> folder.m_nFolderValue3;
}
} // namespace

void CFileNode::StoreAt(CArchive& ar, int nDepth)
{
    if (nDepth > kMaxArchiveDepth)
        ThrowTooDeep();
    // A folder with two files comes out as its record, three folder values, the count 02 00, the
    // two children in full, and last its own extents if it has any.
    StoreRecord(ar, *this);
    if (IsDirectory())
    {
        FolderContents* pFolder = GetFolder(true);
        if (!pFolder)
            return;
        ar << pFolder->m_nFolderValue1 << pFolder->m_nFolderValue2 << pFolder->m_nFolderValue3;
        // The count and the children written must agree: take them in one step. Only this
        // folder's lock is held, never a chain of them down the tree.
        std::vector<CFileNode*> children;
        {
            const std::lock_guard lock(pFolder->m_children.GetLock());
            children.reserve(static_cast<std::size_t>(pFolder->m_children.GetCount()));
            POSITION pos = pFolder->m_children.GetHeadPosition();
            while (pos)
                children.push_back(pFolder->m_children.GetNext(pos));
        }
        ar.WriteCount(static_cast<DWORD>(children.size()));
        // Runs outside the lock on plain pointers, so the children must stay alive until they are
        // stored.
        for (CFileNode* pChild : children)
            pChild->StoreAt(ar, nDepth + 1);
    }
    if (HasExtentRecord())
    {
        if (const ExtentRecord* pExtents = GetExtents(true))
            StoreExtents(ar, *pExtents);
    }
}

void CFileNode::LoadAt(CArchive& ar, int nDepth)
{
    if (nDepth > kMaxArchiveDepth)
        ThrowTooDeep();
    // Nothing in the stream says whether a folder part or an extent part follows, so both tests
    // below must give the same answer here as they gave when storing; they are asked only after
    // the record's fields are in.
    LoadRecord(ar, *this);
    if (IsDirectory())
    {
        FolderContents* pFolder = GetFolder(true);
        if (!pFolder)
            return;
        LoadFolderValues(ar, *pFolder);
        const DWORD nChildren = ar.ReadCount();
        // One child at a time: the count alone reserves nothing. Children loaded before a
        // failure stay attached.
        try
        {
            for (DWORD i = 0; i < nChildren; ++i)
            {
                // Owned here until AddTail has returned, so a child that fails to load is deleted
                // and not attached.
                auto pChild = std::make_unique<CFileNode>(0);
                pChild->LoadAt(ar, nDepth + 1);
                pFolder->m_children.AddTail(pChild.get());
                pChild.release(); // the list holds it now
            }
        }
        catch (...)
        {
            // LoadRecord cleared each child's parent, and this pass is what sets it, so the
            // children kept after a failure need it as well.
            SetParentOfChildren(*pFolder, this);
            throw;
        }
        SetParentOfChildren(*pFolder, this);
    }
    if (HasExtentRecord())
    {
        if (ExtentRecord* pExtents = GetExtents(true))
            LoadExtents(ar, *pExtents);
    }
}
