#pragma once
/* The table of optical drives: one record per possible drive letter. Not exported. */

#include "PassvaneSystem.h"

#include <stdint.h>

#define PASSVANE_MAX_DEVICES 26
#define PASSVANE_INVALID_HANDLE (-1)
#define PASSVANE_DEVICE_PATH_LEN 200

typedef struct DeviceRecord
{
    int hDevice;       /* open device node, or PASSVANE_INVALID_HANDLE */
    uint8_t chKey;     /* drive letter 'D' ... 'Z' = host adapter number; 0 when none */
    uint8_t bPathId;   /* SCSI channel */
    uint8_t bTargetId; /* SCSI target id */
    /* device node to reopen; empty for drives found by probing */
    char szDevicePath[PASSVANE_DEVICE_PATH_LEN];
    uint8_t bLun;           /* SCSI logical unit */
    int32_t bTransient;     /* the node is closed again after the current request */
    int32_t bDirect;        /* the direct method may be tried first */
    uint32_t dwMaxTransfer; /* longest transfer in bytes; 0 when unknown */
} DeviceRecord;

/* The valid records are always the first g_deviceCount entries. */
PASSVANE_INTERNAL_DATA DeviceRecord g_devices[PASSVANE_MAX_DEVICES];
PASSVANE_INTERNAL_DATA int g_deviceCount;

/* Empties the table without closing anything. */
PASSVANE_INTERNAL void ResetDeviceTable(void);
/* Closes every open node of the valid records, then empties the table. */
PASSVANE_INTERNAL void CloseAllDevices(void);
/* The first valid record with this drive letter, or null. */
PASSVANE_INTERNAL DeviceRecord* FindDevice(uint8_t chKey);
