/*
 * Stands in for the operating system: the library's open, ioctl and close calls arrive at static
 * functions, and its sysfs reads go to a temporary folder tree. Open turns a path into an invented
 * descriptor, and Ioctl turns that back into the node and passes SG_IO on to SgIo. SgIo checks and
 * records the request and may fail it; otherwise Respond fills in the drive's answer. The recorded
 * calls and the failure switches are public members, so a test sets them before it calls the
 * library and reads them afterwards.
 */
#include "FakeDrive.h"

#include "private/DeviceTable.h"
#include "private/PassvaneSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <fcntl.h>
#include <scsi/scsi.h>

namespace fs = std::filesystem;

// The system functions are plain pointers without a context argument, so they reach the instance
// through this. They dereference it unchecked and may run only while a fake exists.
CFakeSystem* CFakeSystem::s_pCurrent = nullptr;

namespace
{

// The temporary stream closes at the end of the statement, so the file is complete on return.
void WriteText(const fs::path& path, const std::string& strText)
{
    std::ofstream(path) << strText << "\n";
}

// SCSI fields have the high byte first: 00 00 01 00 is 256. The casts come before the shifts
// because a byte of 0x80 or more shifted by 24 would not fit a signed int.
std::uint32_t BigEndian32(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           p[3];
}

void PutBigEndian32(std::uint8_t* p, std::uint32_t n)
{
    p[0] = std::uint8_t(n >> 24);
    p[1] = std::uint8_t(n >> 16);
    p[2] = std::uint8_t(n >> 8);
    p[3] = std::uint8_t(n);
}

// Blank-filled without a terminating zero: "ZELTEST" in a width of 8 gets one blank, and longer
// text is cut.
void PutPadded(std::uint8_t* p, const std::string& strText, std::size_t nWidth)
{
    std::memset(p, ' ', nWidth);
    std::memcpy(p, strText.data(), std::min(strText.size(), nWidth));
}

} // namespace

