#include "Drives.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <fcntl.h>
#include <grp.h>
#include <linux/magic.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace os
{

namespace
{

using Clock = std::chrono::steady_clock;

// The kernel reports table changes through poll(); the age bounds staleness where it cannot
// (fake tables, a table that could not be opened).
constexpr auto kMaxAge = std::chrono::seconds(2);
constexpr unsigned kLoopMajor = 7;
constexpr unsigned kOpticalMajor = 11; // SCSI CD-ROM, the sr devices
constexpr int kMaxLinkHops = 40;

const char kMountInfo[] = "/proc/self/mountinfo";

// File systems that live on a disk partition. fuseblk is ntfs-3g (and exfat-fuse) over a local
// block device; iso9660 and udf count here too when they sit on a stick or disk, not a disc.
const char* const kDiskTypes[] = {"ext2",    "ext3",  "ext4",     "xfs",    "btrfs",    "vfat",
                                  "msdos",   "exfat", "ntfs",     "ntfs3",  "f2fs",     "hfs",
                                  "hfsplus", "jfs",   "reiserfs", "nilfs2", "bcachefs", "udf",
                                  "iso9660", "minix", "fuseblk"};

const char* const kRemoteTypes[] = {
    "nfs",         "nfs4",      "cifs",           "smb3",           "smbfs",         "ncpfs",
    "9p",          "afs",       "ceph",           "glusterfs",      "lustre",        "fuse.sshfs",
    "fuse.rclone", "fuse.s3fs", "fuse.curlftpfs", "fuse.glusterfs", "fuse.ceph-fuse"};

template <std::size_t N>
bool IsOneOf(const QString& str, const char* const (&table)[N])
{
    return std::any_of(std::begin(table), std::end(table),
                       [&](const char* p) { return str == QLatin1String(p); });
}

// One line of mountinfo.
struct MountEntry
{
    int nId = 0;
    int nParent = 0;
    unsigned nMajor = 0;
    unsigned nMinor = 0;
    QString strMountPoint;
    QString strFsType;
    QString strSource;
};

// A visible mount with its drive type.
struct Mount
{
    QString strMountPoint;
    QString strSource;
    QString strFsType;
    UINT nType = DRIVE_UNKNOWN;
};

bool IsOctal(char c)
{
    return c >= '0' && c <= '7';
}

// mountinfo escapes space, tab, newline and backslash as three octal digits ("\040").
QString UnescapeOctal(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i)
    {
        const char c = field[i];
        if (c == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
            IsOctal(field[i + 2]) && IsOctal(field[i + 3]))
        {
            out.append(static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                                         (field[i + 3] - '0')));
            i += 3;
        }
        else
            out.append(c);
    }
    return QFile::decodeName(out);
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// udev writes unsafe label characters as "\xNN"; what remains is UTF-8.
QString DecodeLabel(const QByteArray& name)
{
    QByteArray out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i)
    {
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' &&
            HexValue(name[i + 2]) >= 0 && HexValue(name[i + 3]) >= 0)
        {
            out.append(static_cast<char>((HexValue(name[i + 2]) << 4) | HexValue(name[i + 3])));
            i += 3;
        }
        else
            out.append(name[i]);
    }
    return QString::fromUtf8(out);
}

// Fields: id, parent id, major:minor, root, mount point, options, optional fields up to "-",
// then type, source and super options. Malformed lines are skipped.
std::vector<MountEntry> ParseMountInfo(const QByteArray& data)
{
    std::vector<MountEntry> entries;
    for (const QByteArray& line : data.split('\n'))
    {
        const QList<QByteArray> fields = line.split(' ');
        qsizetype nDash = -1;
        for (qsizetype i = 6; i < fields.size(); ++i)
        {
            if (fields[i] == "-")
            {
                nDash = i;
                break;
            }
        }
        if (nDash < 0 || nDash + 2 >= fields.size())
            continue;

        MountEntry e;
        bool bId = false, bParent = false, bMajor = false, bMinor = false;
        e.nId = fields[0].toInt(&bId);
        e.nParent = fields[1].toInt(&bParent);
        const QList<QByteArray> dev = fields[2].split(':');
        if (dev.size() == 2)
        {
            e.nMajor = dev[0].toUInt(&bMajor);
            e.nMinor = dev[1].toUInt(&bMinor);
        }
        e.strMountPoint = UnescapeOctal(fields[4]);
        e.strFsType = UnescapeOctal(fields[nDash + 1]);
        e.strSource = UnescapeOctal(fields[nDash + 2]);
        if (!bId || !bParent || !bMajor || !bMinor || !e.strMountPoint.startsWith(QLatin1Char('/')))
            continue;
        entries.push_back(std::move(e));
    }
    return entries;
}

