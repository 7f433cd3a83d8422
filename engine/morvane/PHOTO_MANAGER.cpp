#include "PHOTO_MANAGER.h"

#include "CDiscKeyReader.h"
#include "CDiscTreeReader.h"
#include "CSessionBuilder.h"
#include "CSourceSnapshot.h"
#include "DiscImage.h"
#include "LumarchFolder.h"
#include "RecoveryStream.h"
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

// The status callback with the device and the caller's context filled in; true when it asks
// to stop.
class CStatusReporter
{
public:
    CStatusReporter(STATUS_CALLBACK pfn, void* pContext, BX_DEVICE_TYPE dev)
        : m_pfn(pfn), m_pContext(pContext), m_nDevice(dev)
    {
    }
    bool Report(DWORD dwStatus, DWORD dwDone = 0, DWORD dwTotal = 0) const
    {
        if (!m_pfn)
            return false;
        STATUS_CALLBACK_PARAM param;
        param.nDevice = m_nDevice;
        param.dwStatus = dwStatus;
        param.dwDone = dwDone;
        param.dwTotal = dwTotal;
        return m_pfn(m_pContext, param) == BX_ABORTED;
    }

private:
    STATUS_CALLBACK m_pfn;
    void* m_pContext;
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

// One session written by WriteSession: its steps in order, each giving BX_OK to go on, else the
// burn's result. The failures other than the user's cancel are reported through the error
// callback and as the drive's last error.
class CSessionWrite
{
public:
    CSessionWrite(const SESSION_WRITE& write, BX_DEVICE_TYPE dev)
        : m_write(write), m_nDevice(dev), m_reporter(write.pfnStatus, write.pContext, dev),
          m_session(dev, CDriveSession::Mode::Burn)
    {
    }
    // Nothing of libisofs may still wait for the recovery data's range once the image goes.
    ~CSessionWrite()
    {
        if (m_pTap)
            m_pTap->Cancel();
    }
    CSessionWrite(const CSessionWrite&) = delete;
    CSessionWrite& operator=(const CSessionWrite&) = delete;

    int Run()
    {
        if (m_session.Result() != BX_OK)
            return m_session.Result();
        m_pDrive = m_session.Drive();
        int nResult = CheckMedium();
        if (nResult == BX_OK)
            nResult = BuildImage();
        if (nResult == BX_OK)
            nResult = CheckRoom();
        if (nResult == BX_OK)
            nResult = SetWriteOptions();
        if (nResult == BX_OK)
            nResult = StartWrite();
        if (nResult != BX_OK)
            return nResult;
        FollowWrite();
        return JudgeWrite();
    }

private:
    using LibraryLock = std::unique_lock<std::recursive_mutex>;

    // A full disc, another program's data or a disc in no state to be added to is not written.
    int CheckMedium()
    {
        const CDriveDevice::Medium& medium = m_session.Medium();
        if (medium.byStatus == BX_DISC_STATUS_COMPLETE)
            return Fail(BX_ERR_DISC_FULL, QStringLiteral("The disc is full."));
        if (medium.bForeign)
            return Fail(BX_ERR_MEDIUM,
                        QStringLiteral("The disc holds another program's data; erase it first."));
        if (medium.byStatus != BX_DISC_STATUS_BLANK && medium.byStatus != BX_DISC_STATUS_APPENDABLE)
            return Fail(BX_ERR_MEDIUM, QString());
        return BX_OK;
    }

    // The image of the new session, under the library lock: the disc's tree, the new entries,
    // the label, the old files' MD5s, then the disc the libraries will write.
    int BuildImage()
    {
        m_nReadable = m_session.ReadableBytes();
        auto lock = CDriveSession::LockLibrary();
        int nResult = LoadDiscTree(lock);
        if (nResult == BX_OK)
            nResult = AddNewEntries(lock);
        if (nResult == BX_OK)
            nResult = KeyOldFiles(lock);
        if (nResult == BX_OK)
            nResult = AddOwnData(lock);
        if (nResult == BX_OK)
            nResult = PrepareDisc(lock);
        return nResult;
    }

