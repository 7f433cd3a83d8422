#include "media/MediaScan.h"

#include "media/CFileNode.h"
#include "media/CollectFiles.h"
#include "media/MediaCache.h"
#include "media/MediaTables.h"
#include "os/Drives.h"
#include "os/StringTable.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>

namespace
{

// Qt paths have to be turned into the file system's byte encoding before they go to a system call.
QByteArray Native(const QString& strPath)
{
    return QFile::encodeName(strPath);
}

// Missing parent folders are made first, so a test can write Deep/one/two/three.jpg in one call.
// The single default byte is enough where only the name matters.
void WriteFile(const QString& strPath, qsizetype nSize = 1)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(strPath).path()));
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << strPath.toStdString();
    file.write(QByteArray(nSize, 'x'));
}

void MakeDir(const QString& strPath)
{
    ASSERT_TRUE(QDir().mkpath(strPath));
}

// The target is stored as given: a relative one is resolved from the folder that holds the link,
// and it need not exist.
void Link(const char* pszTarget, const QString& strLink)
{
    ASSERT_EQ(::symlink(pszTarget, Native(strLink).constData()), 0);
}

// A bound Unix socket named strPath; closed with the object.
class CSocketFile
{
public:
    explicit CSocketFile(const QString& strPath) : m_nFd(::socket(AF_UNIX, SOCK_STREAM, 0))
    {
        // Zeroing the whole address also terminates sun_path, since the copy below brings no zero
        // byte of its own.
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray path = Native(strPath);
        // Strictly less, to leave room for the terminating zero. With a sun_path of 108 bytes, as
        // on Linux, 107 fit; a longer path stays unbound, and IsBound tells the test.
        if (m_nFd >= 0 && static_cast<size_t>(path.size()) < sizeof(addr.sun_path))
        {
            std::copy(path.begin(), path.end(), addr.sun_path);
            m_bBound = ::bind(m_nFd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
        }
    }
    // Closing doesn't remove the socket's file. It disappears with the temporary folder.
    ~CSocketFile()
    {
        if (m_nFd >= 0)
            ::close(m_nFd);
    }
    bool IsBound() const { return m_bBound; }

private:
    int m_nFd;
    bool m_bBound = false;
};

// ScanFolder works on the process-wide cache, so items outlive the test. Each test's own folder
// keeps its paths from meeting those of another.
class ScanTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString Path(const QString& strRelative) const { return m_dir.filePath(strRelative); }

    QTemporaryDir m_dir;
};

// Lets a test pick items by name without relying on the order of the listing. Two items of the
// same name would collapse into one, so compare the map's size with the vector's.
std::map<QString, MediaItem*> ByName(const std::vector<MediaItem*>& items)
{
    std::map<QString, MediaItem*> byName;
    for (MediaItem* pItem : items)
        byName[pItem->m_strName] = pItem;
    return byName;
}

} // namespace

// Names classify the same whether the file exists or not: only readable folders are walked.
struct NameRow
{
    const char* pszName;
    INT nType;
};

class ClassifyNameTest : public ::testing::TestWithParam<NameRow>
{
};

// Checks one name three ways: below a folder that doesn't exist, as a real file, and as a bare
// relative name. All three must agree.
TEST_P(ClassifyNameTest, ByExtension)
{
    const NameRow& row = GetParam();
    const QString strName = QString::fromUtf8(row.pszName);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(ClassifyPath(dir.filePath(QStringLiteral("missing/")) + strName), row.nType);
    WriteFile(dir.filePath(strName));
    EXPECT_EQ(ClassifyPath(dir.filePath(strName)), row.nType);
    EXPECT_EQ(ClassifyPath(strName), row.nType); // relative, no separator at all
}

