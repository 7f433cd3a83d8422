#pragma once
// The arithmetic of how many 2048-byte blocks a folder's directory takes on a disc. File system
// types (what the caller passes) select the directory style:
//   0            Joliet: UCS-2 long names
//   1 to 4, > 10 ISO 9660: names in name mode = the type (1 short, 2 alt, 3 long)
//   5 to 10      UDF file identifiers (8-bit names allowed for type 5 only), embedded in the
//                folder's file entry while they fit (176 bytes for 5 and 6, 216 for 7 to 10)
// Sizes are summed in 64 bits and clamped to DWORD, so a huge tree never wraps to a small count.

#include "os/WinTypes.h"

class FolderContents;

namespace disc
{

constexpr DWORD kSectorBytes = 2048;
constexpr DWORD kDirectoryRecordBytes = 34; // the records of "." and ".."
constexpr DWORD kUdfParentEntryBytes = 40;

// Blocks that nBytes occupy: nBytes / 2048, plus 1 for a partial block.
DWORD BlocksForBytes(ULONGLONG nBytes);
// The sum of two counts, clamped at the largest DWORD.
DWORD AddBlocks(DWORD nA, ULONGLONG nB);

// Extra blocks a node costs beyond its data under the type: its file entry for UDF types (5 to
// 10), and a second one for types 9 and 10.
DWORD NodeOverheadBlocks(INT nType);

// The bytes of the folder's ISO 9660 (bJoliet clear; names in nNameMode) or Joliet (bJoliet set;
// long names as UCS-2) directory: the two records of the folder and its parent, then one record
// per child in list order, none straddling a sector; brought up to whole sectors. With nXaMode 2
// every record is padded to even and grows by 14 bytes; every record is padded to even and grows
// by nExtraBytes.
ULONGLONG GetDirectorySize(const FolderContents& folder, bool bJoliet, int nNameMode,
                           int nXaMode = 1, DWORD nExtraBytes = 0);

// The bytes of the folder's UDF file identifiers: the parent entry, then per child 38 + 1 + the
// name's bytes, each brought up to a multiple of 4. Names take one byte per character when
// b8BitNames is set and no character is above 0xFF, else two.
ULONGLONG GetUdfIdentifierSize(const FolderContents& folder, bool b8BitNames);

// The blocks of the folder's own directory data under the type (its children not counted).
DWORD GetDirectoryBlocks(const FolderContents& folder, INT nType);

} // namespace disc
