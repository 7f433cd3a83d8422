#include "ZelAspi.h"

#include "private/Discovery.h"
#include "private/PassThrough.h"

#include <errno.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#define PASSVANE_BUFFERED_LIMIT 65536u
#define PASSVANE_DIRECT_THRESHOLD 2048u
#define PASSVANE_DEFAULT_MAX_TRANSFER 65536u
#define PASSVANE_SENSE_REQUEST 18
#define PASSVANE_COMMAND_TIMEOUT_MS 120000u

/* Directions of a request as the pass-through block carries them. */
enum
{
    PASSVANE_DATA_OUT = 0,
    PASSVANE_DATA_IN = 1,
    PASSVANE_DATA_UNSPECIFIED = 2
};

/* The sense buffer and CDB of one exchange; the data either stay in the caller's buffer
   (direct) or are copied through pData (buffered). */
typedef struct PASSVANE_BLOCK
{
    sg_io_hdr_t hdr;
    uint8_t abCdb[ZEL_MAX_CDB_LEN];
    uint8_t abSense[ZEL_MAX_SENSE_LEN];
} PASSVANE_BLOCK;

static int DirectionOf(const SRB_ExecSCSICmd* pSrb)
{
    if (pSrb->SRB_Flags & SRB_DIR_IN)
        return PASSVANE_DATA_IN;
    if (pSrb->SRB_Flags & SRB_DIR_OUT)
        return PASSVANE_DATA_OUT;
    return PASSVANE_DATA_UNSPECIFIED;
}

static void BuildBlock(PASSVANE_BLOCK* pBlock, const SRB_ExecSCSICmd* pSrb, void* pData)
{
    memset(pBlock, 0, sizeof(*pBlock));
    memcpy(pBlock->abCdb, pSrb->CDBByte, pSrb->SRB_CDBLen);
    sg_io_hdr_t* pHdr = &pBlock->hdr;
    pHdr->interface_id = 'S';
    if (pSrb->SRB_BufLen == 0)
        pHdr->dxfer_direction = SG_DXFER_NONE;
    else
    {
        static const int anDirections[] = {SG_DXFER_TO_DEV, SG_DXFER_FROM_DEV,
                                           SG_DXFER_TO_FROM_DEV};
        pHdr->dxfer_direction = anDirections[DirectionOf(pSrb)];
    }
    pHdr->cmd_len = pSrb->SRB_CDBLen;
    pHdr->mx_sb_len = PASSVANE_SENSE_REQUEST;
    pHdr->dxfer_len = pSrb->SRB_BufLen;
    pHdr->dxferp = pData;
    pHdr->cmdp = pBlock->abCdb;
    pHdr->sbp = pBlock->abSense;
    pHdr->timeout = PASSVANE_COMMAND_TIMEOUT_MS;
}

/* GOOD, CONDITION MET and the two INTERMEDIATE statuses complete a command; anything else
   (BUSY, RESERVATION CONFLICT, ...) did not carry it out even when no sense came back. */
static int ScsiStatusFailed(uint8_t nStatus)
{
    switch (nStatus)
    {
    case 0x00:
    case 0x04:
    case 0x10:
    case 0x14:
        return 0;
    default:
        return 1;
    }
}

/* Sends the block with the caller's buffer. Returns 0 or the errno of the failure. */
static int RunDirect(int fd, const SRB_ExecSCSICmd* pSrb, PASSVANE_BLOCK* pBlock)
{
    BuildBlock(pBlock, pSrb, pSrb->SRB_BufPointer);
    return RunPassThrough(fd, &pBlock->hdr);
}

/* Sends the block with the data copied through a block of our own. */
static int RunBuffered(int fd, SRB_ExecSCSICmd* pSrb, PASSVANE_BLOCK* pBlock)
{
    uint32_t nLength = pSrb->SRB_BufLen;
    int nDirection = DirectionOf(pSrb);
    if (nLength > 0 && !pSrb->SRB_BufPointer)
        return EFAULT;
    uint8_t* pData = nLength > 0 ? calloc(1, nLength) : NULL;
    if (nLength > 0 && !pData)
        return ENOMEM;
    if (nLength > 0 && nDirection != PASSVANE_DATA_IN)
        memcpy(pData, pSrb->SRB_BufPointer, nLength);
    BuildBlock(pBlock, pSrb, pData);
    int nError = RunPassThrough(fd, &pBlock->hdr);
    if (nError == 0 && nLength > 0 && nDirection != PASSVANE_DATA_OUT)
        memcpy(pSrb->SRB_BufPointer, pData, nLength);
    free(pData);
    return nError;
}