// What counts is the text after the last dot: photo.jpg.backup is not shown, backup.tar.jpg is a
// photo. A name without a dot, or with nothing after it, has no extension. Audio files are known
// formats but still not shown.
INSTANTIATE_TEST_SUITE_P(
    Names, ClassifyNameTest,
    ::testing::Values(NameRow{"IMG_0001.JPG", MEDIA_PHOTO}, NameRow{"a.jpeg", MEDIA_PHOTO},
                      NameRow{"b.Tif", MEDIA_PHOTO}, NameRow{"raw.cr2", MEDIA_PHOTO},
                      NameRow{"x.3fr", MEDIA_PHOTO}, NameRow{"clip.mts", MEDIA_VIDEO},
                      NameRow{"x.M2TS", MEDIA_VIDEO}, NameRow{"movie.mkv", MEDIA_VIDEO},
                      NameRow{"phone.3G2", MEDIA_VIDEO}, NameRow{"song.mp3", MEDIA_NOT_SHOWN},
                      NameRow{"voice.wav", MEDIA_NOT_SHOWN}, NameRow{"notes.txt", MEDIA_NOT_SHOWN},
                      NameRow{"archive.backup", MEDIA_NOT_SHOWN},
                      NameRow{"photo.jpg.backup", MEDIA_NOT_SHOWN},
                      NameRow{"backup.tar.jpg", MEDIA_PHOTO}, NameRow{"JPG", MEDIA_NOT_SHOWN},
                      NameRow{"trailing.", MEDIA_NOT_SHOWN}, NameRow{"notes:v2", MEDIA_NOT_SHOWN},
                      NameRow{"C:", MEDIA_NOT_SHOWN},
                      // Case folding as Qt compares: long s is s, the Kelvin sign is K; full-width
                      // letters are no ASCII letters.
                      NameRow{"x.p\u017Fd", MEDIA_PHOTO}, NameRow{"x.\u212Adc", MEDIA_PHOTO},
                      NameRow{"IMG.\uFF2A\uFF30\uFF27", MEDIA_NOT_SHOWN}),
    [](const ::testing::TestParamInfo<NameRow>& info)
    {
        // Test names may hold just letters, digits and underscores, so IMG_0001.JPG becomes
        // IMG_0001_JPG. They must also be unique: two rows that differ only in punctuation would
        // clash.
        std::string str = info.param.pszName;
        std::replace_if(
            str.begin(), str.end(), [](char c) { return !std::isalnum(c); }, '_');
        return str;
    });

TEST(ClassifyPath, EmptyPathIsMyComputer)
{
    // An empty path stands for the root above all drives, so it gets the drive type without
    // touching the file system.
    EXPECT_EQ(ClassifyPath(QString()), MEDIA_DRIVE);
}

TEST(ClassifyPath, ExtensionOfTheNameOnly)
{
    // A dot in a folder name is no extension of the file below it.
    EXPECT_EQ(ClassifyPath(QStringLiteral("/nowhere/album.jpg/readme")), MEDIA_NOT_SHOWN);
    // The format lookup has to find the extension by the same rule; otherwise the dot in album.jpg
    // would make readme a photo.
    EXPECT_EQ(GetPhotoFormat(QStringLiteral("/nowhere/album.jpg/readme")), 0);
}

TEST(MediaTables, PhotoFormatCodes)
{
    const struct
    {
        const char* pszPath;
        INT nCode;
    } rows[] = {{"a.JPG", 3},    {"a.jpeg", 3},   {"a.bmp", 1}, {"a.Png", 4},      {"a.tif", 6},
                {"a.TIFF", 6},   {"a.gif", 2},    {"a.psd", 7}, {"a.CR2", 8},      {"a.sr2", 8},
                {"clip.mts", 0}, {"song.mp3", 0}, {"jpg", 0},   {"/x.jpg/file", 0}};
    // Several extensions share one code, such as the raw formats under 8. Videos and audio files
    // give 0 here, because their codes come from tables of their own.
    for (const auto& row : rows)
        EXPECT_EQ(GetPhotoFormat(QString::fromUtf8(row.pszPath)), row.nCode) << row.pszPath;
    // Adding or removing a format means changing these sizes as well.
    EXPECT_EQ(PhotoFormats().size(), 25u);
    EXPECT_EQ(VideoFormats().size(), 21u);
    EXPECT_EQ(AudioFormats().size(), 3u);
    EXPECT_EQ(GetVideoFormat(QStringLiteral("x.ASF")), 34);
    EXPECT_EQ(GetAudioFormat(QStringLiteral("x.Wma")), 63);
}

