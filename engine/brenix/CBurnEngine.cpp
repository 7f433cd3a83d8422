#include "CBurnEngine.h"

#include "CDriveDevice.h"
#include "CMediaEventQueue.h"
#include "EmulatedWriters.h"
#include "MediumTable.h"
#include "private/LibBurnia.h"

#include <QDir>
#include <QFileInfo>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>

namespace brenix
{

namespace
{

// Lifetime of the one engine: operations count themselves in, Stop waits until they are out.
struct EngineLife
{
    // Guards the fields below; cv is signalled whenever a CUse lets go of the engine.
    std::mutex mutex;
    std::condition_variable cv;
    std::unique_ptr<CBurnEngine> pEngine;
    int nUsers = 0;
    // Set while Stop waits for the users: the engine still exists then, but a new CUse comes up
    // empty.
    bool bStopping = false;
};

// Recursive because holders call helpers that lock again, as Stop does with TakeLibraryMessages.
std::recursive_mutex& LibraryMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

EngineLife& Life()
{
    LibraryMutex(); // made first, so that it outlives the engine at exit
    static EngineLife life;
    return life;
}

// libburn's message "Write thread on drive N ended".
constexpr int kWriteThreadEnded = 0x00020178;
// Both counters run for the life of the process and are not reset by Stop; only their difference
// matters, as the number of write threads still alive.
std::atomic<unsigned long long> g_nWritesStarted = 0;
std::atomic<unsigned long long> g_nWritesEnded = 0;

// The length is bounded by the field's size, so a text that fills its array without a terminating
// zero is not read past the end.
QString Trimmed(const char* psz, size_t nMax)
{
    return QString::fromLatin1(psz, static_cast<qsizetype>(strnlen(psz, nMax))).trimmed();
}

} // namespace

// Counts the operation in under the same mutex that Stop uses to set bStopping, so an operation is
// either counted before Stop waits or gets no engine at all. Callers must test the object before
// using it.
CBurnEngine::CUse::CUse()
{
    EngineLife& life = Life();
    const std::lock_guard lock(life.mutex);
    if (life.pEngine && !life.bStopping)
    {
        m_pEngine = life.pEngine.get();
        ++life.nUsers;
    }
}

// An empty CUse was never counted, so it must not count down. The decrement happens under the
// mutex, otherwise Stop could test nUsers, miss the notification and sleep on.
CBurnEngine::CUse::~CUse()
{
    if (!m_pEngine)
        return;
    EngineLife& life = Life();
    {
        const std::lock_guard lock(life.mutex);
        --life.nUsers;
    }
    life.cv.notify_all();
}

std::unique_lock<std::recursive_mutex> CBurnEngine::LockLibrary()
{
    return std::unique_lock(LibraryMutex());
}

// Empties both libraries' queues, so the messages are gone for the next caller. Code that wants
// the text for an error must call this before anything else does.
QString CBurnEngine::TakeLibraryMessages()
{
    const auto lock = LockLibrary();
    QString strWorst;
    int nWorst = 0;
    int nCode = 0;
    int nErrno = 0;
    int nImage = 0;
    char szText[BURN_MSGS_MESSAGE_LEN] = {};
    char szSeverity[80] = {};
    // Reads szText as the latest message left it. Only a strictly higher rank replaces the kept
    // text, so among equally severe messages the first one wins, which is usually closer to the
    // cause.
    auto keep = [&](const char* pszSeverity)
    {
        int nRank = 0;
        if (burn_text_to_sev(const_cast<char*>(pszSeverity), &nRank, 0) > 0 && nRank > nWorst)
        {
            nWorst = nRank;
            strWorst = QString::fromUtf8(szText).trimmed();
        }
    };
    int nSorry = 0;
    burn_text_to_sev(const_cast<char*>("SORRY"), &nSorry, 0);
    // Asks for all severities, not just SORRY and above, because the note that a write thread
    // ended ranks lower and would otherwise never be counted. The rank test below keeps such notes
    // out of the returned text.
    while (burn_msgs_obtain(const_cast<char*>("ALL"), &nCode, szText, &nErrno, szSeverity) > 0)
    {
        if (nCode == kWriteThreadEnded)
            ++g_nWritesEnded;
        int nRank = 0;
        if (burn_text_to_sev(szSeverity, &nRank, 0) > 0 && nRank >= nSorry)
            keep(szSeverity);
    }
    while (iso_obtain_msgs(const_cast<char*>("SORRY"), &nCode, &nImage, szText, szSeverity) > 0)
        keep(szSeverity);
    return strWorst;
}

void CBurnEngine::NoteWriteStarted()
{
    ++g_nWritesStarted;
}

// The ended counter advances only when messages are taken, so each round drains the queue before
// comparing. With two writes started and one end seen, 1 >= 2 fails and it looks again after 20
// ms. Error texts pending at that time are dropped, and reaching the deadline is not reported.
void CBurnEngine::WaitForWriteThreads(int nMillis)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMillis);
    for (;;)
    {
        TakeLibraryMessages();
        if (g_nWritesEnded.load() >= g_nWritesStarted.load() ||
            std::chrono::steady_clock::now() >= deadline)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// A null pszWriters takes the emulated writers from the environment variable; a non-null string,
// even an empty one, replaces it.
int CBurnEngine::Start(DWORD dwFlags, const char* pszWriters)
{
    const QString strSpec =
        pszWriters ? QString::fromUtf8(pszWriters) : qEnvironmentVariable(kEmulatedWritersVariable);
    return StartWith(false,
                     [&](CBurnEngine& engine)
                     {
                         // Real drives come first: they get the lower device indexes, and an
                         // emulated writer with the same name is the one left out.
                         if (!(dwFlags & BX_INIT_EMULATED_ONLY))
                             engine.ScanRealDrives();
                         engine.AddEmulatedWriters(strSpec);
                     });
}

// The path is made absolute so that a later change of the working directory does not matter when
// the drive is grabbed.
int CBurnEngine::StartImageReader(const QString& strImagePath)
{
    const QFileInfo info(strImagePath);
    if (!info.isFile() || !info.isReadable())
        return BX_ERR_MEDIUM;
    const QString strPath = info.absoluteFilePath();
    return StartWith(true, [&](CBurnEngine& engine) { engine.AddImageReader(strPath); });
}

// Holds life.mutex from the check to the publication, so two callers cannot both initialize the
// libraries and no CUse sees a half-filled table.
int CBurnEngine::StartWith(bool bImageReader, const std::function<void(CBurnEngine&)>& fill)
{
    EngineLife& life = Life();
    std::unique_lock lifeLock(life.mutex);
    // An ordinary start on a running engine succeeds without calling fill: the existing device
    // table stays, whatever flags or writers were passed this time.
    if (life.pEngine)
        return life.bStopping || bImageReader ? BX_ERR_BUSY : BX_OK;
    {
        const auto lock = LockLibrary();
        char szMessage[1024] = {};
        if (!isoburn_initialize(szMessage, 0))
        {
            qWarning("brenix: the disc libraries did not start: %s", szMessage);
            return BX_ERR_LIBRARY;
        }
        // Queue what matters for error texts (and libburn's notes on its threads); print nothing
        // on the program's stderr.
        burn_msgs_set_severities(const_cast<char*>("DEBUG"), const_cast<char*>("NEVER"),
                                 const_cast<char*>("brenix: "));
        iso_set_msgs_severities(const_cast<char*>("SORRY"), const_cast<char*>("NEVER"),
                                const_cast<char*>("morvane: "));
        // Names are UTF-8 whatever the locale, and a source file that changes or cannot be read
        // while it is written (a MISHAP) stops the session instead of being padded with zeros.
        iso_set_local_charset(const_cast<char*>("UTF-8"), 0);
        iso_set_abort_severity(const_cast<char*>("MISHAP"));
        // A drive on a read-only descriptor ("stdio:/dev/fd/N") becomes a read-only drive
        // instead of one that would write the file.
        if (bImageReader)
            burn_allow_drive_role_4(1);
    }
    // The constructor is private, which rules out std::make_unique here.
    std::unique_ptr<CBurnEngine> pEngine(new CBurnEngine());
    fill(*pEngine);
    life.pEngine = std::move(pEngine);
    return BX_OK;
}

// Returns BX_OK when nothing runs, and also at once when another thread is already stopping the
// engine.
int CBurnEngine::Stop()
{
    EngineLife& life = Life();
    std::unique_lock lifeLock(life.mutex);
    if (!life.pEngine || life.bStopping)
        return BX_OK;
    // Must be set before the wait, which releases the mutex: new operations would otherwise keep
    // entering and the count might never reach zero.
    life.bStopping = true;
    // Running burns end at their next look at the abort request.
    for (const auto& pDevice : life.pEngine->m_devices)
        pDevice->Abort(BX_ERR_ABORTED, false);
    // The aborts above do not wait, since a burn needs life.mutex to count itself out and gets it
    // only once this wait releases it.
    life.cv.wait(lifeLock, [&life] { return life.nUsers == 0; });
    std::unique_ptr<CBurnEngine> pEngine = std::move(life.pEngine);
    // Unlocked before the erase threads are joined: an erase callback that opens a CUse needs this
    // mutex, and the join would wait for it forever.
    lifeLock.unlock();

    for (const auto& pDevice : pEngine->m_devices)
        pDevice->JoinErase();
    // The devices release their grabs through the libraries when destroyed, so they must go before
    // isoburn_finish.
    pEngine.reset();
    // Gives lingering write threads up to ten seconds to end before the libraries are shut down
    // under them.
    WaitForWriteThreads(10000);
    {
        const auto lock = LockLibrary();
        TakeLibraryMessages();
        isoburn_finish();
    }
    lifeLock.lock();
    life.bStopping = false;
    return BX_OK;
}

CBurnEngine::CBurnEngine() : m_pEvents(std::make_unique<CMediaEventQueue>()) {}

// Defined here because the header only forward-declares the device and queue classes, and
// unique_ptr needs the complete types to delete them.
CBurnEngine::~CBurnEngine() = default;

namespace
{

#if defined(__SANITIZE_THREAD__)
extern "C" void AnnotateIgnoreReadsBegin(const char* pszFile, int nLine);
extern "C" void AnnotateIgnoreReadsEnd(const char* pszFile, int nLine);
#endif

// libburn scans on a thread of its own and hands what it found (the drive list, the drives and
// their strings) over through memory alone, which ThreadSanitizer cannot see in the uninstrumented
// library: every look at it would be reported as a race with the scan. While one of these lives,
// the sanitizer looks away from this thread's memory accesses; its locks are still seen.
class CScanHandover
{
public:
    CScanHandover()
    {
#if defined(__SANITIZE_THREAD__)
        AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
#endif
    }
    ~CScanHandover()
    {
#if defined(__SANITIZE_THREAD__)
        AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
#endif
    }
    CScanHandover(const CScanHandover&) = delete;
    CScanHandover& operator=(const CScanHandover&) = delete;
};

} // namespace

void CBurnEngine::ScanRealDrives()
{
    const auto lock = LockLibrary();
    burn_drive_info* pInfos = nullptr;
    unsigned int nDrives = 0;
    int nResult = 0;
    while ((nResult = burn_drive_scan(&pInfos, &nDrives)) == 0)
    {
    }
    if (nResult < 0 || !pInfos)
        return;
    // Only what the scan made is read with the sanitizer looking away; the devices are made after.
    std::vector<CDriveDevice::Identity> identities;
    {
        const CScanHandover handover;
        for (unsigned int i = 0; i < nDrives; ++i)
        {
            const burn_drive_info& info = pInfos[i];
            char szAddress[BURN_DRIVE_ADR_LEN] = {};
            if (burn_drive_d_get_adr(info.drive, szAddress) <= 0)
                continue;
            CDriveDevice::Identity identity;
            identity.kind = CDriveDevice::Kind::Real;
            identity.address = QByteArray(szAddress);
            identity.strName = QFileInfo(QString::fromLocal8Bit(szAddress)).fileName();
            identity.caps.strVendor = Trimmed(info.vendor, sizeof(info.vendor));
            identity.caps.strProduct = Trimmed(info.product, sizeof(info.product));
            identity.caps.strRevision = Trimmed(info.revision, sizeof(info.revision));
            identity.caps.strDevice = QString::fromLocal8Bit(szAddress);
            identity.caps.dwBufferSize = static_cast<DWORD>(std::max(info.buffer_size, 0)) * 1024;
            identity.caps.dwReadSpeed =
                static_cast<DWORD>(std::max(burn_drive_get_read_speed(info.drive), 0));
            identity.caps.dwWriteSpeed =
                static_cast<DWORD>(std::max(burn_drive_get_write_speed(info.drive), 0));
            int nProfiles = 0;
            int profiles[64] = {};
            char current[64] = {};
            burn_drive_get_all_profiles(info.drive, &nProfiles, profiles, current);
            bool bRecordable =
                info.write_cdr || info.write_cdrw || info.write_dvdr || info.write_dvdram;
            for (int k = 0; k < nProfiles && k < 64; ++k)
            {
                bRecordable = bRecordable || IsRecordableProfile(static_cast<DWORD>(profiles[k]));
                identity.bLayerJump = identity.bLayerJump || profiles[k] == MMC_MEDIUM_DVD_R_DL_LJ;
            }
            identity.bWritable = bRecordable;
            identities.push_back(std::move(identity));
        }
        // Give the drives back: they are grabbed again, one operation at a time, by address.
        for (unsigned int i = 0; i < nDrives; ++i)
            burn_drive_info_forget(&pInfos[i], 0);
        burn_drive_info_free(pInfos);
    }
    for (CDriveDevice::Identity& identity : identities)
    {
        const BX_DEVICE_TYPE dev = static_cast<BX_DEVICE_TYPE>(m_devices.size());
        m_devices.push_back(std::make_unique<CDriveDevice>(dev, std::move(identity)));
    }
}

void CBurnEngine::AddEmulatedWriters(const QString& strSpec)
{
    QStringList rejected;
    const std::vector<EmulatedWriterSpec> writers =
        ParseEmulatedWriters(strSpec, QDir::currentPath(), &rejected);
    for (const QString& strWhy : rejected)
        qWarning("brenix: emulated writer left out: %s", qUtf8Printable(strWhy));
    for (const EmulatedWriterSpec& writer : writers)
    {
        bool bTaken = false;
        for (const auto& pDevice : m_devices)
            bTaken = bTaken ||
                     pDevice->Ident().strName.compare(writer.strName, Qt::CaseInsensitive) == 0;
        if (bTaken)
        {
            qWarning("brenix: emulated writer %s left out: a drive has that name",
                     qUtf8Printable(writer.strName));
            continue;
        }
        CDriveDevice::Identity identity;
        identity.kind = CDriveDevice::Kind::Emulated;
        identity.strName = writer.strName;
        identity.strImagePath = writer.strPath;
        identity.address = QByteArrayLiteral("stdio:") + writer.strPath.toLocal8Bit();
        identity.nEmulatedProfile = writer.nProfile;
        identity.nEmulatedCapacity = writer.nCapacityBlocks;
        identity.nEmulatedSpeed = writer.nSpeedKiB;
        identity.unreadable = writer.unreadable;
        identity.bLayerJump = writer.nProfile == MMC_MEDIUM_DVD_R_DL_LJ;
        identity.caps.strVendor = QStringLiteral("Lumarch");
        identity.caps.strProduct = QStringLiteral("Emulated ") + ProfileName(writer.nProfile);
        identity.caps.strRevision = QStringLiteral("1.0");
        identity.caps.strDevice = writer.strPath;
        const BX_DEVICE_TYPE dev = static_cast<BX_DEVICE_TYPE>(m_devices.size());
        m_devices.push_back(std::make_unique<CDriveDevice>(dev, std::move(identity)));
    }
}

// Sets no address, because CDriveDevice builds one from the descriptor it opens at each grab.
// Index 0 is right only because this engine's table is otherwise empty.
void CBurnEngine::AddImageReader(const QString& strPath)
{
    CDriveDevice::Identity identity;
    identity.kind = CDriveDevice::Kind::Image;
    identity.strName = QStringLiteral("image");
    identity.strImagePath = strPath;
    identity.bWritable = false;
    identity.caps.strVendor = QStringLiteral("Lumarch");
    identity.caps.strProduct = QStringLiteral("Image");
    identity.caps.strRevision = QStringLiteral("1.0");
    identity.caps.strDevice = strPath;
    m_devices.push_back(std::make_unique<CDriveDevice>(0, std::move(identity)));
}

// Needs no lock, as the table does not change once the engine is published. The engine owns the
// device, so the pointer is good only while the caller keeps its CUse.
CDriveDevice* CBurnEngine::Device(BX_DEVICE_TYPE dev) const
{
    if (dev < 0 || dev >= DeviceCount())
        return nullptr;
    return m_devices[static_cast<size_t>(dev)].get();
}

int CBurnEngine::AddGroup(GROUP_TYPE group)
{
    const std::lock_guard lock(m_groupMutex);
    // An existing group keeps its writers; adding it again is no error.
    m_groups.try_emplace(group);
    return BX_OK;
}

int CBurnEngine::RemoveGroup(GROUP_TYPE group)
{
    const std::lock_guard lock(m_groupMutex);
    return m_groups.erase(group) ? BX_OK : BX_ERR_INVALID_DEVICE;
}

// Read-only devices are refused. Adding a writer twice succeeds but lists it once, so WriterCount
// does not grow.
int CBurnEngine::AddWriter(GROUP_TYPE group, BX_DEVICE_TYPE dev)
{
    if (!Device(dev) || !Device(dev)->Ident().bWritable)
        return BX_ERR_INVALID_DEVICE;
    const std::lock_guard lock(m_groupMutex);
    auto it = m_groups.find(group);
    if (it == m_groups.end())
        return BX_ERR_INVALID_DEVICE;
    if (std::find(it->second.begin(), it->second.end(), dev) == it->second.end())
        it->second.push_back(dev);
    return BX_OK;
}

// Empties the group but keeps it, so writers can be added again without AddGroup.
int CBurnEngine::RemoveAllWriters(GROUP_TYPE group)
{
    const std::lock_guard lock(m_groupMutex);
    auto it = m_groups.find(group);
    if (it == m_groups.end())
        return BX_ERR_INVALID_DEVICE;
    it->second.clear();
    return BX_OK;
}

// Gives 0 both for an empty group and for one that does not exist.
int CBurnEngine::WriterCount(GROUP_TYPE group)
{
    const std::lock_guard lock(m_groupMutex);
    auto it = m_groups.find(group);
    return it == m_groups.end() ? 0 : static_cast<int>(it->second.size());
}

// Indexes follow the order in which writers were added; -1, never a valid device, stands for an
// unknown group or an index out of range.
BX_DEVICE_TYPE CBurnEngine::Writer(GROUP_TYPE group, int nIndex)
{
    const std::lock_guard lock(m_groupMutex);
    auto it = m_groups.find(group);
    if (it == m_groups.end() || nIndex < 0 || nIndex >= static_cast<int>(it->second.size()))
        return -1;
    return it->second[static_cast<size_t>(nIndex)];
}

bool CBurnEngine::HasWriter(GROUP_TYPE group, BX_DEVICE_TYPE dev)
{
    const std::lock_guard lock(m_groupMutex);
    auto it = m_groups.find(group);
    return it != m_groups.end() &&
           std::find(it->second.begin(), it->second.end(), dev) != it->second.end();
}

} // namespace brenix
