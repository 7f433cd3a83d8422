#include "Brenix.h"

#include "CBurnEngine.h"
#include "CDriveDevice.h"
#include "CMediaEventQueue.h"
#include "MediumTable.h"

namespace brenix
{

namespace
{

// The medium of dev as the queries see it; nResult BX_ERR_NOT_INITIALIZED or
// BX_ERR_INVALID_DEVICE when there is no such drive.
CDriveDevice::Medium QueryMedium(BX_DEVICE_TYPE dev)
{
    CDriveDevice::Medium medium;
    // Held until the function returns, so the device pointer is used only while the engine is in
    // use.
    const CBurnEngine::CUse use;
    if (!use)
    {
        medium.nResult = BX_ERR_NOT_INITIALIZED;
        return medium;
    }
    CDriveDevice* pDevice = use->Device(dev);
    if (!pDevice)
    {
        medium.nResult = BX_ERR_INVALID_DEVICE;
        return medium;
    }
    return pDevice->Query();
}

// Runs f with the device, or returns the engine's failure code.
template <class F>
int WithDevice(BX_DEVICE_TYPE dev, F f)
{
    const CBurnEngine::CUse use;
    if (!use)
        return BX_ERR_NOT_INITIALIZED;
    CDriveDevice* pDevice = use->Device(dev);
    if (!pDevice)
        return BX_ERR_INVALID_DEVICE;
    // f gets the engine too, because some operations need it: AbortBurn checks the group and
    // OpenTray passes on the event queue.
    return f(*use.operator->(), *pDevice);
}

// Reads one fact from the drive's identity without querying the medium. The type of fallback sets
// the return type, and fallback itself is the answer when the engine or the device is missing.
template <class T, class F>
T ReadIdentity(BX_DEVICE_TYPE dev, T fallback, F f)
{
    const CBurnEngine::CUse use;
    if (!use)
        return fallback;
    const CDriveDevice* pDevice = use->Device(dev);
    return pDevice ? f(pDevice->Ident()) : fallback;
}

// A figure of the medium also while a burn runs (from what was seen when it began).
bool HasFigures(const CDriveDevice::Medium& medium)
{
    // BX_NOT_READY alone is not enough: without bPresent there is no medium to describe, and the
    // callers answer 0, false or MMC_MEDIUM_NONE.
    return medium.nResult == BX_OK || (medium.nResult == BX_NOT_READY && medium.bPresent);
}

} // namespace

int Init(DWORD dwFlags, const char* pszWriters)
{
    return CBurnEngine::Start(dwFlags, pszWriters);
}

int InitImageReader(const char* pszImagePath)
{
    return pszImagePath ? CBurnEngine::StartImageReader(QString::fromLocal8Bit(pszImagePath))
                        : BX_ERR_INVALID_ARGUMENT;
}

int Deinit()
{
    return CBurnEngine::Stop();
}

int GetDeviceCount()
{
    const CBurnEngine::CUse use;
    return use ? use->DeviceCount() : 0;
}

BX_DEVICE_TYPE GetDevice(int nIndex)
{
    const CBurnEngine::CUse use;
    // A device number is its table index, so this is only a range check; without an engine it
    // gives -1 as well.
    return use && nIndex >= 0 && nIndex < use->DeviceCount() ? nIndex : -1;
}

bool IsWritableDevice(BX_DEVICE_TYPE dev)
{
    return ReadIdentity(dev, false, [](const CDriveDevice::Identity& id) { return id.bWritable; });
}

bool IsVirtualWriter(BX_DEVICE_TYPE /*dev*/)
{
    return false;
}

bool IsEmulatedWriter(BX_DEVICE_TYPE dev)
{
    return ReadIdentity(dev, false, [](const CDriveDevice::Identity& id)
                        { return id.kind == CDriveDevice::Kind::Emulated; });
}

QString GetDriveLetter(BX_DEVICE_TYPE dev)
{
    return ReadIdentity(dev, QString(),
                        [](const CDriveDevice::Identity& id) { return id.strName; });
}

int GetDriveCapabilities(BX_DEVICE_TYPE dev, DRIVE_CAPS& caps)
{
    return WithDevice(
        dev,
        [&caps](CBurnEngine&, CDriveDevice& device)
        {
            const CDriveDevice::Identity& id = device.Ident();
            // The whole structure is copied first, as this assignment would overwrite the two
            // fields set below.
            caps = id.caps;
            // simplified() trims the ends and collapses inner runs of spaces, so padded vendor and
            // product texts join with one space, and an empty vendor leaves no leading one.
            caps.strName = (id.caps.strVendor + QLatin1Char(' ') + id.caps.strProduct).simplified();
            // Takes only the first UTF-16 unit of the name: "sr0" gives the code of 's', an empty
            // name 0.
            caps.wDriveLetter = id.strName.isEmpty() ? 0 : id.strName.at(0).unicode();
            return BX_OK;
        });
}

DWORD GetTotalDiscCapacity(BX_DEVICE_TYPE dev)
{
    const CDriveDevice::Medium medium = QueryMedium(dev);
    return HasFigures(medium) ? medium.nCapacity : 0;
}

bool IsDiscPresent(BX_DEVICE_TYPE dev)
{
    return QueryMedium(dev).bPresent;
}

int TestUnitReady(BX_DEVICE_TYPE dev)
{
    return QueryMedium(dev).nResult;
}

bool IsCurrentRecordable(BX_DEVICE_TYPE dev)
{
    const CDriveDevice::Medium medium = QueryMedium(dev);
    return HasFigures(medium) && medium.bErasable;
}

int GetDiscInfo(BX_DEVICE_TYPE dev, DISC_FULL_INFO& info)
{
    const CDriveDevice::Medium medium = QueryMedium(dev);
    if (medium.nResult != BX_OK)
        return medium.nResult;
    info = DISC_FULL_INFO();
    info.dwStructSize = sizeof(DISC_FULL_INFO_FIXED);
    info.dwMediumType = medium.nProfile;
    info.dwDiscClass = DiscClassOf(medium.nProfile);
    info.dwSessionCount = static_cast<DWORD>(medium.sessions.size());
    info.dwTrackCount = static_cast<DWORD>(medium.tracks.size());
    info.dwCapacity = medium.nCapacity;
    info.dwRecordedBlocks = medium.nRecorded;
    info.dwFreeBlocks = medium.byStatus == BX_DISC_STATUS_COMPLETE ? 0 : medium.nFree;
    info.dwNextWritable = medium.nNextWritable;
    if (!medium.sessions.empty())
    {
        info.dwLastSessionStart = medium.sessions.back().dwStart;
        info.dwLastSessionBlocks = medium.sessions.back().dwBlocks;
    }
    info.byDiscStatus = medium.byStatus;
    // MMC session states: 0 empty, 3 complete.
    info.bySessionState = medium.sessions.empty() ? 0 : 3;
    info.byErasable = medium.bErasable ? 1 : 0;
    info.tracks = medium.tracks;
    info.sessions = medium.sessions;
    return BX_OK;
}

int GetDiscInfo(BX_DEVICE_TYPE dev, MMC_DISC_INFO& info)
{
    const CDriveDevice::Medium medium = QueryMedium(dev);
    if (medium.nResult != BX_OK)
        return medium.nResult;
    info = MMC_DISC_INFO();
    BYTE* p = info.byData;
    p[1] = 32; // data length after these two bytes
    const BYTE bySessionState = medium.sessions.empty() ? 0 : 3;
    // Bit 4 is erasable, bits 2 and 3 the session state, bits 0 and 1 the disc status. A complete
    // rewritable disc with sessions gives 0x10 | 0x0C | 0x02 = 0x1E.
    p[2] = static_cast<BYTE>((medium.bErasable ? 0x10 : 0) | (bySessionState << 2) |
                             (medium.byStatus & 0x03));
    const DWORD nSessions = static_cast<DWORD>(medium.sessions.size());
    // The last track stands for both the first and the last track of the last session; without
    // tracks both are 1.
    const DWORD nFirstInLast = medium.tracks.empty() ? 1 : medium.tracks.back().dwNumber;
    const DWORD nLastInLast = medium.tracks.empty() ? 1 : medium.tracks.back().dwNumber;
    p[3] = 1; // first track on the disc
    // The reply splits these numbers: low bytes go here, high bytes into 9 to 11. 300 sessions
    // give 0x2C in p[4] and 0x01 in p[9].
    p[4] = static_cast<BYTE>(nSessions & 0xFF);
    p[5] = static_cast<BYTE>(nFirstInLast & 0xFF);
    p[6] = static_cast<BYTE>(nLastInLast & 0xFF);
    p[7] = 0x20; // unrestricted use
    p[9] = static_cast<BYTE>(nSessions >> 8);
    p[10] = static_cast<BYTE>(nFirstInLast >> 8);
    p[11] = static_cast<BYTE>(nLastInLast >> 8);
    // Last possible start of the lead-out: the capacity, as a block address.
    p[20] = static_cast<BYTE>(medium.nCapacity >> 24);
    // Most significant byte first: 2295104 blocks, 0x230540, are stored as 00 23 05 40.
    p[21] = static_cast<BYTE>(medium.nCapacity >> 16);
    p[22] = static_cast<BYTE>(medium.nCapacity >> 8);
    p[23] = static_cast<BYTE>(medium.nCapacity);
    return BX_OK;
}

MMC_MEDIUM_TYPE GetMediumType(BX_DEVICE_TYPE dev)
{
    const CDriveDevice::Medium medium = QueryMedium(dev);
    return HasFigures(medium) ? medium.nProfile : MMC_MEDIUM_NONE;
}

bool IsLJRSupported(BX_DEVICE_TYPE dev)
{
    return ReadIdentity(dev, false, [](const CDriveDevice::Identity& id) { return id.bLayerJump; });
}

int GetFreeDiscSpace(BX_DEVICE_TYPE dev, DWORD* pFreeBlocks, bool /*bAppend*/)
{
    if (!pFreeBlocks)
        return BX_ERR_INVALID_ARGUMENT;
    const CDriveDevice::Medium medium = QueryMedium(dev);
    if (medium.nResult != BX_OK)
        return medium.nResult;
    *pFreeBlocks = medium.byStatus == BX_DISC_STATUS_COMPLETE ? 0 : medium.nFree;
    return BX_OK;
}

int GetNextWritableAddress(BX_DEVICE_TYPE dev, int* pSession, int* pNumber, int* pAddress,
                           bool /*bAppend*/)
{
    if (!pAddress)
        return BX_ERR_INVALID_ARGUMENT;
    const CDriveDevice::Medium medium = QueryMedium(dev);
    if (medium.nResult != BX_OK)
        return medium.nResult;
    // Outputs are written only after a successful query. Two sessions give *pSession 2 and
    // *pNumber 3; a next writable address of 0 counts as unknown, and the recorded block count is
    // used instead.
    const int nSessions = static_cast<int>(medium.sessions.size());
    if (pSession)
        *pSession = nSessions;
    if (pNumber)
        *pNumber = nSessions + 1;
    *pAddress =
        static_cast<int>(medium.nNextWritable != 0 ? medium.nNextWritable : medium.nRecorded);
    return BX_OK;
}

int AddBurnGroup(GROUP_TYPE group)
{
    const CBurnEngine::CUse use;
    return use ? use->AddGroup(group) : BX_ERR_NOT_INITIALIZED;
}

int RemoveBurnGroup(GROUP_TYPE group)
{
    const CBurnEngine::CUse use;
    return use ? use->RemoveGroup(group) : BX_ERR_NOT_INITIALIZED;
}

int AddWriter(GROUP_TYPE group, BX_DEVICE_TYPE dev)
{
    const CBurnEngine::CUse use;
    return use ? use->AddWriter(group, dev) : BX_ERR_NOT_INITIALIZED;
}

int RemoveAllWriter(GROUP_TYPE group)
{
    const CBurnEngine::CUse use;
    return use ? use->RemoveAllWriters(group) : BX_ERR_NOT_INITIALIZED;
}

int GetWriterCount(GROUP_TYPE group)
{
    const CBurnEngine::CUse use;
    // Without an engine the count is 0, so a loop over GetWriter makes no pass.
    return use ? use->WriterCount(group) : 0;
}

BX_DEVICE_TYPE GetWriter(GROUP_TYPE group, int nIndex)
{
    const CBurnEngine::CUse use;
    return use ? use->Writer(group, nIndex) : -1;
}

int AbortBurn(GROUP_TYPE group, BX_DEVICE_TYPE dev, int nReason, bool bWait)
{
    return WithDevice(dev,
                      [&](CBurnEngine& engine, CDriveDevice& device)
                      {
                          // A drive outside the group is refused, so aborting one group cannot
                          // stop a burn on a drive it does not hold.
                          if (!engine.HasWriter(group, dev))
                              return BX_ERR_INVALID_DEVICE;
                          // Only two reasons reach the drive: anything other than BX_ABORTED
                          // becomes BX_ERR_ABORTED.
                          return device.Abort(nReason == BX_ABORTED ? BX_ABORTED : BX_ERR_ABORTED,
                                              bWait);
                      });
}

int AbortBurn(GROUP_TYPE group, BX_DEVICE_TYPE dev, bool bWait)
{
    return AbortBurn(group, dev, BX_ERR_ABORTED, bWait);
}

int GetErrorCode(BX_DEVICE_TYPE dev)
{
    // The drive's last error shares the return value with WithDevice's own codes, so
    // BX_ERR_INVALID_DEVICE can also mean that dev is unknown.
    return WithDevice(dev, [](CBurnEngine&, CDriveDevice& device) { return device.LastError(); });
}

int LockUnit(BX_DEVICE_TYPE dev, bool bLock)
{
    return WithDevice(dev, [bLock](CBurnEngine&, CDriveDevice& device)
                      { return device.LockUnit(bLock); });
}

int OpenTray(BX_DEVICE_TYPE dev, bool bOpen)
{
    // The event queue goes along because using an emulated writer's tray has to report a medium's
    // removal or arrival.
    return WithDevice(dev, [bOpen](CBurnEngine& engine, CDriveDevice& device)
                      { return device.OpenTray(bOpen, engine.Events()); });
}

int EraseDisc(BX_DEVICE_TYPE dev, ZEL_ERASE_TYPE nType, ERASE_INFO& info)
{
    // Capturing by reference works because WithDevice runs the lambda before it returns.
    return WithDevice(dev, [&](CBurnEngine&, CDriveDevice& device)
                      { return device.StartErase(nType, info); });
}

void SetMediaEventCallback(MEDIA_EVENT_CALLBACK pfn, void* pContext)
{
    const CBurnEngine::CUse use;
    // Without a running engine the listener is dropped without notice, so it has to be set after
    // Init.
    if (use)
        use->Events().SetListener(pfn, pContext);
}

} // namespace brenix