TEST_F(ScanTest, FolderClassification)
{
    WriteFile(Path("Deep/one/two/three.jpg")); // only photo three levels down
    WriteFile(Path("Deep/one/readme.txt"));
    WriteFile(Path("Hidden/.secret.jpg")); // only hidden photos
    WriteFile(Path("Hidden/.cache/thumb.jpg"));
    WriteFile(Path("Hidden/song.mp3"));
    MakeDir(Path("Empty"));
    WriteFile(Path("Video/clip.MTS"));

    EXPECT_EQ(ClassifyPath(Path("Deep")), MEDIA_FOLDER);
    EXPECT_EQ(ClassifyPath(Path("Deep/one/two")), MEDIA_FOLDER);
    // Hidden has a dot-file photo, a photo inside a dot folder and an audio file, and none of the
    // three makes a folder worth showing.
    EXPECT_EQ(ClassifyPath(Path("Hidden")), MEDIA_NOT_SHOWN);
    EXPECT_EQ(ClassifyPath(Path("Empty")), MEDIA_NOT_SHOWN);
    EXPECT_EQ(ClassifyPath(Path("Video")), MEDIA_FOLDER);
    // A folder whose name looks like a photo is still a folder.
    MakeDir(Path("album.jpg"));
    // By name alone this would be a photo. As a real folder it is judged by its contents, and it
    // is empty.
    EXPECT_EQ(ClassifyPath(Path("album.jpg")), MEDIA_NOT_SHOWN);

    EXPECT_TRUE(FolderHasMedia(Path("Deep")));
    // A trailing slash must make no difference, while a missing folder or the path of a file
    // simply has no media.
    EXPECT_TRUE(FolderHasMedia(Path("Deep/")));
    EXPECT_FALSE(FolderHasMedia(Path("Hidden")));
    EXPECT_FALSE(FolderHasMedia(Path("Missing")));
    EXPECT_FALSE(FolderHasMedia(Path("Video/clip.MTS")));
}

TEST_F(ScanTest, CountMediaFiles)
{
    WriteFile(Path("Trip/a.jpg"));
    WriteFile(Path("Trip/b.NEF"));
    WriteFile(Path("Trip/day2/c.mp4"));
    WriteFile(Path("Trip/day2/deeper/d.png"));
    WriteFile(Path("Trip/day2/song.mp3"));
    WriteFile(Path("Trip/.e.jpg"));
    WriteFile(Path("Trip/.thumbs/f.jpg"));
    WriteFile(Path("Trip/notes.txt"));

    // Counted are a.jpg, b.NEF, c.mp4 and d.png, from all levels and both kinds. The song, the
    // note, the dot file and the photo in .thumbs are left out.
    EXPECT_EQ(CountMediaFiles(Path("Trip")), 4);
    EXPECT_EQ(CountMediaFiles(Path("Trip/day2")), 2);
    // A file is not a folder to walk, so even a photo's own path counts 0.
    EXPECT_EQ(CountMediaFiles(Path("Trip/a.jpg")), 0);
    EXPECT_EQ(CountMediaFiles(Path("Nowhere")), 0);
}

// Loops, FIFOs, sockets, dangling links and unreadable folders: the walks end, skip what they
// cannot or must not read, and count a folder reached twice once.
TEST_F(ScanTest, WalksSurviveOddTrees)
{
    MakeDir(Path("Odd/inner"));
    Link("..", Path("Odd/inner/up"));  // loop back to Odd
    Link(".", Path("Odd/inner/self")); // loop onto itself
    Link("nowhere.jpg", Path("Odd/dangling.jpg"));
    ASSERT_EQ(::mkfifo(Native(Path("Odd/pipe.jpg")).constData(), 0600), 0); // opening would block
    const CSocketFile socket(Path("Odd/sock.mp4"));
    ASSERT_TRUE(socket.IsBound());

    // The pipe, the socket and the dangling link all have media extensions, so a walk that went by
    // name alone would find three files here.
    EXPECT_FALSE(FolderHasMedia(Path("Odd")));
    EXPECT_EQ(CountMediaFiles(Path("Odd")), 0);
    EXPECT_EQ(ClassifyPath(Path("Odd")), MEDIA_NOT_SHOWN);
    std::vector<MediaItem*> items;
    ScanFolder(Path("Odd"), items);
    EXPECT_TRUE(items.empty());

    WriteFile(Path("Odd/inner/photo.jpg"));
    EXPECT_TRUE(FolderHasMedia(Path("Odd")));
    EXPECT_EQ(CountMediaFiles(Path("Odd")), 1); // reachable as inner, inner/self, inner/up/inner
    // Counting the photo again through the links would push the total above one, and the folder
    // would no longer be small.
    EXPECT_TRUE(IsSmallMediaFolder({Path("Odd")}));
}

