/*
 * Runs the folder listing, attribute, stamp and time functions against real entries in temporary
 * folders, and the wildcard and path joining functions against plain strings. The fixture builds
 * one folder holding every kind of entry. One test checks the full listing of it against a fixed
 * table, and the next uses that full listing as the reference for the light one. The remaining
 * tests cover folder stamps, file times and failures, where output lists must come back empty.
 */
#include "os/FindData.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

using namespace os;

namespace
{

// A failed ASSERT returns from this helper only; the calling test carries on. The file is closed
// when the QFile goes out of scope, so its size is on disk before the caller lists the folder.
void WriteFile(const QString& strPath, qsizetype nSize)
{
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(nSize, 'x'));
}

// Keyed by name because tests must not depend on the order of a listing. A failed listing is
// recorded with EXPECT, since ASSERT cannot be used in a function that returns a value.
std::map<QString, FindData> ListByName(const QString& strPattern)
{
    std::vector<FindData> entries;
    EXPECT_TRUE(FindFiles(strPattern, entries));
    std::map<QString, FindData> byName;
    for (const FindData& fd : entries)
        byName[fd.cFileName] = fd;
    return byName;
}

} // namespace

// One entry of every kind the attribute mapping tells apart; the socket is closed with the
// object.
class EntryKindsTest : public ::testing::Test
{
protected:
    // If an ASSERT fails here, the test body is skipped but TearDown still runs, possibly before
    // any socket was opened.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString strRoot = m_dir.path();
        WriteFile(strRoot + "/photo.jpg", 5000);
        WriteFile(strRoot + "/.hidden.jpg", 1);
        WriteFile(strRoot + "/locked.txt", 3);
        ASSERT_EQ(::chmod(QFile::encodeName(strRoot + "/locked.txt").constData(), 0444), 0);
        ASSERT_TRUE(QDir(strRoot).mkdir("Album"));
        ASSERT_EQ(::mkfifo(QFile::encodeName(strRoot + "/pipe").constData(), 0600), 0);
        // Link targets are relative, so they resolve inside the test folder; "nowhere" is never
        // created, which leaves this link without a target.
        ASSERT_EQ(::symlink("nowhere", QFile::encodeName(strRoot + "/dangling").constData()), 0);
        ASSERT_EQ(::symlink("Album", QFile::encodeName(strRoot + "/AlbumLink").constData()), 0);
        ASSERT_EQ(::symlink("photo.jpg", QFile::encodeName(strRoot + "/PhotoLink").constData()), 0);

