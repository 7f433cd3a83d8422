#pragma once
/* Finding the optical drives and filling the device table. Not exported. */

#include "DeviceTable.h"

/* Load: an empty table, then discovery. Unload: every node closed. */
PASSVANE_INTERNAL void PassvaneLoad(void);
PASSVANE_INTERNAL void PassvaneUnload(void);

/* Adds a record for every srN under <sysfs>/class/block whose device node opens, in sr
   order, until the table is full; when none could be added, ProbeCdromDriveLetters runs.
   Precondition: the table is empty. */
PASSVANE_INTERNAL void EnumerateFilterDevices(void);

/* Fallback: adds every /dev/sr0 ... /dev/sr22 that opens and answers an INQUIRY. Its node
   stays open for the first request only. */
PASSVANE_INTERNAL void ProbeCdromDriveLetters(void);

/* 'D' for sr0 up to 'Z' for sr22; 0 beyond. */
PASSVANE_INTERNAL uint8_t DriveLetterFromSrNumber(unsigned nSr);

/* The device node of a drive letter ("/dev/sr0" for 'D') into szPath; 0 when the letter
   names none. */
PASSVANE_INTERNAL int DeviceNodeFromDriveLetter(uint8_t chKey, char* pszPath, unsigned nSize);
