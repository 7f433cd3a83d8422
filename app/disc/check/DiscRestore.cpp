#include "DiscRestore.h"

#include "CDiscRangeReader.h"
#include "CDiscRecovery.h"
#include "CHeldDisc.h"
#include "CRestoreTarget.h"
#include "brenix/Brenix.h"
#include "brenix/CDriveSession.h"
#include "media/CContentDigest.h"
#include "media/NumberedName.h"
#include "morvane/DiscSessions.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace
{

// What open() with 0666 gives under the process's umask, read without changing the umask, which
// other threads may depend on meanwhile.
mode_t NewFileMode()
{
    // Stands when the status file cannot be opened or has no usable mask line.
    mode_t nMask = 022;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
    {
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        {
            if (line.startsWith("Umask:"))
            {
                bool bOk = false;
                // The mask is written in octal: "0027" becomes 027, and the function then returns
                // 0640.
                const uint nRead = line.mid(6).trimmed().toUInt(&bOk, 8);
                if (bOk)
                    nMask = static_cast<mode_t>(nRead);
                break;
            }
        }
    }
    return 0666 & ~nMask;
}

} // namespace

using namespace brenix;
using morvane::DiscSessionFile;
using morvane::DiscSessionFolder;
using morvane::DiscSessionLink;

