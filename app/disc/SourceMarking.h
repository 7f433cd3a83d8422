#pragma once
// The marking worker's run over the source pane: which items hold content already burned to the
// disc in the writer (flag 4 of their list entries, the badge). The window hands a snapshot of
// its items and of the compilation's keys, and applies the changes it is told of (to the entry
// that still has that path).

#include "os/WinTypes.h"

#include <QHash>
#include <QString>

#include <atomic>
#include <functional>
#include <vector>

class CFileNode;
class ContentKeyCache;

struct MARK_ITEM
{
    int nIndex = -1;
    QString strPath;
    INT nType = 0;        // media item type 1 to 6
    bool bMarked = false; // flag 4 as the entry has it now
};

// The content keys of a compilation's entries and whether some entry with each is on the disc.
// Taken on the window thread, which owns the tree and frees its nodes on Remove: the worker
// reads this copy and never a node.
class CompilationKeys
{
public:
    CompilationKeys() = default;
    // The keys of every entry below pRoot (nothing for null).
    explicit CompilationKeys(CFileNode* pRoot);

    // Some entry has the key; an empty key names no content.
    bool Contains(const QString& strKey) const;
    // Some entry with the key is on the disc.
    bool IsOnDisc(const QString& strKey) const;

private:
    QHash<QString, bool> m_keys; // key: some entry with it is on the disc
};

enum class MarkMode
{
    Clearing = 0,
    Marking = 1,
};

// Marking: photos, videos and folders (types 1, 2, 4, 6) are marked exactly when some entry of
// the compilation (keys) with the item's content key is on the disc; the key of a file is computed
// on first use (keys). Clearing: photos and videos lose the mark when no entry has their key (known
// keys only, nothing is computed); types 4, 5 and 6 always lose it. fnChanged is called for each
// item whose mark changes, with bMarked the new mark. Stops early when bCancel becomes true.
void MarkSourceItems(const std::vector<MARK_ITEM>& items, const CompilationKeys& compilation,
                     MarkMode nMode, ContentKeyCache& keys, const std::atomic_bool& bCancel,
                     const std::function<void(const MARK_ITEM& item)>& fnChanged);
