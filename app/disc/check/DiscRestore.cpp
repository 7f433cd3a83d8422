/*
 * Copies chosen files and folders from the sessions of a disc into a local folder and compares
 * each finished copy with the key the disc recorded. Run reads the trees of all sessions first,
 * turns the requested items into jobs with local paths, and sorts these by disc position. Each job
 * then goes piece by piece from the file's extents through the range reader into a temporary file,
 * which is renamed into place when complete. Folder dates come last, because putting files into a
 * folder changes its date. Jobs and folder maps point into the session content read at the start,
 * so that must outlive them.
 */
#include "DiscRestore.h"

#include "CDiscRangeReader.h"
#include "CHeldDisc.h"
#include "brenix/Brenix.h"
#include "brenix/CDriveSession.h"
#include "media/CContentDigest.h"
#include "media/NumberedName.h"
#include "morvane/DiscSessions.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <map>
#include <memory>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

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

namespace
{

// Sizes the buffer and also the range asked for in each mapping, so one piece is meant to fill at
// most one buffer. Cancel and progress are handled once per piece too.
constexpr DWORD kPieceBytes = 1024 * 1024;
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

// A path below the target folder made of disc names: none of them may lead elsewhere.
bool IsSafeRelative(const QString& strRelative)
{
    // Empty parts are kept on purpose: an empty path, a leading slash and a doubled slash each
    // yield one and are refused. "a/../b" is refused as well, while a name such as "..a" passes.
    const QStringList parts = strRelative.split(QLatin1Char('/'));
    return !parts.isEmpty() && std::none_of(parts.begin(), parts.end(),
                                            [](const QString& s) {
                                                return s.isEmpty() || s == QLatin1String(".") ||
                                                       s == QLatin1String("..");
                                            });
}

// Uses lstat so that a symbolic link counts as present even when its target is gone; the name is
// taken either way.
bool Exists(const QString& strPath)
{
    struct stat st = {};
    return ::lstat(QFile::encodeName(strPath).constData(), &st) == 0;
}

timespec AtSecond(time_t t)
{
    timespec ts{};
    ts.tv_sec = t;
    return ts;
}

// One file to copy. The pointer is borrowed from the session content; the local path is the one
// first wanted, and keeping both files may lead to another.
struct Job
{
    const DiscSessionFile* pFile = nullptr;
    QString strLocal;
};

} // namespace

const std::vector<RESTORE_FILE_RESULT>& CDiscRestore::GetResults() const
{
    return m_results;
}

