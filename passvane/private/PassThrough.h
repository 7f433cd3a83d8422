#pragma once
/* One SG_IO exchange with a drive, and the opening of its device node. Not exported. */

#include "PassvaneSystem.h"

#include <scsi/sg.h>

/* Runs pHdr on fd through the system's ioctl. Returns 0 when the drive answered (its SCSI
   status and sense data may still report an error), else the errno value of the failure:
   that of the ioctl, ETIMEDOUT when the adapter timed out, EIO for other adapter or driver
   errors. */
PASSVANE_INTERNAL int RunPassThrough(int fd, sg_io_hdr_t* pHdr);

/* Opens a drive's device node read-write without waiting for a medium, or read-only when
   writing is not permitted. Returns the descriptor or -1. */
PASSVANE_INTERNAL int OpenDeviceNode(const char* pszPath);