TEST_F(ScanTest, UnreadableFolderIsSkipped)
{
    WriteFile(Path("Locked/inside/photo.jpg"));
    WriteFile(Path("Locked/open/clip.mp4"));
    // Mode 0 takes away the right to list the folder and to enter it.
    ASSERT_EQ(::chmod(Native(Path("Locked/inside")).constData(), 0), 0);
    // The results are stored first and checked once the mode is restored, so neither a skip nor a
    // failure leaves a folder that the temporary directory can't delete.
    const INT nCount = CountMediaFiles(Path("Locked"));
    const bool bInsideHasMedia = FolderHasMedia(Path("Locked/inside"));
    const INT nInsideType = ClassifyPath(Path("Locked/inside"));
    ::chmod(Native(Path("Locked/inside")).constData(), 0700);
    // Root ignores the mode bits and would count both files, so the expectations below don't hold
    // for it.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads folders of mode 000";
    EXPECT_FALSE(bInsideHasMedia);
    EXPECT_EQ(nInsideType, MEDIA_NOT_SHOWN);
    // Just open/clip.mp4 is reachable; the locked sibling is passed over and doesn't end the walk.
    EXPECT_EQ(nCount, 1);
}

TEST_F(ScanTest, IsSmallMediaFolder)
{
    MakeDir(Path("None"));
    WriteFile(Path("None/readme.txt"));
    WriteFile(Path("One/sub/a.jpg"));
    WriteFile(Path("Two/a.jpg"));
    WriteFile(Path("Two/sub/b.mov"));
    WriteFile(Path("Many/a.jpg"));
    WriteFile(Path("Many/b.jpg"));
    WriteFile(Path("Many/c.jpg"));
    WriteFile(Path("file.jpg"));

    // A selection is small if it has at most one path and that path leads to no more than one
    // media file, subfolders included. None and One together hold a single photo, yet two paths
    // already decide the answer, even when both name the same file.
    const struct
    {
        QStringList paths;
        bool bSmall;
        const char* pszWhat;
    } rows[] = {
        {{}, true, "nothing selected"},
        {{Path("None")}, true, "folder without media"},
        {{Path("One")}, true, "folder with one photo"},
        {{Path("Two")}, false, "folder with two"},
        {{Path("Many")}, false, "folder with three"},
        {{Path("file.jpg")}, true, "a file"},
        {{Path("Missing")}, true, "a vanished path"},
        {{Path("None"), Path("One")}, false, "two folders"},
        {{Path("file.jpg"), Path("file.jpg")}, false, "two files"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(IsSmallMediaFolder(row.paths), row.bSmall) << row.pszWhat;
}

TEST_F(ScanTest, HasVisibleSubfolders)
{
    WriteFile(Path("Flat/a.jpg"));
    MakeDir(Path("Flat/.hidden"));
    MakeDir(Path("Nested/visible"));
    MakeDir(Path("Linked"));
    Link("../Nested", Path("Linked/to-nested"));

    // The empty path needs no look at the disk: it always has something below it.
    EXPECT_TRUE(HasVisibleSubfolders(QString()));
    EXPECT_FALSE(HasVisibleSubfolders(Path("Flat")));
    // The subfolder is empty, so it counts without holding any media; being a folder with no
    // leading dot is enough.
    EXPECT_TRUE(HasVisibleSubfolders(Path("Nested")));
    EXPECT_FALSE(HasVisibleSubfolders(Path("Nested/visible")));
    // The link leads from Linked to its sibling Nested, and a link to a folder counts as a
    // subfolder.
    EXPECT_TRUE(HasVisibleSubfolders(Path("Linked")));
    EXPECT_FALSE(HasVisibleSubfolders(Path("Missing")));
    EXPECT_FALSE(HasVisibleSubfolders(Path("Flat/a.jpg")));
}

TEST_F(ScanTest, ScanFolderListsShownEntries)
{
    WriteFile(Path("Pics/IMG_0001.JPG"), 1234);
    WriteFile(Path("Pics/clip.mts"), 77);
    WriteFile(Path("Pics/song.mp3"));
    WriteFile(Path("Pics/notes.txt"));
    WriteFile(Path("Pics/.hidden.jpg"));
    WriteFile(Path("Pics/.dotdir/inside.jpg"));
    WriteFile(Path("Pics/Trip/2019/beach.png"));
    MakeDir(Path("Pics/Empty"));
    ASSERT_EQ(::mkfifo(Native(Path("Pics/pipe.jpg")).constData(), 0600), 0);
    Link("gone.jpg", Path("Pics/dangling.jpg"));
    const qint64 nSecs = 1546344000; // 2019-01-01 12:00:00 UTC
    const timespec times[2] = {{nSecs, 0}, {nSecs, 0}};
    // The time is fixed so that it can be compared exactly. It is set after the write, which would
    // otherwise replace it.
    ASSERT_EQ(::utimensat(AT_FDCWD, Native(Path("Pics/IMG_0001.JPG")).constData(), times, 0), 0);

    std::vector<MediaItem*> items{nullptr}; // replaced, not appended to
    ScanFolder(Path("Pics"), items);
    const auto byName = ByName(items);
    // Of the ten entries, three remain: the photo, the video and Trip, whose only picture lies two
    // levels down. The map's size confirms that the three names differ.
    ASSERT_EQ(items.size(), 3u);
    ASSERT_EQ(byName.size(), 3u);

    MediaItem* pPhoto = byName.at(QStringLiteral("IMG_0001.JPG"));
    EXPECT_EQ(pPhoto->m_nType, MEDIA_PHOTO);
    EXPECT_EQ(pPhoto->m_strPath, Path("Pics/IMG_0001.JPG"));
    EXPECT_EQ(pPhoto->m_nFileSize, 1234u);
    // The scan gives local times, so the expected ones are converted before they are compared.
    const QDateTime local = QDateTime::fromSecsSinceEpoch(nSecs).toLocalTime();
    EXPECT_EQ(pPhoto->m_stModified.wYear, local.date().year());
    EXPECT_EQ(pPhoto->m_stModified.wMonth, local.date().month());
    EXPECT_EQ(pPhoto->m_stModified.wDay, local.date().day());
    EXPECT_EQ(pPhoto->m_stModified.wHour, local.time().hour());

    MediaItem* pVideo = byName.at(QStringLiteral("clip.mts"));
    EXPECT_EQ(pVideo->m_nType, MEDIA_VIDEO);
    // A video has its code right after the scan, as it follows from the extension.
    EXPECT_EQ(pVideo->m_nFormat, 49);
    EXPECT_EQ(pVideo->m_nFileSize, 77u);
    EXPECT_EQ(byName.at(QStringLiteral("Trip"))->m_nType, MEDIA_FOLDER);

    // The items are the cache's: a second scan hands out the same records.
    for (MediaItem* pItem : items)
    {
        EXPECT_EQ(MediaCache::Instance().Find(pItem->m_strPath), pItem);
        EXPECT_EQ(FindById(pItem->m_nId), pItem);
    }
    std::vector<MediaItem*> again;
    ScanFolder(Path("Pics"), again);
    // Comparing the vectors checks the pointers and their order at once.
    EXPECT_EQ(again, items);
    // An entry that isn't shown leaves no item behind in the cache.
    EXPECT_EQ(MediaCache::Instance().Find(Path("Pics/notes.txt")), nullptr);

    // The vector still holds the earlier result, so an empty one shows that a failed scan clears
    // it too.
    ScanFolder(Path("Missing"), again);
    EXPECT_TRUE(again.empty());
}

TEST_F(ScanTest, CancelledScanEndsWithoutWalkingSubfolders)
{
    // A cancelled fill must not keep the window waiting for a deep walk.
    WriteFile(Path("Big/a.jpg"));
    WriteFile(Path("Big/Deep/one/two/b.jpg"));
    // Set before the scan starts, so the outcome doesn't depend on timing. The old null entry must
    // go as well: a cancelled scan leaves an empty list, not a stale one.
    const std::atomic_bool bCancelled{true};
    std::vector<MediaItem*> items{nullptr};
    ScanFolder(Path("Big"), items, &bCancelled);
    EXPECT_TRUE(items.empty());

    const std::atomic_bool bGoOn{false};
    // The same call with the flag down finds a.jpg and Deep, so it was the flag that emptied the
    // first result.
    ScanFolder(Path("Big"), items, &bGoOn);
    EXPECT_EQ(items.size(), 2u);
}

TEST(GetTypeText, Texts)
{
    // For photos and videos the text depends on the format code and on the extension. Code 8
    // covers many raw formats, so .CR2 and .nef get their own texts, and an extension outside the
    // table falls back to the first entry of that code. An unknown type such as 42 gives the
    // unknown text even with a valid code.
    const struct
    {
        INT nType;
        const char* pszPath;
        INT nFormat;
        const char* pszText;
    } rows[] = {
        {MEDIA_VIDEO, "/v/movie.WMV", 33, "Winodws Media File"},
        {MEDIA_VIDEO, "/v/movie.asf", 34, "Winodws Media File"},
        {MEDIA_VIDEO, "/v/clip.mts", 49, "Mts File"},
        {MEDIA_PHOTO, "/p/IMG_1.CR2", 8, "Cr2 File"},
        {MEDIA_PHOTO, "/p/IMG_1.nef", 8, "Nef File"},
        {MEDIA_PHOTO, "/p/a.jpg", 3, "Jpeg File"},
        {MEDIA_PHOTO, "/p/odd.name", 8, "Raw File"},       // the first entry of the code
        {MEDIA_PHOTO, "/p/a.jpg", 0, "Unknown File Type"}, // not loaded yet
        {MEDIA_PHOTO, "/p/a.jpg", 99, "Unknown File Type"},
        {MEDIA_AUDIO, "/a/song.mp3", 62, "Mp3 File"},
        {MEDIA_AUDIO, "/a/x.wma", 63, "Windows Audio File"},
        {MEDIA_FOLDER, "/p/Trip", 0, "Album"},
        {MEDIA_GROUP, "Time_Line_Year 2024", 0, "Album"},
        {MEDIA_DRIVE, "/media/anna/STICK", 0, "Drive"},
        {MEDIA_NOT_SHOWN, "/p/notes.txt", 0, "Unknown File Type"},
        {42, "/p/a.jpg", 3, "Unknown File Type"},
    };
    for (const auto& row : rows)
    {
        MediaItem item(1, QString::fromUtf8(row.pszPath), QString(), row.nType);
        // Nothing is loaded here, so the code is set by hand. The constructor alone would leave a
        // photo at 0.
        item.m_nFormat = row.nFormat;
        EXPECT_EQ(GetTypeText(item), QString::fromUtf8(row.pszText)) << row.pszPath;
    }
}

// A fake system tree for CDrives: mount table, sysfs and labels below a temporary root.
class DrivesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid() && m_mounts.isValid());
        // The string table is shared by the whole process, so TearDown empties it again for the
        // tests that follow.
        os::CStringTable::Set(
            {{112, QStringLiteral("Local Disk")}, {179, QStringLiteral("Removable Disk")}});
        m_strFixed = m_mounts.filePath(QStringLiteral("data"));
        m_strStick = m_mounts.filePath(QStringLiteral("stick"));
        m_strCard = m_mounts.filePath(QStringLiteral("card"));
        MakeDir(m_strFixed);
        MakeDir(m_strStick);
        MakeDir(m_strCard);
        MakeDir(m_mounts.filePath(QStringLiteral("ram")));
        const QString strGone = m_mounts.filePath(QStringLiteral("gone")); // listed, not there
        // Each line follows the kernel's mountinfo layout: the third field is the device number,
        // the fifth the mount point, and after the dash come the file system type and the device.
        const QString lines[] = {
            QStringLiteral("20 1 8:2 / %1 rw - ext4 /dev/sda2 rw").arg(m_strFixed),
            QStringLiteral("21 1 8:16 / %1 rw - vfat /dev/sdb rw").arg(m_strStick),
            QStringLiteral("22 1 8:32 / %1 rw - exfat /dev/sdc rw").arg(m_strCard),
            QStringLiteral("23 1 0:40 / %1 rw - tmpfs tmpfs rw").arg(m_mounts.filePath("ram")),
            QStringLiteral("24 1 8:3 / %1 rw - ext4 /dev/sda3 rw").arg(strGone),
            QStringLiteral("25 1 11:0 / /cdrom ro - iso9660 /dev/sr0 ro"),
        };
        WriteFile(m_root.filePath(QStringLiteral("proc/self/mountinfo")));
        // WriteFile has already made the folders and the file. Opening it again for writing drops
        // its one byte of content.
        QFile table(m_root.filePath(QStringLiteral("proc/self/mountinfo")));
        ASSERT_TRUE(table.open(QIODevice::WriteOnly));
        for (const QString& strLine : lines)
            table.write(Native(strLine) + '\n');
        table.close();
        // Only these two disks are marked removable. There is no such file for sda, so the volume
        // on sda2 is expected to count as fixed.
        for (const char* pszDisk : {"sdb", "sdc"})
        {
            QFile removable(m_root.filePath(QStringLiteral("sys/block/%1/removable").arg(pszDisk)));
            MakeDir(QFileInfo(removable).path());
            ASSERT_TRUE(removable.open(QIODevice::WriteOnly));
            removable.write("1\n");
        }
        MakeDir(m_root.filePath(QStringLiteral("dev/disk/by-label")));
        // A label's space is written as \x20 in the link's name, so this one reads PHOTOS 2024.
        // The target resolves to dev/sdc below the fake root.
        Link("../../sdc", m_root.filePath(QStringLiteral("dev/disk/by-label/PHOTOS\\x202024")));
    }
    void TearDown() override { os::CStringTable::Set({}); }

    QTemporaryDir m_root;
    QTemporaryDir m_mounts;
    QString m_strFixed, m_strStick, m_strCard;
};