/* The pass-through call turned the method itself down (a header, buffer or length it cannot
   map): the command never reached the drive. Timeouts, adapter and driver errors and
   interrupted calls may have reached it. */
static int MethodRefused(int nError)
{
    return nError == EINVAL || nError == EFAULT || nError == ENOMEM;
}

static uint32_t OpenDeviceRecord(DeviceRecord* pRecord)
{
    char szNode[PASSVANE_DEVICE_PATH_LEN];
    const char* pszNode = pRecord->szDevicePath;
    if (pszNode[0] == '\0')
    {
        if (!DeviceNodeFromDriveLetter(pRecord->chKey, szNode, sizeof(szNode)))
            return SS_ASPI_IS_BUSY;
        pszNode = szNode;
    }
    int fd = OpenDeviceNode(pszNode);
    if (fd < 0)
        return SS_ASPI_IS_BUSY;
    pRecord->hDevice = fd;
    return SS_COMP;
}

/* The steps both methods share: borrow a node when none is open, exchange, copy the sense,
   give the borrowed node back. *pbRefused tells whether the other method may still run. */
static uint8_t RunMethod(DeviceRecord* pRecord, SRB_ExecSCSICmd* pSrb, int bBuffered,
                         int* pbRefused)
{
    *pbRefused = 0;
    if (pRecord->hDevice == PASSVANE_INVALID_HANDLE)
    {
        pRecord->bTransient = 0;
        uint32_t nOpened = OpenDeviceRecord(pRecord);
        if (nOpened != SS_COMP)
        {
            pSrb->SRB_Status = (uint8_t)nOpened;
            return pSrb->SRB_Status;
        }
        pRecord->bTransient = 1;
    }

    pSrb->SRB_Status = SS_PENDING;
    PASSVANE_BLOCK block;
    int nError = bBuffered ? RunBuffered(pRecord->hDevice, pSrb, &block)
                           : RunDirect(pRecord->hDevice, pSrb, &block);

    size_t nSense = pSrb->SRB_SenseLen < ZEL_MAX_SENSE_LEN ? pSrb->SRB_SenseLen : ZEL_MAX_SENSE_LEN;
    memcpy(pSrb->SenseArea, block.abSense, nSense);
    if (nError == 0)
    {
        int bFailed = block.abSense[0] != 0 || ScsiStatusFailed(block.hdr.status);
        pSrb->SRB_Status = bFailed ? SS_ERR : SS_COMP;
    }
    else
    {
        // Clients read these bytes as sense key, additional sense code and qualifier.
        pSrb->SRB_Status = SS_ERR;
        pSrb->SenseArea[2] = (uint8_t)((unsigned)nError >> 16);
        pSrb->SenseArea[12] = (uint8_t)((unsigned)nError >> 8);
        pSrb->SenseArea[13] = (uint8_t)nError;
        if (!bBuffered)
            pRecord->bDirect = 0;
        *pbRefused = MethodRefused(nError);
    }

    if (pRecord->bTransient)
    {
        PassvaneClose(pRecord->hDevice);
        pRecord->hDevice = PASSVANE_INVALID_HANDLE;
        pRecord->bTransient = 0;
    }
    return pSrb->SRB_Status;
}

static uint8_t SendASPI32Command_DirectWithBuffer(DeviceRecord* pRecord, SRB_ExecSCSICmd* pSrb,
                                                  int* pbRefused)
{
    return RunMethod(pRecord, pSrb, 0, pbRefused);
}

static uint8_t SendASPI32Command_WithBigBuffers(DeviceRecord* pRecord, SRB_ExecSCSICmd* pSrb,
                                                int* pbRefused)
{
    if (pSrb->SRB_BufLen > PASSVANE_BUFFERED_LIMIT)
    {
        *pbRefused = 0;
        pSrb->SRB_Status = SS_BUFFER_TO_BIG;
        return pSrb->SRB_Status;
    }
    return RunMethod(pRecord, pSrb, 1, pbRefused);
}

static void SetEventDescriptor(int fd)
{
    uint64_t nOne = 1;
    ssize_t nWritten;
    do
        nWritten = write(fd, &nOne, sizeof(nOne));
    while (nWritten < 0 && errno == EINTR);
}

