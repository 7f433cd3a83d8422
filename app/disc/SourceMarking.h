#pragma once
// The marking worker's run over the source pane: which items hold content already burned to the
// disc in the writer (flag 4 of their list entries, the badge). The window hands a snapshot of
// its items and of the compilation's keys, and applies the changes it is told of (to the entry
// that still has that path).

#include "media/SizeFirstMatcher.h"
#include "os/WinTypes.h"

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

// The contents of a compilation's entries and which of them are on the disc, matched by size
// first (SizeFirstMatcher). Taken on the window thread, which owns the tree and frees its nodes on
// Remove: the worker reads this copy and never a node. A new entry without a key is keyed from its
// source file when a file of its size is asked about.
class CompilationKeys
{
public:
    CompilationKeys() = default;
    // The contents of every entry below pRoot (nothing for null).
    explicit CompilationKeys(CFileNode* pRoot);

    // Some entry has the content of strKey, nSize bytes; an empty key names no content.
    bool Contains(const QString& strKey, ULONGLONG nSize,
                  const SizeFirstMatcher::KeyOf& fnKeyOf) const;
    // Some entry on the disc has the content of the local file strPath, nSize bytes. The file's
    // key is made only when some entry on the disc has its size; *pKey (may be null) receives it.
    bool IsOnDisc(const QString& strPath, ULONGLONG nSize, const SizeFirstMatcher::KeyOf& fnKeyOf,
                  QString* pKey = nullptr) const;
    // Some entry on the disc has content of nSize bytes.
    bool HasSizeOnDisc(ULONGLONG nSize) const { return m_onDisc.HasSize(nSize); }

private:
    // Matching keys the contents without one: the copy's own state, not the tree's.
    mutable SizeFirstMatcher m_all;
    mutable SizeFirstMatcher m_onDisc;
};

enum class MarkMode
{
    Clearing = 0,
    Marking = 1,
};

// Marking: photos, videos and folders (types 1, 2, 4, 6) are marked exactly when some entry of
// the compilation (keys) with the item's content is on the disc; the key of a file is computed on
// first use (keys), and only when some entry on the disc has its size. Clearing: photos and videos
// lose the mark when no entry has their content (their keys known before only; an entry of the
// same size without a key is keyed); types 4, 5 and 6 always lose it. fnChanged is called for each
// item whose mark changes, with bMarked the new mark. Stops early when bCancel becomes true.
void MarkSourceItems(const std::vector<MARK_ITEM>& items, const CompilationKeys& compilation,
                     MarkMode nMode, ContentKeyCache& keys, const std::atomic_bool& bCancel,
                     const std::function<void(const MARK_ITEM& item)>& fnChanged);
