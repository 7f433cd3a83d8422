#pragma once
/*
 * Passvane: ASPI-style SCSI commands for optical drives over Linux SG_IO.
 *
 * A disc-writing engine loads libpassvane.so (usually with dlopen) and sends its SCSI
 * commands through the six ZEL_ functions below, using the request blocks of ASPI for Win32.
 * Every request is carried out synchronously: when a call returns, the request is finished.
 *
 * Drives and host adapter numbers
 *   Loading the library finds the optical drives (/sys/class/block/srN, or, when sysfs lists
 *   none, by probing /dev/sr0 ... /dev/sr22 with INQUIRY). A drive is addressed by its drive
 *   letter, which serves as its ASPI host adapter number: /dev/sr0 is 'D' (0x44), /dev/sr1 is
 *   'E', and so on up to /dev/sr22 = 'Z'. Drives beyond sr22 get the number 0. The target id
 *   and LUN fields of a request are never consulted.
 *
 * Threads
 *   No locks are taken. Requests run on the caller's thread. Do not run two requests for the
 *   same drive at once, and do not call ZEL_GetASPI32SupportInfo while any request runs.
 *
 * Ownership
 *   Request blocks, data buffers and event descriptors belong to the caller. Passvane keeps no
 *   pointer to them after a call returns.
 *
 * Block layout
 *   The blocks are byte-packed and little-endian. The fields that hold pointers (the data
 *   buffer and the completion word) take the width of a pointer, so the offsets differ between
 *   32-bit and 64-bit builds:
 *
 *     SRB_ExecSCSICmd        32-bit   64-bit
 *       SRB_BufLen              12       12
 *       SRB_BufPointer          16       16  (8 bytes wide)
 *       SRB_SenseLen            20       24
 *       SRB_CDBLen              21       25
 *       SRB_HaStat              22       26
 *       SRB_TargStat            23       27
 *       SRB_PostProc            24       28  (8 bytes wide)
 *       SRB_Rsvd2               28       36
 *       CDBByte                 48       56
 *       SenseArea               64       72
 *       size                    80       88
 *
 *   The header (offsets 0 to 7) and SRB_HAInquiry (60 bytes) are the same in both.
 *
 * Completion
 *   SRB_PostProc of an execute request is either null (no notification), a completion routine
 *   (flag SRB_POSTING) or, with flag SRB_EVENT_NOTIFY, an event: the number of an eventfd or of
 *   the write end of a pipe, cast to a pointer ((void*)(intptr_t)fd; descriptor 0 cannot be
 *   used because it reads as null). Passvane sets the event by writing the 8-byte value 1: an
 *   eventfd counter grows by one, a pipe receives 8 bytes. The pipe must have room for them.
 *   SRB_EVENT_NOTIFY wins when both flags are set.
 */

#include <stdint.h>

#ifdef __cplusplus
#define ZEL_EXTERN_C extern "C"
#else
#define ZEL_EXTERN_C
#endif
#if defined(PASSVANE_BUILD)
#define ZEL_API ZEL_EXTERN_C __attribute__((visibility("default")))
#else
#define ZEL_API ZEL_EXTERN_C
#endif

/* Command codes (SRB_Cmd). */
#define SC_HA_INQUIRY 0x00
#define SC_EXEC_SCSI_CMD 0x02

/* Status codes (SRB_Status and the return values). */
#define SS_PENDING 0x00       /* never returned: every request is finished on return */
#define SS_COMP 0x01          /* completed without sense data */
#define SS_ERR 0x04           /* the drive returned sense data, or the transfer failed */
#define SS_INVALID_CMD 0x80   /* command code other than SC_HA_INQUIRY and SC_EXEC_SCSI_CMD */
#define SS_NO_DEVICE 0x82     /* no drive has this host adapter number */
#define SS_INVALID_SRB 0xE0   /* null request, or a CDB longer than 16 bytes */
#define SS_ASPI_IS_BUSY 0xE5  /* the drive's device node could not be opened */
#define SS_BUFFER_TO_BIG 0xE6 /* buffered transfer longer than 65,536 bytes */

