#pragma once
// What the main window and the disc library ask of a compilation tree: whether it holds content
// the next burn adds, the name of a new album, the album node itself, the compilation's size in
// sectors and the re-marking of folders whose new content went away. Plain logic on CFileNode.

#include "os/WinTypes.h"

#include <QString>

#include <memory>

class CFileNode;

// Sectors every compilation costs beyond its entries (the file system's own structures).
constexpr DWORD kCompilationOverhead = 544;
// Sectors of a disc whose capacity is unknown or reads as 0: a 4.7 GB disc.
constexpr DWORD kDefaultDiscCapacity = 2295104;
// Candidates tried after the base name of a new album: base1 ... base998.
constexpr int kMaxAlbumNumber = 998;

// Some node below pFolder is not on the disc yet. False for null or a non-folder.
bool HasNewEntries(CFileNode* pFolder);

// The first of strBase, strBase1, ... strBase998 that no folder child of pFolder has (compared
// without regard to case); strBase itself when every one is taken.
QString NewAlbumName(CFileNode* pFolder, const QString& strBase);

// A new album folder for pParent (not yet inserted): read-only directory, all three times
// ftNow, size 72, named strName with a short name unique among pParent's children.
std::unique_ptr<CFileNode> MakeAlbumNode(CFileNode* pParent, const QString& strName,
                                         const FILETIME& ftNow);

// Inserts pNode into pFolder in name order (kind 1, name mode 3). False, leaving pNode with the
// caller, when a child already has its name.
bool InsertCompilationNode(CFileNode* pFolder, std::unique_ptr<CFileNode>& pNode);

// The compilation's size in sectors: the blocks every entry below pRoot that is not on the disc
// takes under file system type nType, plus the overhead, plus what the disc already uses.
DWORD CompilationSize(CFileNode* pRoot, INT nType, DWORD nUsedOnDisc);

// After new entries were removed: from pFolder up through its parents while a folder's source
// path starts with strDrivePrefix (ignoring case), a folder whose remaining children are all on
// the disc is marked on the disc again; a folder without children is passed over. Nothing
// happens with an empty prefix (no writer).
void RemarkFoldersOnDisc(CFileNode* pFolder, const QString& strDrivePrefix);
