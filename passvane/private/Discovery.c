#include "Discovery.h"

#include "PassThrough.h"

#include <dirent.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <scsi/scsi.h>

#define PASSVANE_DEFAULT_MAX_TRANSFER 65536u
#define PASSVANE_FIRST_LETTER 'D'
#define PASSVANE_PROBE_NODES ('Z' - PASSVANE_FIRST_LETTER + 1)
#define PASSVANE_PAGE_SIZE 4096u

void PassvaneLoad(void)
{
    // No storage filter driver exists on Linux: there is nothing to open or install, and
    // discovery works from sysfs alone.
    ResetDeviceTable();
    EnumerateFilterDevices();
}

void PassvaneUnload(void)
{
    CloseAllDevices();
}

uint8_t DriveLetterFromSrNumber(unsigned nSr)
{
    return nSr < PASSVANE_PROBE_NODES ? (uint8_t)(PASSVANE_FIRST_LETTER + nSr) : 0;
}

int DeviceNodeFromDriveLetter(uint8_t chKey, char* pszPath, unsigned nSize)
{
    if (chKey < PASSVANE_FIRST_LETTER || chKey > 'Z')
        return 0;
    int nLength = snprintf(pszPath, nSize, "/dev/sr%d", chKey - PASSVANE_FIRST_LETTER);
    return nLength > 0 && (unsigned)nLength < nSize;
}

/* A decimal number alone on the first line of a sysfs attribute. */
static int ReadSysfsNumber(const char* pszPath, unsigned long long* pnValue)
{
    FILE* pFile = fopen(pszPath, "re");
    if (!pFile)
        return 0;
    char szLine[64];
    int bRead = fgets(szLine, sizeof(szLine), pFile) != NULL;
    fclose(pFile);
    if (!bRead || szLine[0] < '0' || szLine[0] > '9')
        return 0;
    char* pszEnd = NULL;
    errno = 0;
    unsigned long long nValue = strtoull(szLine, &pszEnd, 10);
    if (errno != 0 || (*pszEnd != '\n' && *pszEnd != '\0'))
        return 0;
    *pnValue = nValue;
    return 1;
}

static uint32_t ClampToDword(unsigned long long nValue)
{
    return nValue > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)nValue;
}

static uint32_t MaxTransferFromCapabilities(uint32_t dwMaxTransferLength,
                                            uint32_t dwMaxPhysicalPages)
{
    // A buffer that does not start on a page boundary spans one page more than its length
    // fills. The page count wraps like the adapter's unsigned arithmetic (0 pages: no page
    // limit), but the product is taken in 64 bits so it cannot wrap to a tiny limit.
    uint64_t nPageLimit = (uint64_t)(uint32_t)(dwMaxPhysicalPages - 1u) * PASSVANE_PAGE_SIZE;
    return nPageLimit < dwMaxTransferLength ? (uint32_t)nPageLimit : dwMaxTransferLength;
}

/* dwMaxTransfer from the queue limits of <sysfs>/class/block/<name>/queue: max_hw_sectors_kb
   is the adapter's transfer limit, max_segments the pages one request may span. SG_IO takes
   buffers of any alignment (it bounces what it cannot map), so bDirect stays as it is. */
static void ApplyCapabilities(DeviceRecord* pRecord, const char* pszName)
{
    char szPath[PATH_MAX];
    unsigned long long nKiB = 0;
    unsigned long long nSegments = 0;
    snprintf(szPath, sizeof(szPath), "%s/class/block/%s/queue/max_hw_sectors_kb",
             PassvaneSysfsRoot(), pszName);
    int bKnown = ReadSysfsNumber(szPath, &nKiB);
    snprintf(szPath, sizeof(szPath), "%s/class/block/%s/queue/max_segments", PassvaneSysfsRoot(),
             pszName);
    bKnown = bKnown && ReadSysfsNumber(szPath, &nSegments);
    pRecord->dwMaxTransfer =
        bKnown ? MaxTransferFromCapabilities(ClampToDword(nKiB * 1024ull), ClampToDword(nSegments))
               : PASSVANE_DEFAULT_MAX_TRANSFER;
}

/* The SCSI address from the name of the device link's target, "host:channel:target:lun".
   A link that cannot be read or parsed leaves 0, 0, 0. */
static void ReadScsiAddress(DeviceRecord* pRecord, const char* pszName)
{
    char szLink[PATH_MAX];
    char szTarget[PATH_MAX];
    snprintf(szLink, sizeof(szLink), "%s/class/block/%s/device", PassvaneSysfsRoot(), pszName);
    ssize_t nLength = readlink(szLink, szTarget, sizeof(szTarget) - 1);
    if (nLength <= 0)
        return;
    szTarget[nLength] = '\0';
    const char* pszBase = strrchr(szTarget, '/');
    pszBase = pszBase ? pszBase + 1 : szTarget;
    unsigned nHost = 0, nChannel = 0, nTarget = 0;
    unsigned long long nLun = 0;
    char chExtra = 0;
    if (sscanf(pszBase, "%u:%u:%u:%llu%c", &nHost, &nChannel, &nTarget, &nLun, &chExtra) != 4)
        return;
    pRecord->bPathId = (uint8_t)nChannel;
    pRecord->bTargetId = (uint8_t)nTarget;
    pRecord->bLun = (uint8_t)nLun;
}