    // The disc's own tree first, so the new session holds the old entries plus the new. A disc
    // that holds data but no readable image, or a damaged one, is not written to.
    int LoadDiscTree(LibraryLock& lock)
    {
        bool bDamaged = false;
        const int nLoaded = LoadDiscImage(m_pDrive, m_nReadable, &m_objects.pImage, &bDamaged);
        if (nLoaded != BX_OK || bDamaged)
        {
            const QString strText = CDriveSession::TakeLibraryMessages();
            lock.unlock();
            if (nLoaded != BX_OK)
                return Fail(BX_ERR_MEDIUM, strText);
            return Fail(BX_ERR_DISC_DAMAGED, QStringLiteral("The disc's file system is damaged."));
        }
        IsoImage* pImage = m_objects.pImage.get();
        iso_tree_set_follow_symlinks(pImage, 1);
        iso_image_set_truncate_mode(pImage, 0, 255);
        iso_image_set_application_id(pImage, "LUMARCH");
        return BX_OK;
    }

    int AddNewEntries(LibraryLock& lock)
    {
        CSessionBuilder builder(m_objects.pImage.get(), m_session.MediumPace());
        if (m_write.nRecoveryPercent > 0)
        {
            m_pTap = std::make_shared<CRecoveryTap>(m_write.nRecoveryPercent);
            builder.SetRecoveryTap(m_pTap);
        }
        const int nBuilt = builder.AddNewEntries(m_write.pRoot);
        if (nBuilt != BX_OK)
        {
            CDriveSession::TakeLibraryMessages();
            lock.unlock();
            return Fail(nBuilt, builder.FailedPath());
        }
        m_sources = builder.TakeSources();
        m_nLargestNew = builder.LargestNewFile();
        SetLabel(m_objects.pImage.get(), GetVolumeName(t_burn.volume));
        return BX_OK;
    }

    // Old files without an MD5 get one now, which the new session records: the next reading of
    // the disc recognises them. One at a time, so that other drives are served and the user can
    // cancel in between.
    int KeyOldFiles(LibraryLock& lock)
    {
        for (IsoFile* pFile : ImportedFilesWithoutMd5(m_objects.pImage.get(), m_nReadable))
        {
            lock.unlock();
            const int nStopNow = m_session.AbortRequest();
            if (nStopNow != 0 || m_reporter.Report(BX_STATUS_PHASE))
                return StopResult(nStopNow);
            lock.lock();
            // A file the medium cannot read stays without; that is no reason to stop the burn.
            iso_file_make_md5(pFile, 0);
            CDriveSession::TakeLibraryMessages();
        }
        return BX_OK;
    }

    // The session's own files in the disc's .lumarch folder, then its recovery file, whose data
    // comes after all the others'.
    int AddOwnData(LibraryLock& lock)
    {
        CLumarchFolder folder(m_objects.pImage.get());
        int nResult = folder.Open((m_pTap && m_pTap->Capacity() > 0) || !m_write.ownFiles.empty());
        for (const auto& [name, bytes] : m_write.ownFiles)
        {
            if (nResult != BX_OK)
                break;
            IsoStream* pStream = MakeBytesStream(bytes);
            if (pStream && m_pTap)
                pStream = MakeTappedStream(pStream, m_pTap);
            nResult = pStream ? folder.AddFile(name, pStream) : BX_ERR_LIBRARY;
        }
        if (nResult == BX_OK && m_pTap && m_pTap->Capacity() > 0)
        {
            const int nSession = static_cast<int>(m_session.Medium().sessions.size()) + 1;
            IsoStream* pStream = MakeRecoveryFileStream(m_pTap);
            nResult = pStream
                          ? folder.AddFile(RecoveryFileName(nSession), pStream, kRecoverySortWeight)
                          : BX_ERR_LIBRARY;
        }
        if (nResult != BX_OK)
        {
            const QString strText = CDriveSession::TakeLibraryMessages();
            lock.unlock();
            return Fail(nResult,
                        nResult == BX_ERR_NAME ? QString::fromLatin1(kLumarchFolderName) : strText);
        }
        return BX_OK;
    }