// A mount is hidden when another one is stacked on it (same mount point, it as parent) or when
// its parent is hidden. Of visible mounts sharing a point, the later line wins.
std::vector<MountEntry> VisibleMounts(std::vector<MountEntry> entries)
{
    const std::size_t n = entries.size();
    std::unordered_map<int, std::size_t> byId;
    for (std::size_t i = 0; i < n; ++i)
        byId.emplace(entries[i].nId, i);

    std::vector<bool> covered(n, false);
    for (std::size_t i = 0; i < n; ++i)
    {
        const auto it = byId.find(entries[i].nParent);
        if (it != byId.end() && it->second != i &&
            entries[it->second].strMountPoint == entries[i].strMountPoint)
            covered[it->second] = true;
    }

    // reach: the place where a mount sits can be seen. A mount stacked on its parent sits where
    // the parent sits; any other mount sits inside its parent, which must itself be visible.
    std::vector<signed char> reach(n, -1);
    std::vector<bool> visiting(n, false);
    std::vector<std::size_t> chain;
    for (std::size_t i = 0; i < n; ++i)
    {
        // Walk up to a mount already settled, the namespace root or a cycle (a damaged table,
        // cut as if it were the root), then settle the chain from the top down.
        chain.clear();
        std::size_t j = i;
        std::optional<std::size_t> above;
        while (true)
        {
            if (reach[j] >= 0)
            {
                above = j;
                break;
            }
            if (visiting[j])
                break;
            visiting[j] = true;
            chain.push_back(j);
            const auto it = byId.find(entries[j].nParent);
            if (it == byId.end() || it->second == j)
                break;
            j = it->second;
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        {
            const std::size_t c = *it;
            if (!above)
                reach[c] = 1;
            else if (entries[*above].strMountPoint == entries[c].strMountPoint)
                reach[c] = reach[*above];
            else
                reach[c] = reach[*above] && !covered[*above];
            above = c;
        }
    }

    std::vector<MountEntry> visible;
    std::unordered_map<QString, std::size_t> byPoint;
    for (std::size_t i = 0; i < n; ++i)
    {
        if (!reach[i] || covered[i])
            continue;
        const auto it = byPoint.find(entries[i].strMountPoint);
        if (it != byPoint.end())
            visible[it->second] = std::move(entries[i]);
        else
        {
            byPoint.emplace(entries[i].strMountPoint, visible.size());
            visible.push_back(std::move(entries[i]));
        }
    }
    return visible;
}

QString ParentOf(const QString& strPath)
{
    const qsizetype n = strPath.lastIndexOf(QLatin1Char('/'));
    return n <= 0 ? QStringLiteral("/") : strPath.left(n);
}

// Follows the links of the last component of a system path below strRoot; absolute targets are
// taken below strRoot as well. Returns the system path (without the root).
QString ResolveLink(const QString& strRoot, const QString& strPath)
{
    QString strCurrent = QDir::cleanPath(strPath);
    for (int i = 0; i < kMaxLinkHops; ++i)
    {
        char buf[PATH_MAX];
        const ssize_t n =
            ::readlink(QFile::encodeName(strRoot + strCurrent).constData(), buf, sizeof(buf));
        if (n <= 0 || static_cast<std::size_t>(n) >= sizeof(buf))
            break;
        const QString strTarget = QFile::decodeName(QByteArray(buf, n));
        strCurrent = QDir::cleanPath(strTarget.startsWith(QLatin1Char('/'))
                                         ? strTarget
                                         : ParentOf(strCurrent) + QLatin1Char('/') + strTarget);
    }
    return strCurrent;
}

QString FileNameOf(const QString& strPath)
{
    return strPath.mid(strPath.lastIndexOf(QLatin1Char('/')) + 1);
}

// "loop7" for prefix "loop": the prefix followed by a device number.
bool IsNumbered(const QString& strName, QLatin1String prefix)
{
    if (!strName.startsWith(prefix) || strName.size() == prefix.size())
        return false;
    for (qsizetype i = prefix.size(); i < strName.size(); ++i)
    {
        if (!strName[i].isDigit())
            return false;
    }
    return true;
}

bool IsUnder(const QString& strPath, QLatin1String folder)
{
    return strPath.startsWith(folder) && strPath.size() > folder.size();
}

bool IsRemovable(const QString& strRoot, const QString& strKernelName, const QString& strMountPoint)
{
    if (IsUnder(strMountPoint, QLatin1String("/media/")) ||
        IsUnder(strMountPoint, QLatin1String("/run/media/")))
        return true;

    QString strDisk = strKernelName;
    const QString strDevice =
        ResolveLink(strRoot, QStringLiteral("/sys/class/block/") + strKernelName);
    if (QFileInfo::exists(strRoot + strDevice + QStringLiteral("/partition")))
        strDisk = FileNameOf(ParentOf(strDevice));

    QFile file(strRoot + QStringLiteral("/sys/block/") + strDisk + QStringLiteral("/removable"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(16).trimmed() == "1";
}

UINT Classify(const QString& strRoot, const MountEntry& e)
{
    if (IsOneOf(e.strFsType, kRemoteTypes))
        return DRIVE_REMOTE;
    if (e.strFsType == QLatin1String("tmpfs") || e.strFsType == QLatin1String("ramfs"))
        return DRIVE_RAMDISK;
    if (!e.strSource.startsWith(QLatin1String("/dev/")))
        return DRIVE_UNKNOWN;

    const QString strName = FileNameOf(ResolveLink(strRoot, e.strSource));
    if (IsNumbered(strName, QLatin1String("loop")) || e.nMajor == kLoopMajor)
        return DRIVE_UNKNOWN;
    if (IsNumbered(strName, QLatin1String("sr")) || e.nMajor == kOpticalMajor)
        return DRIVE_CDROM;
    if (IsNumbered(strName, QLatin1String("zram")) || IsNumbered(strName, QLatin1String("ram")))
        return DRIVE_RAMDISK;
    if (IsNumbered(strName, QLatin1String("nbd")))
        return DRIVE_REMOTE;
    if (!IsOneOf(e.strFsType, kDiskTypes))
        return DRIVE_UNKNOWN;
    return IsRemovable(strRoot, strName, e.strMountPoint) ? DRIVE_REMOVABLE : DRIVE_FIXED;
}

QByteArray ReadAll(int nFd)
{
    QByteArray data;
    char buf[65536];
    while (true)
    {
        const ssize_t n = ::read(nFd, buf, sizeof(buf));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        data.append(buf, n);
    }
    return data;
}

// The visible mounts of the table open on nFd, classified, ordered by mount point.
std::vector<Mount> ReadTable(const QString& strRoot, int nFd)
{
    std::vector<Mount> table;
    for (MountEntry& e : VisibleMounts(ParseMountInfo(ReadAll(nFd))))
    {
        const UINT nType = Classify(strRoot, e);
        table.push_back(
            {std::move(e.strMountPoint), std::move(e.strSource), std::move(e.strFsType), nType});
    }
    std::sort(table.begin(), table.end(),
              [](const Mount& a, const Mount& b) { return a.strMountPoint < b.strMountPoint; });
    return table;
}

int OpenTable(const QString& strRoot)
{
    return ::open(QFile::encodeName(strRoot + QLatin1String(kMountInfo)).constData(),
                  O_RDONLY | O_CLOEXEC);
}

bool Holds(const QString& strMountPoint, const QString& strPath)
{
    if (strMountPoint == QLatin1String("/"))
        return true;
    return strPath.startsWith(strMountPoint) && (strPath.size() == strMountPoint.size() ||
                                                 strPath[strMountPoint.size()] == QLatin1Char('/'));
}

// The mount holding an absolute, cleaned path; null when none does.
const Mount* FindHolder(const std::vector<Mount>& table, const QString& strPath)
{
    const Mount* pBest = nullptr;
    for (const Mount& m : table)
    {
        if (Holds(m.strMountPoint, strPath) &&
            (!pBest || m.strMountPoint.size() > pBest->strMountPoint.size()))
            pBest = &m;
    }
    return pBest;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

} // namespace

// The parsed mount table of one CDrives, kept until the table changes.
struct CMountCache
{
    std::mutex mutex;
    int nFd = -1;
    bool bKernelTable = false; // procfs: poll() reports changes
    struct stat fileId
    {
    }; // identity of a plain (fake) table file
    bool bLoaded = false;
    Clock::time_point tLoaded;
    std::vector<Mount> table;

    ~CMountCache()
    {
        if (nFd >= 0)
            ::close(nFd);
    }

    bool Changed(const QString& strRoot)
    {
        if (nFd < 0)
            return ::access(QFile::encodeName(strRoot + QLatin1String(kMountInfo)).constData(),
                            R_OK) == 0;
        if (bKernelTable)
        {
            pollfd p{nFd, POLLPRI, 0};
            return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLPRI | POLLERR)) != 0;
        }
        struct stat st
        {
        };
        return ::stat(QFile::encodeName(strRoot + QLatin1String(kMountInfo)).constData(), &st) !=
                   0 ||
               !SameFile(st, fileId);
    }

    void Reload(const QString& strRoot, Clock::time_point now)
    {
        if (nFd >= 0)
            ::close(nFd);
        table.clear();
        // A fresh descriptor starts with the table's current event count, so poll() reports
        // only changes made after this read.
        nFd = OpenTable(strRoot);
        if (nFd >= 0)
        {
            struct statfs fs
            {
            };
            bKernelTable = ::fstatfs(nFd, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
            ::fstat(nFd, &fileId);
            table = ReadTable(strRoot, nFd);
        }
        bLoaded = true;
        tLoaded = now;
    }

    // The current table; the caller holds the mutex.
    const std::vector<Mount>& Current(const QString& strRoot)
    {
        const Clock::time_point now = Clock::now();
        if (!bLoaded || now - tLoaded >= kMaxAge || Changed(strRoot))
            Reload(strRoot, now);
        return table;
    }
};

CDrives::CDrives(QString strRoot)
    : m_strRoot(std::move(strRoot)), m_pCache(std::make_unique<CMountCache>())
{
}

CDrives::~CDrives() = default;

const CDrives& CDrives::System()
{
    static const CDrives s_system;
    return s_system;
}

std::vector<DriveInfo> CDrives::List() const
{
    std::vector<DriveInfo> drives;
    const int nFd = OpenTable(m_strRoot);
    if (nFd < 0)
        return drives;
    const std::vector<Mount> table = ReadTable(m_strRoot, nFd);
    ::close(nFd);
    for (const Mount& m : table)
    {
        if (m.nType == DRIVE_FIXED || m.nType == DRIVE_REMOVABLE)
            drives.push_back({m.strMountPoint, m.strSource, m.strFsType, m.nType});
    }
    return drives;
}

UINT CDrives::GetDriveType(const QString& strPath) const
{
    if (!strPath.startsWith(QLatin1Char('/')))
        return DRIVE_NO_ROOT_DIR;
    const QString strClean = QDir::cleanPath(strPath);
    std::lock_guard lock(m_pCache->mutex);
    const Mount* pMount = FindHolder(m_pCache->Current(m_strRoot), strClean);
    return pMount ? pMount->nType : DRIVE_NO_ROOT_DIR;
}

QString CDrives::GetDriveRoot(const QString& strPath) const
{
    if (!strPath.startsWith(QLatin1Char('/')))
        return {};
    const QString strClean = QDir::cleanPath(strPath);
    std::lock_guard lock(m_pCache->mutex);
    const Mount* pMount = FindHolder(m_pCache->Current(m_strRoot), strClean);
    return pMount ? pMount->strMountPoint : QString();
}

QString CDrives::GetVolumeLabel(const QString& strDrive) const
{
    if (!strDrive.startsWith(QLatin1Char('/')))
        return {};
    const QString strClean = QDir::cleanPath(strDrive);
    QString strSource;
    {
        std::lock_guard lock(m_pCache->mutex);
        for (const Mount& m : m_pCache->Current(m_strRoot))
        {
            if (m.strMountPoint == strClean)
                strSource = m.strSource;
        }
    }
    if (!strSource.startsWith(QLatin1String("/dev/")))
        return {};

    const QString strDevice = ResolveLink(m_strRoot, strSource);
    const QString strLabels = QStringLiteral("/dev/disk/by-label");
    const QStringList names =
        QDir(m_strRoot + strLabels)
            .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                       QDir::Name);
    for (const QString& strName : names)
    {
        if (ResolveLink(m_strRoot, strLabels + QLatin1Char('/') + strName) == strDevice)
            return DecodeLabel(QFile::encodeName(strName));
    }
    return {};
}

bool CDrives::GetDiskFreeSpace(const QString& strPath, DiskSpace& space)
{
    struct statvfs vfs
    {
    };
    if (strPath.isEmpty() || ::statvfs(QFile::encodeName(strPath).constData(), &vfs) != 0)
        return false;
    space.nBytesPerCluster = vfs.f_frsize;
    space.nTotalClusters = vfs.f_blocks;
    space.nFreeClusters = vfs.f_bavail;
    return true;
}

std::vector<DRIVE_ACCESS_PROBLEM> InaccessibleOpticalDrives(const QString& strRoot)
{
    std::vector<DRIVE_ACCESS_PROBLEM> problems;
    QStringList names = QDir(strRoot + QStringLiteral("/sys/class/block"))
                            .entryList({QStringLiteral("sr*")}, QDir::AllEntries | QDir::System);
    // sr2 before sr10.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b)
              { return a.size() != b.size() ? a.size() < b.size() : a < b; });
    for (const QString& strName : names)
    {
        const QString strDevice = QStringLiteral("/dev/") + strName;
        const QByteArray node = QFile::encodeName(strDevice);
        struct stat st = {};
        if (::stat(node.constData(), &st) != 0 || !S_ISBLK(st.st_mode))
            continue;
        // The effective ids decide an open(), so access() with AT_EACCESS.
        if (::faccessat(AT_FDCWD, node.constData(), R_OK | W_OK, AT_EACCESS) == 0)
            continue;
        DRIVE_ACCESS_PROBLEM problem;
        problem.strDevice = strDevice;
        char buffer[1024];
        struct group entry = {};
        struct group* pGroup = nullptr;
        if (::getgrgid_r(st.st_gid, &entry, buffer, sizeof(buffer), &pGroup) == 0 && pGroup)
            problem.strGroup = QString::fromLocal8Bit(pGroup->gr_name);
        else
            problem.strGroup = QString::number(st.st_gid);
        problems.push_back(std::move(problem));
    }
    return problems;
}

QString DriveAccessMessage(const DRIVE_ACCESS_PROBLEM& problem, const QString& strFormat)
{
    QString strText = strFormat.isEmpty()
                          ? QStringLiteral("The optical drive %s cannot be used: it belongs to the "
                                           "group \"%s\" and you are not a member of it. Ask your "
                                           "administrator to add you to the group \"%s\", then log "
                                           "in again.")
                          : strFormat;
    // In order, and past each value put in, so that a "%s" in a group's name stays as it is.
    qsizetype nFrom = 0;
    for (const QString& strValue : {problem.strDevice, problem.strGroup, problem.strGroup})
    {
        const qsizetype nAt = strText.indexOf(QLatin1String("%s"), nFrom);
        if (nAt < 0)
            break;
        strText.replace(nAt, 2, strValue);
        nFrom = nAt + strValue.size();
    }
    return strText;
}

} // namespace os
