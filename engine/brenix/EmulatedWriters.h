#pragma once
// The emulated writers of LUMARCH_EMULATED_WRITERS:
//   "NAME=PATH,profile=0x1A,capacity=4700372992;NAME2=PATH2,..."
// NAME is the writer's drive name (letters, digits, '-', '_', '.'), PATH its image file (made
// absolute against the working directory; it need not exist yet, its folder must), profile the
// MMC profile of a recordable medium (default DVD+RW 0x1A) and capacity the medium's size in
// bytes (default: the nominal size of that medium), kept in whole 2048-byte blocks.

#include "BrenixTypes.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace brenix
{

struct EmulatedWriterSpec
{
    QString strName;
    QString strPath;
    MMC_MEDIUM_TYPE nProfile = MMC_MEDIUM_DVD_PLUS_RW;
    DWORD nCapacityBlocks = 0;
};

// The smallest capacity accepted: 128 KiB, the system area and the superblock copy.
constexpr DWORD kMinEmulatedCapacityBlocks = 64;

// Parses the list. Entries that are malformed, name an unknown or read-only profile, repeat a
// name or a path, or are smaller than kMinEmulatedCapacityBlocks are left out, each with a
// reason in pRejected (when given).
std::vector<EmulatedWriterSpec> ParseEmulatedWriters(const QString& strSpec,
                                                     QStringList* pRejected = nullptr);

} // namespace brenix