// Returns BX_ABORTED on cancel, the engine's error if reading the disc breaks off, and BX_ERR_READ
// if the run went through but some file failed, is partial or does not match its key. Files
// already in place stay there in all these cases.
int CDiscRestore::Run(BX_DEVICE_TYPE dev, const std::vector<RESTORE_ITEM>& items,
                      const QString& strTargetFolder, const std::atomic_bool& bCancel,
                      Progress progress, Asker ask)
{
    // Cleared before the arguments are checked, so a refused call does not leave the results of
    // the previous one.
    m_results.clear();
    const mode_t nNewFileMode = NewFileMode();
    const QString strTarget = QDir::cleanPath(QFileInfo(strTargetFolder).absoluteFilePath());
    if (strTargetFolder.isEmpty() || !QFileInfo(strTarget).isDir())
        return BX_ERR_INVALID_ARGUMENT;
    CHeldDisc disc(dev);
    morvane::DiscSessionsContent content;
    const int nRead = disc.ReadSessions(&content);
    if (nRead != BX_OK)
        return nRead;

    // The newest version of every path. A folder brings back what the disc shows now, the
    // newest tree that could be read; a file named on its own may also be one a later session
    // removed.
    std::map<QString, const DiscSessionFile*> newest;
    int nNewestTree = 0;
    for (const DiscSessionFile& file : content.files)
    {
        // The reference is to the map's own slot, which starts as null for a new path. A path
        // listed in trees 1 and 3 ends with the entry from 3; on a tie the first one stays.
        const DiscSessionFile*& pKept = newest[file.strPath];
        if (!pKept || file.nListedIn > pKept->nListedIn)
            pKept = &file;
        nNewestTree = std::max(nNewestTree, file.nListedIn);
    }
    std::map<QString, const DiscSessionFolder*> folders;
    for (const DiscSessionFolder& folder : content.folders)
        folders[folder.strPath] = &folder;

    std::vector<Job> jobs;
    std::map<QString, const DiscSessionFolder*> localFolders; // local path -> its disc folder
    // Records an item that gets no job. One such entry is enough to make Run return BX_ERR_READ,
    // but the other items go on.
    auto fail = [this](const QString& strDisc, const QString& strLocal)
    {
        m_results.push_back(
            RESTORE_FILE_RESULT{strDisc, strLocal, RESTORE_FILE_RESULT::Outcome::Failed, 0});
    };
    auto add = [&](const DiscSessionFile* pFile, const QString& strRelative)
    {
        if (!IsSafeRelative(strRelative))
            return fail(pFile->strPath, QString());
        jobs.push_back(Job{pFile, strTarget + QLatin1Char('/') + strRelative});
    };
    for (const RESTORE_ITEM& item : items)
    {
        const QString strPath = NormalizeDiscPath(item.strDiscPath);
        const bool bRoot = strPath == QLatin1String("/");
        const QString strName = bRoot ? QString() : strPath.section(QLatin1Char('/'), -1);
        if (!item.bFolder)
        {
            // No test against the newest tree here, which is what lets a removed file be brought
            // back by name.
            auto it = newest.find(strPath);
            if (it == newest.end())
                fail(strPath, QString());
            else
                add(it->second, strName);
            continue;
        }
        // The closing slash keeps "/2024/03" from also matching "/2024/03b/x.jpg".
        const QString strPrefix = bRoot ? QStringLiteral("/") : strPath + QLatin1Char('/');
        bool bFound = folders.count(strPath) > 0 || bRoot;
        // The folder's own name is kept, and the structure below it.
        const QString strBase = bRoot ? QString() : strName + QLatin1Char('/');
        // The map is sorted, so all paths below the folder are neighbours and the walk can stop at
        // the first that differs. For "/2024/03", the file "/2024/03/a.jpg" gets the relative path
        // "03/a.jpg".
        for (auto it = newest.lower_bound(strPrefix);
             it != newest.end() && it->first.startsWith(strPrefix); ++it)
        {
            bFound = true;
            if (it->second->nListedIn == nNewestTree)
                add(it->second, strBase + it->first.mid(strPrefix.size()));
        }
        if (!bFound)
        {
            fail(strPath, QString());
            continue;
        }
        // If the folder is known only through its files, the lookup inserts a null pointer. The
        // folder is still made, and the date step at the end skips it.
        if (!bRoot && IsSafeRelative(strName))
            localFolders[strTarget + QLatin1Char('/') + strName] = folders[strPath];
        // Adds the sub-folders, so empty ones are restored too. When the root is asked for, an
        // entry "/" gives an empty relative path and is dropped by the check.
        for (auto it = folders.lower_bound(strPrefix);
             it != folders.end() && it->first.startsWith(strPrefix); ++it)
        {
            const QString strRelative = strBase + it->first.mid(strPrefix.size());
            if (IsSafeRelative(strRelative))
                localFolders[strTarget + QLatin1Char('/') + strRelative] = it->second;
        }
    }
    // In disc order, so that the drive reads ahead.
    std::stable_sort(jobs.begin(), jobs.end(),
                     [](const Job& a, const Job& b)
                     { return a.pFile->FirstBlock() < b.pFile->FirstBlock(); });

    ULONGLONG nTotal = 0;
    for (const Job& job : jobs)
        nTotal += job.pFile->nSize;
    ULONGLONG nDone = 0;

    // Folders that this restore makes get the disc's dates once their files are in.
    std::vector<QString> created;
    // The map's order puts a parent before its children, so a missing parent with an entry here is
    // made and noted by itself instead of silently by mkpath for a child.
    for (const auto& [strLocal, pFolder] : localFolders)
    {
        if (!Exists(strLocal) && QDir().mkpath(strLocal))
            created.push_back(strLocal);
    }

    CDiscRangeReader reader(dev, kRetries);
    const auto pBuffer = std::make_unique<char[]>(kPieceBytes);
    CContentDigest digest;
    // Once the asker sets this flag, its answer is kept in forAll and used for all later conflicts
    // without asking again.
    bool bForAll = false;
    RestoreConflict forAll = RestoreConflict::Skip;
    int nResult = BX_OK;
    for (const Job& job : jobs)
    {
        // Files not reached before a cancel get no result entry.
        if (bCancel.load())
        {
            nResult = BX_ABORTED;
            break;
        }
        const DiscSessionFile& file = *job.pFile;
        // Starts as Failed, so the early exits below can store it unchanged.
        RESTORE_FILE_RESULT result{file.strPath, job.strLocal, RESTORE_FILE_RESULT::Outcome::Failed,
                                   0};
        const QString strFolder = QFileInfo(job.strLocal).path();
        if (!Exists(strFolder) && QDir().mkpath(strFolder))
            created.push_back(strFolder);
        bool bReplace = false;
        if (Exists(job.strLocal))
        {
            // Without an asker, existing files are skipped, so nothing is replaced unasked.
            RestoreConflict answer = forAll;
            if (!bForAll)
                answer = ask ? ask(job.strLocal, file.strPath, &bForAll) : RestoreConflict::Skip;
            if (bForAll)
                forAll = answer;
            if (answer == RestoreConflict::Cancel)
            {
                nResult = BX_ABORTED;
                break;
            }
            if (answer == RestoreConflict::Skip)
            {
                result.nOutcome = RESTORE_FILE_RESULT::Outcome::Skipped;
                m_results.push_back(result);
                // Files passed over count in full, or the progress would fall behind the total.
                nDone += file.nSize;
                continue;
            }
            if (answer == RestoreConflict::KeepBoth)
            {
                const QString strName = QFileInfo(job.strLocal).fileName();
                // Tries numbers from 1 upwards until a name is free; the result then carries the
                // name really used.
                for (int n = 1; Exists(result.strLocalPath); ++n)
                    result.strLocalPath = strFolder + QLatin1Char('/') + NumberedName(strName, n);
            }
            else
            {
                // A folder standing where the file should go is not replaced; the file is reported
                // as failed.
                bReplace = !QFileInfo(job.strLocal).isDir();
                if (!bReplace)
                {
                    m_results.push_back(result);
                    nDone += file.nSize;
                    continue;
                }
            }
        }

        // Written under a temporary name beside its place: a cancel or a failure leaves no
        // half file, and a replaced file stays whole until the copy is.
        QTemporaryFile temp(strFolder + QStringLiteral("/.lumarch-restore-XXXXXX"));
        // Lying in the target's own folder, the temporary file is on the same file system, which
        // the rename below needs. If it cannot be made, this file alone fails and the next one is
        // tried.
        if (!temp.open())
        {
            m_results.push_back(result);
            nDone += file.nSize;
            continue;
        }
        digest.Start();
        // Stays true only while each step succeeds: mapping, writing, flushing and renaming. The
        // outcome leaves Failed only if it is still true at the end.
        bool bWritten = true;
        std::vector<morvane::DiscSpan> spans;
        std::vector<CDiscRangeReader::Lost> lost;
        if (!morvane::MapExtentRange(file.extents, file.nSize, 0, 0, spans))
        {
            // Extents that do not hold the file: nothing of it can be found.
            result.nLostBytes = file.nSize;
            bWritten = false;
        }
        // An empty file skips this loop and still gets its temporary file, dates and rename.
        for (ULONGLONG nOffset = 0; bWritten && nOffset < file.nSize;)
        {
            if (bCancel.load())
            {
                nResult = BX_ABORTED;
                break;
            }
            morvane::MapExtentRange(file.extents, file.nSize, nOffset, kPieceBytes, spans);
            DWORD nPiece = 0;
            // A piece may be spread over several places on the disc; its spans are read one behind
            // the other into the buffer.
            for (const morvane::DiscSpan& span : spans)
            {
                lost.clear();
                const int nRead = reader.Read(span.nByteAddress, pBuffer.get() + nPiece,
                                              span.nBytes, &lost, &bCancel);
                // A read error is tolerated, since the lost ranges are counted and copying goes
                // on. Any other code, a cancel included, ends the whole run.
                if (nRead != BX_OK && nRead != BX_ERR_READ)
                {
                    nResult = nRead;
                    break;
                }
                for (const CDiscRangeReader::Lost& gap : lost)
                    result.nLostBytes += gap.nBytes;
                // Advances over lost bytes too, so the data behind a gap keep their offset in the
                // copy.
                nPiece += span.nBytes;
            }
            // Tested before the digest and the write, because the piece is incomplete.
            if (nResult != BX_OK)
                break;
            digest.Add(pBuffer.get(), nPiece);
            // A short write, as on a full disk, counts as a failure of this file.
            bWritten = temp.write(pBuffer.get(), nPiece) == nPiece;
            nOffset += nPiece;
            nDone += nPiece;
            if (progress)
                progress(nDone, nTotal, file.strPath);
            // Without progress in the offset the loop would never end.
            if (nPiece == 0)
                break;
        }
        // Leaves the job loop without a result for this file; the temporary file is deleted as it
        // goes out of scope.
        if (nResult != BX_OK)
            break;
        // Buffered data must reach the file before its dates are set, as a later write would
        // change the modification time again.
        bWritten = bWritten && temp.flush();
        if (bWritten)
        {
            // The temporary file is private to us; the restored one is an ordinary new file.
            ::fchmod(temp.handle(), nNewFileMode);
            // Neither the mode nor the dates decide the outcome: if setting them fails, the file
            // is still put in place.
            const timespec times[2] = {AtSecond(file.tAccessed), AtSecond(file.tModified)};
            ::futimens(temp.handle(), times);
            const QByteArray from = QFile::encodeName(temp.fileName());
            const QByteArray to = QFile::encodeName(result.strLocalPath);
            // A file that appeared meanwhile is not overwritten unless the user said so.
            const int nRenamed = bReplace ? ::rename(from.constData(), to.constData())
                                          : ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD,
                                                        to.constData(), RENAME_NOREPLACE);
            // If the name was taken meanwhile, the rename fails, the file is reported as failed
            // and the temporary copy is removed.
            bWritten = nRenamed == 0;
            if (bWritten)
                temp.setAutoRemove(false);
        }
        if (bWritten)
        {
            const QString strKey = digest.Finish();
            // Loss is tested before the key, since a copy with gaps would be expected to miss its
            // key anyway. A file without a recorded key counts as restored with nothing compared.
            if (result.nLostBytes > 0)
                result.nOutcome = RESTORE_FILE_RESULT::Outcome::Partial;
            else if (!file.strKey.isEmpty() && strKey != file.strKey)
                result.nOutcome = RESTORE_FILE_RESULT::Outcome::KeyMismatch;
            else
                result.nOutcome = RESTORE_FILE_RESULT::Outcome::Restored;
        }
        m_results.push_back(result);
    }

    // Deepest first: a folder's date must not change again by a sub-folder made in it.
    std::sort(created.begin(), created.end(), std::greater<>());
    // Also runs after a cancel, so folders made so far get their dates. Descending order puts
    // "a/b" before "a".
    for (const QString& strLocal : created)
    {
        auto it = localFolders.find(strLocal);
        // Folders made merely to hold a single file, or without an entry of their own on the disc,
        // keep their current dates.
        if (it == localFolders.end() || !it->second)
            continue;
        const timespec times[2] = {AtSecond(it->second->tAccessed),
                                   AtSecond(it->second->tModified)};
        ::utimensat(AT_FDCWD, QFile::encodeName(strLocal).constData(), times, 0);
    }
    if (nResult != BX_OK)
        return nResult;
    // Skipped files count as fine, and so does an empty list of results.
    const bool bAllWhole =
        std::all_of(m_results.begin(), m_results.end(),
                    [](const RESTORE_FILE_RESULT& r)
                    {
                        return r.nOutcome == RESTORE_FILE_RESULT::Outcome::Restored ||
                               r.nOutcome == RESTORE_FILE_RESULT::Outcome::Skipped;
                    });
    return bAllWhole ? BX_OK : BX_ERR_READ;
}
