#pragma once
// Brenix, the burn engine, over libburn. Every operation returns the engine's result codes
// (BX_OK, BX_ABORTED, BX_NOT_READY, BX_NO_MEDIUM, anything else a failure) unless stated.
// Operations on one drive are serialized inside the engine; callbacks come from its own threads.

#include "BrenixTypes.h"

namespace brenix
{

// Starts the engine and fills the device table (real drives and the emulated writers).
// The program passes (0x80, nullptr).
int Init(DWORD dwFlags, const char* pszPath);
// Releases every drive; the device table is empty afterwards.
int Deinit();

int GetDeviceCount();
// The device at table index nIndex (0 .. GetDeviceCount() - 1).
BX_DEVICE_TYPE GetDevice(int nIndex);
bool IsWritableDevice(BX_DEVICE_TYPE dev);
// True for image-file writers, which the program never offers.
bool IsVirtualWriter(BX_DEVICE_TYPE dev);
// The drive's name: the kernel name of a real drive (sr0) or an emulated writer's name.
QString GetDriveLetter(BX_DEVICE_TYPE dev);
int GetDriveCapabilities(BX_DEVICE_TYPE dev, DRIVE_CAPS& caps);

// Capacity of the medium in 2048-byte blocks, 0 when unknown or no medium.
DWORD GetTotalDiscCapacity(BX_DEVICE_TYPE dev);
bool IsDiscPresent(BX_DEVICE_TYPE dev);
int TestUnitReady(BX_DEVICE_TYPE dev);
// True when the medium in the drive is rewritable.
bool IsCurrentRecordable(BX_DEVICE_TYPE dev);
int GetDiscInfo(BX_DEVICE_TYPE dev, DISC_FULL_INFO& info);
int GetDiscInfo(BX_DEVICE_TYPE dev, MMC_DISC_INFO& info);
MMC_MEDIUM_TYPE GetMediumType(BX_DEVICE_TYPE dev);
// Layer-jump recording on DVD-R DL.
bool IsLJRSupported(BX_DEVICE_TYPE dev);
// Free blocks for a new session (bAppend) or for writing the medium anew.
int GetFreeDiscSpace(BX_DEVICE_TYPE dev, DWORD* pFreeBlocks, bool bAppend);
// pSession and pNumber may be null; pAddress receives the next writable block.
int GetNextWritableAddress(BX_DEVICE_TYPE dev, int* pSession, int* pNumber, int* pAddress,
                           bool bAppend);

int AddBurnGroup(GROUP_TYPE group);
int RemoveBurnGroup(GROUP_TYPE group);
int AddWriter(GROUP_TYPE group, BX_DEVICE_TYPE dev);
int RemoveAllWriter(GROUP_TYPE group);
// User abort: (group, dev, BX_ABORTED, false). After an error: (group, dev, false).
int AbortBurn(GROUP_TYPE group, BX_DEVICE_TYPE dev, int nReason, bool bWait);
int AbortBurn(GROUP_TYPE group, BX_DEVICE_TYPE dev, bool bWait);
// Last error of the drive, 0 when none.
int GetErrorCode(BX_DEVICE_TYPE dev);

int LockUnit(BX_DEVICE_TYPE dev, bool bLock);
// Ejects (bOpen true) or closes the tray.
int OpenTray(BX_DEVICE_TYPE dev, bool bOpen);
// Starts blanking and returns at once; the callbacks of info report the start and the end.
int EraseDisc(BX_DEVICE_TYPE dev, ZEL_ERASE_TYPE nType, ERASE_INFO& info);

} // namespace brenix