/* A USB drive's sysfs path passes through its bus ("usb1", "usb2", ...). */
static int IsUsbDevice(const char* pszName)
{
    char szLink[PATH_MAX];
    char szRoot[PATH_MAX];
    char szDevice[PATH_MAX];
    snprintf(szLink, sizeof(szLink), "%s/class/block/%s", PassvaneSysfsRoot(), pszName);
    if (!realpath(PassvaneSysfsRoot(), szRoot) || !realpath(szLink, szDevice))
        return 0;
    size_t nRoot = strlen(szRoot);
    const char* pszRest = strncmp(szDevice, szRoot, nRoot) == 0 ? szDevice + nRoot : szDevice;
    for (const char* p = strchr(pszRest, '/'); p; p = strchr(p + 1, '/'))
    {
        if (strncmp(p + 1, "usb", 3) == 0 && p[4] >= '0' && p[4] <= '9')
            return 1;
    }
    return 0;
}

/* "sr" followed by a decimal number without leading zeros; -1 for any other name. */
static long SrNumber(const char* pszName)
{
    if (strncmp(pszName, "sr", 2) != 0 || pszName[2] < '0' || pszName[2] > '9')
        return -1;
    if (pszName[2] == '0' && pszName[3] != '\0')
        return -1;
    char* pszEnd = NULL;
    errno = 0;
    long nNumber = strtol(pszName + 2, &pszEnd, 10);
    return errno == 0 && *pszEnd == '\0' ? nNumber : -1;
}

static int IsSrEntry(const struct dirent* pEntry)
{
    return SrNumber(pEntry->d_name) >= 0;
}

static int CompareSrEntries(const struct dirent** ppA, const struct dirent** ppB)
{
    long nA = SrNumber((*ppA)->d_name);
    long nB = SrNumber((*ppB)->d_name);
    return nA < nB ? -1 : nA > nB ? 1 : 0;
}

void EnumerateFilterDevices(void)
{
    char szDir[PATH_MAX];
    snprintf(szDir, sizeof(szDir), "%s/class/block", PassvaneSysfsRoot());
    struct dirent** ppEntries = NULL;
    int nEntries = scandir(szDir, &ppEntries, IsSrEntry, CompareSrEntries);
    if (nEntries < 0)
        return;

    int nFilled = 0;
    for (int i = 0; i < nEntries && g_deviceCount < PASSVANE_MAX_DEVICES; ++i)
    {
        const char* pszName = ppEntries[i]->d_name;
        char szNode[PASSVANE_DEVICE_PATH_LEN];
        if (snprintf(szNode, sizeof(szNode), "/dev/%s", pszName) >= (int)sizeof(szNode))
            continue;
        int fd = OpenDeviceNode(szNode);
        if (fd < 0)
            continue;
        DeviceRecord* pRecord = &g_devices[g_deviceCount];
        pRecord->hDevice = fd;
        memcpy(pRecord->szDevicePath, szNode, strlen(szNode) + 1);
        if (!IsUsbDevice(pszName))
            ReadScsiAddress(pRecord, pszName);
        ApplyCapabilities(pRecord, pszName);
        pRecord->chKey = DriveLetterFromSrNumber((unsigned)SrNumber(pszName));
        ++g_deviceCount;
        ++nFilled;
    }
    for (int i = 0; i < nEntries; ++i)
        free(ppEntries[i]);
    free(ppEntries);

    if (nFilled == 0)
        ProbeCdromDriveLetters();
}

/* INQUIRY through pass-through: does something that answers SCSI sit behind the node? */
static int AnswersInquiry(int fd)
{
    uint8_t abCdb[6] = {0x12, 0, 0, 0, 44, 0};
    uint8_t abData[192];
    uint8_t abSense[32];
    sg_io_hdr_t hdr;
    memset(&hdr, 0, sizeof(hdr));
    memset(abSense, 0, sizeof(abSense));
    hdr.interface_id = 'S';
    hdr.dxfer_direction = SG_DXFER_FROM_DEV;
    hdr.cmd_len = sizeof(abCdb);
    hdr.mx_sb_len = 18;
    hdr.dxfer_len = sizeof(abData);
    hdr.dxferp = abData;
    hdr.cmdp = abCdb;
    hdr.sbp = abSense;
    hdr.timeout = 2000;
    return RunPassThrough(fd, &hdr) == 0;
}

void ProbeCdromDriveLetters(void)
{
    for (unsigned nSr = 0; nSr < PASSVANE_PROBE_NODES && g_deviceCount < PASSVANE_MAX_DEVICES;
         ++nSr)
    {
        char szNode[32];
        char szName[16];
        snprintf(szNode, sizeof(szNode), "/dev/sr%u", nSr);
        snprintf(szName, sizeof(szName), "sr%u", nSr);
        int fd = OpenDeviceNode(szNode);
        if (fd < 0)
            continue;
        if (!AnswersInquiry(fd))
        {
            PassvaneClose(fd);
            continue;
        }
        DeviceRecord* pRecord = &g_devices[g_deviceCount];
        // host, channel, LUN and target id packed into one word, one byte each
        int anIdLun[2] = {0, 0};
        if (PassvaneIoctl(fd, SCSI_IOCTL_GET_IDLUN, anIdLun) == 0)
        {
            pRecord->bTargetId = (uint8_t)(anIdLun[0] & 0xFF);
            pRecord->bLun = (uint8_t)((anIdLun[0] >> 8) & 0xFF);
            pRecord->bPathId = (uint8_t)((anIdLun[0] >> 16) & 0xFF);
        }
        pRecord->hDevice = fd;
        pRecord->chKey = DriveLetterFromSrNumber(nSr);
        ApplyCapabilities(pRecord, szName);
        pRecord->bTransient = 1;
        ++g_deviceCount;
    }
}
