#include "DiscRestore.h"

#include "CDiscRangeReader.h"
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
    mode_t nMask = 022;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
    {
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        {
            if (line.startsWith("Umask:"))
            {
                bool bOk = false;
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
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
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
    const mode_t nNewFileMode = NewFileMode();
    CRestoreTarget target;
    if (!target.Open(strTargetFolder))
        return BX_ERR_INVALID_ARGUMENT;
    const QString& strTarget = target.Path();
    const auto localPath = [&](const QString& strRelative)
    { return strTarget + QLatin1Char('/') + strRelative; };
    CHeldDisc disc(dev);
    morvane::DiscSessionsContent content;
    const int nRead = disc.ReadSessions(&content);
    if (nRead != BX_OK)
        return nRead;
    const ULONGLONG nReadable = ReadableEnd(dev);

    // The newest version of every path. A folder brings back what the disc shows now, the
    // newest tree that could be read; a file named on its own may also be one a later session
    // removed.
    std::map<QString, const DiscSessionFile*> newest;
    int nNewestTree = 0;
    for (const DiscSessionFile& file : content.files)
    {
        const DiscSessionFile*& pKept = newest[file.strPath];
        if (!pKept || file.nListedIn > pKept->nListedIn)
            pKept = &file;
        nNewestTree = std::max(nNewestTree, file.nListedIn);
    }
    std::map<QString, const DiscSessionLink*> links;
    for (const DiscSessionLink& link : content.links)
    {
        links[link.strPath] = &link;
        nNewestTree = std::max(nNewestTree, link.nListedIn);
    }
    std::map<QString, const DiscSessionFolder*> folders;
    for (const DiscSessionFolder& folder : content.folders)
        folders[folder.strPath] = &folder;

    std::vector<Job> jobs;
    std::vector<Job> linkJobs;
    std::map<QString, const DiscSessionFolder*> localFolders; // relative path -> its disc folder
    auto fail = [this](const QString& strDisc, const QString& strLocal) {
        m_results.push_back(RESTORE_FILE_RESULT{strDisc, strLocal, Outcome::Failed, 0});
    };
    auto add = [&](Job job)
    {
        if (!IsSafeRelative(job.strRelative))
            return fail(job.strDiscPath(), QString());
        (job.pFile ? jobs : linkJobs).push_back(std::move(job));
    };
    for (const RESTORE_ITEM& item : items)
    {
        const QString strPath = NormalizeDiscPath(item.strDiscPath);
        const bool bRoot = strPath == QLatin1String("/");
        const QString strName = bRoot ? QString() : strPath.section(QLatin1Char('/'), -1);
        if (!item.bFolder)
        {
            // A path that was a file in one session and a link in another is what the newer
            // tree has.
            const auto it = newest.find(strPath);
            const auto link = links.find(strPath);
            if (link != links.end() &&
                (it == newest.end() || link->second->nListedIn > it->second->nListedIn))
                add(Job{nullptr, link->second, strName});
            else if (it != newest.end())
                add(Job{it->second, nullptr, strName});
            else
                fail(strPath, QString());
            continue;
        }
        const QString strPrefix = bRoot ? QStringLiteral("/") : strPath + QLatin1Char('/');
        bool bFound = folders.count(strPath) > 0 || bRoot;
        // The folder's own name is kept, and the structure below it.
        const QString strBase = bRoot ? QString() : strName + QLatin1Char('/');
        for (auto it = newest.lower_bound(strPrefix);
             it != newest.end() && it->first.startsWith(strPrefix); ++it)
        {
            bFound = true;
            if (it->second->nListedIn == nNewestTree)
                add(Job{it->second, nullptr, strBase + it->first.mid(strPrefix.size())});
        }
        for (auto it = links.lower_bound(strPrefix);
             it != links.end() && it->first.startsWith(strPrefix); ++it)
        {
            bFound = true;
            if (it->second->nListedIn == nNewestTree)
                add(Job{nullptr, it->second, strBase + it->first.mid(strPrefix.size())});
        }
        if (!bFound)
        {
            fail(strPath, QString());
            continue;
        }
        if (!bRoot && IsSafeRelative(strName))
            localFolders[strName] = folders[strPath];
        for (auto it = folders.lower_bound(strPrefix);
             it != folders.end() && it->first.startsWith(strPrefix); ++it)
        {
            const QString strRelative = strBase + it->first.mid(strPrefix.size());
            if (IsSafeRelative(strRelative))
                localFolders[strRelative] = it->second;
        }
    }
    // In disc order, so that the drive reads ahead.
    std::stable_sort(jobs.begin(), jobs.end(),
                     [](const Job& a, const Job& b)
                     { return a.pFile->FirstBlock() < b.pFile->FirstBlock(); });

    ULONGLONG nTotal = 0;
    for (const Job& job : jobs)
        nTotal += BytesWithin(*job.pFile, nReadable);
    ULONGLONG nDone = 0;

    // Folders that this restore makes get the disc's dates once their files are in.
    std::vector<QString> created;
    for (const auto& [strRelative, pFolder] : localFolders)
        target.Folder(strRelative, true, &created);

    bool bForAll = false;
    RestoreConflict forAll = RestoreConflict::Skip;
    int nResult = BX_OK;
    // Where the job's entry goes: its folder opened and the name to take there, asking about an
    // existing entry. False when the job ends here (its result then recorded, or a cancel).
    const auto place = [&](const Job& job, os::CFd* pDir, QByteArray* pName, bool* pbReplace,
                           RESTORE_FILE_RESULT& result)
    {
        const QString strParent = ParentOf(job.strRelative);
        *pDir = target.Folder(strParent, true, &created);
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
            RestoreConflict answer = forAll;
            if (!bForAll)
                answer = ask ? ask(result.strLocalPath, result.strDiscPath, &bForAll)
                             : RestoreConflict::Skip;
            if (bForAll)
                forAll = answer;
            if (answer == RestoreConflict::Cancel)
            {
                nResult = BX_ABORTED;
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
                result.strLocalPath = localPath(
                    strParent.isEmpty() ? strName : strParent + QLatin1Char('/') + strName);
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
    };

    CDiscRangeReader reader(dev, kRetries);
    const auto pBuffer = std::make_unique<char[]>(kPieceBytes);
    CContentDigest digest;
    for (const Job& job : jobs)
    {
        if (bCancel.load())
        {
            nResult = BX_ABORTED;
            break;
        }
        const DiscSessionFile& file = *job.pFile;
        const ULONGLONG nWithin = BytesWithin(file, nReadable);
        RESTORE_FILE_RESULT result{file.strPath, localPath(job.strRelative), Outcome::Failed, 0};
        os::CFd dir;
        QByteArray name;
        bool bReplace = false;
        if (!place(job, &dir, &name, &bReplace, result))
        {
            if (nResult != BX_OK)
                break;
            nDone += nWithin;
            continue;
        }
        // Extents that do not hold the file: nothing of it can be found. Nor can anything of a
        // file that lies wholly past the end of the medium.
        std::vector<morvane::DiscSpan> spans;
        if (!morvane::MapExtentRange(file.extents, file.nSize, 0, 0, spans) ||
            (nWithin == 0 && file.nSize > 0))
        {
            result.nLostBytes = file.nSize;
            result.nPastEndBytes = file.nSize - nWithin;
            m_results.push_back(result);
            nDone += nWithin;
            continue;
        }
        // What is left out for want of room is said before anything of it is written.
        const ULONGLONG nFree = FreeBytes(dir.Get());
        if (nWithin > nFree)
        {
            result.nOutcome = Outcome::NoRoom;
            result.nNeededBytes = nWithin;
            result.nFreeBytes = nFree;
            m_results.push_back(result);
            nDone += nWithin;
            continue;
        }
        CTempFile temp(dir.Get());
        if (!temp.IsOpen())
        {
            m_results.push_back(result);
            nDone += nWithin;
            continue;
        }
        digest.Start();
        bool bWritten = true;
        bool bNoRoom = false;
        std::vector<CDiscRangeReader::Lost> lost;
        for (ULONGLONG nOffset = 0; bWritten && nOffset < file.nSize;)
        {
            if (bCancel.load())
            {
                nResult = BX_ABORTED;
                break;
            }
            morvane::MapExtentRange(file.extents, file.nSize, nOffset, kPieceBytes, spans);
            DWORD nPiece = 0;
            for (const morvane::DiscSpan& span : spans)
            {
                // What lies past the end of the medium is not there to be read: it is lost, and
                // left out of the copy rather than written as zeros.
                const DWORD nInside = span.nByteAddress >= nReadable
                                          ? 0
                                          : static_cast<DWORD>(std::min<ULONGLONG>(
                                                span.nBytes, nReadable - span.nByteAddress));
                result.nLostBytes += span.nBytes - nInside;
                result.nPastEndBytes += span.nBytes - nInside;
                lost.clear();
                const int nSpanRead = reader.Read(span.nByteAddress, pBuffer.get() + nPiece,
                                                  nInside, &lost, &bCancel);
                if (nSpanRead != BX_OK && nSpanRead != BX_ERR_READ)
                {
                    nResult = nSpanRead;
                    break;
                }
                for (const CDiscRangeReader::Lost& gap : lost)
                    result.nLostBytes += gap.nBytes;
                if (!WriteAt(temp.Fd(), pBuffer.get() + nPiece, nInside, nOffset + nPiece))
                {
                    bWritten = false;
                    bNoRoom = errno == ENOSPC || errno == EDQUOT;
                    break;
                }
                // The digest only matters for a file read whole.
                if (result.nPastEndBytes == 0)
                    digest.Add(pBuffer.get() + nPiece, nInside);
                nPiece += span.nBytes;
                nDone += nInside;
            }
            if (nResult != BX_OK)
                break;
            nOffset += nPiece;
            if (progress)
                progress(nDone, nTotal, file.strPath);
            if (nPiece == 0)
                break;
        }
        if (nResult != BX_OK)
            break;
        if (bWritten)
        {
            // The temporary file is private to us; the restored one is an ordinary new file.
            ::fchmod(temp.Fd(), nNewFileMode);
            const timespec times[2] = {AtSecond(file.tAccessed), AtSecond(file.tModified)};
            ::futimens(temp.Fd(), times);
            // A file that appeared meanwhile is not overwritten unless the user said so.
            bWritten = temp.MoveTo(name, bReplace);
        }
        if (bWritten)
        {
            const QString strKey = digest.Finish();
            if (result.nLostBytes > 0)
                result.nOutcome = Outcome::Partial;
            else if (!file.strKey.isEmpty() && strKey != file.strKey)
                result.nOutcome = Outcome::KeyMismatch;
            else
                result.nOutcome = Outcome::Restored;
        }
        else if (bNoRoom)
        {
            result.nOutcome = Outcome::NoRoom;
            result.nNeededBytes = nWithin;
            result.nFreeBytes = FreeBytes(dir.Get());
        }
        m_results.push_back(result);
    }

    // Links after the files, so that a link never stands where a folder of files is to go.
    for (const Job& job : linkJobs)
    {
        if (nResult != BX_OK)
            break;
        if (bCancel.load())
        {
            nResult = BX_ABORTED;
            break;
        }
        const DiscSessionLink& link = *job.pLink;
        RESTORE_FILE_RESULT result{link.strPath, localPath(job.strRelative), Outcome::Failed, 0};
        os::CFd dir;
        QByteArray name;
        bool bReplace = false;
        if (!place(job, &dir, &name, &bReplace, result))
            continue;
        // Made under a temporary name first when it replaces an entry, so that the entry stays
        // until the link is there.
        QByteArray made = name;
        if (bReplace)
            made = ".lumarch-restore-" +
                   QByteArray::number(QRandomGenerator::global()->generate64(), 36);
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

    // Deepest first: a folder's date must not change again by a sub-folder made in it.
    std::sort(created.begin(), created.end(), std::greater<>());
    created.erase(std::unique(created.begin(), created.end()), created.end());
    for (const QString& strRelative : created)
    {
        auto it = localFolders.find(strRelative);
        if (it == localFolders.end() || !it->second)
            continue;
        const os::CFd folder = target.Folder(strRelative, false);
        if (!folder.IsOpen())
            continue;
        const timespec times[2] = {AtSecond(it->second->tAccessed),
                                   AtSecond(it->second->tModified)};
        ::futimens(folder.Get(), times);
    }
    if (nResult != BX_OK)
        return nResult;
    const bool bAllWhole =
        std::all_of(m_results.begin(), m_results.end(),
                    [](const RESTORE_FILE_RESULT& r)
                    { return r.nOutcome == Outcome::Restored || r.nOutcome == Outcome::Skipped; });
    return bAllWhole ? BX_OK : BX_ERR_READ;
}
