/*
 * Both functions walk the compilation tree recursively, comparing source paths by their beginning,
 * and add up the counts of their subtrees. They loop over a copied list of child pointers, so an
 * entry can be removed from its folder during the walk.
 */
#include "SourcePrefix.h"

#include "media/CFileNode.h"

#include <vector>

namespace
{

// A null folder or one without contents gives an empty list.
std::vector<CFileNode*> Children(CFileNode* pFolder)
{
    std::vector<CFileNode*> children;
    if (FolderContents* pContents = pFolder ? pFolder->GetFolder(false) : nullptr)
    {
        POSITION pos = pContents->m_children.GetHeadPosition();
        while (pos)
            children.push_back(pContents->m_children.GetNext(pos));
    }
    return children;
}

} // namespace

int RenameSourcePrefix(CFileNode* pRoot, const QString& strOld, const QString& strNew)
{
    if (!pRoot || strOld.isEmpty())
        return 0;
    int nChanged = 0;
    for (CFileNode* pChild : Children(pRoot))
    {
        const QString& strSource = pChild->GetSourcePath();
        if (strSource.startsWith(strOld, Qt::CaseInsensitive))
        {
            // With "/a/b" renamed to "/a/c", the source "/a/b/x" keeps its tail "/x" and becomes
            // "/a/c/x".
            pChild->SetSourcePath(strNew + strSource.mid(strOld.size()));
            ++nChanged;
        }
        // Searched even when the folder itself did not match, as its children have source paths of
        // their own.
        if (pChild->IsDirectory())
            nChanged += RenameSourcePrefix(pChild, strOld, strNew);
    }
    return nChanged;
}

int PurgeSourcePrefix(CFileNode* pFolder, const QString& strPath, const PURGE_HOOKS& hooks)
{
    if (!pFolder || strPath.isEmpty())
        return 0;
    int nRemoved = 0;
    for (CFileNode* pChild : Children(pFolder))
    {
        // This skips the whole subtree of a folder on the disc, not just the folder.
        if (pChild->IsOnDisc())
            continue;
        // Children go first, so a folder emptied by this call passes the emptiness test below.
        if (pChild->IsDirectory())
            nRemoved += PurgeSourcePrefix(pChild, strPath, hooks);
        if (!pChild->GetSourcePath().startsWith(strPath, Qt::CaseInsensitive))
            continue;
        if (pChild->IsDirectory())
        {
            if (hooks.fnForgetFolder)
                hooks.fnForgetFolder(pChild);
            FolderContents* pContents = pChild->GetFolder(false);
            if (pContents && !pContents->m_children.IsEmpty())
                continue;
        }
        // Called while the entry still hangs in its folder, so the hook can reach its parent.
        if (hooks.fnRemoving)
            hooks.fnRemoving(pChild);
        if (pFolder->GetFolder(true)->RemoveChild(pChild))
            ++nRemoved;
    }
    return nRemoved;
}
