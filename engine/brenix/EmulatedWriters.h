#pragma once
// The emulated writers of LUMARCH_EMULATED_WRITERS:
//   "NAME=PATH,profile=0x1A,capacity=4700372992,speed=2048;NAME2=PATH2,..."
// NAME is the writer's drive name (letters, digits, '-', '_', '.'), PATH its image file (made
// absolute against a base folder; it need not exist yet, its folder must), profile the MMC
// profile of a recordable medium (default DVD+RW 0x1A), capacity the medium's size in bytes
// (default: the nominal size of that medium), kept in whole 2048-byte blocks, and speed the
// KiB per second at which the medium's file data is read and written (default: no limit, as
// fast as the image file goes). Numbers are decimal, or hexadecimal after "0x"; a leading zero
// does not make them octal.
//   ",unreadable=FIRST-LAST" (blocks, both included) or ",unreadable=BLOCK", as often as wanted,
// makes those blocks of the medium unreadable: a read that touches one fails as a damaged
// disc's does, whatever the image holds there (see UnreadablePrefix).

#include "BrenixTypes.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace brenix
{

// nCount blocks from nFirst.
struct BlockRange
{
    DWORD nFirst = 0;
    DWORD nCount = 0;
    bool operator==(const BlockRange&) const = default;
};

struct EmulatedWriterSpec
{
    QString strName;
    QString strPath;
    MMC_MEDIUM_TYPE nProfile = MMC_MEDIUM_DVD_PLUS_RW;
    DWORD nCapacityBlocks = 0;
    DWORD nSpeedKiB = 0;                // KiB per second; 0: no limit
    std::vector<BlockRange> unreadable; // in the order given
};

// The environment variable that holds the list.
constexpr const char* kEmulatedWritersVariable = "LUMARCH_EMULATED_WRITERS";

// The smallest capacity accepted: 128 KiB, the system area and the superblock copy.
constexpr DWORD kMinEmulatedCapacityBlocks = 64;

// Parses the list, with relative image paths taken from strBaseFolder. Entries that are
// malformed, name an unknown or read-only profile, repeat a name or a path, are smaller than
// kMinEmulatedCapacityBlocks, or whose image cannot be used are left out, each with a sentence
// for the user in pRefused (when given): "\"ENTRY\": why".
//
// An image can be used when its folder exists and the path is free (a blank disc) or holds a
// disc image: a regular file that can be read and written and is empty (a blank disc) or a
// whole number of 2048-byte blocks. The blocks are the disc's content, whatever they hold: an
// image whose first 32 blocks hold neither zeros nor an ISO 9660 volume descriptor at block 16
// emulates a disc with another program's data, which the engine reports as holding data it
// cannot read and never writes over unless it is erased (see DiscHead.h). Folders, devices,
// pipes, files that cannot be read and written and files of another size are refused.
std::vector<EmulatedWriterSpec> ParseEmulatedWriters(const QString& strSpec,
                                                     const QString& strBaseFolder,
                                                     QStringList* pRefused = nullptr);

// The list as ParseEmulatedWriters reads it back, every field spelled out.
QString FormatEmulatedWriters(const std::vector<EmulatedWriterSpec>& writers);

// The bytes from nByteAddress (of the nBytes asked for) that lie before the first unreadable
// block: nBytes when none of them is unreadable.
ULONGLONG ReadablePrefix(const std::vector<BlockRange>& unreadable, ULONGLONG nByteAddress,
                         ULONGLONG nBytes);

} // namespace brenix
