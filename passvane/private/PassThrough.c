#include "PassThrough.h"

#include <errno.h>
#include <fcntl.h>

/* Host byte of a timed-out command; the driver byte's low bits name driver errors, while
   its bit 0x08 only says that sense data came back. */
#define PASSVANE_DID_TIME_OUT 0x03
#define PASSVANE_DRIVER_ERROR_MASK 0x07

int RunPassThrough(int fd, sg_io_hdr_t* pHdr)
{
    // Never retried: a command may already have reached the drive.
    errno = 0;
    if (PassvaneIoctl(fd, SG_IO, pHdr) < 0)
        return errno != 0 ? errno : EIO;
    if (pHdr->host_status == PASSVANE_DID_TIME_OUT)
        return ETIMEDOUT;
    if (pHdr->host_status != 0 || (pHdr->driver_status & PASSVANE_DRIVER_ERROR_MASK) != 0)
        return EIO;
    return 0;
}

int OpenDeviceNode(const char* pszPath)
{
    // O_NONBLOCK: an empty tray must not stop the open; commands are what the caller wants.
    int fd = PassvaneOpen(pszPath, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = PassvaneOpen(pszPath, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    return fd < 0 ? -1 : fd;
}
