#include "SourceMarking.h"

#include "media/CFileNode.h"
#include "media/ContentKeyCache.h"
#include "media/MediaItem.h"
#include "os/FindData.h"

CompilationKeys::CompilationKeys(CFileNode* pRoot)
{
    std::vector<CFileNode*> pending;
    if (pRoot)
        pending.push_back(pRoot);
    while (!pending.empty())
    {
        CFileNode* pNode = pending.back();
        pending.pop_back();
        // As FindAllByOriginKey: a node with a key stands for its content, its subtree is not
        // searched.
        if (const QString& strKey = pNode->GetOriginKey(); !strKey.isEmpty())
        {
            m_all.Add(pNode, pNode->GetSize(), strKey);
            if (pNode->IsOnDisc())
                m_onDisc.Add(pNode, pNode->GetSize(), strKey);
            continue;
        }
        FolderContents* pFolder = pNode->GetFolder(false);
        if (!pFolder)
        {
            // A new file keyed only when its size is asked about; a disc file without a key
            // has no content anyone knows.
            if (!pNode->IsOnDisc() && !pNode->IsDirectory())
                m_all.Add(pNode, pNode->GetSize(), QString(), pNode->GetSourcePath());
            continue;
        }
        POSITION pos = pFolder->m_children.GetHeadPosition();
        while (pos)
            pending.push_back(pFolder->m_children.GetNext(pos));
    }
}

bool CompilationKeys::Contains(const QString& strKey, ULONGLONG nSize,
                               const SizeFirstMatcher::KeyOf& fnKeyOf) const
{
    return !m_all.MatchKey(strKey, nSize, fnKeyOf).empty();
}

bool CompilationKeys::IsOnDisc(const QString& strPath, ULONGLONG nSize,
                               const SizeFirstMatcher::KeyOf& fnKeyOf, QString* pKey) const
{
    return !m_onDisc.Match(strPath, nSize, fnKeyOf, pKey).empty();
}

void MarkSourceItems(const std::vector<MARK_ITEM>& items, const CompilationKeys& compilation,
                     MarkMode nMode, ContentKeyCache& keys, const std::atomic_bool& bCancel,
                     const std::function<void(const MARK_ITEM& item)>& fnChanged)
{
    const SizeFirstMatcher::KeyOf fnKeyOf = [&](const QString& strPath)
    { return keys.Get(strPath, &bCancel); };
    for (const MARK_ITEM& item : items)
    {
        if (bCancel)
            return;
        const bool bFile = item.nType == MEDIA_PHOTO || item.nType == MEDIA_VIDEO;
        bool bMark = item.bMarked;
        os::FindData fd;
        const bool bFound = bFile && os::GetFindData(item.strPath, fd) && !fd.IsDirectory();
        if (nMode == MarkMode::Marking)
        {
            if (!bFile && item.nType != MEDIA_FOLDER && item.nType != MEDIA_GROUP)
                continue;
            // Folders carry no content key of their own.
            bMark = bFound && compilation.IsOnDisc(item.strPath, fd.Size(), fnKeyOf);
            if (bCancel)
                return;
        }
        else if (bFile)
        {
            const QString strKey = bFound ? keys.Peek(item.strPath) : QString();
            if (!compilation.Contains(strKey, fd.Size(), fnKeyOf))
                bMark = false;
            if (bCancel)
                return;
        }
        else if (item.nType == MEDIA_FOLDER || item.nType == MEDIA_DRIVE ||
                 item.nType == MEDIA_GROUP)
        {
            bMark = false;
        }
        if (bMark != item.bMarked && fnChanged)
        {
            MARK_ITEM changed = item;
            changed.bMarked = bMark;
            fnChanged(changed);
        }
    }
}
