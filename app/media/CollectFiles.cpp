/*
 * Walks a subtree without recursion, appending each folder and then its files to the output list,
 * while its subfolders wait on a stack.
 */
#include "CollectFiles.h"

#include "CFileNode.h"

#include <mutex>
#include <vector>

void CollectFiles(CFileNode* pNode, NodeList<CFileNode>& list)
{
    // An explicit stack: trees read from a disc may nest deeper than the call stack allows.
    std::vector<CFileNode*> pending;
    if (pNode)
        pending.push_back(pNode);
    std::vector<CFileNode*> folders;
    while (!pending.empty())
    {
        CFileNode* pCurrent = pending.back();
        pending.pop_back();
        list.AddTail(pCurrent);
        FolderContents* pFolder = pCurrent->GetFolder(false);
        if (!pFolder)
            continue;
        folders.clear();
        {
            const std::lock_guard lock(pFolder->m_children.GetLock());
            for (POSITION pos = pFolder->m_children.GetHeadPosition(); pos;)
            {
                CFileNode* pChild = pFolder->m_children.GetNext(pos);
                if (pChild->IsDirectory())
                    folders.push_back(pChild);
                else
                    list.AddTail(pChild);
            }
        }
        // Pushed in reverse because the stack is read from its end: folders A, B go on as B, A, so
        // A's whole subtree is listed before B.
        pending.insert(pending.end(), folders.rbegin(), folders.rend());
    }
}
