/*
 * Sends open, ioctl and close on device nodes through one process-wide table of function pointers,
 * which starts out with the real calls. The table has no lock, so replace it only while no other
 * thread makes calls through it.
 */
#include "PassvaneSystem.h"

#include <fcntl.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

static int RealOpen(const char* pszPath, int nFlags)
{
    return open(pszPath, nFlags);
}

static int RealIoctl(int fd, unsigned long nRequest, void* pArg)
{
    return ioctl(fd, nRequest, pArg);
}

static int RealClose(int fd)
{
    return close(fd);
}

static PASSVANE_SYSTEM s_system = {RealOpen, RealIoctl, RealClose, "/sys"};
static char s_szSysfsRoot[4096] = "/sys";

void PassvaneSetSystem(const PASSVANE_SYSTEM* pSystem)
{
    /* Each field falls back on its own: a table with only pfnIoctl set still opens and closes real
       nodes. */
    s_system.pfnOpen = pSystem && pSystem->pfnOpen ? pSystem->pfnOpen : RealOpen;
    s_system.pfnIoctl = pSystem && pSystem->pfnIoctl ? pSystem->pfnIoctl : RealIoctl;
    s_system.pfnClose = pSystem && pSystem->pfnClose ? pSystem->pfnClose : RealClose;
    const char* pszRoot = pSystem && pSystem->pszSysfsRoot ? pSystem->pszSysfsRoot : "/sys";
    /* A longer root is cut to 4095 bytes, which leaves room for the terminator. */
    size_t nLength = strnlen(pszRoot, sizeof(s_szSysfsRoot) - 1);
    memcpy(s_szSysfsRoot, pszRoot, nLength);
    s_szSysfsRoot[nLength] = '\0';
    s_system.pszSysfsRoot = s_szSysfsRoot;
}

int PassvaneOpen(const char* pszPath, int nFlags)
{
    return s_system.pfnOpen(pszPath, nFlags);
}

int PassvaneIoctl(int fd, unsigned long nRequest, void* pArg)
{
    return s_system.pfnIoctl(fd, nRequest, pArg);
}

int PassvaneClose(int fd)
{
    return s_system.pfnClose(fd);
}

const char* PassvaneSysfsRoot(void)
{
    return s_system.pszSysfsRoot;
}
