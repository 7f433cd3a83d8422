/*
 * Answers questions about a compilation tree and changes it: finding new entries, naming, making
 * and inserting albums, adding up the size, and marking folders as on the disc. A new album passes
 * through NewAlbumName, MakeAlbumNode and InsertCompilationNode in that order, and belongs to the
 * caller until the insertion succeeds.
 */
#include "CompilationTree.h"

#include "CFileNode.h"
#include "DiscEstimate.h"
#include "os/FindData.h"

namespace
{
// The size a new album's find data declares.
constexpr DWORD kAlbumSizeLow = 72;
// Short names are stored cut to this length.
constexpr qsizetype kMaxShortName = 14;
} // namespace

// An entry is new when it lacks the on-disc flag. Folders that have the flag are searched too,
// since something may have been added at any depth below them.
bool HasNewEntries(CFileNode* pFolder)
{
    FolderContents* pContents = pFolder ? pFolder->GetFolder(false) : nullptr;
    if (!pContents)
        return false;
    POSITION pos = pContents->m_children.GetHeadPosition();
    while (pos)
    {
        CFileNode* pChild = pContents->m_children.GetNext(pos);
        if (!pChild->IsOnDisc() || (pChild->IsDirectory() && HasNewEntries(pChild)))
            return true;
    }
    return false;
}

// Only folders count as taken, compared without regard to case: with "Music" and "MUSIC1" present,
// the base "Music" gives "Music2". When every number up to kMaxAlbumNumber is in use, the base
// comes back unchanged.
QString NewAlbumName(CFileNode* pFolder, const QString& strBase)
{
    FolderContents* pContents = pFolder ? pFolder->GetFolder(false) : nullptr;
    auto taken = [pContents](const QString& strName)
    {
        if (!pContents)
            return false;
        POSITION pos = pContents->m_children.GetHeadPosition();
        while (pos)
        {
            const CFileNode* pChild = pContents->m_children.GetNext(pos);
            if (pChild->IsDirectory() &&
                pChild->m_strName.compare(strName, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    if (!taken(strBase))
        return strBase;
    for (int n = 1; n <= kMaxAlbumNumber; ++n)
    {
        const QString strName = strBase + QString::number(n);
        if (!taken(strName))
            return strName;
    }
    return strBase;
}

std::unique_ptr<CFileNode> MakeAlbumNode(CFileNode* pParent, const QString& strName,
                                         const FILETIME& ftNow)
{
    os::FindData fd;
    fd.dwFileAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY;
    fd.ftCreationTime = fd.ftLastAccessTime = fd.ftLastWriteTime = ftNow;
    fd.nFileSizeHigh = 0;
    fd.nFileSizeLow = kAlbumSizeLow;
    fd.cFileName = strName;
    auto pNode = std::make_unique<CFileNode>(1, fd, 0, QString(), pParent, 2, false);
    pNode->SetName(strName);
    if (pNode->m_strShortName.size() > kMaxShortName)
        pNode->m_strShortName.truncate(kMaxShortName);
    return pNode;
}

// On success pNode is left empty. On failure the caller still owns the node, though its parent may
// already be set to pFolder.
bool InsertCompilationNode(CFileNode* pFolder, std::unique_ptr<CFileNode>& pNode)
{
    FolderContents* pContents = pFolder ? pFolder->GetFolder(true) : nullptr;
    if (!pContents || !pNode)
        return false;
    pNode->SetParent(pFolder);
    CFileNode* pExisting = nullptr;
    if (pContents->InsertSorted(pNode.get(), &pExisting, 1, 3) != 0)
        return false;
    // The folder's list holds it now.
    pNode.release();
    return true;
}

// Adds up the root's children, not the root itself. Children already on the disc add 0, as
// nUsedOnDisc stands for them; a null root still yields the overhead plus nUsedOnDisc.
DWORD CompilationSize(CFileNode* pRoot, INT nType, DWORD nUsedOnDisc)
{
    DWORD nBlocks = 0;
    if (FolderContents* pContents = pRoot ? pRoot->GetFolder(false) : nullptr)
    {
        POSITION pos = pContents->m_children.GetHeadPosition();
        while (pos)
            nBlocks = disc::AddBlocks(
                nBlocks, pContents->m_children.GetNext(pos)->GetTotalBlocks(true, nType, true));
    }
    return disc::AddBlocks(disc::AddBlocks(nBlocks, kCompilationOverhead), nUsedOnDisc);
}

// Climbs from pFolder towards the root and stops at the first folder whose source path lacks the
// prefix. Going upwards matters: a folder marked in one step counts as on the disc when its parent
// is checked in the next. Empty folders are passed over, and no mark is ever cleared.
void RemarkFoldersOnDisc(CFileNode* pFolder, const QString& strDrivePrefix)
{
    if (strDrivePrefix.isEmpty())
        return;
    for (CFileNode* p = pFolder;
         p && p->m_strSourcePath.startsWith(strDrivePrefix, Qt::CaseInsensitive);
         p = p->GetParent())
    {
        FolderContents* pContents = p->GetFolder(false);
        if (!pContents || pContents->m_children.GetCount() == 0)
            continue;
        bool bAllOnDisc = true;
        POSITION pos = pContents->m_children.GetHeadPosition();
        while (pos && bAllOnDisc)
            bAllOnDisc = pContents->m_children.GetNext(pos)->IsOnDisc();
        // Not recursive, as the children were all just found to be marked.
        if (bAllOnDisc)
            p->SetOnDisc(true, false);
    }
}