/* Request flags (SRB_Flags); other bits are ignored. */
#define SRB_POSTING 0x01      /* SRB_PostProc is a completion routine: call it */
#define SRB_DIR_IN 0x08       /* data from the drive */
#define SRB_DIR_OUT 0x10      /* data to the drive */
#define SRB_EVENT_NOTIFY 0x40 /* SRB_PostProc holds an event descriptor: set it */

/* Sense area of the declared execute block; SRB_SenseLen may ask for up to ZEL_MAX_SENSE_LEN
   bytes when the caller's block is that much longer. */
#define SENSE_LEN 14
#define ZEL_MAX_SENSE_LEN 32

#define ZEL_MAX_CDB_LEN 16

#pragma pack(push, 1)

/* The common header of every request. */
typedef struct SRB_Header
{
    uint8_t SRB_Cmd;    /* command code */
    uint8_t SRB_Status; /* written by Passvane */
    uint8_t SRB_HaId;   /* host adapter number: the drive letter */
    uint8_t SRB_Flags;  /* SRB_* flags */
    uint32_t SRB_Hdr_Rsvd;
} SRB_Header;

/* SC_HA_INQUIRY. Passvane writes SRB_Status and the first eight bytes of HA_Identifier
   ("ZELASPI" and a zero byte); every other byte keeps what the caller put there. */
typedef struct SRB_HAInquiry
{
    uint8_t SRB_Cmd;
    uint8_t SRB_Status;
    uint8_t SRB_HaId;
    uint8_t SRB_Flags;
    uint32_t SRB_Hdr_Rsvd;
    uint8_t HA_Count;
    uint8_t HA_SCSI_ID;
    uint8_t HA_ManagerId[16];
    uint8_t HA_Identifier[16];
    uint8_t HA_Unique[16];
    uint16_t HA_Rsvd1;
} SRB_HAInquiry;

/* SC_EXEC_SCSI_CMD. */
typedef struct SRB_ExecSCSICmd
{
    uint8_t SRB_Cmd;
    uint8_t SRB_Status;
    uint8_t SRB_HaId;
    uint8_t SRB_Flags;
    uint32_t SRB_Hdr_Rsvd;
    uint8_t SRB_Target; /* ignored */
    uint8_t SRB_Lun;    /* ignored */
    uint16_t SRB_Rsvd1;
    uint32_t SRB_BufLen;     /* data length in bytes */
    uint8_t* SRB_BufPointer; /* data read into or written from here */
    uint8_t SRB_SenseLen;    /* sense bytes to copy back, at most ZEL_MAX_SENSE_LEN */
    uint8_t SRB_CDBLen;      /* 1 to ZEL_MAX_CDB_LEN */
    uint8_t SRB_HaStat;      /* not written */
    uint8_t SRB_TargStat;    /* not written */
    void* SRB_PostProc;      /* completion routine, event descriptor or null; see above */
    uint8_t SRB_Rsvd2[20];
    uint8_t CDBByte[ZEL_MAX_CDB_LEN];
    uint8_t SenseArea[SENSE_LEN + 2];
} SRB_ExecSCSICmd;

#pragma pack(pop)

#ifdef __cplusplus
#define ZEL_STATIC_ASSERT(cond, text) static_assert(cond, text)
#else
#define ZEL_STATIC_ASSERT(cond, text) _Static_assert(cond, text)
#endif

#define ZEL_OFFSET_OF(type, field) __builtin_offsetof(type, field)

