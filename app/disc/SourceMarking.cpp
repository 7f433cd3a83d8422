/*
 * Decides each item's new mark from the content keys in the compilation and reports the
 * differences through the callback, leaving the snapshot untouched. Marking may compute keys and
 * asks for an entry on the disc; clearing uses keys already known and asks for an entry of any
 * kind.
 */
#include "SourceMarking.h"

#include "media/CFileNode.h"
#include "media/ContentKeyCache.h"
#include "media/MediaItem.h"

bool IsKeyOnDisc(CFileNode* pRoot, const QString& strKey)
{
    if (!pRoot || strKey.isEmpty())
        return false;
    for (CFileNode* pNode : pRoot->FindAllByOriginKey(strKey))
    {
        if (pNode->IsOnDisc())
            return true;
    }
    return false;
}

void MarkSourceItems(const std::vector<MARK_ITEM>& items, CFileNode* pCompilation, MarkMode nMode,
                     ContentKeyCache& keys, const std::atomic_bool& bCancel,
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
            // The key lookup takes the same cancel flag, so once it is set the key is not used to
            // decide a mark.
            if (bCancel)
                return;
            // Folders and groups arrive with an empty key, which is never found, so a mark they
            // had is taken off.
            bMark = IsKeyOnDisc(pCompilation, strKey);
        }
        else if (bFile)
        {
            const QString strKey = keys.Peek(item.strPath);
            // Being in the compilation is enough to keep a mark here, but this branch never sets a
            // new one.
            if (strKey.isEmpty() || !pCompilation ||
                pCompilation->FindAllByOriginKey(strKey).empty())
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
