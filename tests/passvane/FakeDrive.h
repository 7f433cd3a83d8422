#pragma once
// A fake machine behind Passvane's system seam: device nodes /dev/srN that answer SG_IO like
// an optical drive (INQUIRY, READ CAPACITY, READ(10), WRITE(10)), a sysfs tree in a
// temporary folder, and failures on demand. One instance at a time; it installs itself on
// construction and, on destruction, closes what the library holds and restores the real calls.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <scsi/sg.h>

struct FakeDevice
{
    std::string strVendor = "ZELTEST";
    std::string strProduct = "FAKE WRITER";
    std::string strRevision = "1.02";
    std::uint32_t nBlocks = 4096; // medium size in 2048-byte blocks
    int nIdLun = 0;               // SCSI_IOCTL_GET_IDLUN word; -1 makes the ioctl fail
    bool bOpenFails = false;      // every open fails with ENXIO
    bool bDenyReadWrite = false;  // read-write opens fail with EACCES
};

// One SG_IO exchange as the fake saw it.
struct SgCall
{
    std::string strNode;
    int fd = -1;
    std::vector<std::uint8_t> abCdb;
    const void* pData = nullptr;
    std::uint32_t nLength = 0;
    int nDirection = 0;
    unsigned nTimeout = 0;
    unsigned nMaxSense = 0;
    std::vector<std::uint8_t> abDataOut; // what a write carried
};

struct OpenCall
{
    std::string strPath;
    int nFlags = 0;
};

// sysfs attributes of one drive; an empty text leaves the attribute file out.
struct SysfsDrive
{
    std::string strAddress = "1:0:0:0"; // host:channel:target:lun of the device link
    bool bUsb = false;
    std::string strMaxKiB = "128";
    std::string strMaxSegments = "64";
};

class CFakeSystem
{
public:
    CFakeSystem();
    ~CFakeSystem();
    CFakeSystem(const CFakeSystem&) = delete;
    CFakeSystem& operator=(const CFakeSystem&) = delete;

    // The node /dev/srN; the reference stays valid for the fake's life.
    FakeDevice& AddNode(unsigned nSr);
    // /sys/class/block/srN with its device tree.
    void AddSysfsDrive(unsigned nSr, const SysfsDrive& drive = {});
    // Any other block device entry (sda, loop0, ...).
    void AddSysfsEntry(const std::string& strName);
    // Removes /sys/class/block altogether.
    void RemoveBlockClass();

    const std::string& SysfsRoot() const { return m_strRoot; }
    bool IsOpen(int fd) const { return m_fdNodes.count(fd) != 0; }
    std::size_t OpenDescriptors() const { return m_fdNodes.size(); }

    // The byte a READ(10) returns at this offset of the medium.
    static std::uint8_t MediumByte(std::uint64_t nOffset);

    // Failure on demand: a non-zero errno makes that SG_IO fail before the drive sees it.
    std::function<int(const SgCall&)> m_fnFail;
    // When set, commands end in CHECK CONDITION with this sense data.
    std::vector<std::uint8_t> m_abSense;
    // CHECK CONDITION for the next commands, one sense each, ahead of m_abSense: a drive
    // reports a unit attention once.
    std::deque<std::vector<std::uint8_t>> m_pendingSense;
    // A non-zero host status for an exchange the drive received (0x03 timed out, 0x07 adapter
    // error): the command may have run, and no SCSI status comes back.
    std::function<std::uint16_t(const SgCall&)> m_fnHostStatus;
    // SCSI status of commands that end without sense (0 GOOD, 0x08 BUSY, ...).
    std::uint8_t m_nStatus = 0;

    std::vector<SgCall> m_calls;
    std::vector<OpenCall> m_opens;
    int m_nOtherIoctls = 0; // ioctls other than SG_IO
    int m_nBadCloses = 0;   // closes of descriptors that were not open

private:
    static int Open(const char* pszPath, int nFlags);
    static int Ioctl(int fd, unsigned long nRequest, void* pArg);
    static int Close(int fd);
    int SgIo(int fd, sg_io_hdr_t* pHdr);
    void Respond(FakeDevice& device, const SgCall& call, sg_io_hdr_t* pHdr);

    static CFakeSystem* s_pCurrent;
    std::string m_strRoot;
    std::map<std::string, FakeDevice> m_devices;
    std::map<int, std::string> m_fdNodes;
    int m_nNextFd = 100;
};