ZEL_STATIC_ASSERT(sizeof(SRB_Header) == 8, "request header is 8 bytes");
ZEL_STATIC_ASSERT(sizeof(SRB_HAInquiry) == 60, "host adapter inquiry is 60 bytes");
ZEL_STATIC_ASSERT(ZEL_OFFSET_OF(SRB_HAInquiry, HA_Identifier) == 26, "adapter identifier at 26");
ZEL_STATIC_ASSERT(ZEL_OFFSET_OF(SRB_ExecSCSICmd, SRB_BufLen) == 12, "data length at 12");
ZEL_STATIC_ASSERT(ZEL_OFFSET_OF(SRB_ExecSCSICmd, SRB_BufPointer) == 16, "data pointer at 16");
#if UINTPTR_MAX == 0xFFFFFFFFu
ZEL_STATIC_ASSERT(ZEL_OFFSET_OF(SRB_ExecSCSICmd, SRB_SenseLen) == 20, "sense length at 20");
ZEL_STATIC_ASSERT(ZEL_OFFSET_OF(SRB_ExecSCSICmd, SRB_CDBLen) == 21, "CDB length at 21");
ZEL_STATIC_ASSERT(ZEL_OFFSET_OF(SRB_ExecSCSICmd, SRB_HaStat) == 22, "adapter status at 22");
ZEL_STATIC_ASSERT(ZEL_OFFSET_OF(SRB_ExecSCSICmd, SRB_TargStat) == 23, "target status at 23");
ZEL_STATIC_ASSERT(ZEL_OFFSET_OF(SRB_ExecSCSICmd, SRB_PostProc) == 24, "completion word at 24");
ZEL_STATIC_ASSERT(ZEL_OFFSET_OF(SRB_ExecSCSICmd, SRB_Rsvd2) == 28, "reserved area at 28");
ZEL_STATIC_ASSERT(ZEL_OFFSET_OF(SRB_ExecSCSICmd, CDBByte) == 48, "CDB at 48");
ZEL_STATIC_ASSERT(ZEL_OFFSET_OF(SRB_ExecSCSICmd, SenseArea) == 64, "sense area at 64");
ZEL_STATIC_ASSERT(sizeof(SRB_ExecSCSICmd) == 80, "execute block is 80 bytes");
#elif UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
ZEL_STATIC_ASSERT(ZEL_OFFSET_OF(SRB_ExecSCSICmd, SRB_SenseLen) == 24, "sense length at 24");
ZEL_STATIC_ASSERT(ZEL_OFFSET_OF(SRB_ExecSCSICmd, SRB_PostProc) == 28, "completion word at 28");
ZEL_STATIC_ASSERT(ZEL_OFFSET_OF(SRB_ExecSCSICmd, CDBByte) == 56, "CDB at 56");
ZEL_STATIC_ASSERT(ZEL_OFFSET_OF(SRB_ExecSCSICmd, SenseArea) == 72, "sense area at 72");
ZEL_STATIC_ASSERT(sizeof(SRB_ExecSCSICmd) == 88, "execute block is 88 bytes");
#endif

/* The completion routine of SRB_POSTING: called once with the request, on the caller's
   thread, before ZEL_SendASPI32Command returns. */
typedef void (*ZEL_POSTPROC)(void* pSrb);

/* Ordinal 1.
 * Finds the optical drives again and reports how many there are.
 * All device nodes Passvane holds open are closed first, then the drive table is rebuilt, so
 * host adapter numbers and transfer limits are fresh afterwards.
 * Precondition: no request runs on any thread.
 * @return 0x0100 plus the low byte of the number of drives: SS_COMP in the second byte, the
 *         count in the first (0x0102 for two drives, 0x0100 for none).
 */
ZEL_API uint32_t ZEL_GetASPI32SupportInfo(void);