    int PrepareDisc(LibraryLock& lock)
    {
        isoburn_imgen_opts* pRawGen = nullptr;
        if (isoburn_igopt_new(&pRawGen, 0) <= 0)
        {
            lock.unlock();
            return Fail(BX_ERR_LIBRARY, QString());
        }
        m_objects.pGenOpts.reset(pRawGen);
        isoburn_imgen_opts* pGenOpts = pRawGen;
        isoburn_igopt_set_level(pGenOpts, 3);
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
        if (m_nLargestNew <= kMaxStableFile && !isoburn_needs_emulation(m_pDrive))
            nExtensions |= isoburn_igopt_file_stability;
        isoburn_igopt_set_extensions(pGenOpts, nExtensions);
        isoburn_igopt_set_relaxed(
            pGenOpts, isoburn_igopt_allow_deep_paths | isoburn_igopt_allow_longer_paths |
                          isoburn_igopt_joliet_longer_paths | isoburn_igopt_joliet_utf16);
        isoburn_igopt_set_out_charset(pGenOpts, const_cast<char*>("UTF-8"));
        isoburn_igopt_set_fifo_size(pGenOpts, kFifoBytes);
        // The recovery file's data last: by its sort weight.
        if (m_pTap)
            isoburn_igopt_set_sort_files(pGenOpts, isoburn_igopt_sort_files_by_weight);
        burn_disc* pRawDisc = nullptr;
        if (isoburn_prepare_disc(m_pDrive, &pRawDisc, pGenOpts) <= 0 || !pRawDisc)
        {
            if (m_pTap)
                m_pTap->Cancel();
            const QString strText = CDriveSession::TakeLibraryMessages();
            lock.unlock();
            return Fail(BX_ERR_LIBRARY, strText);
        }
        m_objects.pDisc.reset(pRawDisc);
        m_nSectors = static_cast<DWORD>(std::max(burn_disc_get_sectors(pRawDisc), 0));
        if (m_pTap)
        {
            // libisofs waits with the first tapped file until the range's first block is known.
            int nDataStart = -1;
            if (isoburn_igopt_get_data_start(pGenOpts, &nDataStart) <= 0 || nDataStart < 0)
            {
                m_pTap->Cancel();
                isoburn_cancel_prepared_write(m_pDrive, nullptr, 0);
                const QString strText = CDriveSession::TakeLibraryMessages();
                lock.unlock();
                return Fail(BX_ERR_LIBRARY, strText);
            }
            // libisofs keeps the file data's first block for the files without data (zeros); the
            // new files' data follows it.
            m_pTap->Start(static_cast<DWORD>(nDataStart) + 1);
        }
        return BX_OK;
    }

    // The exact session size against the room on the disc, before anything is written; then
    // writing starts (status 13, where the user may cancel).
    int CheckRoom()
    {
        DWORD nFree = m_session.Medium().nFree;
        if (m_write.dwFreeBlocks != 0 && m_write.dwFreeBlocks < nFree)
            nFree = m_write.dwFreeBlocks;
        m_nStop = m_session.AbortRequest();
        if (m_nSectors <= nFree && m_nStop == 0 &&
            !m_reporter.Report(BX_STATUS_WRITING, 0, m_nSectors))
            return BX_OK;
        {
            const auto lock = CDriveSession::LockLibrary();
            isoburn_cancel_prepared_write(m_pDrive, nullptr, 0);
            CDriveSession::TakeLibraryMessages();
        }
        if (m_nSectors > nFree)
            return Fail(BX_ERR_NO_SPACE,
                        QStringLiteral("The session needs %1 blocks, the disc has %2 free.")
                            .arg(m_nSectors)
                            .arg(nFree));
        return StopResult(m_nStop);
    }