        m_nSock = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(m_nSock, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray sockPath = QFile::encodeName(strRoot + "/sock");
        // Strictly less, so that at least one zero byte of the cleared address remains as
        // terminator after the copy.
        ASSERT_LT(static_cast<size_t>(sockPath.size()), sizeof(addr.sun_path));
        std::copy(sockPath.begin(), sockPath.end(), addr.sun_path);
        // Binding is what creates the "sock" entry in the folder; nobody has to listen on it.
        ASSERT_EQ(::bind(m_nSock, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    }
    void TearDown() override
    {
        // The descriptor stays -1 when SetUp stopped early. Closing does not remove the socket's
        // entry; that goes with the temporary folder.
        if (m_nSock >= 0)
            ::close(m_nSock);
    }

    QTemporaryDir m_dir;
    int m_nSock = -1;
};

TEST_F(EntryKindsTest, FindFilesMapsKindsToAttributes)
{
    const QString strRoot = m_dir.path();
    // "*.*" must also return names without a dot, such as Album and pipe.
    const auto byName = ListByName(strRoot + "/*.*");

    EXPECT_EQ(byName.size(), 9u);
    EXPECT_FALSE(byName.count(".") || byName.count(".."));
    // Attributes are compared as whole values, so NORMAL must stand alone. A link takes the kind
    // of its target, and one without a target counts as SYSTEM, like the pipe and the socket.
    const struct
    {
        const char* pszName;
        DWORD dwAttributes;
    } expected[] = {
        {"photo.jpg", FILE_ATTRIBUTE_NORMAL},    {".hidden.jpg", FILE_ATTRIBUTE_HIDDEN},
        {"locked.txt", FILE_ATTRIBUTE_READONLY}, {"Album", FILE_ATTRIBUTE_DIRECTORY},
        {"AlbumLink", FILE_ATTRIBUTE_DIRECTORY}, {"pipe", FILE_ATTRIBUTE_SYSTEM},
        {"sock", FILE_ATTRIBUTE_SYSTEM},         {"dangling", FILE_ATTRIBUTE_SYSTEM},
        {"PhotoLink", FILE_ATTRIBUTE_NORMAL},
    };
    for (const auto& e : expected)
    {
        const auto it = byName.find(QString::fromLatin1(e.pszName));
        ASSERT_NE(it, byName.end()) << e.pszName;
        EXPECT_EQ(it->second.dwFileAttributes, e.dwAttributes) << e.pszName;
        EXPECT_TRUE(it->second.cAlternateFileName.isEmpty());
    }
    EXPECT_EQ(byName.at("photo.jpg").Size(), 5000u);
    // A folder has to report 0 even where the file system gives folders a size of their own.
    EXPECT_EQ(byName.at("Album").Size(), 0u);
    // a link to a folder names the same folder
    EXPECT_EQ(byName.at("Album").nInode, byName.at("AlbumLink").nInode);
    EXPECT_EQ(byName.at("Album").nDevice, byName.at("AlbumLink").nDevice);
}

// The light listing tells the same kinds as the full one (read-only aside, which it does not
// read) and marks links; the file system's type and the stat taken where it reports none
// (DT_UNKNOWN) agree entry by entry.
TEST_F(EntryKindsTest, ListFolderAgreesWithFindFiles)
{
    const QString strRoot = m_dir.path();
    const auto full = ListByName(strRoot + "/*.*");
    std::vector<FolderEntry> entries;
    FolderStamp stamp;
    ASSERT_TRUE(ListFolder(strRoot, entries, &stamp));
    ASSERT_EQ(entries.size(), full.size());
    const std::set<QString> links = {"dangling", "AlbumLink", "PhotoLink"};

    const int nDirFd = ::open(QFile::encodeName(strRoot).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(nDirFd, 0);
    for (const FolderEntry& entry : entries)
    {
        const std::string strName = entry.strName.toStdString();
        const FindData& fd = full.at(entry.strName);
        // Example: locked.txt is READONLY in the full listing, masking leaves 0, and the light
        // listing is then expected to say NORMAL. The hidden file keeps HIDDEN.
        const DWORD dwKind = fd.dwFileAttributes & ~DWORD{FILE_ATTRIBUTE_READONLY};
        EXPECT_EQ(entry.dwAttributes, dwKind ? dwKind : FILE_ATTRIBUTE_NORMAL) << strName;
        EXPECT_EQ(entry.bLink, links.count(entry.strName) == 1) << strName;

        FolderEntry unknown;
        ASSERT_TRUE(ReadFolderEntry(nDirFd, strName.c_str(), DT_UNKNOWN, unknown)) << strName;
        EXPECT_EQ(unknown.strName, entry.strName);
        EXPECT_EQ(unknown.dwAttributes, entry.dwAttributes) << strName;
        EXPECT_EQ(unknown.bLink, entry.bLink) << strName;
    }
    FolderEntry gone;
    EXPECT_FALSE(ReadFolderEntry(nDirFd, "vanished", DT_UNKNOWN, gone));
    ::close(nDirFd);

    // Nothing was added or removed since ListFolder filled its stamp, so a separate query must
    // give an equal one.
    FolderStamp again;
    ASSERT_TRUE(GetFolderStamp(strRoot, again));
    EXPECT_EQ(again, stamp);
    FindData self;
    ASSERT_TRUE(GetFindData(strRoot, self));
    EXPECT_EQ(stamp.nInode, self.nInode);
    EXPECT_EQ(stamp.nDevice, self.nDevice);
}

TEST(FolderStamp, ChangesWithTheFolderEntries)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("Album"));
    const QString strAlbum = dir.path() + "/Album";
    // An old stamp, so that the change below cannot fall into the same clock tick.
    const timespec old[2] = {{1325325600, 0}, {1325325600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(strAlbum).constData(), old, 0), 0);
    FolderStamp before;
    ASSERT_TRUE(GetFolderStamp(strAlbum, before));
    // The stamp counts nanoseconds since 1970.
    EXPECT_EQ(before.nModified, 1325325600LL * 1000000000LL);

    WriteFile(strAlbum + "/a.jpg", 1); // a new entry
    FolderStamp after;
    ASSERT_TRUE(GetFolderStamp(strAlbum, after));
    EXPECT_NE(after.nModified, before.nModified);
    // Only "not earlier": utimensat cannot set the change time back, it moves it to now, so the
    // new file may fall into the same clock tick.
    EXPECT_GE(after.nChanged, before.nChanged);
    EXPECT_EQ(after.nInode, before.nInode);

    FolderStamp none;
    EXPECT_FALSE(GetFolderStamp(strAlbum + "/a.jpg", none)); // no folder
    EXPECT_FALSE(GetFolderStamp(dir.path() + "/missing", none));
    EXPECT_FALSE(GetFolderStamp(QString(), none));
    // Starts with one element, so that an empty list afterwards proves the failed call cleared it.
    std::vector<FolderEntry> entries{FolderEntry{}};
    EXPECT_FALSE(ListFolder(dir.path() + "/missing", entries));
    EXPECT_TRUE(entries.empty());
}

TEST(FindFiles, TimesAreThoseOfTheFile)
{
    QTemporaryDir dir;
    const QString strFile = dir.path() + "/a.jpg";
    WriteFile(strFile, 10);
    // 2011-12-31 10:00:00 UTC
    const timespec times[2] = {{1325325600, 0}, {1325325600, 500000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(strFile).constData(), times, 0), 0);
    FindData fd;
    ASSERT_TRUE(GetFindData(strFile, fd));
    EXPECT_EQ(fd.cFileName, QStringLiteral("a.jpg"));
    // In units of 100 ns since 1601: the 1970 offset, plus the seconds times 10000000, plus
    // 5000000 for the half second, gives 129697992005000000.
    const ULONGLONG nExpected = 116444736000000000ULL + 1325325600ULL * 10000000ULL + 5000000ULL;
    EXPECT_EQ((static_cast<ULONGLONG>(fd.ftLastWriteTime.dwHighDateTime) << 32) |
                  fd.ftLastWriteTime.dwLowDateTime,
              nExpected);
    EXPECT_NE(fd.ftCreationTime.dwHighDateTime, 0u);
}

TEST(FindFiles, UnreadableOrMissingFolderFails)
{
    std::vector<FindData> entries{FindData{}};
    EXPECT_FALSE(FindFiles("/nonexistent-lumarch-folder/*.*", entries));
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(GetFileAttributes("/nonexistent-lumarch-folder"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributes(QString()), INVALID_FILE_ATTRIBUTES);
}

TEST(Wildcard, WindowsMatching)
{
    // Case is ignored, a trailing ".*" may match nothing at all, and each "?" needs a character:
    // "IMG_01" is two short. "*a*b" fails on "xxaYYbc" because the final "c" is left over.
    const struct
    {
        const char* pszPattern;
        const char* pszName;
        bool bMatch;
    } cases[] = {
        {"*.*", "README", true},
        {"*.*", "a.b.c", true},
        {"*.jpg", "IMG_0001.JPG", true},
        {"*.jpg", "IMG_0001.jpeg", false},
        {"IMG_????.*", "IMG_0001.JPG", true},
        {"IMG_????.*", "IMG_01.JPG", false},
        {"name.*", "name", true},
        {"*a*b", "xxaYYb", true},
        {"*a*b", "xxaYYbc", false},
        {"?", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchWildcard(c.pszPattern, c.pszName), c.bMatch)
            << c.pszPattern << " " << c.pszName;
}

// A separator is added only where the folder does not already end in one, as the root does.
TEST(JoinPath, NoDoubleSeparator)
{
    EXPECT_EQ(JoinPath("/home/a", "*.*"), QStringLiteral("/home/a/*.*"));
    EXPECT_EQ(JoinPath("/", "*.*"), QStringLiteral("/*.*"));
    EXPECT_EQ(JoinPath("/home/a/", "b"), QStringLiteral("/home/a/b"));
}