namespace
{

using Outcome = RESTORE_FILE_RESULT::Outcome;

constexpr DWORD kPieceBytes = 1024 * 1024;
constexpr ULONGLONG kBlock = 2048;
// Further attempts at a block the disc does not deliver before it counts as lost.
constexpr int kRetries = 3;

// "/a//b/" -> "/a/b"; the root stays "/".
QString NormalizeDiscPath(const QString& strPath)
{
    // An empty path also becomes "/", so an item without a path means the root. The parts "." and
    // ".." are kept here and refused later by IsSafeRelative.
    const QStringList parts = strPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

// A path below the target folder made of disc names: none of them may lead elsewhere, nor end
// early where the system takes the name (at a NUL).
bool IsSafeRelative(const QString& strRelative)
{
    const QStringList parts = strRelative.split(QLatin1Char('/'));
    return !parts.isEmpty() && std::none_of(parts.begin(), parts.end(),
                                            [](const QString& s)
                                            {
                                                return s.isEmpty() || s == QLatin1String(".") ||
                                                       s == QLatin1String("..") ||
                                                       s.contains(QChar(0));
                                            });
}

// "a/b/c.jpg" -> "a/b"; "c.jpg" -> "".
QString ParentOf(const QString& strRelative)
{
    const qsizetype nSlash = strRelative.lastIndexOf(QLatin1Char('/'));
    return nSlash < 0 ? QString() : strRelative.left(nSlash);
}

QString NameOf(const QString& strRelative)
{
    return strRelative.mid(strRelative.lastIndexOf(QLatin1Char('/')) + 1);
}

bool Lstat(int nDir, const QByteArray& name, struct stat* pSt)
{
    return ::fstatat(nDir, name.constData(), pSt, AT_SYMLINK_NOFOLLOW) == 0;
}

bool Exists(int nDir, const QString& strName)
{
    struct stat st = {};
    return Lstat(nDir, QFile::encodeName(strName), &st);
}

timespec AtSecond(time_t t)
{
    timespec ts{};
    ts.tv_sec = t;
    return ts;
}

// The medium's readable size in whole blocks (a partial last block of an image file cannot be
// read as a block); ~0 when the drive does not say.
ULONGLONG ReadableEnd(BX_DEVICE_TYPE dev)
{
    CDriveSession session(dev, CDriveSession::Mode::Data);
    const ULONGLONG nReadable = session.Result() == BX_OK ? session.ReadableBytes() : ~0ULL;
    return nReadable == ~0ULL ? nReadable : nReadable / kBlock * kBlock;
}

// The bytes of the file that lie within the first nReadable bytes of the medium: all that can
// be written of it.
ULONGLONG BytesWithin(const DiscSessionFile& file, ULONGLONG nReadable)
{
    ULONGLONG nLeft = file.nSize;
    ULONGLONG nWithin = 0;
    for (const morvane::DiscExtent& extent : file.extents)
    {
        const ULONGLONG nUsed = std::min<ULONGLONG>(extent.nBytes, nLeft);
        const ULONGLONG nAddress = static_cast<ULONGLONG>(extent.nBlock) * kBlock;
        if (nAddress < nReadable)
            nWithin += std::min(nUsed, nReadable - nAddress);
        nLeft -= nUsed;
    }
    return nWithin;
}

ULONGLONG FreeBytes(int nDir)
{
    struct statvfs st = {};
    if (::fstatvfs(nDir, &st) != 0)
        return ~0ULL;
    return static_cast<ULONGLONG>(st.f_bavail) * st.f_frsize;
}

// A file written under a temporary name in its folder: a cancel or a failure leaves no half
// file, and a file it replaces stays whole until the copy is. Removed unless kept.
class CTempFile
{
public:
    explicit CTempFile(int nDir) : m_nDir(nDir)
    {
        for (int nTry = 0; nTry < 100 && !m_fd.IsOpen(); ++nTry)
        {
            m_name = ".lumarch-restore-" +
                     QByteArray::number(QRandomGenerator::global()->generate64(), 36);
            m_fd = os::CFd(::openat(nDir, m_name.constData(),
                                    O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            if (!m_fd.IsOpen() && errno != EEXIST)
                break;
        }
    }
    ~CTempFile()
    {
        if (m_fd.IsOpen() && !m_bKept)
            ::unlinkat(m_nDir, m_name.constData(), 0);
    }
    CTempFile(const CTempFile&) = delete;
    CTempFile& operator=(const CTempFile&) = delete;

    int Fd() const { return m_fd.Get(); }
    bool IsOpen() const { return m_fd.IsOpen(); }
    // Puts the file under its final name; replaces what is there only with bReplace. errno
    // set when false.
    bool MoveTo(const QByteArray& name, bool bReplace)
    {
        const int nMoved = bReplace
                               ? ::renameat(m_nDir, m_name.constData(), m_nDir, name.constData())
                               : ::renameat2(m_nDir, m_name.constData(), m_nDir, name.constData(),
                                             RENAME_NOREPLACE);
        m_bKept = nMoved == 0;
        return m_bKept;
    }

private:
    int m_nDir;
    QByteArray m_name;
    os::CFd m_fd;
    bool m_bKept = false;
};

// pwrite of all nBytes; errno set when false.
bool WriteAt(int nFd, const char* pData, ULONGLONG nBytes, ULONGLONG nOffset)
{
    while (nBytes > 0)
    {
        const ssize_t nWritten = ::pwrite(nFd, pData, nBytes, static_cast<off_t>(nOffset));
        if (nWritten < 0 && errno == EINTR)
            continue;
        if (nWritten <= 0)
        {
            if (nWritten == 0)
                errno = EIO;
            return false;
        }
        pData += nWritten;
        nBytes -= static_cast<ULONGLONG>(nWritten);
        nOffset += static_cast<ULONGLONG>(nWritten);
    }
    return true;
}

struct Job
{
    const DiscSessionFile* pFile = nullptr;
    const DiscSessionLink* pLink = nullptr;
    QString strRelative; // below the target
    QString strDiscPath() const { return pFile ? pFile->strPath : pLink->strPath; }
};

// One restore over the sessions read from the disc, step by step: the items planned into jobs,
// their folders made, the files and then the links written, the folders dated. A cancel or a
// drive that can no longer be read sets m_nResult, and every step after it does nothing more.
class CRestoreRun
{
public:
    CRestoreRun(BX_DEVICE_TYPE dev, const CRestoreTarget& target,
                const morvane::DiscSessionsContent& content, const std::atomic_bool& bCancel,
                const CDiscRestore::Progress& progress, const CDiscRestore::Asker& ask,
                std::vector<RESTORE_FILE_RESULT>& results)
        : m_nDevice(dev), m_content(content), m_target(target), m_bCancel(bCancel),
          m_progress(progress), m_ask(ask), m_results(results), m_nNewFileMode(NewFileMode()),
          m_nReadable(ReadableEnd(dev)), m_reader(dev, kRetries),
          m_pBuffer(std::make_unique<char[]>(kPieceBytes))
    {
        Index(content);
    }

    void Plan(const std::vector<RESTORE_ITEM>& items);
    void MakeFolders();
    void RestoreFiles();
    void RestoreLinks();
    void DateFolders();
    // 0, the cancel or drive error that stopped the run, or BX_ERR_READ when a file did not
    // come back whole.
    int Result() const;

private:
    enum class Copy
    {
        Written,
        NoRoom,
        Failed,
    };

    void Index(const morvane::DiscSessionsContent& content);
    void PlanItem(const RESTORE_ITEM& item);
    void Add(Job job);
    void Fail(const QString& strDisc);
    QString LocalPath(const QString& strRelative) const
    {
        return m_target.Path() + QLatin1Char('/') + strRelative;
    }
    bool Place(const Job& job, os::CFd* pDir, QByteArray* pName, bool* pbReplace,
               RESTORE_FILE_RESULT& result);
    void RestoreFile(const Job& job);
    Copy CopyData(const DiscSessionFile& file, int nFd, RESTORE_FILE_RESULT& result);
    bool Repair(const DiscSessionFile& file, int nFd, RESTORE_FILE_RESULT& result);
    QString DigestOf(int nFd, ULONGLONG nBytes);
    void RestoreLink(const Job& job);

    const BX_DEVICE_TYPE m_nDevice;
    const morvane::DiscSessionsContent& m_content;
    const CRestoreTarget& m_target;
    const std::atomic_bool& m_bCancel;
    const CDiscRestore::Progress& m_progress;
    const CDiscRestore::Asker& m_ask;
    std::vector<RESTORE_FILE_RESULT>& m_results;
    const mode_t m_nNewFileMode;
    const ULONGLONG m_nReadable;

    // The newest version of every path, and the newest tree that could be read.
    std::map<QString, const DiscSessionFile*> m_newest;
    std::map<QString, const DiscSessionLink*> m_links;
    std::map<QString, const DiscSessionFolder*> m_folders;
    int m_nNewestTree = 0;

    std::vector<Job> m_jobs;                                    // in disc order
    std::vector<Job> m_linkJobs;                                // after the files
    std::map<QString, const DiscSessionFolder*> m_localFolders; // relative path -> disc folder
    std::vector<QString> m_created; // folders this restore made, to be dated at the end

    ULONGLONG m_nTotal = 0;
    ULONGLONG m_nDone = 0;
    bool m_bForAll = false;
    RestoreConflict m_forAll = RestoreConflict::Skip;
    int m_nResult = BX_OK;

    CDiscRangeReader m_reader;
    const std::unique_ptr<char[]> m_pBuffer;
    CContentDigest m_digest;
    // The sessions' recovery data, looked for once a file comes back damaged.
    std::unique_ptr<CDiscRecovery> m_pRecovery;
};

void CRestoreRun::Index(const morvane::DiscSessionsContent& content)
{
    // A folder brings back what the disc shows now, the newest tree that could be read; a file
    // named on its own may also be one a later session removed.
    for (const DiscSessionFile& file : content.files)
    {
        const DiscSessionFile*& pKept = m_newest[file.strPath];
        if (!pKept || file.nListedIn > pKept->nListedIn)
            pKept = &file;
        m_nNewestTree = std::max(m_nNewestTree, file.nListedIn);
    }
    for (const DiscSessionLink& link : content.links)
    {
        m_links[link.strPath] = &link;
        m_nNewestTree = std::max(m_nNewestTree, link.nListedIn);
    }
    for (const DiscSessionFolder& folder : content.folders)
        m_folders[folder.strPath] = &folder;
}

void CRestoreRun::Fail(const QString& strDisc)
{
    m_results.push_back(RESTORE_FILE_RESULT{strDisc, QString(), Outcome::Failed, 0});
}

void CRestoreRun::Add(Job job)
{
    if (!IsSafeRelative(job.strRelative))
        return Fail(job.strDiscPath());
    (job.pFile ? m_jobs : m_linkJobs).push_back(std::move(job));
}

void CRestoreRun::Plan(const std::vector<RESTORE_ITEM>& items)
{
    for (const RESTORE_ITEM& item : items)
        PlanItem(item);
    // In disc order, so that the drive reads ahead.
    std::stable_sort(m_jobs.begin(), m_jobs.end(),
                     [](const Job& a, const Job& b)
                     { return a.pFile->FirstBlock() < b.pFile->FirstBlock(); });
    for (const Job& job : m_jobs)
        m_nTotal += BytesWithin(*job.pFile, m_nReadable);
}

void CRestoreRun::PlanItem(const RESTORE_ITEM& item)
{
    const QString strPath = NormalizeDiscPath(item.strDiscPath);
    const bool bRoot = strPath == QLatin1String("/");
    const QString strName = bRoot ? QString() : strPath.section(QLatin1Char('/'), -1);
    if (!item.bFolder)
    {
        // A path that was a file in one session and a link in another is what the newer tree
        // has.
        const auto it = m_newest.find(strPath);
        const auto link = m_links.find(strPath);
        if (link != m_links.end() &&
            (it == m_newest.end() || link->second->nListedIn > it->second->nListedIn))
            Add(Job{nullptr, link->second, strName});
        else if (it != m_newest.end())
            Add(Job{it->second, nullptr, strName});
        else
            Fail(strPath);
        return;
    }
    const QString strPrefix = bRoot ? QStringLiteral("/") : strPath + QLatin1Char('/');
    bool bFound = m_folders.count(strPath) > 0 || bRoot;
    // The folder's own name is kept, and the structure below it.
    const QString strBase = bRoot ? QString() : strName + QLatin1Char('/');
    for (auto it = m_newest.lower_bound(strPrefix);
         it != m_newest.end() && it->first.startsWith(strPrefix); ++it)
    {
        bFound = true;
        if (it->second->nListedIn == m_nNewestTree)
            Add(Job{it->second, nullptr, strBase + it->first.mid(strPrefix.size())});
    }
    for (auto it = m_links.lower_bound(strPrefix);
         it != m_links.end() && it->first.startsWith(strPrefix); ++it)
    {
        bFound = true;
        if (it->second->nListedIn == m_nNewestTree)
            Add(Job{nullptr, it->second, strBase + it->first.mid(strPrefix.size())});
    }
    if (!bFound)
        return Fail(strPath);
    if (!bRoot && IsSafeRelative(strName))
        m_localFolders[strName] = m_folders[strPath];
    for (auto it = m_folders.lower_bound(strPrefix);
         it != m_folders.end() && it->first.startsWith(strPrefix); ++it)
    {
        const QString strRelative = strBase + it->first.mid(strPrefix.size());
        if (IsSafeRelative(strRelative))
            m_localFolders[strRelative] = it->second;
    }
}

void CRestoreRun::MakeFolders()
{
    for (const auto& [strRelative, pFolder] : m_localFolders)
        m_target.Folder(strRelative, true, &m_created);
}

// Where the job's entry goes: its folder opened and the name to take there, asking about an
// existing entry. False when the job ends here (its result then recorded, or a cancel).
bool CRestoreRun::Place(const Job& job, os::CFd* pDir, QByteArray* pName, bool* pbReplace,
                        RESTORE_FILE_RESULT& result)
{
    const QString strParent = ParentOf(job.strRelative);
    *pDir = m_target.Folder(strParent, true, &m_created);
    if (!pDir->IsOpen())
    {
        m_results.push_back(result);
        return false;
    }
    QString strName = NameOf(job.strRelative);
    *pbReplace = false;
    struct stat st = {};
    if (Lstat(pDir->Get(), QFile::encodeName(strName), &st))
    {
        RestoreConflict answer = m_forAll;
        if (!m_bForAll)
            answer = m_ask ? m_ask(result.strLocalPath, result.strDiscPath, &m_bForAll)
                           : RestoreConflict::Skip;
        if (m_bForAll)
            m_forAll = answer;
        if (answer == RestoreConflict::Cancel)
        {
            m_nResult = BX_ABORTED;
            return false;
        }
        if (answer == RestoreConflict::Skip)
        {
            result.nOutcome = Outcome::Skipped;
            m_results.push_back(result);
            return false;
        }
        if (answer == RestoreConflict::KeepBoth)
        {
            const QString strOwn = strName;
            for (int n = 1; Exists(pDir->Get(), strName); ++n)
                strName = NumberedName(strOwn, n);
            result.strLocalPath =
                LocalPath(strParent.isEmpty() ? strName : strParent + QLatin1Char('/') + strName);
        }
        else if (S_ISDIR(st.st_mode))
        {
            // A folder is never replaced by a file.
            m_results.push_back(result);
            return false;
        }
        else
        {
            *pbReplace = true;
        }
    }
    *pName = QFile::encodeName(strName);
    return true;
}

void CRestoreRun::RestoreFiles()
{
    for (const Job& job : m_jobs)
    {
        if (m_bCancel.load())
            m_nResult = BX_ABORTED;
        if (m_nResult != BX_OK)
            return;
        RestoreFile(job);
    }
}

void CRestoreRun::RestoreFile(const Job& job)
{
    const DiscSessionFile& file = *job.pFile;
    const ULONGLONG nWithin = BytesWithin(file, m_nReadable);
    RESTORE_FILE_RESULT result{file.strPath, LocalPath(job.strRelative), Outcome::Failed, 0};
    os::CFd dir;
    QByteArray name;
    bool bReplace = false;
    if (!Place(job, &dir, &name, &bReplace, result))
    {
        m_nDone += nWithin;
        return;
    }
    // A file that comes to nothing is recorded as it stands; its bytes count as done.
    const auto leaveOut = [&]
    {
        m_results.push_back(result);
        m_nDone += nWithin;
    };
    // Extents that do not hold the file: nothing of it can be found. Nor can anything of a file
    // that lies wholly past the end of the medium.
    std::vector<morvane::DiscSpan> spans;
    if (!morvane::MapExtentRange(file.extents, file.nSize, 0, 0, spans) ||
        (nWithin == 0 && file.nSize > 0))
    {
        result.nLostBytes = file.nSize;
        result.nPastEndBytes = file.nSize - nWithin;
        return leaveOut();
    }
    // What is left out for want of room is said before anything of it is written.
    const ULONGLONG nFree = FreeBytes(dir.Get());
    if (nWithin > nFree)
    {
        result.nOutcome = Outcome::NoRoom;
        result.nNeededBytes = nWithin;
        result.nFreeBytes = nFree;
        return leaveOut();
    }
    CTempFile temp(dir.Get());
    if (!temp.IsOpen())
        return leaveOut();
    Copy nCopy = CopyData(file, temp.Fd(), result);
    if (m_nResult != BX_OK)
        return;
    QString strKey = nCopy == Copy::Written ? m_digest.Finish() : QString();
    // A damaged copy is mended from its session's recovery data, where the disc has some.
    if (nCopy == Copy::Written &&
        (result.nLostBytes > 0 || (!file.strKey.isEmpty() && strKey != file.strKey)))
    {
        if (Repair(file, temp.Fd(), result))
            strKey = DigestOf(temp.Fd(), file.nSize);
        else if (errno == ENOSPC || errno == EDQUOT)
            nCopy = Copy::NoRoom;
        if (m_nResult != BX_OK)
            return;
    }
    bool bWritten = nCopy == Copy::Written;
    if (bWritten)
    {
        // The temporary file is private to us; the restored one is an ordinary new file.
        ::fchmod(temp.Fd(), m_nNewFileMode);
        const timespec times[2] = {AtSecond(file.tAccessed), AtSecond(file.tModified)};
        ::futimens(temp.Fd(), times);
        // A file that appeared meanwhile is not overwritten unless the user said so.
        bWritten = temp.MoveTo(name, bReplace);
    }
    if (bWritten)
    {
        if (result.nLostBytes > 0)
            result.nOutcome = Outcome::Partial;
        else if (!file.strKey.isEmpty() && strKey != file.strKey)
            result.nOutcome = Outcome::KeyMismatch;
        else
            result.nOutcome = Outcome::Restored;
    }
    else if (nCopy == Copy::NoRoom)
    {
        result.nOutcome = Outcome::NoRoom;
        result.nNeededBytes = nWithin;
        result.nFreeBytes = FreeBytes(dir.Get());
    }
    m_results.push_back(result);
}

// The file's data read piece by piece into nFd, with its lost and past-the-end bytes counted
// into result and its digest taken; a cancel or a drive error ends the run (m_nResult).
CRestoreRun::Copy CRestoreRun::CopyData(const DiscSessionFile& file, int nFd,
                                        RESTORE_FILE_RESULT& result)
{
    char* const pBuffer = m_pBuffer.get();
    m_digest.Start();
    Copy nCopy = Copy::Written;
    std::vector<morvane::DiscSpan> spans;
    std::vector<CDiscRangeReader::Lost> lost;
    for (ULONGLONG nOffset = 0; nCopy == Copy::Written && nOffset < file.nSize;)
    {
        if (m_bCancel.load())
        {
            m_nResult = BX_ABORTED;
            return Copy::Failed;
        }
        morvane::MapExtentRange(file.extents, file.nSize, nOffset, kPieceBytes, spans);
        DWORD nPiece = 0;
        for (const morvane::DiscSpan& span : spans)
        {
            // What lies past the end of the medium is not there to be read: it is lost, and
            // left out of the copy rather than written as zeros.
            const DWORD nInside = span.nByteAddress >= m_nReadable
                                      ? 0
                                      : static_cast<DWORD>(std::min<ULONGLONG>(
                                            span.nBytes, m_nReadable - span.nByteAddress));
            result.nLostBytes += span.nBytes - nInside;
            result.nPastEndBytes += span.nBytes - nInside;
            lost.clear();
            const int nSpanRead =
                m_reader.Read(span.nByteAddress, pBuffer + nPiece, nInside, &lost, &m_bCancel);
            if (nSpanRead != BX_OK && nSpanRead != BX_ERR_READ)
            {
                m_nResult = nSpanRead;
                return Copy::Failed;
            }
            for (const CDiscRangeReader::Lost& gap : lost)
                result.nLostBytes += gap.nBytes;
            if (!WriteAt(nFd, pBuffer + nPiece, nInside, nOffset + nPiece))
            {
                nCopy = errno == ENOSPC || errno == EDQUOT ? Copy::NoRoom : Copy::Failed;
                break;
            }
            // The digest only matters for a file read whole.
            if (result.nPastEndBytes == 0)
                m_digest.Add(pBuffer + nPiece, nInside);
            nPiece += span.nBytes;
            m_nDone += nInside;
        }
        nOffset += nPiece;
        if (m_progress)
            m_progress(m_nDone, m_nTotal, file.strPath);
        if (nPiece == 0)
            break;
    }
    return nCopy;
}

// Writes the sectors the recovery data rebuilt over the copy in nFd and counts its lost bytes
// anew: those of the sectors it could not rebuild. False when there is nothing to repair with
// (the copy stays as it is) or the copy cannot be written (errno).
bool CRestoreRun::Repair(const DiscSessionFile& file, int nFd, RESTORE_FILE_RESULT& result)
{
    errno = 0;
    if (!m_pRecovery)
        m_pRecovery = std::make_unique<CDiscRecovery>(m_nDevice, m_content, kRetries);
    // The session's range is read whole: the bar shows the file meanwhile.
    const recovery::CRecoveryRepairer* pRepairer = m_pRecovery->For(file.FirstBlock(), &m_bCancel);
    if (m_bCancel.load())
    {
        m_nResult = BX_ABORTED;
        return false;
    }
    if (!pRepairer || !m_pRecovery->FileState(file))
        return false;
    const DWORD nFirst = pRepairer->Geometry().nFirstBlock;
    ULONGLONG nLost = 0;
    ULONGLONG nPastEnd = 0;
    bool bWritten = true;
    ForEachFileBlock(file,
                     [&](DWORD nBlock, ULONGLONG nOffset, DWORD nBytes)
                     {
                         const DWORD nIndex = nBlock - nFirst;
                         switch (pRepairer->SectorState(nIndex))
                         {
                         case recovery::CRecoveryRepairer::State::Good:
                             break;
                         case recovery::CRecoveryRepairer::State::Repaired:
                             bWritten = bWritten && WriteAt(nFd,
                                                            reinterpret_cast<const char*>(
                                                                pRepairer->RepairedSector(nIndex)),
                                                            nBytes, nOffset);
                             break;
                         case recovery::CRecoveryRepairer::State::Lost:
                             nLost += nBytes;
                             if (ULONGLONG(nBlock) * kBlock >= m_nReadable)
                                 nPastEnd += nBytes;
                             break;
                         }
                     });
    if (!bWritten)
        return false;
    result.nLostBytes = nLost;
    result.nPastEndBytes = nPastEnd;
    return true;
}

// The content key of the first nBytes of the copy in nFd.
QString CRestoreRun::DigestOf(int nFd, ULONGLONG nBytes)
{
    m_digest.Start();
    char* const pBuffer = m_pBuffer.get();
    for (ULONGLONG nOffset = 0; nOffset < nBytes;)
    {
        const ssize_t nRead =
            ::pread(nFd, pBuffer, std::min<ULONGLONG>(kPieceBytes, nBytes - nOffset),
                    static_cast<off_t>(nOffset));
        if (nRead <= 0)
            break;
        m_digest.Add(pBuffer, static_cast<size_t>(nRead));
        nOffset += static_cast<ULONGLONG>(nRead);
    }
    return m_digest.Finish();
}

void CRestoreRun::RestoreLinks()
{
    // Links after the files, so that a link never stands where a folder of files is to go.
    for (const Job& job : m_linkJobs)
    {
        if (m_nResult == BX_OK && m_bCancel.load())
            m_nResult = BX_ABORTED;
        if (m_nResult != BX_OK)
            return;
        RestoreLink(job);
    }
}

void CRestoreRun::RestoreLink(const Job& job)
{
    const DiscSessionLink& link = *job.pLink;
    RESTORE_FILE_RESULT result{link.strPath, LocalPath(job.strRelative), Outcome::Failed, 0};
    os::CFd dir;
    QByteArray name;
    bool bReplace = false;
    if (!Place(job, &dir, &name, &bReplace, result))
        return;
    // Made under a temporary name first when it replaces an entry, so that the entry stays
    // until the link is there.
    QByteArray made = name;
    if (bReplace)
        made =
            ".lumarch-restore-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    bool bMade = !link.target.isEmpty() && !link.target.contains('\0') &&
                 ::symlinkat(link.target.constData(), dir.Get(), made.constData()) == 0;
    if (bMade && bReplace)
    {
        bMade = ::renameat(dir.Get(), made.constData(), dir.Get(), name.constData()) == 0;
        if (!bMade)
            ::unlinkat(dir.Get(), made.constData(), 0);
    }
    if (bMade)
    {
        const timespec times[2] = {AtSecond(link.tAccessed), AtSecond(link.tModified)};
        ::utimensat(dir.Get(), name.constData(), times, AT_SYMLINK_NOFOLLOW);
        result.nOutcome = Outcome::Restored;
    }
    m_results.push_back(result);
}

void CRestoreRun::DateFolders()
{
    // Deepest first: a folder's date must not change again by a sub-folder made in it.
    std::sort(m_created.begin(), m_created.end(), std::greater<>());
    m_created.erase(std::unique(m_created.begin(), m_created.end()), m_created.end());
    for (const QString& strRelative : m_created)
    {
        auto it = m_localFolders.find(strRelative);
        if (it == m_localFolders.end() || !it->second)
            continue;
        const os::CFd folder = m_target.Folder(strRelative, false);
        if (!folder.IsOpen())
            continue;
        const timespec times[2] = {AtSecond(it->second->tAccessed),
                                   AtSecond(it->second->tModified)};
        ::futimens(folder.Get(), times);
    }
}

int CRestoreRun::Result() const
{
    if (m_nResult != BX_OK)
        return m_nResult;
    const bool bAllWhole =
        std::all_of(m_results.begin(), m_results.end(),
                    [](const RESTORE_FILE_RESULT& r)
                    { return r.nOutcome == Outcome::Restored || r.nOutcome == Outcome::Skipped; });
    return bAllWhole ? BX_OK : BX_ERR_READ;
}

} // namespace

const std::vector<RESTORE_FILE_RESULT>& CDiscRestore::GetResults() const
{
    return m_results;
}

int CDiscRestore::Run(BX_DEVICE_TYPE dev, const std::vector<RESTORE_ITEM>& items,
                      const QString& strTargetFolder, const std::atomic_bool& bCancel,
                      Progress progress, Asker ask)
{
    m_results.clear();
    CRestoreTarget target;
    if (!target.Open(strTargetFolder))
        return BX_ERR_INVALID_ARGUMENT;
    CHeldDisc disc(dev);
    morvane::DiscSessionsContent content;
    const int nRead = disc.ReadSessions(&content);
    if (nRead != BX_OK)
        return nRead;
    CRestoreRun run(dev, target, content, bCancel, progress, ask, m_results);
    run.Plan(items);
    run.MakeFolders();
    run.RestoreFiles();
    run.RestoreLinks();
    run.DateFolders();
    return run.Result();
}