    int SetWriteOptions()
    {
        const auto lock = CDriveSession::LockLibrary();
        m_objects.pWriteOpts.reset(burn_write_opts_new(m_pDrive));
        burn_write_opts* pWriteOpts = m_objects.pWriteOpts.get();
        burn_write_opts_set_multi(pWriteOpts, !isoburn_needs_emulation(m_pDrive));
        burn_write_opts_set_underrun_proof(pWriteOpts, 1);
        // Image files: one fsync when the session is complete.
        burn_write_opts_set_stdio_fsync(pWriteOpts, 1);
        burn_drive_set_speed(m_pDrive, 0, m_write.nSpeed > 0 ? m_write.nSpeed : 0);
        char szReasons[BURN_REASONS_LEN] = {};
        if (burn_write_opts_auto_write_type(pWriteOpts, m_objects.pDisc.get(), szReasons, 0) ==
            BURN_WRITE_NONE)
        {
            isoburn_cancel_prepared_write(m_pDrive, nullptr, 0);
            CDriveSession::TakeLibraryMessages();
            return Fail(BX_ERR_MEDIUM, QString::fromUtf8(szReasons));
        }
        return BX_OK;
    }

    // libburn refuses a write (idle at once, nothing sent) while the worker of the drive's last
    // write is still winding down, which after a cancel takes a while: try again.
    int StartWrite()
    {
        for (int nTry = 0;; ++nTry)
        {
            burn_progress progress = {};
            {
                const auto lock = CDriveSession::LockLibrary();
                isoburn_disc_write(m_objects.pWriteOpts.get(), m_objects.pDisc.get());
                if (burn_drive_get_status(m_pDrive, &progress) != BURN_DRIVE_IDLE ||
                    progress.buffered_bytes != 0)
                {
                    CDriveSession::NoteWriteStarted();
                    return BX_OK;
                }
                if (nTry >= kMaxWriteRefusals)
                {
                    isoburn_cancel_prepared_write(m_pDrive, nullptr, 0);
                    const QString strText = CDriveSession::TakeLibraryMessages();
                    return Fail(BX_ERR_BUSY, strText);
                }
            }
            std::this_thread::sleep_for(kPollInterval);
        }
    }

    // Reports the write until the drive is idle, and cancels it once the user or the engine
    // asks to stop.
    void FollowWrite()
    {
        for (;;)
        {
            burn_progress progress = {};
            burn_drive_status status = BURN_DRIVE_IDLE;
            {
                const auto lock = CDriveSession::LockLibrary();
                status = burn_drive_get_status(m_pDrive, &progress);
            }
            m_nSent = progress.buffered_bytes;
            if (status == BURN_DRIVE_IDLE)
                break;
            bool bStop = false;
            switch (status)
            {
            case BURN_DRIVE_WRITING:
            case BURN_DRIVE_WRITING_PREGAP:
            case BURN_DRIVE_WRITING_LEADIN:
                bStop = m_reporter.Report(BX_STATUS_PROGRESS,
                                          static_cast<DWORD>(std::max(progress.sector, 0)),
                                          static_cast<DWORD>(std::max(progress.sectors, 0)));
                break;
            case BURN_DRIVE_WRITING_LEADOUT:
            case BURN_DRIVE_CLOSING_TRACK:
            case BURN_DRIVE_CLOSING_SESSION:
                bStop = m_reporter.Report(BX_STATUS_CLOSING);
                break;
            default:
                bStop = m_reporter.Report(BX_STATUS_PHASE);
                break;
            }
            if (bStop && m_nStop == 0)
                m_nStop = BX_ABORTED;
            if (m_nStop == 0)
                m_nStop = m_session.AbortRequest();
            // Repeated until the drive is idle: libburn ignores a cancel while it is still
            // spawning.
            if (m_nStop != 0)
            {
                const auto lock = CDriveSession::LockLibrary();
                burn_drive_cancel(m_pDrive);
                m_bCancelled = true;
            }
            std::this_thread::sleep_for(kPollInterval);
        }
    }

