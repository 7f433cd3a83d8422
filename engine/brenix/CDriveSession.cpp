#include "CDriveSession.h"

#include "private/LibBurnia.h"

namespace brenix
{

CDriveSession::CDriveSession(BX_DEVICE_TYPE dev, Mode mode) : m_mode(mode)
{
    if (!m_use)
        return;
    m_pDevice = m_use->Device(dev);
    if (!m_pDevice)
    {
        m_nResult = BX_ERR_INVALID_DEVICE;
        return;
    }
    m_lock = std::unique_lock(m_pDevice->Mutex());
    if (m_pDevice->ClaimLocked() != CDriveDevice::Claim::None)
    {
        // Unlocking here tells the destructor, through owns_lock(), that this session has no grab
        // to release.
        m_nResult = BX_ERR_BUSY;
        m_lock.unlock();
        return;
    }
    m_nResult = m_pDevice->GrabLocked(false, &m_pDrive);
    if (m_nResult == BX_OK && m_mode != Mode::Data)
    {
        m_medium = m_pDevice->ReadMediumLocked();
        m_nResult = m_medium.nResult;
    }
    if (m_nResult != BX_OK)
    {
        // Needs the mutex, so it comes before the unlock.
        m_pDevice->ReleaseLocked(false);
        m_pDrive = nullptr;
        m_lock.unlock();
        return;
    }
    if (m_mode == Mode::Burn)
    {
        // The claim is set before the lock goes, leaving no gap for another caller to grab the
        // drive.
        m_pDevice->SetClaimLocked(CDriveDevice::Claim::Burn);
        m_pDevice->SetLastError(0);
        m_bClaimed = true;
        m_lock.unlock();
    }
}

CDriveSession::~CDriveSession()
{
    if (!m_pDevice)
        return;
    if (m_bClaimed)
    {
        const std::lock_guard lock(m_pDevice->Mutex());
        // Written or not, the drive's view of the medium is stale now.
        m_pDevice->ReleaseLocked(true);
        // Cleared last, under the same lock, so the next session finds the stale grab already
        // gone.
        m_pDevice->SetClaimLocked(CDriveDevice::Claim::None);
        return;
    }
    if (m_lock.owns_lock())
        m_pDevice->ReleaseLocked(false);
}

bool CDriveSession::IsEmulated() const
{
    return m_pDevice && m_pDevice->Ident().kind == CDriveDevice::Kind::Emulated;
}

ULONGLONG CDriveSession::ReadableBytes()
{
    return m_pDevice && m_pDrive ? m_pDevice->ReadableBytesLocked() : 0;
}

QString CDriveSession::DriveName() const
{
    return m_pDevice ? m_pDevice->Ident().strName : QString();
}

int CDriveSession::ReadData(ULONGLONG nByteAddress, char* pBuffer, ULONGLONG nBytes,
                            ULONGLONG* pCount, int nFlags)
{
    *pCount = 0;
    if (!m_pDrive)
        return -1;
    const ULONGLONG nReadable =
        m_pDevice->Ident().unreadable.empty()
            ? nBytes
            : ReadablePrefix(m_pDevice->Ident().unreadable, nByteAddress, nBytes);
    off_t nCount = 0;
    int nResult = 1;
    if (nReadable > 0)
        nResult = burn_read_data(m_pDrive, static_cast<off_t>(nByteAddress), pBuffer,
                                 static_cast<off_t>(nReadable), &nCount, nFlags);
    *pCount = static_cast<ULONGLONG>(nCount);
    if (nResult <= 0 || nReadable == nBytes)
        return nResult;
    // What a drive says of a block it cannot read: MEDIUM ERROR, unrecovered read error.
    if ((nFlags & 2) == 0)
    {
        char szText[] = "SCSI error on read: [3 11 00] Unrecovered read error";
        char szSeverity[] = "SORRY";
        burn_msgs_submit(0, szText, 0, szSeverity, m_pDrive);
    }
    return -1;
}

void CDriveSession::Pace(ULONGLONG nBytes)
{
    if (CMediumPace* pPace = MediumPace())
        pPace->Transfer(nBytes);
}

CMediumPace* CDriveSession::MediumPace() const
{
    return m_pDevice && m_pDevice->Pace().Speed() != 0 ? &m_pDevice->Pace() : nullptr;
}

int CDriveSession::AbortRequest() const
{
    return m_pDevice ? m_pDevice->AbortRequest() : 0;
}

void CDriveSession::SetLastError(int nError)
{
    if (m_pDevice)
        m_pDevice->SetLastError(nError);
}

} // namespace brenix
