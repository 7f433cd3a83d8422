#pragma once
// Records and codes of the disc file system library.

#include "brenix/BrenixTypes.h"

#include <QString>

namespace morvane
{

using ZEL_FILE_SYSTEM_TYPE = std::int32_t;
// The one format the library writes (ISO 9660 level 3, Rock Ridge, Joliet), and what it reports
// for every disc it can read.
constexpr ZEL_FILE_SYSTEM_TYPE ZEL_FS_ISO_JOLIET_RR = 5;

using ZEL_WRITE_METHODS = std::int32_t;
constexpr ZEL_WRITE_METHODS ZEL_WRITE_DEFAULT = 1;
constexpr ZEL_WRITE_METHODS ZEL_WRITE_DL_SEQUENTIAL = 4;
constexpr ZEL_WRITE_METHODS ZEL_WRITE_DL_LAYER_JUMP = 8;

using ZEL_TOC_TYPE = std::int32_t;
constexpr ZEL_TOC_TYPE ZEL_TOC_CD = 1;
constexpr ZEL_TOC_TYPE ZEL_TOC_DVD = 10;
constexpr ZEL_TOC_TYPE ZEL_TOC_OTHER = 20;

constexpr int kVolumeNameMax = 32;

// What reading a disc's tree found besides the tree (PHOTO_MANAGER::ExpolerDisc).
struct DISC_READ_INFO
{
    // The file system failed its own checks or reaches beyond what the medium holds. Its tree is
    // read as far as it goes and its files can be read and compared (each against its own
    // recorded MD5), but nothing is ever written to the disc.
    bool bDamaged = false;
    // Files without a recorded MD5 (written by other programs): their nodes carry no origin key
    // until PHOTO_MANAGER::ComputeMissingKeys reads them.
    int nFilesWithoutKey = 0;
};

// Progress of reading files for their keys: bytes read of all bytes to read. Called on the
// reading thread; returning BX_ABORTED stops the reading.
using KEY_PROGRESS_CALLBACK = int (*)(void* pContext, ULONGLONG nDone, ULONGLONG nTotal);

// 1536 bytes, zero-filled: two 33-character wide texts, the first empty, the second the disc name.
struct CD_VOLUME_INFO
{
    char16_t szReserved[33] = {};
    char16_t szVolumeName[33] = {};
    BYTE byReserved[1536 - 2 * 33 * sizeof(char16_t)] = {};
};
static_assert(sizeof(CD_VOLUME_INFO) == 1536);
static_assert(offsetof(CD_VOLUME_INFO, szVolumeName) == 66);

// The volume record for a disc name, limited to 32 UTF-16 units without splitting a
// surrogate pair.
CD_VOLUME_INFO MakeVolumeInfo(const QString& strName);
// The disc name held by a volume record.
QString GetVolumeName(const CD_VOLUME_INFO& info);

} // namespace morvane
