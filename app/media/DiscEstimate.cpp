/*
 * Computes directory sizes by laying out records as the chosen file system would, without writing
 * anything. GetDirectoryBlocks picks the style from the type and calls either GetDirectorySize,
 * which places padded records sector by sector, or GetUdfIdentifierSize, which adds up
 * identifiers. Byte totals become block counts through BlocksForBytes, whose clamp is in
 * AddBlocks.
 */
#include "DiscEstimate.h"

#include "CFileNode.h"
#include "FolderContents.h"

#include <limits>

namespace disc
{

namespace
{
constexpr ULONGLONG kXaRecordBytes = 14;
constexpr ULONGLONG kUdfEntryBytes = 176;
constexpr ULONGLONG kUdfExtendedEntryBytes = 216;
constexpr ULONGLONG kUdfIdentifierBytes = 38 + 1;

constexpr ULONGLONG Even(ULONGLONG n)
{
    return n + (n & 1);
}

// A record's length after the XA padding and the extra bytes.
ULONGLONG PadRecord(ULONGLONG nLength, int nXaMode, DWORD nExtraBytes)
{
    if (nXaMode == 2)
        nLength = Even(nLength) + kXaRecordBytes;
    return Even(nLength) + nExtraBytes;
}

// Appends a record at nUsed: a record that would run over a sector's end, without ending
// exactly on it, starts the next sector instead.
ULONGLONG PlaceRecord(ULONGLONG nUsed, ULONGLONG nRecord)
{
    // With 2040 bytes used, a record of 34 moves to 2048 and ends at 2082. With 2014 used it ends
    // exactly at 2048 and stays.
    if (nUsed % kSectorBytes + nRecord > kSectorBytes)
        nUsed += kSectorBytes - nUsed % kSectorBytes;
    return nUsed + nRecord;
}

// A Joliet file with a name of 5 characters gives 33 + 10 + 4 = 47, which PadRecord then makes 48.
// Folders go without the extra bytes for files.
ULONGLONG RecordLength(CFileNode& child, bool bJoliet, int nNameMode)
{
    const bool bFile = !child.IsDirectory();
    if (bJoliet)
        return 33 + 2 * static_cast<ULONGLONG>(child.m_strName.size()) + (bFile ? 4 : 0);
    const QString strName = nNameMode == 3 ? child.m_strName : child.GetShortName(nNameMode == 2);
    return 33 + static_cast<ULONGLONG>(strName.toLocal8Bit().size()) +
           (bFile && nNameMode != 3 ? 2 : 0);
}

bool NeedsWideName(const QString& strName)
{
    for (const QChar c : strName)
    {
        if (c.unicode() > 0xFF)
            return true;
    }
    return false;
}
} // namespace

DWORD BlocksForBytes(ULONGLONG nBytes)
{
    // Quotient and remainder are used because adding 2047 first could wrap for a huge nBytes. 2049
    // bytes give 2 blocks.
    return AddBlocks(0, nBytes / kSectorBytes + (nBytes % kSectorBytes != 0 ? 1 : 0));
}

DWORD AddBlocks(DWORD nA, ULONGLONG nB)
{
    constexpr ULONGLONG kMax = std::numeric_limits<DWORD>::max();
    // nB is cut to the DWORD range before the addition, so the 64-bit sum itself cannot wrap.
    const ULONGLONG nSum = nA + (nB > kMax ? kMax : nB);
    return nSum > kMax ? static_cast<DWORD>(kMax) : static_cast<DWORD>(nSum);
}

DWORD NodeOverheadBlocks(INT nType)
{
    DWORD nBlocks = 0;
    if (nType >= 5 && nType <= 10)
        ++nBlocks;
    if (nType >= 9 && nType <= 10)
        ++nBlocks;
    return nBlocks;
}

ULONGLONG GetDirectorySize(const FolderContents& folder, bool bJoliet, int nNameMode, int nXaMode,
                           DWORD nExtraBytes)
{
    const ULONGLONG nOwnRecord = PadRecord(kDirectoryRecordBytes, nXaMode, nExtraBytes);
    ULONGLONG nUsed = PlaceRecord(0, nOwnRecord);
    nUsed = PlaceRecord(nUsed, nOwnRecord);
    POSITION pos = folder.m_children.GetHeadPosition();
    while (pos)
    {
        CFileNode* pChild = folder.m_children.GetNext(pos);
        const ULONGLONG nRecord =
            PadRecord(RecordLength(*pChild, bJoliet, nNameMode), nXaMode, nExtraBytes);
        nUsed = PlaceRecord(nUsed, nRecord);
    }
    // The two leading records are there even without children, so an empty folder still takes 2048
    // bytes.
    return (nUsed + kSectorBytes - 1) / kSectorBytes * kSectorBytes;
}

ULONGLONG GetUdfIdentifierSize(const FolderContents& folder, bool b8BitNames)
{
    ULONGLONG nBytes = kUdfParentEntryBytes;
    POSITION pos = folder.m_children.GetHeadPosition();
    while (pos)
    {
        const QString& strName = folder.m_children.GetNext(pos)->m_strName;
        const ULONGLONG nChars = static_cast<ULONGLONG>(strName.size());
        const ULONGLONG nNameBytes = b8BitNames && !NeedsWideName(strName) ? nChars : 2 * nChars;
        // Adding 3 before the division rounds up to 4: a 6-character name in 8 bits gives 39 + 6 =
        // 45, so 48.
        nBytes += (kUdfIdentifierBytes + nNameBytes + 3) / 4 * 4;
    }
    return nBytes;
}

DWORD GetDirectoryBlocks(const FolderContents& folder, INT nType)
{
    if (nType == 0)
        return BlocksForBytes(GetDirectorySize(folder, true, 0));
    if (nType < 5 || nType > 10)
        return BlocksForBytes(GetDirectorySize(folder, false, nType));
    const ULONGLONG nBytes = GetUdfIdentifierSize(folder, nType == 5);
    // The entry size decides how much room is left: up to 1872 bytes of identifiers fit for types
    // 5 and 6, up to 1832 for 7 to 10.
    const ULONGLONG nEntry = nType <= 6 ? kUdfEntryBytes : kUdfExtendedEntryBytes;
    // Identifiers that fit beside the file entry take no block of their own.
    return nBytes + nEntry > kSectorBytes ? BlocksForBytes(nBytes) : 0;
}

} // namespace disc
