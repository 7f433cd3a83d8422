#include "PHOTO_MANAGER.h"

#include "CDiscKeyReader.h"
#include "CDiscTreeReader.h"
#include "CSessionBuilder.h"
#include "CSourceSnapshot.h"
#include "DiscImage.h"
#include "brenix/Brenix.h"
#include "brenix/CDriveSession.h"
#include "brenix/private/LibBurnia.h"
#include "media/CFileNode.h"

#include <QList>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace morvane
{

using namespace brenix;

namespace
{

// Init, BurnProcess and Deinit run on the burn thread, one burn after the other; each thread
// keeps its own burn.
struct BurnContext
{
    bool bInit = false;
    CD_VOLUME_INFO volume;
    int nDiscValue = -1;
};
thread_local BurnContext t_burn;

constexpr auto kPollInterval = std::chrono::milliseconds(20);
constexpr int kFifoBytes = 4 * 1024 * 1024;
// 10 s of retries while libburn still winds down the previous write.
constexpr int kMaxWriteRefusals = 500;
constexpr int kWriteThreadWaitMillis = 10000;
constexpr ULONGLONG kMaxStableFile = 4ULL << 30;

struct GenOptsFree
{
    void operator()(isoburn_imgen_opts* p) const { isoburn_igopt_destroy(&p, 0); }
};
struct WriteOptsFree
{
    void operator()(burn_write_opts* p) const { burn_write_opts_free(p); }
};
struct DiscFree
{
    void operator()(burn_disc* p) const { burn_disc_free(p); }
};

// What one burn makes of the libraries' objects, given back under the library lock.
struct BurnObjects
{
    IsoImagePtr pImage;
    std::unique_ptr<isoburn_imgen_opts, GenOptsFree> pGenOpts;
    std::unique_ptr<burn_disc, DiscFree> pDisc;
    std::unique_ptr<burn_write_opts, WriteOptsFree> pWriteOpts;

    BurnObjects() = default;
    BurnObjects(const BurnObjects&) = delete;
    BurnObjects& operator=(const BurnObjects&) = delete;
    ~BurnObjects()
    {
        const auto lock = CDriveSession::LockLibrary();
        pWriteOpts.reset();
        pDisc.reset();
        pGenOpts.reset();
        pImage.reset();
    }
};

// The status callback with the device filled in; true when it asks to stop.
class CStatusReporter
{
public:
    CStatusReporter(STATUS_CALLBACK pfn, BX_DEVICE_TYPE dev) : m_pfn(pfn), m_nDevice(dev) {}
    bool Report(DWORD dwStatus, DWORD dwDone = 0, DWORD dwTotal = 0) const
    {
        if (!m_pfn)
            return false;
        STATUS_CALLBACK_PARAM param;
        param.nDevice = m_nDevice;
        param.dwStatus = dwStatus;
        param.dwDone = dwDone;
        param.dwTotal = dwTotal;
        return m_pfn(param) == BX_ABORTED;
    }

private:
    STATUS_CALLBACK m_pfn;
    BX_DEVICE_TYPE m_nDevice;
};

// The disc name for the primary volume descriptor: UTF-8, at most 32 bytes, whole characters.
QByteArray VolumeId(const QString& strName)
{
    QByteArray id;
    for (const uint ch : strName.toUcs4())
    {
        const QByteArray utf8 =
            QString::fromUcs4(reinterpret_cast<const char32_t*>(&ch), 1).toUtf8();
        if (id.size() + utf8.size() > 32)
            break;
        id += utf8;
    }
    return id;
}

void SetLabel(IsoImage* pImage, const QString& strLabel)
{
    if (strLabel.isEmpty())
        return;
    const QByteArray volumeId = VolumeId(strLabel);
    iso_image_set_volume_id(pImage, volumeId.constData());
    QByteArray value = strLabel.toUtf8();
    char* names[] = {const_cast<char*>(kLabelAttribute)};
    size_t lengths[] = {static_cast<size_t>(value.size())};
    char* values[] = {value.data()};
    // bit1: merge with the root's other attributes.
    iso_node_set_attrs(reinterpret_cast<IsoNode*>(iso_image_get_root(pImage)), 1, names, lengths,
                       values, 2);
}

// The files of the disc's tree that came without an MD5 (written by another program) and whose
// data the medium can deliver: libisofs would take the zeros past an image's end for their bytes.
std::vector<IsoFile*> ImportedFilesWithoutMd5(IsoImage* pImage, ULONGLONG nReadableBytes)
{
    std::vector<IsoFile*> files;
    std::vector<IsoDir*> pending{iso_image_get_root(pImage)};
    while (!pending.empty())
    {
        IsoDir* pDir = pending.back();
        pending.pop_back();
        IsoDirIter* pIter = nullptr;
        if (iso_dir_get_children(pDir, &pIter) < 0)
            continue;
        IsoNode* pNode = nullptr;
        while (iso_dir_iter_next(pIter, &pNode) == 1)
        {
            if (iso_node_get_type(pNode) == LIBISO_DIR)
            {
                pending.push_back(reinterpret_cast<IsoDir*>(pNode));
                continue;
            }
            if (iso_node_get_type(pNode) != LIBISO_FILE)
                continue;
            IsoFile* pFile = reinterpret_cast<IsoFile*>(pNode);
            char digest[16];
            int nSections = 0;
            iso_file_section* pSections = nullptr;
            if (iso_file_get_md5(pImage, pFile, digest, 1) == 1 ||
                iso_file_get_old_image_sections(pFile, &nSections, &pSections, 0) != 1)
                continue;
            bool bReadable = true;
            for (int i = 0; i < nSections; ++i)
            {
                if (static_cast<ULONGLONG>(pSections[i].block) * 2048 + pSections[i].size >
                    nReadableBytes)
                    bReadable = false;
            }
            std::free(pSections);
            if (bReadable)
                files.push_back(pFile);
        }
        iso_dir_iter_free(pIter);
    }
    return files;
}

// Reports a failure through the error callback and the drive's last error.
int Fail(CDriveSession& session, ERROR_CALLBACK pfnError, BX_DEVICE_TYPE dev, int nError,
         const QString& strText)
{
    session.SetLastError(nError);
    if (pfnError)
    {
        ERROR_CALLBACK_PARAM param;
        param.nDevice = dev;
        param.nError = nError;
        param.strText = strText;
        pfnError(param);
    }
    return nError;
}

} // namespace

int PHOTO_MANAGER::ExpolerDisc(BX_DEVICE_TYPE dev, CFileNode* pRoot, QString* pLabel,
                               ZEL_FILE_SYSTEM_TYPE* pFileSystem, int* pValue1, int* pValue2,
                               DISC_READ_INFO* pInfo)
{
    if (!pRoot || !pRoot->IsDirectory())
        return BX_ERR_INVALID_ARGUMENT;
    CDriveSession session(dev, CDriveSession::Mode::Read);
    if (session.Result() != BX_OK)
        return session.Result();
    DiscTreeFacts facts;
    const int nResult = CDiscTreeReader::Read(session, pRoot, &facts);
    if (nResult != BX_OK)
        return nResult;
    if (pLabel)
        *pLabel = facts.strLabel;
    if (pFileSystem)
        *pFileSystem = ZEL_FS_ISO_JOLIET_RR;
    if (pValue1)
        *pValue1 = facts.nSessionStart;
    if (pValue2)
        *pValue2 = static_cast<int>(session.Medium().sessions.size());
    if (pInfo)
    {
        pInfo->bDamaged = facts.bDamaged;
        pInfo->nFilesWithoutKey = facts.nFilesWithoutKey;
    }
    return BX_OK;
}

int PHOTO_MANAGER::ComputeFileKey(BX_DEVICE_TYPE dev, CFileNode* pFile, QString* pKey,
                                  KEY_PROGRESS_CALLBACK pfnProgress, void* pContext)
{
    CDiscKeyReader reader(dev, pfnProgress, pContext);
    return reader.FileKey(pFile, pKey);
}

int PHOTO_MANAGER::ComputeMissingKeys(BX_DEVICE_TYPE dev, CFileNode* pNode,
                                      KEY_PROGRESS_CALLBACK pfnProgress, void* pContext)
{
    CDiscKeyReader reader(dev, pfnProgress, pContext);
    return reader.MissingKeys(pNode);
}

int PHOTO_MANAGER::Init(const CD_VOLUME_INFO& volume, ZEL_FILE_SYSTEM_TYPE nFileSystem,
                        bool /*bReserved1*/, const QString& /*strReserved1*/,
                        const QString& /*strReserved2*/, int nDiscValue, int /*nReserved*/,
                        bool /*bReserved2*/)
{
    t_burn = BurnContext();
    if (nFileSystem != ZEL_FS_ISO_JOLIET_RR)
        return BX_ERR_INVALID_ARGUMENT;
    t_burn.volume = volume;
    t_burn.nDiscValue = nDiscValue;
    t_burn.bInit = true;
    return BX_OK;
}

int PHOTO_MANAGER::BurnProcess(bool /*bReserved1*/, GROUP_TYPE group, ZEL_WRITE_METHODS /*nMethod*/,
                               int nSpeed, bool /*bReserved2*/, ZEL_TOC_TYPE /*nToc*/,
                               bool /*bReserved3*/, bool /*bReserved4*/, CFileNode* pRoot,
                               const QString& /*strReserved*/, STATUS_CALLBACK pfnStatus,
                               ERROR_CALLBACK pfnError, int /*nNumber*/, int /*nNextWritable*/,
                               DWORD dwFreeBlocks, bool /*bAppend*/)
{
    if (!t_burn.bInit)
        return BX_ERR_SEQUENCE;
    if (!pRoot || !pRoot->IsDirectory())
        return BX_ERR_INVALID_ARGUMENT;
    if (GetWriterCount(group) != 1)
        return BX_ERR_INVALID_DEVICE;
    const BX_DEVICE_TYPE dev = GetWriter(group, 0);
    const CStatusReporter reporter(pfnStatus, dev);
    if (reporter.Report(BX_STATUS_PHASE))
        return BX_ABORTED;

    CDriveSession session(dev, CDriveSession::Mode::Burn);
    if (session.Result() != BX_OK)
        return session.Result();
    const CDriveDevice::Medium& medium = session.Medium();
    if (medium.byStatus == 2)
        return Fail(session, pfnError, dev, BX_ERR_DISC_FULL, QStringLiteral("The disc is full."));
    if (medium.bForeign)
        return Fail(session, pfnError, dev, BX_ERR_MEDIUM,
                    QStringLiteral("The disc holds another program's data; erase it first."));
    if (medium.byStatus != 0 && medium.byStatus != 1)
        return Fail(session, pfnError, dev, BX_ERR_MEDIUM, QString());
    burn::burn_drive* pDrive = session.Drive();

    BurnObjects objects;
    auto& pImage = objects.pImage;
    auto& pGenOpts = objects.pGenOpts;
    auto& pDisc = objects.pDisc;
    auto& pWriteOpts = objects.pWriteOpts;
    DWORD nSectors = 0;
    CSourceSnapshot sources;
    ULONGLONG nLargestNew = 0;
    const ULONGLONG nReadable = session.ReadableBytes();
    {
        auto lock = CDriveSession::LockLibrary();
        // The disc's own tree first, so the new session holds the old entries plus the new. A
        // disc that holds data but no readable image, or a damaged one, is not written to.
        bool bDamaged = false;
        const int nLoaded = LoadDiscImage(pDrive, nReadable, &pImage, &bDamaged);
        if (nLoaded != BX_OK || bDamaged)
        {
            const QString strText = CDriveSession::TakeLibraryMessages();
            lock.unlock();
            if (nLoaded != BX_OK)
                return Fail(session, pfnError, dev, BX_ERR_MEDIUM, strText);
            return Fail(session, pfnError, dev, BX_ERR_DISC_DAMAGED,
                        QStringLiteral("The disc's file system is damaged."));
        }
        iso_tree_set_follow_symlinks(pImage.get(), 1);
        iso_image_set_truncate_mode(pImage.get(), 0, 255);
        iso_image_set_application_id(pImage.get(), "LUMARCH");

        CSessionBuilder builder(pImage.get(), session.MediumPace());
        const int nBuilt = builder.AddNewEntries(pRoot);
        if (nBuilt != BX_OK)
        {
            CDriveSession::TakeLibraryMessages();
            lock.unlock();
            return Fail(session, pfnError, dev, nBuilt, builder.FailedPath());
        }
        sources = builder.TakeSources();
        nLargestNew = builder.LargestNewFile();
        SetLabel(pImage.get(), GetVolumeName(t_burn.volume));

        // Old files without an MD5 get one now, which the new session records: the next reading
        // of the disc recognises them. One at a time, so that other drives are served and the
        // user can cancel in between.
        for (IsoFile* pFile : ImportedFilesWithoutMd5(pImage.get(), nReadable))
        {
            lock.unlock();
            const int nStopNow = session.AbortRequest();
            if (nStopNow != 0 || reporter.Report(BX_STATUS_PHASE))
                return nStopNow == 0 || nStopNow == BX_ABORTED ? BX_ABORTED : nStopNow;
            lock.lock();
            // A file the medium cannot read stays without; that is no reason to stop the burn.
            iso_file_make_md5(pFile, 0);
            CDriveSession::TakeLibraryMessages();
        }

        isoburn_imgen_opts* pRawGen = nullptr;
        if (isoburn_igopt_new(&pRawGen, 0) <= 0)
        {
            lock.unlock();
            return Fail(session, pfnError, dev, BX_ERR_LIBRARY, QString());
        }
        pGenOpts.reset(pRawGen);
        isoburn_igopt_set_level(pGenOpts.get(), 3);
        // file_stability: libisofs reads each new file once for its MD5 before it copies it and
        // compares the two, so a file that changes while it is copied stops the image (a
        // MISHAP, our abort severity) before its end reaches the disc. Without it a file cut
        // short after libisofs opened it would be padded with zeros, and the MD5 recorded of
        // those zeros. libisofs 1.5.4 takes the first MD5 of a file above 4 GiB with 32-bit byte
        // offsets and so finds any such file changed that does not end on a block boundary:
        // sessions with one rely on the check of the sources before they become the newest.
        // That check suffices wherever the engine itself makes a session the newest
        // (overwritable media and image files, through the emulation); only sequential media
        // close a session on their own, so only they pay for the second reading and MD5.
        int nExtensions = isoburn_igopt_rockridge | isoburn_igopt_joliet | isoburn_igopt_aaip |
                          isoburn_igopt_session_md5 | isoburn_igopt_file_md5;
        if (nLargestNew <= kMaxStableFile && !isoburn_needs_emulation(pDrive))
            nExtensions |= isoburn_igopt_file_stability;
        isoburn_igopt_set_extensions(pGenOpts.get(), nExtensions);
        isoburn_igopt_set_relaxed(
            pGenOpts.get(), isoburn_igopt_allow_deep_paths | isoburn_igopt_allow_longer_paths |
                                isoburn_igopt_joliet_longer_paths | isoburn_igopt_joliet_utf16);
        isoburn_igopt_set_out_charset(pGenOpts.get(), const_cast<char*>("UTF-8"));
        isoburn_igopt_set_fifo_size(pGenOpts.get(), kFifoBytes);
        burn_disc* pRawDisc = nullptr;
        if (isoburn_prepare_disc(pDrive, &pRawDisc, pGenOpts.get()) <= 0 || !pRawDisc)
        {
            const QString strText = CDriveSession::TakeLibraryMessages();
            lock.unlock();
            return Fail(session, pfnError, dev, BX_ERR_LIBRARY, strText);
        }
        pDisc.reset(pRawDisc);
        nSectors = static_cast<DWORD>(std::max(burn_disc_get_sectors(pDisc.get()), 0));
    }

    // The exact session size against the room on the disc, before anything is written.
    DWORD nFree = medium.nFree;
    if (dwFreeBlocks != 0 && dwFreeBlocks < nFree)
        nFree = dwFreeBlocks;
    int nStop = session.AbortRequest();
    if (nSectors > nFree || nStop != 0 || reporter.Report(BX_STATUS_WRITING, 0, nSectors))
    {
        {
            const auto lock = CDriveSession::LockLibrary();
            isoburn_cancel_prepared_write(pDrive, nullptr, 0);
            CDriveSession::TakeLibraryMessages();
        }
        if (nSectors > nFree)
            return Fail(session, pfnError, dev, BX_ERR_NO_SPACE,
                        QStringLiteral("The session needs %1 blocks, the disc has %2 free.")
                            .arg(nSectors)
                            .arg(nFree));
        return nStop == 0 || nStop == BX_ABORTED ? BX_ABORTED : nStop;
    }

    {
        const auto lock = CDriveSession::LockLibrary();
        pWriteOpts.reset(burn_write_opts_new(pDrive));
        burn_write_opts_set_multi(pWriteOpts.get(), !isoburn_needs_emulation(pDrive));
        burn_write_opts_set_underrun_proof(pWriteOpts.get(), 1);
        // Image files: one fsync when the session is complete.
        burn_write_opts_set_stdio_fsync(pWriteOpts.get(), 1);
        burn_drive_set_speed(pDrive, 0, nSpeed > 0 ? nSpeed : 0);
        char szReasons[BURN_REASONS_LEN] = {};
        if (burn_write_opts_auto_write_type(pWriteOpts.get(), pDisc.get(), szReasons, 0) ==
            BURN_WRITE_NONE)
        {
            isoburn_cancel_prepared_write(pDrive, nullptr, 0);
            CDriveSession::TakeLibraryMessages();
            return Fail(session, pfnError, dev, BX_ERR_MEDIUM, QString::fromUtf8(szReasons));
        }
    }

    // libburn refuses a write (idle at once, nothing sent) while the worker of the drive's last
    // write is still winding down, which after a cancel takes a while: try again.
    for (int nTry = 0;; ++nTry)
    {
        burn_progress progress = {};
        {
            const auto lock = CDriveSession::LockLibrary();
            isoburn_disc_write(pWriteOpts.get(), pDisc.get());
            if (burn_drive_get_status(pDrive, &progress) != BURN_DRIVE_IDLE ||
                progress.buffered_bytes != 0)
            {
                CDriveSession::NoteWriteStarted();
                break;
            }
            if (nTry >= kMaxWriteRefusals)
            {
                isoburn_cancel_prepared_write(pDrive, nullptr, 0);
                const QString strText = CDriveSession::TakeLibraryMessages();
                return Fail(session, pfnError, dev, BX_ERR_BUSY, strText);
            }
        }
        std::this_thread::sleep_for(kPollInterval);
    }

    bool bCancelled = false;
    off_t nSent = 0;
    for (;;)
    {
        burn_progress progress = {};
        burn_drive_status status = BURN_DRIVE_IDLE;
        {
            const auto lock = CDriveSession::LockLibrary();
            status = burn_drive_get_status(pDrive, &progress);
        }
        nSent = progress.buffered_bytes;
        if (status == BURN_DRIVE_IDLE)
            break;
        bool bStop = false;
        switch (status)
        {
        case BURN_DRIVE_WRITING:
        case BURN_DRIVE_WRITING_PREGAP:
        case BURN_DRIVE_WRITING_LEADIN:
            bStop = reporter.Report(BX_STATUS_PROGRESS,
                                    static_cast<DWORD>(std::max(progress.sector, 0)),
                                    static_cast<DWORD>(std::max(progress.sectors, 0)));
            break;
        case BURN_DRIVE_WRITING_LEADOUT:
        case BURN_DRIVE_CLOSING_TRACK:
        case BURN_DRIVE_CLOSING_SESSION:
            bStop = reporter.Report(BX_STATUS_CLOSING);
            break;
        default:
            bStop = reporter.Report(BX_STATUS_PHASE);
            break;
        }
        if (bStop && nStop == 0)
            nStop = BX_ABORTED;
        if (nStop == 0)
            nStop = session.AbortRequest();
        // Repeated until the drive is idle: libburn ignores a cancel while it is still spawning.
        if (nStop != 0)
        {
            const auto lock = CDriveSession::LockLibrary();
            burn_drive_cancel(pDrive);
            bCancelled = true;
        }
        std::this_thread::sleep_for(kPollInterval);
    }

    // libburn's write thread outlives the idle drive: it still puts back the drive's buffer and,
    // after a failed write, marks the write as failed half a second later. Nothing may use the
    // drive or judge the write before it has ended.
    QString strText = CDriveSession::TakeLibraryMessages();
    CDriveSession::WaitForWriteThreads(kWriteThreadWaitMillis);
    int nResult = BX_OK;
    {
        const auto lock = CDriveSession::LockLibrary();
        const bool bWroteWell = isoburn_drive_wrote_well(pDrive) == 1;
        // No libisofs thread may still read the sources once the burn returns.
        isoburn_sync_after_write(pDrive, nullptr, 0);
        // Success also needs every sector of the session handed to the drive: a write that was
        // refused or cut short must never become the disc's newest session.
        if (bCancelled)
            nResult = nStop;
        else if (!bWroteWell || nSent < static_cast<off_t>(nSectors) * 2048)
            nResult = BX_ERR_WRITE;
        const QString strMore = CDriveSession::TakeLibraryMessages();
        if (strText.isEmpty())
            strText = strMore;
    }
    if (nResult == BX_OK)
        reporter.Report(BX_STATUS_CLOSING);
    if (!bCancelled)
    {
        // However far libisofs had read a new file, one that is not as it was when the session
        // was made may be short, padded or mixed in the image: the old session stays the newest.
        const QString strChanged = sources.FirstChanged();
        if (!strChanged.isEmpty())
        {
            nResult = BX_ERR_SOURCE;
            strText = strChanged;
        }
    }
    if (nResult == BX_OK)
    {
        // Only now the new session becomes the disc's newest; before, the old one still was.
        const auto lock = CDriveSession::LockLibrary();
        if (isoburn_activate_session(pDrive) <= 0)
            nResult = BX_ERR_WRITE;
        strText = CDriveSession::TakeLibraryMessages();
    }
    if (nResult == BX_ABORTED)
        return nResult;
    if (nResult != BX_OK)
        return Fail(session, pfnError, dev, nResult, strText);
    reporter.Report(BX_STATUS_FINISHED, nSectors, nSectors);
    return BX_OK;
}

int PHOTO_MANAGER::Deinit()
{
    t_burn = BurnContext();
    return BX_OK;
}

} // namespace morvane
