/* 32-bit build of the library's sources: the request blocks keep the exact ASPI offsets.
   The blocks are built as raw bytes at those offsets, so a layout slip shows at run time
   as well as in the header's static assertions. */

#include "ZelAspi.h"
#include "private/DeviceTable.h"

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <scsi/sg.h>

_Static_assert(sizeof(void*) == 4, "this check is built with -m32");
_Static_assert(sizeof(SRB_ExecSCSICmd) == 80, "execute block of 80 bytes");

// Only a token: the three fakes compare against it and never pass it to the kernel.
#define FAKE_FD 50

// While nonzero, FakeIoctl fails each SG_IO with this value as errno.
static int s_nFailErrno = 0;
static int s_bOpen = 0;

// Knows a single node and allows one open at a time: a second open without a FakeClose in between
// fails with ENOENT, so a leaked handle shows up as a missing drive.
static int FakeOpen(const char* pszPath, int nFlags)
{
    (void)nFlags;
    if (strcmp(pszPath, "/dev/sr0") != 0 || s_bOpen)
    {
        errno = ENOENT;
        return -1;
    }
    s_bOpen = 1;
    return FAKE_FD;
}

static int FakeClose(int fd)
{
    if (fd != FAKE_FD || !s_bOpen)
        return -1;
    s_bOpen = 0;
    return 0;
}

static int FakeIoctl(int fd, unsigned long nRequest, void* pArg)
{
    if (fd != FAKE_FD || nRequest != SG_IO)
    {
        errno = ENOTTY;
        return -1;
    }
    if (s_nFailErrno)
    {
        errno = s_nFailErrno;
        return -1;
    }
    sg_io_hdr_t* pHdr = pArg;
    pHdr->status = 0;
    pHdr->host_status = 0;
    pHdr->driver_status = 0;
    // The identity fills bytes 8 to 35 of the INQUIRY answer: 8 of vendor, 16 of product and 4 of
    // revision. That needs 8 + 28 = 36 bytes of room.
    if (pHdr->cmdp[0] == 0x12 && pHdr->dxfer_len >= 36)
        memcpy((uint8_t*)pHdr->dxferp + 8, "ZELTEST M32 DRIVE       0.32", 28);
    return 0;
}

static int s_nFailures = 0;

#define CHECK(condition)                                                                           \
    do                                                                                             \
    {                                                                                              \
        if (!(condition))                                                                          \
        {                                                                                          \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);          \
            ++s_nFailures;                                                                         \
        }                                                                                          \
    } while (0)

// Copies bytes instead of storing through a uint32_t pointer, so p needs no alignment.
static void Put32(uint8_t* p, uint32_t n)
{
    memcpy(p, &n, 4);
}

int main(void)
{
    char szRoot[] = "/tmp/passvane-m32-XXXXXX";
    char szBlock[64];
    if (!mkdtemp(szRoot))
        return 2;
    snprintf(szBlock, sizeof(szBlock), "%s/class", szRoot);
    mkdir(szBlock, 0700);
    snprintf(szBlock, sizeof(szBlock), "%s/class/block", szRoot);
    mkdir(szBlock, 0700);
    // The class/block directory under this root stays empty, so the drive can only be found by
    // opening its node.
    PASSVANE_SYSTEM system = {FakeOpen, FakeIoctl, FakeClose, szRoot};
    PassvaneSetSystem(&system);
    ResetDeviceTable();

    CHECK(ZEL_GetASPI32SupportInfo() == 0x0101u); // found by the probe of /dev/sr0

    uint8_t abInquiry[60];
    // The fill makes stray writes visible: the identifier with its terminator takes bytes 26 to
    // 33, and both neighbours must keep 0xA5.
    memset(abInquiry, 0xA5, sizeof(abInquiry));
    abInquiry[0] = SC_HA_INQUIRY;
    CHECK(ZEL_SendASPI32Command(abInquiry) == SS_COMP);
    CHECK(abInquiry[1] == SS_COMP);
    CHECK(memcmp(abInquiry + 26, "ZELASPI", 8) == 0);
    CHECK(abInquiry[25] == 0xA5 && abInquiry[34] == 0xA5);

    uint8_t abData[36];
    uint8_t abExec[80];
    // Non-blocking, so a completion that was not signalled fails the read below instead of hanging
    // the program.
    int fdEvent = eventfd(0, EFD_NONBLOCK);
    CHECK(fdEvent > 0);
    memset(abData, 0, sizeof(abData));
    memset(abExec, 0, sizeof(abExec));
    abExec[0] = SC_EXEC_SCSI_CMD;
    abExec[2] = 'D';
    abExec[3] = SRB_DIR_IN | SRB_EVENT_NOTIFY;
    Put32(abExec + 12, sizeof(abData));
    Put32(abExec + 16, (uint32_t)(uintptr_t)abData);
    abExec[20] = SENSE_LEN;
    abExec[21] = 6;
    Put32(abExec + 24, (uint32_t)fdEvent);
    abExec[48] = 0x12;
    // Byte 4 of the CDB that starts at 48: the allocation length of the INQUIRY, 36.
    abExec[52] = sizeof(abData);
    CHECK(ZEL_SendASPI32Command(abExec) == SS_COMP);
    CHECK(abExec[1] == SS_COMP);
    CHECK(memcmp(abData + 8, "ZELTEST M32 DRIVE       0.32", 28) == 0);
    uint64_t nCount = 0;
    CHECK(read(fdEvent, &nCount, sizeof(nCount)) == sizeof(nCount) && nCount == 1);

    // Three different bytes show where each part of errno lands: 0x0A in sense byte 2, 0x0B in 12
    // and 0x0C in 13. The rest of the block is reused as it stands.
    s_nFailErrno = 0x0A0B0C;
    memset(abExec + 64, 0x77, 16);
    CHECK(ZEL_SendASPI32Command(abExec) == SS_ERR);
    CHECK(abExec[1] == SS_ERR);
    CHECK(abExec[64 + 2] == 0x0A && abExec[64 + 12] == 0x0B && abExec[64 + 13] == 0x0C);
    CHECK(abExec[64 + 14] == 0x77); // sense length 14: nothing beyond
    nCount = 0;
    CHECK(read(fdEvent, &nCount, sizeof(nCount)) == sizeof(nCount) && nCount == 1);

    // The CDB field spans 48 to 63, so a 17th byte would already lie in the sense area at 64.
    abExec[21] = 17;
    CHECK(ZEL_SendASPI32Command(abExec) == SS_INVALID_SRB);

    // Must run while the fakes are installed, so that a node still held is closed through
    // FakeClose.
    CloseAllDevices();
    PassvaneSetSystem(NULL);
    close(fdEvent);
    // szBlock still names class/block here. rmdir takes only empty directories, so the innermost
    // goes first.
    rmdir(szBlock);
    snprintf(szBlock, sizeof(szBlock), "%s/class", szRoot);
    rmdir(szBlock);
    rmdir(szRoot);
    if (s_nFailures == 0)
        printf("32-bit request block layout holds\n");
    return s_nFailures == 0 ? 0 : 1;
}