CFakeSystem::CFakeSystem()
{
    std::string strTemplate = (fs::temp_directory_path() / "passvane-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable buffer, which then holds the real
    // folder name.
    if (!mkdtemp(strTemplate.data()))
        throw std::runtime_error("mkdtemp failed");
    m_strRoot = strTemplate;
    fs::create_directories(fs::path(m_strRoot) / "class" / "block");
    fs::create_directories(fs::path(m_strRoot) / "devices" / "virtual" / "block");

    // Set before the functions are installed, since they depend on it.
    s_pCurrent = this;
    PASSVANE_SYSTEM system = {Open, Ioctl, Close, m_strRoot.c_str()};
    PassvaneSetSystem(&system);
    ResetDeviceTable();
}

CFakeSystem::~CFakeSystem()
{
    // The invented descriptors must be closed while Close still leads here; after the next line
    // their numbers would go to the real close.
    CloseAllDevices();
    PassvaneSetSystem(nullptr);
    s_pCurrent = nullptr;
    std::error_code error;
    // The overload with an error code does not throw on a failed removal, which matters in a
    // destructor.
    fs::remove_all(m_strRoot, error);
}

FakeDevice& CFakeSystem::AddNode(unsigned nSr)
{
    // The first call creates a node with default values and a later one returns the same node.
    // std::map does not move its elements, so earlier references survive.
    return m_devices["/dev/sr" + std::to_string(nSr)];
}

// For sr0 at "1:0:0:0" the folder is
// devices/pci0000:00/0000:00:1f.0/ata0/host1/target1:0:0/1:0:0:0/block/sr0. A USB drive differs
// only in the adapter part of the path, which contains usb2.
void CFakeSystem::AddSysfsDrive(unsigned nSr, const SysfsDrive& drive)
{
    const std::string strName = "sr" + std::to_string(nSr);
    const std::string strHost = drive.strAddress.substr(0, drive.strAddress.find(':'));
    fs::path adapter = fs::path("devices") / "pci0000:00";
    if (drive.bUsb)
        adapter = adapter / "0000:00:14.0" / "usb2" / ("2-" + std::to_string(nSr + 1)) /
                  ("2-" + std::to_string(nSr + 1) + ":1.0");
    else
        adapter = adapter / ("0000:00:1f." + std::to_string(nSr)) / ("ata" + std::to_string(nSr));
    // The target folder drops the LUN: "3:0:5:0" gives target3:0:5.
    const fs::path scsiDevice =
        adapter / ("host" + strHost) /
        ("target" + drive.strAddress.substr(0, drive.strAddress.rfind(':'))) / drive.strAddress;
    const fs::path block = scsiDevice / "block" / strName;
    const fs::path root(m_strRoot);
    fs::create_directories(root / block / "queue");
    if (!drive.strMaxKiB.empty())
        WriteText(root / block / "queue" / "max_hw_sectors_kb", drive.strMaxKiB);
    if (!drive.strMaxSegments.empty())
        WriteText(root / block / "queue" / "max_segments", drive.strMaxSegments);
    // Relative to the folder that holds the link, three steps up lead to the target folder, from
    // which the address leads back down to the SCSI device. Relative links keep the tree inside
    // the temporary root.
    fs::create_directory_symlink(fs::path("..") / ".." / ".." / drive.strAddress,
                                 root / block / "device");
    fs::create_directory_symlink(fs::path("..") / ".." / block, root / "class" / "block" / strName);
}

void CFakeSystem::AddSysfsEntry(const std::string& strName)
{
    // Such an entry lies under devices/virtual and has no device link.
    const fs::path root(m_strRoot);
    fs::create_directories(root / "devices" / "virtual" / "block" / strName / "queue");
    fs::create_directory_symlink(fs::path("..") / ".." / "devices" / "virtual" / "block" / strName,
                                 root / "class" / "block" / strName);
}

void CFakeSystem::RemoveBlockClass()
{
    fs::remove_all(fs::path(m_strRoot) / "class" / "block");
}

std::uint8_t CFakeSystem::MediumByte(std::uint64_t nOffset)
{
    // The first term repeats every 256 bytes, so the block number is mixed in to tell neighbouring
    // blocks apart: offset 0 gives 0x5C and offset 2048 gives 0x5D. Blocks 256 apart are equal
    // again.
    return std::uint8_t((nOffset * 31u) ^ (nOffset >> 11) ^ 0x5Cu);
}

int CFakeSystem::Open(const char* pszPath, int nFlags)
{
    CFakeSystem& self = *s_pCurrent;
    // Recorded before any check, so refused opens appear in m_opens too.
    self.m_opens.push_back({pszPath, nFlags});
    auto it = self.m_devices.find(pszPath);
    if (it == self.m_devices.end())
    {
        errno = ENOENT;
        return -1;
    }
    if (it->second.bOpenFails)
    {
        errno = ENXIO;
        return -1;
    }
    // O_RDONLY is zero and cannot be tested as a bit, hence the comparison of the masked access
    // mode.
    if (it->second.bDenyReadWrite && (nFlags & O_ACCMODE) != O_RDONLY)
    {
        errno = EACCES;
        return -1;
    }
    // Numbers only count up, so a descriptor that was closed stays invalid for the rest of the
    // test.
    const int fd = self.m_nNextFd++;
    self.m_fdNodes[fd] = pszPath;
    return fd;
}

int CFakeSystem::Close(int fd)
{
    CFakeSystem& self = *s_pCurrent;
    if (self.m_fdNodes.erase(fd) == 0)
    {
        ++self.m_nBadCloses;
        errno = EBADF;
        return -1;
    }
    return 0;
}

int CFakeSystem::Ioctl(int fd, unsigned long nRequest, void* pArg)
{
    CFakeSystem& self = *s_pCurrent;
    auto it = self.m_fdNodes.find(fd);
    if (it == self.m_fdNodes.end())
    {
        errno = EBADF;
        return -1;
    }
    if (nRequest == SG_IO)
        return self.SgIo(fd, static_cast<sg_io_hdr_t*>(pArg));
    // Counts refused requests as well.
    ++self.m_nOtherIoctls;
    const FakeDevice& device = self.m_devices[it->second];
    if (nRequest == SCSI_IOCTL_GET_IDLUN && device.nIdLun >= 0)
    {
        // The request fills two ints, so the caller's buffer must have room for both.
        static_cast<int*>(pArg)[0] = device.nIdLun;
        static_cast<int*>(pArg)[1] = 0;
        return 0;
    }
    errno = ENOTTY;
    return -1;
}

int CFakeSystem::SgIo(int fd, sg_io_hdr_t* pHdr)
{
    // The lengths are used below to copy from and to these pointers, so a length without a buffer
    // is refused here. Such a request is not recorded in m_calls.
    if (pHdr->interface_id != 'S' || !pHdr->cmdp || pHdr->cmd_len == 0 || pHdr->cmd_len > 16 ||
        (pHdr->mx_sb_len > 0 && !pHdr->sbp) || (pHdr->dxfer_len > 0 && !pHdr->dxferp))
    {
        errno = EINVAL;
        return -1;
    }
    SgCall call;
    call.strNode = m_fdNodes[fd];
    call.fd = fd;
    // The command is copied because the caller's buffer may be gone when the test looks at it;
    // pData keeps only the address.
    call.abCdb.assign(pHdr->cmdp, pHdr->cmdp + pHdr->cmd_len);
    call.pData = pHdr->dxferp;
    call.nLength = pHdr->dxfer_len;
    call.nDirection = pHdr->dxfer_direction;
    call.nTimeout = pHdr->timeout;
    call.nMaxSense = pHdr->mx_sb_len;
    if (pHdr->dxfer_direction == SG_DXFER_TO_DEV)
    {
        const auto* p = static_cast<const std::uint8_t*>(pHdr->dxferp);
        call.abDataOut.assign(p, p + pHdr->dxfer_len);
    }
    m_calls.push_back(call);

    // Comes after the recording, so a failed exchange is still in m_calls, but its header is left
    // untouched.
    if (m_fnFail)
    {
        if (const int nError = m_fnFail(call))
        {
            errno = nError;
            return -1;
        }
    }
    Respond(m_devices[call.strNode], call, pHdr);
    return 0;
}

void CFakeSystem::Respond(FakeDevice& device, const SgCall& call, sg_io_hdr_t* pHdr)
{
    pHdr->status = 0;
    pHdr->host_status = 0;
    pHdr->driver_status = 0;
    pHdr->sb_len_wr = 0;
    pHdr->resid = 0;
    // Status 0x02 is CHECK CONDITION and driver status 0x08 announces sense data. The sense is cut
    // to the caller's buffer, and the residual equals the full length because no data moved.
    auto checkCondition = [pHdr](const std::vector<std::uint8_t>& abSense)
    {
        pHdr->status = 0x02;
        pHdr->driver_status = 0x08;
        pHdr->sb_len_wr = std::uint8_t(std::min<std::size_t>(pHdr->mx_sb_len, abSense.size()));
        std::memcpy(pHdr->sbp, abSense.data(), pHdr->sb_len_wr);
        pHdr->resid = int(pHdr->dxfer_len);
    };
    // The order decides which failure wins: host status, then queued sense, then lasting sense. A
    // host failure leaves the queue as it is for a later command.
    if (m_fnHostStatus)
    {
        if (const std::uint16_t nHost = m_fnHostStatus(call))
        {
            pHdr->host_status = nHost;
            pHdr->resid = int(pHdr->dxfer_len);
            return;
        }
    }
    if (!m_pendingSense.empty())
    {
        checkCondition(m_pendingSense.front());
        m_pendingSense.pop_front();
        return;
    }
    if (!m_abSense.empty())
    {
        checkCondition(m_abSense);
        return;
    }
    // A status such as BUSY does not stop the switch below, so data are still filled in; an
    // unknown command replaces it with CHECK CONDITION.
    pHdr->status = m_nStatus;

    const bool bFromDevice =
        call.nDirection == SG_DXFER_FROM_DEV || call.nDirection == SG_DXFER_TO_FROM_DEV;
    auto* pData = static_cast<std::uint8_t*>(pHdr->dxferp);
    const std::uint8_t* pCdb = call.abCdb.data();
    switch (pCdb[0])
    {
    case 0x00: // TEST UNIT READY
        return;
    case 0x12: // INQUIRY
    {
        // Type 5 is a CD/DVD device and 0x80 marks a removable medium. The fifth byte counts what
        // follows it: 36 - 5 = 31.
        std::uint8_t abInquiry[36] = {0x05, 0x80, 0x05, 0x32, 31};
        PutPadded(abInquiry + 8, device.strVendor, 8);
        PutPadded(abInquiry + 16, device.strProduct, 16);
        PutPadded(abInquiry + 32, device.strRevision, 4);
        // For 44 requested bytes and a 192-byte buffer, n is 36 and the residual 156.
        const std::size_t n = std::min<std::size_t>({sizeof(abInquiry), pCdb[4], call.nLength});
        if (bFromDevice)
            std::memcpy(pData, abInquiry, n);
        pHdr->resid = int(call.nLength - n);
        return;
    }
    case 0x25: // READ CAPACITY(10)
    {
        std::uint8_t abCapacity[8];
        // The command reports the address of the last block, not the count: 4096 blocks give 4095.
        PutBigEndian32(abCapacity, device.nBlocks - 1);
        PutBigEndian32(abCapacity + 4, 2048);
        const std::size_t n = std::min<std::size_t>(sizeof(abCapacity), call.nLength);
        if (bFromDevice)
            std::memcpy(pData, abCapacity, n);
        pHdr->resid = int(call.nLength - n);
        return;
    }
    case 0x28: // READ(10)
    {
        // Widened first, because a block address times 2048 can exceed 32 bits.
        const std::uint64_t nStart = std::uint64_t(BigEndian32(pCdb + 2)) * 2048;
        // Bytes 7 and 8 hold the block count: 00 02 means 4096 bytes, or fewer when the buffer is
        // shorter.
        const std::size_t nBytes =
            std::min<std::size_t>((std::size_t(pCdb[7]) << 8 | pCdb[8]) * 2048, call.nLength);
        if (bFromDevice)
        {
            for (std::size_t i = 0; i < nBytes; ++i)
                pData[i] = MediumByte(nStart + i);
        }
        pHdr->resid = int(call.nLength - nBytes);
        return;
    }
    case 0x2A: // WRITE(10): the data are in call.abDataOut
        return;
    default:
        // Sense key 5 with code 0x20 means illegal request, invalid command operation code.
        checkCondition({0x70, 0, 0x05, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x20, 0x00});
        return;
    }
}
