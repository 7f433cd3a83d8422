#pragma once
// One drive of the device table: a real drive reached through libburn's device access, or an
// emulated writer (a libburn stdio drive on an image file whose capacity, profile and tray the
// engine adds). Both take the same path through libisoburn.
//
// Locking: m_mutex serializes the operations on the drive and guards the grab state. A burn or
// an erase "claims" the drive: the claimant works on the grabbed drive without m_mutex, and
// every other operation answers at once from the last known medium instead of waiting. Library
// calls additionally take the engine's library lock (always after m_mutex).

#include "BrenixTypes.h"
#include "CMediumPace.h"
#include "EmulatedWriters.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace burn
{
struct burn_drive;
struct burn_drive_info;
} // namespace burn

namespace brenix
{

class CMediaEventQueue;

class CDriveDevice
{
public:
    enum class Kind
    {
        Real,
        Emulated,
        Image, // a disc image, only ever read (InitImageReader)
    };
    enum class Claim
    {
        None,
        Burn,
        Erase,
    };

    // What the queries are answered from.
    struct Medium
    {
        int nResult = BX_NO_MEDIUM; // BX_OK when the figures below are valid
        bool bPresent = false;      // a medium lies in the drive
        MMC_MEDIUM_TYPE nProfile = MMC_MEDIUM_NONE;
        BYTE byStatus = BX_DISC_STATUS_BLANK; // BX_DISC_STATUS_*
        // Another program's data, which libisoburn would take for a blank medium: status other,
        // recorded, no tree to read, and no burn until it is erased.
        bool bForeign = false;
        DWORD nCapacity = 0;
        DWORD nNextWritable = 0;
        DWORD nFree = 0;
        DWORD nRecorded = 0; // 0 when nothing is recorded
        bool bErasable = false;
        std::vector<TRACK_INFO> tracks;
        std::vector<SESSION_INFO> sessions;
    };

    struct Identity
    {
        Kind kind = Kind::Emulated;
        QString strName;      // drive name: "sr0" or the emulated writer's name
        QByteArray address;   // libburn address: "/dev/sr0" or "stdio:/path/image.iso"
        QString strImagePath; // emulated writers and images: the image file
        DRIVE_CAPS caps;
        bool bWritable = true;
        bool bLayerJump = false;
        MMC_MEDIUM_TYPE nEmulatedProfile = MMC_MEDIUM_NONE;
        DWORD nEmulatedCapacity = 0; // blocks
        DWORD nEmulatedSpeed = 0;    // KiB per second of file data; 0: no limit
        // Emulated writers: blocks whose reads fail.
        std::vector<BlockRange> unreadable;
    };

    CDriveDevice(BX_DEVICE_TYPE dev, Identity identity);
    // Joins a finished erase and releases the drive.
    ~CDriveDevice();
    CDriveDevice(const CDriveDevice&) = delete;
    CDriveDevice& operator=(const CDriveDevice&) = delete;

    BX_DEVICE_TYPE Device() const { return m_nDevice; }
    const Identity& Ident() const { return m_identity; }

    // The medium as it is now; while the drive is claimed, as it was last seen (nResult
    // BX_NOT_READY).
    Medium Query();
    int LockUnit(bool bLock);
    int OpenTray(bool bOpen, CMediaEventQueue& events);
    int StartErase(ZEL_ERASE_TYPE nType, ERASE_INFO& info);
    // Asks the running burn to stop; nReason BX_ABORTED for the user, else an error code.
    int Abort(int nReason, bool bWait);
    int LastError() const { return m_nLastError.load(); }
    void SetLastError(int nError) { m_nLastError.store(nError); }
    // The pending abort request, 0 when none.
    int AbortRequest() const { return m_nAbortReason.load(); }
    // Waits for a running erase thread (Deinit).
    void JoinErase();
    // The medium's speed: file data read or written waits here (emulated writers with a speed).
    CMediumPace& Pace() { return m_pace; }

    // Used by CDriveSession. Both expect m_mutex to be held by the caller's lock.
    std::mutex& Mutex() { return m_mutex; }
    // Grabs the drive when it is not grabbed; fills *ppDrive.
    int GrabLocked(bool bLoad, burn::burn_drive** ppDrive);
    // Releases the grab when no LockUnit holds it (or always, when bForce: the medium changed).
    void ReleaseLocked(bool bForce);
    Claim ClaimLocked() const { return m_claim; }
    void SetClaimLocked(Claim claim);
    // The medium of the grabbed drive (the drive must be grabbed).
    Medium ReadMediumLocked();
    // Bytes the medium in the grabbed drive can deliver from block 0: the drive's read capacity,
    // for an image file no more than the file holds. kUnknownSize when the drive does not say.
    ULONGLONG ReadableBytesLocked();
    static constexpr ULONGLONG kUnknownSize = ~0ULL;

private:
    // Whether the medium in which libisoburn found no superblock holds another program's data
    // (see DiscHead.h); the drive must be grabbed.
    bool HoldsForeignDataLocked(burn::burn_drive* pDrive);
    // Steps of ReadMediumLocked, the library lock held. The sessions the medium can deliver
    // (bEmulation: libisoburn emulates its table of contents); a foreign medium keeps none.
    void KeepSessionsLocked(Medium& medium, bool bEmulation);
    // Capacity, free and recorded blocks, nNextWritable known. bFull: a complete medium of this
    // program's kind; bAppendable: libisoburn calls it appendable.
    void ReadRoomLocked(burn::burn_drive* pDrive, bool bFull, bool bAppendable, Medium& medium);
    void EraseThread(ZEL_ERASE_TYPE nType, ERASE_INFO info);
    void ReleaseGrabLocked(bool bEject);

    const BX_DEVICE_TYPE m_nDevice;
    const Identity m_identity;
    CMediumPace m_pace;

    std::mutex m_mutex;
    std::condition_variable m_cvClaim; // signalled when a claim ends
    burn::burn_drive_info* m_pInfos = nullptr;
    int m_nLockFd = -1; // emulated writers: the image file, flock()ed while grabbed
    int m_nHolds = 0;
    bool m_bTrayOpen = false;
    Claim m_claim = Claim::None;
    Medium m_lastMedium;
    std::thread m_eraseThread;

    std::atomic<int> m_nLastError = 0;
    std::atomic<int> m_nAbortReason = 0;
};

} // namespace brenix
