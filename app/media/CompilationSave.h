#pragma once
// The compilation kept between runs: its tree is written in the node tree's archive format,
// atomically, whenever its new entries change, so that after a crash or a forced end the next
// start can offer them back. The file ends with a digest of its bytes: a file that cannot be
// read or whose digest does not hold is set aside, never trusted. Files of the earlier layout,
// without the digest, still load.

#include <QString>

#include <memory>

class CFileNode;

enum class CompilationLoad
{
    NONE,     // no saved compilation
    RESTORED, // *ppRoot holds the saved entries that were not on the disc
    DAMAGED,  // the file could not be read; it was renamed to strPath + ".damaged"
};

// Writes pRoot's tree to strPath through a temporary file renamed over it (mode 0600). False
// when the file cannot be written; the earlier save then stays.
bool SaveCompilation(CFileNode* pRoot, const QString& strPath);

// Reads the tree saved at strPath. Entries that were already on the disc are dropped (the disc
// brings them back when it is read), and so are folders left empty by that. First removes the
// temporary files of saves that were cut off (a kill during the save): called once at start,
// on the thread that saves, so that no save of this run is under way.
CompilationLoad LoadCompilation(const QString& strPath, std::unique_ptr<CFileNode>* ppRoot);

// Removes the saved compilation (after a confirmed exit or a burn).
void ClearCompilationSave(const QString& strPath);