static void NotifyCompletion(SRB_ExecSCSICmd* pSrb)
{
    if (!pSrb->SRB_PostProc)
        return;
    if (pSrb->SRB_Flags & SRB_EVENT_NOTIFY)
        SetEventDescriptor((int)(intptr_t)pSrb->SRB_PostProc);
    else if (pSrb->SRB_Flags & SRB_POSTING)
        ((ZEL_POSTPROC)pSrb->SRB_PostProc)(pSrb);
}

static uint32_t ExecSCSICommand(SRB_ExecSCSICmd* pSrb)
{
    if (pSrb->SRB_CDBLen > ZEL_MAX_CDB_LEN)
    {
        pSrb->SRB_Status = SS_INVALID_SRB;
        return pSrb->SRB_Status;
    }
    DeviceRecord* pRecord = FindDevice(pSrb->SRB_HaId);
    if (!pRecord)
    {
        pSrb->SRB_Status = SS_NO_DEVICE;
        return pSrb->SRB_Status;
    }

    // The other method runs only for a command the drive never received: a repeated WRITE
    // would be written twice, and a repeated command would lose a unit attention.
    uint8_t nStatus;
    int bRefused = 0;
    if (pRecord->bDirect || pSrb->SRB_BufLen >= PASSVANE_DIRECT_THRESHOLD)
    {
        nStatus = SendASPI32Command_DirectWithBuffer(pRecord, pSrb, &bRefused);
        if (bRefused)
            nStatus = SendASPI32Command_WithBigBuffers(pRecord, pSrb, &bRefused);
    }
    else
    {
        nStatus = SendASPI32Command_WithBigBuffers(pRecord, pSrb, &bRefused);
        if (bRefused)
        {
            nStatus = SendASPI32Command_DirectWithBuffer(pRecord, pSrb, &bRefused);
            if (nStatus == SS_COMP)
                pRecord->bDirect = 1;
        }
    }

    NotifyCompletion(pSrb);
    return nStatus;
}

uint32_t ZEL_GetASPI32SupportInfo(void)
{
    CloseAllDevices();
    EnumerateFilterDevices();
    return 0x0100u + (uint8_t)g_deviceCount;
}

uint32_t ZEL_SendASPI32Command(void* pSrb)
{
    if (!pSrb)
        return SS_INVALID_SRB;
    SRB_Header* pHeader = (SRB_Header*)pSrb;
    switch (pHeader->SRB_Cmd)
    {
    case SC_HA_INQUIRY:
    {
        SRB_HAInquiry* pInquiry = (SRB_HAInquiry*)pSrb;
        memcpy(pInquiry->HA_Identifier, "ZELASPI", 8);
        pInquiry->SRB_Status = SS_COMP;
        return SS_COMP;
    }
    case SC_EXEC_SCSI_CMD:
        return ExecSCSICommand((SRB_ExecSCSICmd*)pSrb);
    default:
        pHeader->SRB_Status = SS_INVALID_CMD;
        return SS_INVALID_CMD;
    }
}

uint32_t ZEL_OpenASPI32Device(int nHaId, int32_t* pbAlreadyOpen)
{
    if (pbAlreadyOpen)
        *pbAlreadyOpen = 0;
    DeviceRecord* pRecord = FindDevice((uint8_t)nHaId);
    if (!pRecord)
        return SS_NO_DEVICE;
    if (pRecord->hDevice != PASSVANE_INVALID_HANDLE)
    {
        if (pbAlreadyOpen)
            *pbAlreadyOpen = 1;
        return SS_COMP;
    }
    return OpenDeviceRecord(pRecord);
}

uint32_t ZEL_CloseASPI32Device(int nHaId)
{
    DeviceRecord* pRecord = FindDevice((uint8_t)nHaId);
    if (!pRecord)
        return SS_NO_DEVICE;
    if (pRecord->hDevice != PASSVANE_INVALID_HANDLE)
    {
        PassvaneClose(pRecord->hDevice);
        pRecord->hDevice = PASSVANE_INVALID_HANDLE;
    }
    return SS_COMP;
}

uint32_t ZEL_GetMaximumTransferLength(int nHaId)
{
    const DeviceRecord* pRecord = FindDevice((uint8_t)nHaId);
    return pRecord && pRecord->dwMaxTransfer != 0 ? pRecord->dwMaxTransfer
                                                  : PASSVANE_DEFAULT_MAX_TRANSFER;
}

int32_t ZEL_BlockCommand(int nHaId, int32_t bBlock)
{
    // The request goes to the storage filter driver, which Linux does not have.
    (void)nHaId;
    (void)bBlock;
    return 0;
}