// A drive is named by its label, else by its mount point's name, never by a type word; the
// root is its mount point alone.
TEST_F(DrivesTest, DisplayNames)
{
    const os::CDrives drives(m_root.path());
    EXPECT_EQ(GetDriveDisplayName(drives, m_strFixed), QStringLiteral("data (%1)").arg(m_strFixed));
    EXPECT_EQ(GetDriveDisplayName(drives, m_strStick),
              QStringLiteral("stick (%1)").arg(m_strStick));
    EXPECT_EQ(GetDriveDisplayName(drives, m_strCard),
              QStringLiteral("PHOTOS 2024 (%1)").arg(m_strCard));
    EXPECT_EQ(GetDriveDisplayName(drives, QStringLiteral("/cdrom")),
              QStringLiteral("cdrom (/cdrom)"));
    EXPECT_EQ(GetDriveDisplayName(drives, QStringLiteral("/")), QStringLiteral("/"));
}

TEST_F(DrivesTest, EnumerateDrivesGivesDriveItems)
{
    const os::CDrives drives(m_root.path());
    MediaCache cache;
    std::vector<MediaItem*> items{nullptr};
    EnumerateDrives(drives, cache, items);
    // Three of the six mounts are dropped: the one in memory, the one whose folder is gone, and
    // the CD.
    ASSERT_EQ(items.size(), 3u);
    std::vector<QString> paths;
    for (MediaItem* pItem : items)
    {
        EXPECT_EQ(pItem->m_nType, MEDIA_DRIVE);
        // Drives show their whole mount point as their name, unlike folders.
        EXPECT_EQ(pItem->m_strName, pItem->m_strPath);
        EXPECT_EQ(GetTypeText(*pItem), QStringLiteral("Drive"));
        EXPECT_NE(pItem->m_stModified.wYear, 0);
        paths.push_back(pItem->m_strPath);
    }
    // Mount point order.
    EXPECT_EQ(paths, (std::vector<QString>{m_strCard, m_strFixed, m_strStick}));
    std::vector<MediaItem*> again;
    EnumerateDrives(drives, cache, again);
    EXPECT_EQ(again, items);
}

