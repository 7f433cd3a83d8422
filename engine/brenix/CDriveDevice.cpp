#include "CDriveDevice.h"

#include "CBurnEngine.h"
#include "CMediaEventQueue.h"
#include "DiscHead.h"
#include "MediumTable.h"
#include "private/LibBurnia.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brenix
{

namespace
{

// libisoburn acquire flags: do not copy ACLs or extended attributes of local files.
constexpr int kAcquireNoAcl = 32;
constexpr int kAcquireNoXattr = 64;
constexpr int kAcquireLoad = 1;
// A read-only drive has no emulated table of contents: its sessions are found by their heads
// (bit3: scan a read-only profile for sessions; bit7: take the drive as read-only).
constexpr int kAcquireReadOnlyScan = 8;
constexpr int kAcquireAsReadOnly = 128;
constexpr int kAcquireScanSessions = kAcquireReadOnlyScan | kAcquireAsReadOnly;

constexpr auto kErasePoll = std::chrono::milliseconds(100);
constexpr int kEraseFast = 1; // isoburn_disc_erase: fast blanking, not the thorough one

// burn_read_data flags: bit1 no message on a read error, bit2 no retry block by block.
constexpr int kReadQuiet = 2;
constexpr int kReadNoRetry = 4;

// burn_disc_get_profile's name buffer.
constexpr int kProfileNameChars = 80;

// isoburn_needs_emulation: libburn's own multi-session, or libisoburn's emulated one; below 0
// the medium suits neither.
constexpr int kGenericSessions = 0;
constexpr int kEmulatedSessions = 1;

constexpr ULONGLONG kBlockBytes = 2048;
// The most bytes that DWORD block numbers reach.
constexpr ULONGLONG kMostAddressableBytes = 0xFFFFFFFFULL * kBlockBytes;

// Whole blocks holding nBytes, a partial last block counted.
ULONGLONG BlocksOf(ULONGLONG nBytes)
{
    return (nBytes + kBlockBytes - 1) / kBlockBytes;
}

// Fills the medium's presence, result and status from libisoburn's disc status; false when the
// medium has nothing more to read (none, not ready, unsuitable).
bool TakeDiscStatus(burn_disc_status status, CDriveDevice::Medium& medium)
{
    switch (status)
    {
    case BURN_DISC_EMPTY:
        medium.nResult = BX_NO_MEDIUM;
        return false;
    case BURN_DISC_UNREADY:
        medium.nResult = BX_NOT_READY;
        return false;
    case BURN_DISC_UNGRABBED:
        medium.nResult = BX_ERR_LIBRARY;
        return false;
    case BURN_DISC_UNSUITABLE:
        medium.nResult = BX_ERR_MEDIUM;
        medium.bPresent = true;
        medium.byStatus = BX_DISC_STATUS_OTHER;
        return false;
    case BURN_DISC_BLANK:
        medium.byStatus = BX_DISC_STATUS_BLANK;
        break;
    case BURN_DISC_APPENDABLE:
        medium.byStatus = BX_DISC_STATUS_APPENDABLE;
        break;
    case BURN_DISC_FULL:
        medium.byStatus = BX_DISC_STATUS_COMPLETE;
        break;
    }
    medium.nResult = BX_OK;
    medium.bPresent = true;
    return true;
}

// The sessions and tracks of libisoburn's table of contents, real or emulated, numbered from 1.
void ReadTableOfContents(burn::burn_drive* pDrive, CDriveDevice::Medium& medium)
{
    isoburn_toc_disc* pToc = isoburn_toc_drive_get_disc(pDrive);
    if (!pToc)
        return;
    int nSessions = 0;
    isoburn_toc_session** ppSessions = isoburn_toc_disc_get_sessions(pToc, &nSessions);
    DWORD nTrackNumber = 0;
    for (int s = 0; ppSessions && s < nSessions; ++s)
    {
        SESSION_INFO session;
        session.dwNumber = static_cast<DWORD>(s + 1);
        session.dwBlocks =
            static_cast<DWORD>(std::max(isoburn_toc_session_get_sectors(ppSessions[s]), 0));
        int nTracks = 0;
        isoburn_toc_track** ppTracks = isoburn_toc_session_get_tracks(ppSessions[s], &nTracks);
        for (int t = 0; ppTracks && t < nTracks; ++t)
        {
            burn_toc_entry entry;
            std::memset(&entry, 0, sizeof(entry));
            isoburn_toc_track_get_entry(ppTracks[t], &entry);
            TRACK_INFO track;
            track.dwNumber = ++nTrackNumber;
            track.dwSession = session.dwNumber;
            track.dwStart = static_cast<DWORD>(std::max(entry.start_lba, 0));
            track.dwBlocks = static_cast<DWORD>(std::max(entry.track_blocks, 0));
            if (t == 0)
                session.dwStart = track.dwStart;
            medium.tracks.push_back(track);
        }
        medium.sessions.push_back(session);
    }
    isoburn_toc_disc_free(pToc);
}

// libisoburn's emulated table of contents follows the chain of session headers; where the chain
// breaks (an image cut short) it adds the whole alleged image as one more session at block 0,
// lying over the others. Sessions count only as far as the medium can deliver them, one after
// the other.
void KeepReadableSessions(CDriveDevice::Medium& medium, DWORD nReadable)
{
    std::vector<SESSION_INFO> sessions;
    std::vector<TRACK_INFO> tracks;
    DWORD nEnd = 0; // first block after the last session kept
    for (const SESSION_INFO& session : medium.sessions)
    {
        if (session.dwStart < nEnd || session.dwStart >= nReadable)
            continue;
        SESSION_INFO kept = session;
        kept.dwNumber = static_cast<DWORD>(sessions.size() + 1);
        kept.dwBlocks = std::min(session.dwBlocks, nReadable - session.dwStart);
        for (const TRACK_INFO& track : medium.tracks)
        {
            if (track.dwSession != session.dwNumber || track.dwStart < kept.dwStart ||
                track.dwStart >= nReadable)
                continue;
            TRACK_INFO keptTrack = track;
            keptTrack.dwNumber = static_cast<DWORD>(tracks.size() + 1);
            keptTrack.dwSession = kept.dwNumber;
            keptTrack.dwBlocks = std::min(track.dwBlocks, nReadable - track.dwStart);
            tracks.push_back(keptTrack);
        }
        nEnd = kept.dwStart + kept.dwBlocks;
        sessions.push_back(kept);
    }
    medium.sessions = std::move(sessions);
    medium.tracks = std::move(tracks);
}

} // namespace

CDriveDevice::CDriveDevice(BX_DEVICE_TYPE dev, Identity identity)
    : m_nDevice(dev), m_identity(std::move(identity)), m_pace(m_identity.nEmulatedSpeed)
{
}

CDriveDevice::~CDriveDevice()
{
    JoinErase();
    const std::lock_guard lock(m_mutex);
    ReleaseGrabLocked(false);
}

void CDriveDevice::JoinErase()
{
    std::thread thread;
    {
        const std::lock_guard lock(m_mutex);
        thread = std::move(m_eraseThread);
    }
    if (thread.joinable())
        thread.join();
}

int CDriveDevice::GrabLocked(bool bLoad, burn::burn_drive** ppDrive)
{
    if (m_pInfos)
    {
        *ppDrive = m_pInfos[0].drive;
        return BX_OK;
    }
    int nLockFd = -1;
    QByteArray address = m_identity.address;
    if (m_identity.kind == Kind::Emulated && m_bTrayOpen)
        return BX_NO_MEDIUM;
    if (m_identity.kind != Kind::Real)
    {
        // libburn does not lock image files. An emulated writer holds its image exclusively, so
        // that a second Lumarch (or anything else that locks) does not write it at the same
        // time; a read-only image shares its lock with other readers and waits for no writer.
        // It is opened read-only, and so is the drive libburn makes on the descriptor.
        const bool bWriter = m_identity.kind == Kind::Emulated;
        const QByteArray path = m_identity.strImagePath.toLocal8Bit();
        nLockFd = bWriter ? ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)
                          : ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (nLockFd < 0)
            return BX_ERR_MEDIUM;
        if (::flock(nLockFd, (bWriter ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0)
        {
            const int nErrno = errno;
            ::close(nLockFd);
            return nErrno == EWOULDBLOCK ? BX_ERR_DEVICE_IN_USE : BX_ERR_MEDIUM;
        }
        if (!bWriter)
            address = QByteArrayLiteral("stdio:/dev/fd/") + QByteArray::number(nLockFd);
    }
    burn_drive_info* pInfos = nullptr;
    int nResult = 0;
    {
        const auto lock = CBurnEngine::LockLibrary();
        nResult =
            isoburn_drive_aquire(&pInfos, address.data(),
                                 kAcquireNoAcl | kAcquireNoXattr | (bLoad ? kAcquireLoad : 0) |
                                     (m_identity.kind == Kind::Image ? kAcquireScanSessions : 0));
        if (nResult <= 0)
            CBurnEngine::TakeLibraryMessages();
    }
    if (nResult <= 0 || !pInfos)
    {
        if (nLockFd >= 0)
            ::close(nLockFd);
        if (m_identity.kind != Kind::Real)
            return BX_ERR_MEDIUM;
        // A real drive whose device node is there but cannot be opened is held by someone else
        // (libburn opens it with O_EXCL); otherwise it is gone.
        return ::access(m_identity.address.constData(), F_OK) == 0 ? BX_ERR_DEVICE_IN_USE
                                                                   : BX_ERR_INVALID_DEVICE;
    }
    m_pInfos = pInfos;
    m_nLockFd = nLockFd;
    *ppDrive = m_pInfos[0].drive;
    return BX_OK;
}

void CDriveDevice::ReleaseGrabLocked(bool bEject)
{
    if (m_pInfos)
    {
        const auto lock = CBurnEngine::LockLibrary();
        isoburn_drive_release(m_pInfos[0].drive, bEject ? 1 : 0);
        burn_drive_info_free(m_pInfos);
        m_pInfos = nullptr;
        CBurnEngine::TakeLibraryMessages();
    }
    if (m_nLockFd >= 0)
    {
        ::close(m_nLockFd);
        m_nLockFd = -1;
    }
}

void CDriveDevice::ReleaseLocked(bool bForce)
{
    if (bForce || m_nHolds == 0)
        ReleaseGrabLocked(false);
}

void CDriveDevice::SetClaimLocked(Claim claim)
{
    if (claim != Claim::None)
        m_nAbortReason.store(0);
    m_claim = claim;
    if (claim == Claim::None)
        m_cvClaim.notify_all();
}

CDriveDevice::Medium CDriveDevice::ReadMediumLocked()
{
    Medium medium;
    burn::burn_drive* pDrive = m_pInfos ? m_pInfos[0].drive : nullptr;
    if (!pDrive)
    {
        medium.nResult = BX_ERR_LIBRARY;
        return medium;
    }
    const bool bEmulated = m_identity.kind == Kind::Emulated;
    const auto lock = CBurnEngine::LockLibrary();

    int nProfile = 0;
    char szProfile[kProfileNameChars] = {};
    burn_disc_get_profile(pDrive, &nProfile, szProfile);
    medium.nProfile = bEmulated ? m_identity.nEmulatedProfile : static_cast<DWORD>(nProfile);
    const burn_disc_status status = isoburn_disc_get_status(pDrive);
    if (!TakeDiscStatus(status, medium))
        return medium;

    // On random-access media and image files libisoburn calls a medium without a superblock it
    // can read blank (real drives) or full and unsuitable for its sessions (image files), also
    // when another program's data is on it.
    const int nEmulation = isoburn_needs_emulation(pDrive);
    // A pressed disc (CD-ROM, DVD-ROM) is "unsuitable" for the emulation too, yet its table of
    // contents is the drive's and libisoburn reads its sessions: whatever it holds is no other
    // program's data to erase, just a closed disc.
    const bool bPressed = m_identity.kind == Kind::Real && IsPressedProfile(medium.nProfile);
    // A read-only image has no emulation either, and its sessions come from their heads.
    medium.bForeign = m_identity.kind != Kind::Image && !bPressed &&
                      ((status == BURN_DISC_BLANK && nEmulation != kGenericSessions) ||
                       (status == BURN_DISC_FULL && nEmulation < 0)) &&
                      HoldsForeignDataLocked(pDrive);
    if (medium.bForeign)
        medium.byStatus = BX_DISC_STATUS_OTHER;
    // A foreign medium's room is that of the blank medium it becomes when erased.
    const bool bFull = status == BURN_DISC_FULL && !medium.bForeign;

    int nLba = 0;
    int nNwa = 0;
    const bool bNwa =
        !bFull && isoburn_disc_track_lba_nwa(pDrive, nullptr, 0, &nLba, &nNwa) == 1 && nNwa >= 0;
    medium.nNextWritable = bNwa ? static_cast<DWORD>(nNwa) : 0;

    ReadTableOfContents(pDrive, medium);
    KeepSessionsLocked(medium, nEmulation == kEmulatedSessions);
    ReadRoomLocked(pDrive, bFull, status == BURN_DISC_APPENDABLE, medium);

    // libburn calls a pressed disc erasable.
    medium.bErasable = bEmulated ? IsRewritableProfile(medium.nProfile)
                                 : !bPressed && (isoburn_disc_erasable(pDrive) != 0 ||
                                                 IsOverwritableProfile(medium.nProfile));
    CBurnEngine::TakeLibraryMessages();
    m_lastMedium = medium;
    return medium;
}

void CDriveDevice::KeepSessionsLocked(Medium& medium, bool bEmulation)
{
    if (medium.bForeign)
    {
        medium.sessions.clear();
        medium.tracks.clear();
    }
    else if (bEmulation || m_identity.kind == Kind::Image)
    {
        const ULONGLONG nReadable = std::min(ReadableBytesLocked(), kMostAddressableBytes);
        KeepReadableSessions(medium, static_cast<DWORD>(BlocksOf(nReadable)));
    }
}

void CDriveDevice::ReadRoomLocked(burn::burn_drive* pDrive, bool bFull, bool bAppendable,
                                  Medium& medium)
{
    const bool bEmulated = m_identity.kind == Kind::Emulated;
    if (bEmulated)
    {
        medium.nCapacity = m_identity.nEmulatedCapacity;
    }
    else if (bFull)
    {
        int nCapacity = 0;
        if (burn_get_read_capacity(pDrive, &nCapacity, 0) > 0 && nCapacity > 0)
            medium.nCapacity = static_cast<DWORD>(nCapacity);
    }
    else
    {
        const off_t nAvailable = isoburn_disc_available_space(pDrive, nullptr);
        medium.nCapacity =
            medium.nNextWritable + static_cast<DWORD>(std::max<off_t>(nAvailable, 0) / kBlockBytes);
    }
    if (!bFull && medium.nCapacity > medium.nNextWritable)
        medium.nFree = medium.nCapacity - medium.nNextWritable;
    if (bFull)
        medium.nRecorded = medium.nCapacity;
    else if (bAppendable)
        medium.nRecorded = medium.nNextWritable;
    else if (medium.bForeign)
    {
        // How far the other program's data reaches is unknown: whatever the medium can deliver
        // may hold it. The free figure stays that of the erased medium, the only one a burn on
        // it will ever see.
        const ULONGLONG nReadable = ReadableBytesLocked();
        const ULONGLONG nBlocks =
            nReadable == kUnknownSize ? medium.nCapacity : BlocksOf(nReadable);
        medium.nRecorded =
            static_cast<DWORD>(std::clamp<ULONGLONG>(nBlocks, 1, std::max(medium.nCapacity, 1u)));
    }
    // A write-once medium without room left takes no further session.
    if (bEmulated && bAppendable && medium.nFree == 0 && !IsRewritableProfile(medium.nProfile))
        medium.byStatus = BX_DISC_STATUS_COMPLETE;
}

bool CDriveDevice::HoldsForeignDataLocked(burn::burn_drive* pDrive)
{
    const ULONGLONG nReadable = ReadableBytesLocked();
    const qsizetype nBytes = static_cast<qsizetype>(std::min<ULONGLONG>(nReadable, kDiscHeadBytes));
    if (nBytes == 0)
        return false;
    QByteArray head(nBytes, '\0');
    off_t nCount = 0;
    const auto lock = CBurnEngine::LockLibrary();
    // A medium that delivers nothing there (a DVD+RW or BD-RE never formatted) has nothing on
    // it to keep.
    const int nRead =
        burn_read_data(pDrive, 0, head.data(), nBytes, &nCount, kReadQuiet | kReadNoRetry);
    CBurnEngine::TakeLibraryMessages();
    if (nRead <= 0 && nCount <= 0)
        return false;
    if (nRead <= 0)
        head.truncate(static_cast<qsizetype>(std::min<off_t>(nCount, nBytes)));
    // libisoburn found no superblock it can read: a descriptor at block 16 is then damaged or
    // foreign, and only zeros or libisoburn's erased mark make the medium blank.
    const DiscHead nHead = ClassifyDiscHead(head);
    return nHead != DiscHead::Empty && nHead != DiscHead::Erased;
}

ULONGLONG CDriveDevice::ReadableBytesLocked()
{
    burn::burn_drive* pDrive = m_pInfos ? m_pInfos[0].drive : nullptr;
    if (!pDrive)
        return 0;
    ULONGLONG nBytes = kUnknownSize;
    {
        const auto lock = CBurnEngine::LockLibrary();
        int nBlocks = 0;
        if (burn_get_read_capacity(pDrive, &nBlocks, 0) > 0 && nBlocks >= 0)
            nBytes = static_cast<ULONGLONG>(nBlocks) * kBlockBytes;
        CBurnEngine::TakeLibraryMessages();
    }
    // libburn counts an image file's last partial block as readable, and hands out zeros for a
    // read that runs past the file's end.
    struct stat st = {};
    if (m_nLockFd >= 0 && ::fstat(m_nLockFd, &st) == 0 && S_ISREG(st.st_mode))
        nBytes = std::min(nBytes, static_cast<ULONGLONG>(st.st_size));
    return nBytes;
}

CDriveDevice::Medium CDriveDevice::Query()
{
    const std::lock_guard lock(m_mutex);
    if (m_claim != Claim::None)
    {
        Medium medium = m_lastMedium;
        medium.nResult = BX_NOT_READY;
        medium.bPresent = true;
        return medium;
    }
    burn::burn_drive* pDrive = nullptr;
    const int nGrab = GrabLocked(false, &pDrive);
    if (nGrab != BX_OK)
    {
        Medium medium;
        medium.nResult = nGrab;
        return medium;
    }
    Medium medium = ReadMediumLocked();
    ReleaseLocked(false);
    return medium;
}

int CDriveDevice::LockUnit(bool bLock)
{
    const std::lock_guard lock(m_mutex);
    if (bLock)
    {
        ++m_nHolds;
        if (m_claim != Claim::None)
            return BX_OK;
        burn::burn_drive* pDrive = nullptr;
        return GrabLocked(false, &pDrive);
    }
    if (m_nHolds == 0)
        return BX_OK;
    if (--m_nHolds == 0 && m_claim == Claim::None)
        ReleaseLocked(false);
    return BX_OK;
}

int CDriveDevice::OpenTray(bool bOpen, CMediaEventQueue& events)
{
    const std::lock_guard lock(m_mutex);
    if (m_claim != Claim::None)
        return BX_ERR_BUSY;
    if (m_nHolds > 0)
        return BX_ERR_LOCKED;
    if (m_identity.kind == Kind::Emulated)
    {
        // The tray toggles: open takes the medium out, the next use of the tray puts it back.
        if (!m_bTrayOpen && bOpen)
        {
            ReleaseGrabLocked(false);
            m_bTrayOpen = true;
            events.Post(m_nDevice, false);
        }
        else if (m_bTrayOpen)
        {
            m_bTrayOpen = false;
            events.Post(m_nDevice, true);
        }
        return BX_OK;
    }
    burn::burn_drive* pDrive = nullptr;
    const int nGrab = GrabLocked(!bOpen, &pDrive);
    if (nGrab != BX_OK)
        return nGrab;
    ReleaseGrabLocked(bOpen);
    return BX_OK;
}

int CDriveDevice::StartErase(ZEL_ERASE_TYPE nType, ERASE_INFO& info)
{
    if (nType != ZEL_ERASE_FAST)
        return BX_ERR_INVALID_ARGUMENT;
    if (m_identity.kind == Kind::Image)
        return BX_ERR_NOT_ERASABLE;
    std::thread previous;
    {
        const std::lock_guard lock(m_mutex);
        if (m_claim != Claim::None)
            return BX_ERR_BUSY;
        burn::burn_drive* pDrive = nullptr;
        const int nGrab = GrabLocked(false, &pDrive);
        if (nGrab != BX_OK)
            return nGrab;
        const Medium medium = ReadMediumLocked();
        if (medium.nResult != BX_OK || !medium.bErasable)
        {
            ReleaseLocked(false);
            return medium.nResult != BX_OK ? medium.nResult : BX_ERR_NOT_ERASABLE;
        }
        info.dwSeconds = EraseEstimateSeconds(medium.nProfile);
        // Blanked sequential media report their blank state; overwritable media only lose
        // their file system, so a blank check tells nothing more.
        info.dwFlags = (info.dwFlags & ~ERASE_FLAG_CHECK_BLANK) |
                       (IsBlankableProfile(medium.nProfile) ? ERASE_FLAG_CHECK_BLANK : 0);
        SetClaimLocked(Claim::Erase);
        SetLastError(0);
        previous = std::move(m_eraseThread);
    }
    if (previous.joinable())
    {
        if (previous.get_id() == std::this_thread::get_id())
            previous.detach();
        else
            previous.join();
    }
    const std::lock_guard lock(m_mutex);
    m_eraseThread = std::thread(&CDriveDevice::EraseThread, this, nType, info);
    return BX_OK;
}

void CDriveDevice::EraseThread(ZEL_ERASE_TYPE /*nType*/, ERASE_INFO info)
{
    if (info.pfnStarted)
        info.pfnStarted(info.pContext, BX_OK);
    // The claim keeps everyone else off the drive, so the grab is used without m_mutex.
    burn::burn_drive* pDrive = nullptr;
    {
        const std::lock_guard lock(m_mutex);
        pDrive = m_pInfos ? m_pInfos[0].drive : nullptr;
    }
    if (pDrive)
    {
        {
            const auto lock = CBurnEngine::LockLibrary();
            isoburn_disc_erase(pDrive, kEraseFast);
        }
        for (;;)
        {
            burn_drive_status status = BURN_DRIVE_IDLE;
            {
                const auto lock = CBurnEngine::LockLibrary();
                status = burn_drive_get_status(pDrive, nullptr);
            }
            if (status == BURN_DRIVE_IDLE)
                break;
            std::this_thread::sleep_for(kErasePoll);
        }
    }
    // Grab afresh to see the medium as it is now: blank, or the erase failed.
    int nResult = BX_ERR_WRITE;
    {
        const std::lock_guard lock(m_mutex);
        ReleaseGrabLocked(false);
        burn::burn_drive* pFresh = nullptr;
        if (GrabLocked(false, &pFresh) == BX_OK)
        {
            const Medium medium = ReadMediumLocked();
            if (medium.nResult == BX_OK && medium.byStatus == BX_DISC_STATUS_BLANK)
                nResult = BX_OK;
            ReleaseLocked(false);
        }
        SetLastError(nResult == BX_OK ? 0 : nResult);
        SetClaimLocked(Claim::None);
    }
    if (info.pfnFinished)
        info.pfnFinished(info.pContext, nResult);
}

int CDriveDevice::Abort(int nReason, bool bWait)
{
    m_nAbortReason.store(nReason);
    if (bWait)
    {
        std::unique_lock lock(m_mutex);
        m_cvClaim.wait(lock, [this] { return m_claim != Claim::Burn; });
    }
    return BX_OK;
}

} // namespace brenix