/* Ordinal 2.
 * Carries out one request block and returns when it is finished.
 * SC_HA_INQUIRY: writes "ZELASPI" and a zero byte at HA_Identifier and SS_COMP as status;
 * nothing else is written.
 * SC_EXEC_SCSI_CMD: sends the CDB to the drive whose letter is SRB_HaId, with the data of
 * SRB_BufPointer / SRB_BufLen in the direction of the flags (neither SRB_DIR_IN nor
 * SRB_DIR_OUT: carried out as data from the drive, the buffer's contents offered first).
 * The data go directly between the caller's buffer and the drive, or are copied through a
 * 64 KiB block; Passvane remembers per drive which way works and falls back to the other only
 * when the pass-through call turned the first down before the drive saw the command (EINVAL,
 * EFAULT, ENOMEM). A CHECK CONDITION, a timeout or an adapter or driver error is final: the
 * command is never sent twice. It does not split transfers: keep them within
 * ZEL_GetMaximumTransferLength.
 * Afterwards up to SRB_SenseLen (at most ZEL_MAX_SENSE_LEN) bytes of sense data are copied
 * into SenseArea. When the transfer itself failed, the status is SS_ERR and the errno value is
 * stored in SenseArea: byte 2 = bits 16 to 23, byte 12 = bits 8 to 15, byte 13 = bits 0 to 7.
 * Once the final status is known, the completion is signalled once (see Completion above).
 * Requests refused before any device work (SS_INVALID_SRB, SS_NO_DEVICE, SS_INVALID_CMD) are
 * not signalled.
 * @param pSrb  request block (SRB_HAInquiry or SRB_ExecSCSICmd), owned by the caller. For an
 *              execute request, SRB_BufPointer must hold SRB_BufLen bytes and SenseArea
 *              SRB_SenseLen bytes (and at least the 16 declared ones).
 * @return the final status, equal to the SRB_Status written into the block:
 *         SS_COMP, SS_ERR, SS_INVALID_CMD (codes other than 0 and 2), SS_NO_DEVICE,
 *         SS_INVALID_SRB (null pointer: nothing written; or SRB_CDBLen above 16: the drive is
 *         not touched), SS_ASPI_IS_BUSY (the device node could not be opened) or
 *         SS_BUFFER_TO_BIG (a buffered transfer above 65,536 bytes; nothing sent).
 */
ZEL_API uint32_t ZEL_SendASPI32Command(void* pSrb);

/* Ordinal 3.
 * Opens the drive's device node for later requests; it stays open until
 * ZEL_CloseASPI32Device, ZEL_GetASPI32SupportInfo or unloading. Opening is read-write, or
 * read-only when writing is not permitted.
 * @param nHaId          host adapter number; only its low byte counts
 * @param pbAlreadyOpen  null, or receives 1 when the node was already open and 0 otherwise
 *                       (0 also when the call fails)
 * @return SS_COMP, SS_NO_DEVICE (no drive has this number) or SS_ASPI_IS_BUSY (the node could
 *         not be opened)
 */
ZEL_API uint32_t ZEL_OpenASPI32Device(int nHaId, int32_t* pbAlreadyOpen);

/* Ordinal 4.
 * Closes the drive's device node. Later requests open it again for themselves and close it
 * when they are finished.
 * Precondition: no request runs for this drive.
 * @param nHaId  host adapter number; only its low byte counts
 * @return SS_COMP (also when the node was not open) or SS_NO_DEVICE
 */
ZEL_API uint32_t ZEL_CloseASPI32Device(int nHaId);

/* Ordinal 5.
 * The longest transfer the drive takes in one request, from its queue limits
 * (max_hw_sectors_kb and max_segments).
 * @param nHaId  host adapter number; only its low byte counts
 * @return bytes; 65,536 when no drive has this number or its limits are unknown
 */
ZEL_API uint32_t ZEL_GetMaximumTransferLength(int nHaId);

/* Ordinal 6.
 * Asks the storage filter driver to block or let through other programs' commands to the
 * drive. Linux has no such driver: nothing is sent.
 * @param nHaId   host adapter number; only its low byte counts
 * @param bBlock  non-zero to block, 0 to release
 * @return non-zero when the driver accepted the request; always 0 here
 */
ZEL_API int32_t ZEL_BlockCommand(int nHaId, int32_t bBlock);

/* Pointer types of the exports, for clients that look them up with dlsym. */
typedef uint32_t (*PFN_ZEL_GetASPI32SupportInfo)(void);
typedef uint32_t (*PFN_ZEL_SendASPI32Command)(void* pSrb);
typedef uint32_t (*PFN_ZEL_OpenASPI32Device)(int nHaId, int32_t* pbAlreadyOpen);
typedef uint32_t (*PFN_ZEL_CloseASPI32Device)(int nHaId);
typedef uint32_t (*PFN_ZEL_GetMaximumTransferLength)(int nHaId);
typedef int32_t (*PFN_ZEL_BlockCommand)(int nHaId, int32_t bBlock);