// Reads the drives of the machine that runs the test, so their number can't be known. With none
// found, the loop checks nothing and the test passes.
TEST(Drives, SystemDrivesAreReadableFolders)
{
    std::vector<MediaItem*> items;
    EnumerateDrives(items);
    for (MediaItem* pItem : items)
    {
        EXPECT_EQ(pItem->m_nType, MEDIA_DRIVE);
        EXPECT_TRUE(QFileInfo(pItem->m_strPath).isDir()) << pItem->m_strPath.toStdString();
    }
}

namespace
{

// A compilation node owned by its parent's children list (the root by the caller).
CFileNode* AddNode(CFileNode& parent, const char* pszName, bool bFolder)
{
    // The smart pointer owns the node until it is in the parent's list, and it is released only
    // after AddTail. An exception on the way would leak nothing.
    auto pNode = std::make_unique<CFileNode>(1);
    pNode->m_strName = QString::fromUtf8(pszName);
    pNode->m_dwAttributes = bFolder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    pNode->m_pParent = &parent;
    // A folder gets its contents record at once, even if nothing is added to it later.
    if (bFolder)
        pNode->GetFolder(true);
    parent.GetFolder(true)->m_children.AddTail(pNode.get());
    return pNode.release();
}

} // namespace

TEST(CollectFiles, NodeThenFilesThenFolders)
{
    CFileNode root(1);
    root.m_strName = QStringLiteral("root");
    root.m_dwAttributes = FILE_ATTRIBUTE_DIRECTORY;
    // Files and folders are added in mixed order on purpose. The expected list has d.jpg before
    // Trip and e.png before Day, although both files were added later.
    AddNode(root, "a.jpg", false);
    CFileNode* pTrip = AddNode(root, "Trip", true);
    AddNode(*pTrip, "b.jpg", false);
    CFileNode* pDay = AddNode(*pTrip, "Day", true);
    AddNode(*pDay, "c.mts", false);
    AddNode(*pTrip, "e.png", false);
    AddNode(root, "d.jpg", false);
    AddNode(root, "Empty", true);
    CFileNode* pBare = AddNode(root, "NoContents", true);
    pBare->m_pFolder.reset(); // a folder without its record holds nothing

    NodeList<CFileNode> list;
    CollectFiles(&root, list);
    QStringList names;
    std::vector<INT> counts;
    // GetNext returns the node at pos and moves pos on; it becomes null after the last node, which
    // ends the loop.
    for (POSITION pos = list.GetHeadPosition(); pos;)
    {
        const CFileNode* pNode = list.GetNext(pos);
        names << pNode->m_strName;
        // The counts are taken now, before the second list below adds one more membership to Day
        // and c.mts.
        counts.push_back(pNode->m_nListCount);
    }
    EXPECT_EQ(names.join(' '), QStringLiteral("root a.jpg d.jpg Trip b.jpg e.png Day c.mts Empty "
                                              "NoContents"));
    // One membership more each: the root had none, every other node its parent's.
    EXPECT_EQ(counts.front(), 1);
    EXPECT_TRUE(std::all_of(counts.begin() + 1, counts.end(), [](INT n) { return n == 2; }));

    NodeList<CFileNode> single;
    CollectFiles(pDay, single);
    // Started at an inner node, the walk collects Day and c.mts and doesn't climb to the parent.
    EXPECT_EQ(single.GetCount(), 2);
    // A null node adds nothing and doesn't clear the list either: it still holds two.
    CollectFiles(nullptr, single);
    EXPECT_EQ(single.GetCount(), 2);

    // Give the memberships back so that the tree's own lists delete the nodes.
    while (list.RemoveHead())
    {
    }
    while (single.RemoveHead())
    {
    }
    // Day was in three lists: its parent's and the two made here. Back at 1, it belongs to Trip
    // alone again.
    EXPECT_EQ(pDay->m_nListCount, 1);
}
