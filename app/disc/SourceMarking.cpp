#include "SourceMarking.h"

#include "media/CFileNode.h"
#include "media/ContentKeyCache.h"
#include "media/MediaItem.h"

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
            bool& bOnDisc = m_keys[strKey];
            bOnDisc = bOnDisc || pNode->IsOnDisc();
            continue;
        }
        FolderContents* pFolder = pNode->GetFolder(false);
        if (!pFolder)
            continue;
        POSITION pos = pFolder->m_children.GetHeadPosition();
        while (pos)
            pending.push_back(pFolder->m_children.GetNext(pos));
    }
}

bool CompilationKeys::Contains(const QString& strKey) const
{
    return !strKey.isEmpty() && m_keys.contains(strKey);
}

bool CompilationKeys::IsOnDisc(const QString& strKey) const
{
    return !strKey.isEmpty() && m_keys.value(strKey, false);
}

void MarkSourceItems(const std::vector<MARK_ITEM>& items, const CompilationKeys& compilation,
                     MarkMode nMode, ContentKeyCache& keys, const std::atomic_bool& bCancel,
                     const std::function<void(const MARK_ITEM& item)>& fnChanged)
{
    for (const MARK_ITEM& item : items)
    {
        if (bCancel)
            return;
        const bool bFile = item.nType == MEDIA_PHOTO || item.nType == MEDIA_VIDEO;
        bool bMark = item.bMarked;
        if (nMode == MarkMode::Marking)
        {
            if (!bFile && item.nType != MEDIA_FOLDER && item.nType != MEDIA_GROUP)
                continue;
            // Folders carry no content key of their own.
            const QString strKey = bFile ? keys.Get(item.strPath, &bCancel) : QString();
            if (bCancel)
                return;
            bMark = compilation.IsOnDisc(strKey);
        }
        else if (bFile)
        {
            const QString strKey = keys.Peek(item.strPath);
            if (!compilation.Contains(strKey))
                bMark = false;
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
