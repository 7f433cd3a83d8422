#pragma once
// Keeping the compilation's source paths true after a local file or folder was renamed or
// removed (compilation editing calls these).

#include <QString>

#include <functional>

class CFileNode;

// Every entry below pRoot whose source path begins with strOld (ignoring case over strOld's
// length) has that beginning replaced by strNew. Returns the number of entries changed.
int RenameSourcePrefix(CFileNode* pRoot, const QString& strOld, const QString& strNew);

// What the window does for each entry PurgeSourcePrefix takes out.
struct PURGE_HOOKS
{
    // A folder whose source went: it leaves the destination history (it stays while it has
    // children).
    std::function<void(CFileNode* pFolder)> fnForgetFolder;
    // An entry about to be removed: its list record and thumbnail are dropped, the current
    // destination folder moves to its parent when it was this one, the pane is marked for
    // refilling when its parent is shown.
    std::function<void(CFileNode* pEntry)> fnRemoving;
};

// Takes out, below pFolder, every entry not on the disc whose source path begins with strPath
// (ignoring case); folders are searched first, and a matching folder that still has children
// stays. Returns the number of entries removed.
int PurgeSourcePrefix(CFileNode* pFolder, const QString& strPath, const PURGE_HOOKS& hooks);
