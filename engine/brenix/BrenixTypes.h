#pragma once
// Records and codes of the burn engine interface. Layouts are fixed: the byte-packed records keep
// the offsets the callers read, checked by the static_asserts below.

#include "os/WinTypes.h"

#include <QString>

#include <cstddef>
#include <vector>

namespace brenix
{

// A writer: an index into the engine's device table. A burn group: the program uses group 0.
using BX_DEVICE_TYPE = std::int32_t;
using GROUP_TYPE = std::int32_t;

// Result codes of every engine operation.
constexpr int BX_OK = 0;
constexpr int BX_ABORTED = 0x61;     // aborted by the user
constexpr int BX_NOT_READY = 0x1002; // drive not yet ready
constexpr int BX_NO_MEDIUM = 0x1015; // no medium in the drive

// Failures of the engine's own (every other non-zero code is a failure too).
constexpr int BX_ERR_NOT_INITIALIZED = 0x1001; // Init has not run, or Deinit has
constexpr int BX_ERR_INVALID_DEVICE = 0x1004;  // no such device, burn group or writer
constexpr int BX_ERR_DEVICE_IN_USE = 0x1005;   // another program holds the drive
constexpr int BX_ERR_BUSY = 0x1006;            // a burn or an erase runs on the drive
constexpr int BX_ERR_MEDIUM = 0x1008;          // the medium cannot be read or used
constexpr int BX_ERR_NOT_ERASABLE = 0x1009;    // a write-once medium
constexpr int BX_ERR_LOCKED = 0x100A;          // the tray is locked (LockUnit)
constexpr int BX_ERR_NO_SPACE = 0x100B;        // the session does not fit; nothing was written
constexpr int BX_ERR_WRITE = 0x100C;           // writing failed; earlier sessions stay readable
constexpr int BX_ERR_READ = 0x100D;            // reading the medium failed
constexpr int BX_ERR_SOURCE = 0x100E;          // a source file is missing or unreadable
constexpr int BX_ERR_NAME = 0x100F;            // a name cannot be recorded
constexpr int BX_ERR_INVALID_ARGUMENT = 0x1010;
constexpr int BX_ERR_SEQUENCE = 0x1011;  // e.g. BurnProcess without a successful Init
constexpr int BX_ERR_LIBRARY = 0x1012;   // libburn / libisofs / libisoburn refused
constexpr int BX_ERR_ABORTED = 0x1013;   // stopped by AbortBurn after an error
constexpr int BX_ERR_DISC_FULL = 0x1014; // a write-once medium with no room left
constexpr int BX_ERR_DISC_DAMAGED =
    0x1016; // the disc's file system is damaged: read, never written

// Init flags: the program passes BX_INIT_DEFAULT. BX_INIT_EMULATED_ONLY leaves real drives
// alone (no bus scan), for tests and for machines where scanning is unwanted.
constexpr DWORD BX_INIT_DEFAULT = 0x80;
constexpr DWORD BX_INIT_EMULATED_ONLY = 0x100;

// MMC profile numbers, plus two class codes of the engine's own.
using MMC_MEDIUM_TYPE = std::uint32_t;
constexpr MMC_MEDIUM_TYPE MMC_MEDIUM_NONE = 0x00;
constexpr MMC_MEDIUM_TYPE MMC_MEDIUM_CD_ROM = 0x08;
constexpr MMC_MEDIUM_TYPE MMC_MEDIUM_CD_R = 0x09;
constexpr MMC_MEDIUM_TYPE MMC_MEDIUM_CD_RW = 0x0A;
constexpr MMC_MEDIUM_TYPE MMC_MEDIUM_DVD_ROM = 0x10;
constexpr MMC_MEDIUM_TYPE MMC_MEDIUM_DVD_R = 0x11;
constexpr MMC_MEDIUM_TYPE MMC_MEDIUM_DVD_RAM = 0x12;
constexpr MMC_MEDIUM_TYPE MMC_MEDIUM_DVD_RW_RO = 0x13; // restricted overwrite
constexpr MMC_MEDIUM_TYPE MMC_MEDIUM_DVD_RW = 0x14;    // sequential
constexpr MMC_MEDIUM_TYPE MMC_MEDIUM_DVD_R_DL = 0x15;
constexpr MMC_MEDIUM_TYPE MMC_MEDIUM_DVD_R_DL_LJ = 0x16;
constexpr MMC_MEDIUM_TYPE MMC_MEDIUM_DVD_PLUS_RW = 0x1A;
constexpr MMC_MEDIUM_TYPE MMC_MEDIUM_DVD_PLUS_R = 0x1B;
constexpr MMC_MEDIUM_TYPE MMC_MEDIUM_DVD_PLUS_RW_DL = 0x2A;
constexpr MMC_MEDIUM_TYPE MMC_MEDIUM_DVD_PLUS_R_DL = 0x2B;
constexpr MMC_MEDIUM_TYPE MMC_MEDIUM_BD_ROM = 0x40;
constexpr MMC_MEDIUM_TYPE MMC_MEDIUM_BD_R_SRM = 0x41;
constexpr MMC_MEDIUM_TYPE MMC_MEDIUM_BD_R_RRM = 0x42;
constexpr MMC_MEDIUM_TYPE MMC_MEDIUM_BD_RE = 0x43;
constexpr MMC_MEDIUM_TYPE MMC_MEDIUM_HD_DVD_R = 0x51;
constexpr MMC_MEDIUM_TYPE MMC_MEDIUM_HD_DVD_RAM = 0x52;
constexpr MMC_MEDIUM_TYPE MMC_MEDIUM_HD_DVD_RW = 0x5A;
constexpr MMC_MEDIUM_TYPE MMC_MEDIUM_DVD_CLASS = 0x10010;
constexpr MMC_MEDIUM_TYPE MMC_MEDIUM_REWRITABLE = 0x10043;

// Erase types: the program uses the fast blank only.
using ZEL_ERASE_TYPE = std::int32_t;
constexpr ZEL_ERASE_TYPE ZEL_ERASE_FAST = 1;

// Disc class of DISC_FULL_INFO.
constexpr DWORD DISC_CLASS_CD = 1;
constexpr DWORD DISC_CLASS_DVD = 10;
constexpr DWORD DISC_CLASS_OTHER = 20;

// What the drive says about itself. Text 1 names the drive, text 4 (the firmware revision) is
// shown in parentheses after it when not empty.
struct DRIVE_CAPS
{
    QString strName; // vendor and product, as shown
    QString strVendor;
    QString strProduct;
    QString strRevision;
    QString strDevice;      // device node or image path
    WORD wDriveLetter = 0;  // first character of the drive's name
    DWORD dwReadSpeed = 0;  // kB/s
    DWORD dwWriteSpeed = 0; // kB/s
    DWORD dwBufferSize = 0; // bytes
};

struct TRACK_INFO
{
    DWORD dwNumber = 0;
    DWORD dwSession = 0;
    DWORD dwStart = 0; // first block
    DWORD dwBlocks = 0;
};

struct SESSION_INFO
{
    DWORD dwNumber = 0;
    DWORD dwStart = 0;
    DWORD dwBlocks = 0;
};

#pragma pack(push, 1)
// The fixed, byte-packed part of DISC_FULL_INFO.
struct DISC_FULL_INFO_FIXED
{
    DWORD dwStructSize = 0;           // 0
    MMC_MEDIUM_TYPE dwMediumType = 0; // 4
    BYTE byReserved8 = 0;             // 8
    DWORD dwDiscClass = 0;            // 9: DISC_CLASS_*
    DWORD dwSessionCount = 0;         // 13
    DWORD dwTrackCount = 0;           // 17
    DWORD dwCapacity = 0;             // 21: blocks
    DWORD dwRecordedBlocks = 0;       // 25: 0 when nothing is recorded
    DWORD dwFreeBlocks = 0;           // 29
    DWORD dwNextWritable = 0;         // 33
    DWORD dwLastSessionStart = 0;     // 37
    DWORD dwLastSessionBlocks = 0;    // 41
    DWORD dwReserved45[3] = {};       // 45
    WORD wReserved57 = 0;             // 57
    BYTE byDiscStatus = 0;            // 59: bits 0-1: 0 blank, 1 appendable, 2 complete, 3 other
    BYTE bySessionState = 0;          // 60: state of the last session
    BYTE byErasable = 0;              // 61: 1 when the medium can be blanked
    WORD wReserved62 = 0;             // 62
};
#pragma pack(pop)
static_assert(sizeof(DISC_FULL_INFO_FIXED) == 64);
static_assert(offsetof(DISC_FULL_INFO_FIXED, dwMediumType) == 4);
static_assert(offsetof(DISC_FULL_INFO_FIXED, dwDiscClass) == 9);
static_assert(offsetof(DISC_FULL_INFO_FIXED, dwRecordedBlocks) == 25);
static_assert(offsetof(DISC_FULL_INFO_FIXED, dwFreeBlocks) == 29);
static_assert(offsetof(DISC_FULL_INFO_FIXED, byDiscStatus) == 59);

// The disc as a whole: the packed figures first (at offset 0), then the two lists it owns.
struct DISC_FULL_INFO : DISC_FULL_INFO_FIXED
{
    std::vector<TRACK_INFO> tracks;
    std::vector<SESSION_INFO> sessions;
};

// The reply of MMC READ DISC INFORMATION (34 bytes); byte 2 bits 0-1 are the disc status.
struct MMC_DISC_INFO
{
    BYTE byData[34] = {};
    BYTE DiscStatus() const { return byData[2] & 0x03; }
};
static_assert(sizeof(MMC_DISC_INFO) == 34);

// The disc status of DISC_FULL_INFO::byDiscStatus and MMC_DISC_INFO::DiscStatus (bits 0-1).
constexpr BYTE BX_DISC_STATUS_BLANK = 0;
constexpr BYTE BX_DISC_STATUS_APPENDABLE = 1;
constexpr BYTE BX_DISC_STATUS_COMPLETE = 2;
constexpr BYTE BX_DISC_STATUS_OTHER = 3; // unsuitable, or another program's data

// Erase callbacks: called on an engine thread with the context and a result code.
using ERASE_CALLBACK = void (*)(void* pContext, int nResult);

// Five fields: on 32-bit builds each is 32 bits at 0, 4, 8, 12, 16; here the two callbacks and
// the context are pointers.
struct ERASE_INFO
{
    ERASE_CALLBACK pfnStarted = nullptr;
    ERASE_CALLBACK pfnFinished = nullptr;
    void* pContext = nullptr;
    DWORD dwFlags = 0;   // in: 2 for DVD+RW and DVD+RW DL; out: bit 0 = check for a blank disc
    DWORD dwSeconds = 0; // out: estimated duration
};
static_assert(offsetof(ERASE_INFO, pfnFinished) == sizeof(void*));
static_assert(offsetof(ERASE_INFO, pContext) == 2 * sizeof(void*));
static_assert(offsetof(ERASE_INFO, dwFlags) == 3 * sizeof(void*));
static_assert(offsetof(ERASE_INFO, dwSeconds) == 3 * sizeof(void*) + 4);
constexpr DWORD ERASE_FLAG_PLUS_RW = 2;
constexpr DWORD ERASE_FLAG_CHECK_BLANK = 1;

// Passed by value to the status callback.
struct STATUS_CALLBACK_PARAM
{
    DWORD dwStructSize = sizeof(STATUS_CALLBACK_PARAM); // 0
    BX_DEVICE_TYPE nDevice = 0;                         // 4
    DWORD dwStatus = 0;                                 // 8
    DWORD dwDone = 0;                                   // 12
    DWORD dwTotal = 0;                                  // 16
    DWORD dwReserved = 0;                               // 20
};
static_assert(offsetof(STATUS_CALLBACK_PARAM, dwStatus) == 8);
static_assert(offsetof(STATUS_CALLBACK_PARAM, dwDone) == 12);
static_assert(offsetof(STATUS_CALLBACK_PARAM, dwTotal) == 16);

// Status codes the program tells apart; every other code carries progress as done of total.
constexpr DWORD BX_STATUS_CLOSING = 10;  // closing the track or session
constexpr DWORD BX_STATUS_PROGRESS = 12; // writing: done of total sectors
constexpr DWORD BX_STATUS_WRITING = 13;  // writing started; cancelling is allowed
constexpr DWORD BX_STATUS_FINISHED = 14;
constexpr DWORD BX_STATUS_PHASE = 22; // a phase without progress

struct ERROR_CALLBACK_PARAM
{
    DWORD dwStructSize = sizeof(ERROR_CALLBACK_PARAM);
    BX_DEVICE_TYPE nDevice = 0;
    int nError = 0;
    QString strText;
};

// Status callback: the result BX_ABORTED asks the engine to stop. Error callback: returns 0; the
// report carries the error, so nothing needs to ask the engine for it afterwards. pContext is
// the caller's, passed through unchanged.
using STATUS_CALLBACK = int (*)(void* pContext, STATUS_CALLBACK_PARAM param);
using ERROR_CALLBACK = int (*)(void* pContext, const ERROR_CALLBACK_PARAM& param);

// A medium arrived in (bArrival) or left a writer; called on the engine's event thread.
using MEDIA_EVENT_CALLBACK = void (*)(void* pContext, BX_DEVICE_TYPE dev, bool bArrival);

} // namespace brenix