    // Whether the write counts: libburn's verdict, every sector handed over, the sources as they
    // were; only then the new session becomes the disc's newest.
    int JudgeWrite()
    {
        // libburn's write thread outlives the idle drive: it still puts back the drive's buffer
        // and, after a failed write, marks the write as failed half a second later. Nothing may
        // use the drive or judge the write before it has ended.
        QString strText = CDriveSession::TakeLibraryMessages();
        CDriveSession::WaitForWriteThreads(kWriteThreadWaitMillis);
        int nResult = BX_OK;
        {
            const auto lock = CDriveSession::LockLibrary();
            const bool bWroteWell = isoburn_drive_wrote_well(m_pDrive) == 1;
            // No libisofs thread may still read the sources once the burn returns.
            isoburn_sync_after_write(m_pDrive, nullptr, 0);
            // Success also needs every sector of the session handed to the drive: a write that
            // was refused or cut short must never become the disc's newest session.
            if (m_bCancelled)
                nResult = m_nStop;
            else if (!bWroteWell || m_nSent < static_cast<off_t>(m_nSectors) * 2048)
                nResult = BX_ERR_WRITE;
            const QString strMore = CDriveSession::TakeLibraryMessages();
            if (strText.isEmpty())
                strText = strMore;
        }
        if (nResult == BX_OK)
            m_reporter.Report(BX_STATUS_CLOSING);
        if (!m_bCancelled)
        {
            // However far libisofs had read a new file, one that is not as it was when the
            // session was made may be short, padded or mixed in the image: the old session stays
            // the newest.
            const QString strChanged = m_sources.FirstChanged();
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
            if (isoburn_activate_session(m_pDrive) <= 0)
                nResult = BX_ERR_WRITE;
            strText = CDriveSession::TakeLibraryMessages();
        }
        if (nResult == BX_ABORTED)
            return nResult;
        if (nResult != BX_OK)
            return Fail(nResult, strText);
        m_reporter.Report(BX_STATUS_FINISHED, m_nSectors, m_nSectors);
        return BX_OK;
    }

    // A stop asked for by the engine (its own error) or by the user (0 or 0x61).
    static int StopResult(int nStop)
    {
        return nStop == 0 || nStop == BX_ABORTED ? BX_ABORTED : nStop;
    }

    int Fail(int nError, const QString& strText)
    {
        m_session.SetLastError(nError);
        if (m_write.pfnError)
        {
            ERROR_CALLBACK_PARAM param;
            param.nDevice = m_nDevice;
            param.nError = nError;
            param.strText = strText;
            m_write.pfnError(m_write.pContext, param);
        }
        return nError;
    }

    const SESSION_WRITE& m_write;
    const BX_DEVICE_TYPE m_nDevice;
    const CStatusReporter m_reporter;
    CDriveSession m_session;
    burn::burn_drive* m_pDrive = nullptr;
    // Declared after the session: its objects go back to the libraries before the drive does.
    BurnObjects m_objects;
    CSourceSnapshot m_sources;
    // Shared with the tapped streams, which libisofs may free after the write.
    std::shared_ptr<CRecoveryTap> m_pTap;
    ULONGLONG m_nReadable = 0;
    ULONGLONG m_nLargestNew = 0;
    DWORD m_nSectors = 0;
    int m_nStop = 0;
    bool m_bCancelled = false;
    off_t m_nSent = 0;
};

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
    return PrepareSession(volume, nFileSystem, nDiscValue);
}

int PHOTO_MANAGER::PrepareSession(const CD_VOLUME_INFO& volume, ZEL_FILE_SYSTEM_TYPE nFileSystem,
                                  int nDiscValue)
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
                               DWORD dwFreeBlocks, bool /*bAppend*/, void* pContext)
{
    SESSION_WRITE write;
    write.group = group;
    write.pRoot = pRoot;
    write.nSpeed = nSpeed;
    write.dwFreeBlocks = dwFreeBlocks;
    write.pfnStatus = pfnStatus;
    write.pfnError = pfnError;
    write.pContext = pContext;
    return WriteSession(write);
}

int PHOTO_MANAGER::WriteSession(const SESSION_WRITE& write)
{
    if (!t_burn.bInit)
        return BX_ERR_SEQUENCE;
    if (!write.pRoot || !write.pRoot->IsDirectory())
        return BX_ERR_INVALID_ARGUMENT;
    if (GetWriterCount(write.group) != 1)
        return BX_ERR_INVALID_DEVICE;
    const BX_DEVICE_TYPE dev = GetWriter(write.group, 0);
    if (CStatusReporter(write.pfnStatus, write.pContext, dev).Report(BX_STATUS_PHASE))
        return BX_ABORTED;
    return CSessionWrite(write, dev).Run();
}

int PHOTO_MANAGER::Deinit()
{
    t_burn = BurnContext();
    return BX_OK;
}

} // namespace morvane
