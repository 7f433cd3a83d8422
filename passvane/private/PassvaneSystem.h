#pragma once
/* The operating-system calls Passvane makes on device nodes, and where it reads sysfs.
   The library uses the real calls; tests put a fake drive behind them. Not exported. */

#ifdef __cplusplus
#define PASSVANE_INTERNAL extern "C" __attribute__((visibility("hidden")))
#define PASSVANE_INTERNAL_DATA extern "C" __attribute__((visibility("hidden")))
#else
#define PASSVANE_INTERNAL __attribute__((visibility("hidden")))
#define PASSVANE_INTERNAL_DATA extern __attribute__((visibility("hidden")))
#endif

typedef struct PASSVANE_SYSTEM
{
    int (*pfnOpen)(const char* pszPath, int nFlags);
    int (*pfnIoctl)(int fd, unsigned long nRequest, void* pArg);
    int (*pfnClose)(int fd);
    const char* pszSysfsRoot; /* "/sys" on a real system */
} PASSVANE_SYSTEM;

/* Replaces the calls; null fields (or a null pSystem) take the real ones. The root text is
   copied. Precondition: no device node is open (call CloseAllDevices first). */
PASSVANE_INTERNAL void PassvaneSetSystem(const PASSVANE_SYSTEM* pSystem);

PASSVANE_INTERNAL int PassvaneOpen(const char* pszPath, int nFlags);
PASSVANE_INTERNAL int PassvaneIoctl(int fd, unsigned long nRequest, void* pArg);
PASSVANE_INTERNAL int PassvaneClose(int fd);
PASSVANE_INTERNAL const char* PassvaneSysfsRoot(void);
