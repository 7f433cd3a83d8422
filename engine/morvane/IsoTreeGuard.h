#pragma once
// A session's directory trees walked straight from the disc's blocks before libisofs is given
// them. libisofs follows directories and Rock Ridge continuation areas wherever they point: a
// damaged or hostile disc whose directory leads back into itself, or whose continuation entry
// does, makes it recurse or loop without end.

#include "os/WinTypes.h"

#include <atomic>
#include <functional>

namespace morvane
{

enum class IsoTreeVerdict
{
    Sound,     // nothing leads back: libisofs may load the tree
    Looped,    // a loop, or more than a disc can hold: the tree must not be loaded
    Cancelled, // pCancel was set
};

// Reads nCount blocks from block nBlock into pOut (nCount * 2048 bytes); false when the medium
// cannot deliver them.
using IsoBlockReader = std::function<bool(DWORD nBlock, DWORD nCount, char* pOut)>;

// Deeper trees are taken as loops (libisofs recurses once per level).
constexpr int kIsoMaxDepth = 512;

// Walks every tree (ISO 9660 with Rock Ridge, Joliet) of the session whose volume descriptors
// lie from block nSessionStart + 16 on. Looped: a directory with blocks already walked, a
// continuation area already followed, a tree deeper than kIsoMaxDepth, or more directory
// records or continuation bytes than nMediumBlocks can hold. What cannot be read or lies past
// the medium is left to libisofs, which fails there without looping. pCancel (may be null) is
// looked at between blocks.
IsoTreeVerdict CheckIsoTree(const IsoBlockReader& read, DWORD nSessionStart, DWORD nMediumBlocks,
                            const std::atomic_bool* pCancel);

} // namespace morvane
