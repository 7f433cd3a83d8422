#pragma once
// Brenix, the burn engine, over libburn (with libisoburn's multi-session emulation for
// overwritable media and image files). Every operation returns the engine's result codes
// (BX_OK, BX_ABORTED, BX_NOT_READY, BX_NO_MEDIUM, BX_ERR_*) unless stated.
//
// Threads: any thread may call any operation. Operations on one drive are serialized inside the
// engine; while a burn or an erase runs on a drive, queries about it answer at once from what the
// engine knows (TestUnitReady gives BX_NOT_READY) instead of waiting for the burn. A drive that
// another program holds gives BX_ERR_DEVICE_IN_USE, never a wait. Callbacks come from the
// engine's threads and should only post.
//
// Drives are grabbed on demand and released after each operation, except while LockUnit holds
// them: then they stay grabbed (the tray locked, other programs kept out) until the last
// LockUnit(dev, false).

#include "BrenixTypes.h"

namespace brenix
{

// Starts the libraries and fills the device table: the real drives of a bus scan (unless
// dwFlags has BX_INIT_EMULATED_ONLY), then the emulated writers of pszWriters, or of the
// environment variable LUMARCH_EMULATED_WRITERS when pszWriters is null (see EmulatedWriters.h);
// relative image paths count from the working folder. The program passes BX_INIT_DEFAULT and
// the variable's list made absolute at its start (nullptr without the variable). Calling Init
// again without Deinit changes nothing and returns BX_OK.
int Init(DWORD dwFlags, const char* pszWriters);
// Starts the libraries with one device only, device 0: the disc image at pszImagePath, for
// reading. The image is opened read-only whenever it is used (libburn then makes a drive that
// cannot write), under a shared lock, so that it is never read while an emulated writer on the
// same image writes it (BX_ERR_DEVICE_IN_USE then). The device takes no burn and no erase; its
// name is "image". BX_ERR_MEDIUM when the path is no regular file that can be read. Ends with
// Deinit, as after Init.
int InitImageReader(const char* pszImagePath);
// Stops running burns, waits for operations in progress, releases every drive and the
// libraries; the device table is empty afterwards.
int Deinit();

// Devices 0 .. GetDeviceCount() - 1; 0 before Init.
int GetDeviceCount();
// The device at table index nIndex; -1 when there is none.
BX_DEVICE_TYPE GetDevice(int nIndex);
// A drive that can record some medium. Emulated writers always can.
bool IsWritableDevice(BX_DEVICE_TYPE dev);
// True for image-file writers, which the program never offers; no such device is listed, the
// emulated writers are writers.
bool IsVirtualWriter(BX_DEVICE_TYPE dev);
// True for an emulated writer (LUMARCH_EMULATED_WRITERS): its medium leaves only through its
// tray, so the tray is already open when its removal is reported.
bool IsEmulatedWriter(BX_DEVICE_TYPE dev);
// The drive's name: the kernel name of a real drive (sr0) or an emulated writer's name; empty
// for an unknown device.
QString GetDriveLetter(BX_DEVICE_TYPE dev);
// Vendor and product (text 1), vendor, product, firmware revision (text 4), device path.
int GetDriveCapabilities(BX_DEVICE_TYPE dev, DRIVE_CAPS& caps);

// Capacity of the medium in 2048-byte blocks; 0 when unknown or no medium.
DWORD GetTotalDiscCapacity(BX_DEVICE_TYPE dev);
// A medium lies in the drive (also true while the engine burns or erases it).
bool IsDiscPresent(BX_DEVICE_TYPE dev);
// BX_OK ready; BX_NOT_READY while a burn or erase runs or the drive becomes ready;
// BX_NO_MEDIUM; BX_ERR_DEVICE_IN_USE.
int TestUnitReady(BX_DEVICE_TYPE dev);
// True when the medium in the drive is rewritable (can be blanked or overwritten).
bool IsCurrentRecordable(BX_DEVICE_TYPE dev);
// The disc's figures; free blocks are capacity - next writable address (0 on a closed or full
// medium). BX_NO_MEDIUM, BX_NOT_READY and BX_ERR_DEVICE_IN_USE as for TestUnitReady.
int GetDiscInfo(BX_DEVICE_TYPE dev, DISC_FULL_INFO& info);
// The READ DISC INFORMATION reply the drive's state amounts to (status, sessions, erasable).
int GetDiscInfo(BX_DEVICE_TYPE dev, MMC_DISC_INFO& info);
// MMC profile of the medium; MMC_MEDIUM_NONE without one.
MMC_MEDIUM_TYPE GetMediumType(BX_DEVICE_TYPE dev);
// Layer-jump recording on DVD-R DL.
bool IsLJRSupported(BX_DEVICE_TYPE dev);
// Blocks a new session can take. Sessions are always added after the existing ones, so the
// figure is the same for bAppend true and false.
int GetFreeDiscSpace(BX_DEVICE_TYPE dev, DWORD* pFreeBlocks, bool bAppend);
// *pSession (may be null): sessions on the medium; *pNumber (may be null): number of the next
// session (1 on a blank medium); *pAddress: the next writable block.
int GetNextWritableAddress(BX_DEVICE_TYPE dev, int* pSession, int* pNumber, int* pAddress,
                           bool bAppend);

// Burn groups: a group holds the writers of one burn. The program uses group 0.
int AddBurnGroup(GROUP_TYPE group);
int RemoveBurnGroup(GROUP_TYPE group);
int AddWriter(GROUP_TYPE group, BX_DEVICE_TYPE dev);
int RemoveAllWriter(GROUP_TYPE group);
// Writers of a group, in the order they were added; -1 past the end.
int GetWriterCount(GROUP_TYPE group);
BX_DEVICE_TYPE GetWriter(GROUP_TYPE group, int nIndex);
// Stops the burn running on dev. User abort: (group, dev, BX_ABORTED, false); the burn then
// returns BX_ABORTED. After an error: (group, dev, false); the burn returns its error. With
// bWait the call returns once the burn has ended.
int AbortBurn(GROUP_TYPE group, BX_DEVICE_TYPE dev, int nReason, bool bWait);
int AbortBurn(GROUP_TYPE group, BX_DEVICE_TYPE dev, bool bWait);
// Last error of the drive (set by a failed burn or erase, cleared when the next one starts);
// 0 when none.
int GetErrorCode(BX_DEVICE_TYPE dev);

// Locks (counted) or unlocks the tray. A locked drive stays grabbed.
int LockUnit(BX_DEVICE_TYPE dev, bool bLock);
// Ejects (bOpen true) or loads the tray; BX_ERR_LOCKED while LockUnit holds the drive. An
// emulated writer's tray toggles on every use: opening it takes the medium out (a removal
// event), the next use puts it back (an arrival event).
int OpenTray(BX_DEVICE_TYPE dev, bool bOpen);
// Starts a fast blank and returns at once. On a thread of the engine, info.pfnStarted and then
// info.pfnFinished are called with info.pContext and the result. info.dwSeconds receives the
// estimated duration, info.dwFlags bit 0 whether checking for a blank disc afterwards makes
// sense. Write-once media give BX_ERR_NOT_ERASABLE and no callback.
int EraseDisc(BX_DEVICE_TYPE dev, ZEL_ERASE_TYPE nType, ERASE_INFO& info);

// Sets the one listener for media arrival and removal of the emulated writers (real drives are
// followed through the system's device events); nullptr removes it. Once this returns, the
// previous listener is not called any more (unless this is called from inside the listener).
void SetMediaEventCallback(MEDIA_EVENT_CALLBACK pfn, void* pContext);

} // namespace brenix
