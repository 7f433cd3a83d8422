/*
 * Describes files and folders in the style of Win32 find data, built on statx and directory reads.
 * Lookups by path, by name in an open folder and by wildcard all fill a record from a stat, set
 * its name and then finish the attributes, which depend on that name. ListFolder is the lighter
 * route: it takes the kind of an entry from the directory record where it can and stats only links
 * and entries of unknown type. Folder stamps combine device, inode, modification and change time,
 * so that two stamps can be compared to see whether a folder changed.
 */
#include "FindData.h"

#include "FileTime.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace os
{

namespace
{

timespec ToTimespec(const statx_timestamp& t)
{
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(t.tv_sec);
    ts.tv_nsec = static_cast<long>(t.tv_nsec);
    return ts;
}

LONGLONG Nanoseconds(const statx_timestamp& t)
{
    return static_cast<LONGLONG>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// Puts the major number in the upper half, so device 8:1 becomes 0x800000001 and different pairs
// cannot collide.
ULONGLONG DeviceOf(const struct statx& sx)
{
    return (static_cast<ULONGLONG>(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
}

// The kind bits of the attribute mapping: directory, or system for whatever is no regular file.
DWORD KindAttributes(mode_t nMode)
{
    if (S_ISDIR(nMode))
        return FILE_ATTRIBUTE_DIRECTORY;
    // The 0 for a regular file is provisional; FinishAttributes turns it into
    // FILE_ATTRIBUTE_NORMAL if no other bit joins it.
    return S_ISREG(nMode) ? 0 : FILE_ATTRIBUTE_SYSTEM;
}

// Fills everything but the names from a stat of the entry; follows links, falling back to the
// link itself when its target is gone.
bool FillFromStat(int nDirFd, const char* pszPath, FindData& fd)
{
    struct statx sx
    {
    };
    constexpr unsigned kMask = STATX_BASIC_STATS | STATX_BTIME;
    // The first call follows links. For a dangling link only the second succeeds, and the record
    // then describes the link: system attribute, size 0.
    if (::statx(nDirFd, pszPath, AT_STATX_SYNC_AS_STAT, kMask, &sx) != 0 &&
        ::statx(nDirFd, pszPath, AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT, kMask, &sx) != 0)
        return false;

    DWORD dwAttr = KindAttributes(sx.stx_mode);
    // Only the owner's write bit counts, not whether this process may write: mode 0444 is
    // read-only, 0644 is not. Folders are treated the same way.
    if ((sx.stx_mode & S_IWUSR) == 0)
        dwAttr |= FILE_ATTRIBUTE_READONLY;
    fd.dwFileAttributes = dwAttr;

    fd.ftLastWriteTime = FileTimeFromTimespec(ToTimespec(sx.stx_mtime));
    fd.ftLastAccessTime = FileTimeFromTimespec(ToTimespec(sx.stx_atime));
    // Not every file system records a birth time; the last write is the nearest stand-in.
    fd.ftCreationTime = (sx.stx_mask & STATX_BTIME) ? FileTimeFromTimespec(ToTimespec(sx.stx_btime))
                                                    : fd.ftLastWriteTime;
    const ULONGLONG nSize = S_ISREG(sx.stx_mode) ? sx.stx_size : 0;
    // A 5 GiB file (0x140000000 bytes) is stored as high 1 and low 0x40000000.
    fd.nFileSizeHigh = static_cast<DWORD>(nSize >> 32);
    fd.nFileSizeLow = static_cast<DWORD>(nSize & 0xFFFFFFFFu);
    fd.nDevice = DeviceOf(sx);
    fd.nInode = sx.stx_ino;
    return true;
}

// Has to run last, because FILE_ATTRIBUTE_NORMAL is given only when no other bit is set: a plain
// "a.txt" gets it, while ".profile" gets just the hidden bit.
DWORD FinishAttributes(const QString& strName, DWORD dwAttributes)
{
    if (strName.startsWith(QLatin1Char('.')))
        dwAttributes |= FILE_ATTRIBUTE_HIDDEN;
    return dwAttributes == 0 ? FILE_ATTRIBUTE_NORMAL : dwAttributes;
}

// cFileName must already be set, as the hidden bit comes from its first character.
void FinishAttributes(FindData& fd)
{
    fd.dwFileAttributes = FinishAttributes(fd.cFileName, fd.dwFileAttributes);
}

bool IsDotOrDotDot(const char* pszName)
{
    // The tests stop at the first mismatch, so nothing beyond the terminating zero is read even
    // for a one-character name.
    return pszName[0] == '.' && (pszName[1] == 0 || (pszName[1] == '.' && pszName[2] == 0));
}

bool IsMatchAll(const QString& strPattern)
{
    return strPattern == QLatin1String("*.*") || strPattern == QLatin1String("*");
}

struct DirCloser
{
    void operator()(DIR* p) const { ::closedir(p); }
};

// Closes a descriptor at the end of its scope.
struct FdGuard
{
    int nFd;
    ~FdGuard() { ::close(nFd); }
};

} // namespace

// An empty path leaves fd as it was; a failed stat leaves it cleared.
bool GetFindData(const QString& strPath, FindData& fd)
{
    if (strPath.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(strPath);
    fd = FindData{};
    if (!FillFromStat(AT_FDCWD, path.constData(), fd))
        return false;
    QString strName = strPath;
    // Trailing slashes go first, or the name would come out empty: "/usr/lib/" gives "lib". The
    // root keeps its single slash and ends with an empty name.
    while (strName.size() > 1 && strName.endsWith(QLatin1Char('/')))
        strName.chop(1);
    fd.cFileName = strName.mid(strName.lastIndexOf(QLatin1Char('/')) + 1);
    FinishAttributes(fd);
    return true;
}

DWORD GetFileAttributes(const QString& strPath)
{
    FindData fd;
    return GetFindData(strPath, fd) ? fd.dwFileAttributes : INVALID_FILE_ATTRIBUTES;
}

QString JoinPath(const QString& strFolder, const QString& strName)
{
    // Avoids a double slash below the root ("/" and "etc" give "/etc") and keeps a name relative
    // when there is no folder.
    if (strFolder.isEmpty() || strFolder.endsWith(QLatin1Char('/')))
        return strFolder + strName;
    return strFolder + QLatin1Char('/') + strName;
}

bool MatchWildcard(const QString& strPattern, const QString& strName)
{
    if (IsMatchAll(strPattern))
        return true;
    // Iterative '*' backtracking over UTF-16 units, case-folded.
    const QString p = strPattern.toCaseFolded();
    const QString s = strName.toCaseFolded();
    qsizetype i = 0, j = 0, nStar = -1, nMark = 0;
    while (j < s.size())
    {
        if (i < p.size() && p[i] == QLatin1Char('*'))
        {
            // The star first matches nothing. nMark remembers where the text after it begins, in
            // case the star has to take more.
            nStar = i++;
            nMark = j;
        }
        else if (i < p.size() && (p[i] == QLatin1Char('?') || p[i] == s[j]))
        {
            ++i;
            ++j;
        }
        else if (nStar >= 0)
        {
            // On a mismatch the latest star swallows one more unit and matching resumes behind it.
            // With "*b" and "abb", the star takes "a", "b" matches too early, the star grows to
            // "ab", and the last "b" then completes the match. Earlier stars never need
            // revisiting.
            i = nStar + 1;
            j = ++nMark;
        }
        else
            return false;
    }
    // The name is used up here, so only stars, which can match nothing, may remain in the pattern.
    while (i < p.size() && p[i] == QLatin1Char('*'))
        ++i;
    // "name.*" also matches "name" without an extension, as on Windows.
    if (i + 2 == p.size() && p[i] == QLatin1Char('.') && p[i + 1] == QLatin1Char('*'))
        return true;
    return i == p.size();
}

// Returns false only when the type is unknown and the entry cannot be statted; regular files and
// folders cost no system call. The read-only bit is never set here, since permissions are not
// looked at, so attributes can differ from those of GetFindData.
bool ReadFolderEntry(int nDirFd, const char* pszName, unsigned char nDirentType, FolderEntry& entry)
{
    entry = FolderEntry{};
    entry.strName = QFile::decodeName(pszName);
    struct statx sx
    {
    };
    const auto StatEntry = [&](int nFlags)
    { return ::statx(nDirFd, pszName, nFlags | AT_STATX_SYNC_AS_STAT, STATX_TYPE, &sx) == 0; };
    mode_t nMode = 0;
    switch (nDirentType)
    {
    case DT_REG:
        nMode = S_IFREG;
        break;
    case DT_DIR:
        nMode = S_IFDIR;
        break;
    case DT_LNK:
        // The link is flagged, but the kind is that of its target: a link to a folder has both
        // bLink and the directory attribute.
        entry.bLink = true;
        // A dangling link stands for itself, as FindFiles has it.
        nMode = StatEntry(0) ? sx.stx_mode : S_IFLNK;
        break;
    case DT_UNKNOWN:
        if (!StatEntry(AT_SYMLINK_NOFOLLOW))
            return false;
        nMode = sx.stx_mode;
        if (S_ISLNK(nMode))
        {
            entry.bLink = true;
            nMode = StatEntry(0) ? sx.stx_mode : S_IFLNK;
        }
        break;
    default: // FIFOs, sockets, devices
        // Stands for everything that is neither file, folder nor link; KindAttributes maps all of
        // these to the system attribute, so the exact type does not matter.
        nMode = S_IFIFO;
        break;
    }
    entry.dwAttributes = FinishAttributes(entry.strName, KindAttributes(nMode));
    return true;
}

bool ListFolder(const QString& strFolder, std::vector<FolderEntry>& out, FolderStamp* pStamp)
{
    out.clear();
    const int nFd =
        ::open(QFile::encodeName(strFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (nFd < 0)
        return false;
    const FdGuard guard{nFd};
    // Taken before the entries are read: if the folder changes during the listing, the caller
    // holds the older stamp and a later GetFolderStamp can reveal the difference.
    if (pStamp)
    {
        struct statx sx
        {
        };
        if (::statx(nFd, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT,
                    STATX_INO | STATX_MTIME | STATX_CTIME, &sx) != 0)
            return false;
        *pStamp = FolderStamp{DeviceOf(sx), sx.stx_ino, Nanoseconds(sx.stx_mtime),
                              Nanoseconds(sx.stx_ctime)};
    }
    // getdents64 into a buffer of our own: readdir's stream would stat the folder once more.
    alignas(dirent64) char buffer[32768];
    // Reused for every record; moving it into out is fine because ReadFolderEntry resets it first.
    FolderEntry entry;
    for (;;)
    {
        const ssize_t nRead = ::getdents64(nFd, buffer, sizeof(buffer));
        // On any other error the result is false, but entries read so far stay in out.
        if (nRead < 0)
            return errno == ENOENT; // the folder was removed while it was read: what was read
        if (nRead == 0)
            return true;
        for (ssize_t nOffset = 0; nOffset < nRead;)
        {
            const auto* pEntry = reinterpret_cast<const dirent64*>(buffer + nOffset);
            // Records vary in length, so the step comes from the record itself. It is taken before
            // the skip below, which would otherwise loop forever on ".".
            nOffset += pEntry->d_reclen;
            if (IsDotOrDotDot(pEntry->d_name))
                continue;
            if (ReadFolderEntry(nFd, pEntry->d_name, pEntry->d_type, entry))
                out.push_back(std::move(entry));
        }
    }
}

// O_PATH gives a descriptor that serves as a base for lookups but cannot list the folder, so read
// permission on it is not needed. A failed open is kept as a negative descriptor, and each later
// GetFindData then returns false.
COpenFolder::COpenFolder(const QString& strFolder)
    : m_nFd(::open(QFile::encodeName(strFolder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC))
{
}

COpenFolder::~COpenFolder()
{
    if (m_nFd >= 0)
        ::close(m_nFd);
}

bool COpenFolder::GetFindData(const QString& strName, FindData& fd) const
{
    fd = FindData{};
    // A slash is refused because statx ignores the folder descriptor for an absolute path, and a
    // relative one would reach into subfolders.
    if (m_nFd < 0 || strName.isEmpty() || strName.contains(QLatin1Char('/')))
        return false;
    if (!FillFromStat(m_nFd, QFile::encodeName(strName).constData(), fd))
        return false;
    fd.cFileName = strName;
    FinishAttributes(fd);
    return true;
}

// Follows links and fills the same fields as ListFolder, so the two stamps are comparable. stamp
// is untouched on failure.
bool GetFolderStamp(const QString& strFolder, FolderStamp& stamp)
{
    struct statx sx
    {
    };
    if (strFolder.isEmpty() ||
        ::statx(AT_FDCWD, QFile::encodeName(strFolder).constData(), AT_STATX_SYNC_AS_STAT,
                STATX_TYPE | STATX_INO | STATX_MTIME | STATX_CTIME, &sx) != 0 ||
        !S_ISDIR(sx.stx_mode))
        return false;
    stamp =
        FolderStamp{DeviceOf(sx), sx.stx_ino, Nanoseconds(sx.stx_mtime), Nanoseconds(sx.stx_ctime)};
    return true;
}

// True means the folder could be read, even if nothing matched. Wildcards work only after the last
// slash; the folder part is taken literally.
bool FindFiles(const QString& strPattern, std::vector<FindData>& out)
{
    out.clear();
    const qsizetype nSlash = strPattern.lastIndexOf(QLatin1Char('/'));
    const QString strFolder = nSlash < 0 ? QStringLiteral(".") : strPattern.left(nSlash + 1);
    const QString strWild = strPattern.mid(nSlash + 1);
    const bool bAll = IsMatchAll(strWild);

    const int nFd =
        ::open(QFile::encodeName(strFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (nFd < 0)
        return false;
    // On success the stream owns nFd and closedir() closes it; only when fdopendir fails must it
    // be closed by hand.
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(nFd));
    if (!dir)
    {
        ::close(nFd);
        return false;
    }
    while (const dirent* pEntry = ::readdir(dir.get()))
    {
        const char* pszName = pEntry->d_name;
        if (IsDotOrDotDot(pszName))
            continue;
        FindData fd;
        fd.cFileName = QFile::decodeName(pszName);
        if (!bAll && !MatchWildcard(strWild, fd.cFileName))
            continue;
        if (!FillFromStat(::dirfd(dir.get()), pszName, fd))
            continue; // vanished between readdir and stat
        FinishAttributes(fd);
        out.push_back(std::move(fd));
    }
    return true;
}

} // namespace os
