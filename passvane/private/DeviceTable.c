/*
 * Keeps the drive records and their count; lookup and closing go no further than g_deviceCount.
 */
#include "DeviceTable.h"

#include <string.h>

DeviceRecord g_devices[PASSVANE_MAX_DEVICES];
int g_deviceCount = 0;

void ResetDeviceTable(void)
{
    g_deviceCount = 0;
    for (int i = 0; i < PASSVANE_MAX_DEVICES; ++i)
    {
        DeviceRecord* pRecord = &g_devices[i];
        memset(pRecord, 0, sizeof(*pRecord));
        /* Zero is a valid descriptor, so the cleared field needs an explicit closed marker. */
        pRecord->hDevice = PASSVANE_INVALID_HANDLE;
        pRecord->bDirect = 1;
    }
}

void CloseAllDevices(void)
{
    for (int i = 0; i < g_deviceCount; ++i)
    {
        if (g_devices[i].hDevice != PASSVANE_INVALID_HANDLE)
            PassvaneClose(g_devices[i].hDevice);
    }
    /* Must follow the closing loop, because the reset overwrites the descriptors. */
    ResetDeviceTable();
}

DeviceRecord* FindDevice(uint8_t chKey)
{
    for (int i = 0; i < g_deviceCount; ++i)
    {
        if (g_devices[i].chKey == chKey)
            return &g_devices[i];
    }
    return NULL;
}
