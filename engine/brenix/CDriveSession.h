#pragma once
// Exclusive use of one grabbed drive by the disc library (morvane). A Read session keeps the
// drive's lock for its lifetime (short: reading a tree); a Data session is a Read session that
// skips looking at the medium (reading sectors of a file). A Burn session claims
// the drive and lets go of the lock: other callers get quick "busy" answers until it ends, and
// the drive is released afterwards so that the next use sees the new medium state.
//
// While a session lives, its thread must not call brenix operations on the same drive.

#include "BrenixTypes.h"
#include "CBurnEngine.h"
#include "CDriveDevice.h"

#include <mutex>

namespace brenix
{

class CDriveSession
{
public:
    enum class Mode
    {
        Read,
        Data,
        Burn,
    };

    CDriveSession(BX_DEVICE_TYPE dev, Mode mode);
    ~CDriveSession();
    CDriveSession(const CDriveSession&) = delete;
    CDriveSession& operator=(const CDriveSession&) = delete;

    // BX_OK when the drive is grabbed and a medium is present.
    int Result() const { return m_nResult; }
    burn::burn_drive* Drive() const { return m_pDrive; }
    // The medium when the session began (not filled for Data sessions).
    const CDriveDevice::Medium& Medium() const { return m_medium; }
    bool IsEmulated() const;
    // Bytes the medium can deliver from block 0 (CDriveDevice::ReadableBytesLocked); reads past
    // them must fail rather than give what the drive makes up.
    ULONGLONG ReadableBytes();
    QString DriveName() const;
    // burn_read_data on the session's drive (same parameters and result); on an emulated writer
    // a read that touches one of its unreadable blocks fails as a damaged disc's does: the
    // blocks before it are read and counted, and with flag bit 1 clear the drive's read error
    // is reported in the library's messages.
    int ReadData(ULONGLONG nByteAddress, char* pBuffer, ULONGLONG nBytes, ULONGLONG* pCount,
                 int nFlags);
    // Waits as long as nBytes of file data take on the medium (see CMediumPace); call it without
    // the library lock.
    void Pace(ULONGLONG nBytes);
    // The medium's pace for data that others move (the image's file data); null when the
    // medium sets no pace.
    CMediumPace* MediumPace() const;

    // The pending AbortBurn request (BX_ABORTED or an error code), 0 when none.
    int AbortRequest() const;
    void SetLastError(int nError);

    static std::unique_lock<std::recursive_mutex> LockLibrary()
    {
        return CBurnEngine::LockLibrary();
    }
    static QString TakeLibraryMessages() { return CBurnEngine::TakeLibraryMessages(); }
    static void NoteWriteStarted() { CBurnEngine::NoteWriteStarted(); }
    static void WaitForWriteThreads(int nMillis) { CBurnEngine::WaitForWriteThreads(nMillis); }

private:
    CBurnEngine::CUse m_use;
    CDriveDevice* m_pDevice = nullptr;
    Mode m_mode;
    std::unique_lock<std::mutex> m_lock;
    burn::burn_drive* m_pDrive = nullptr;
    int m_nResult = BX_ERR_NOT_INITIALIZED;
    CDriveDevice::Medium m_medium;
    bool m_bClaimed = false;
};

} // namespace brenix
