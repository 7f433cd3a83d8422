#include "os/FindData.h"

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
#include <map>

using namespace os;

namespace
{

void WriteFile(const QString& strPath, qsizetype nSize)
{
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(nSize, 'x'));
}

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

TEST(FindFiles, MapsEntryKindsToAttributes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strRoot = dir.path();
    WriteFile(strRoot + "/photo.jpg", 5000);
    WriteFile(strRoot + "/.hidden.jpg", 1);
    WriteFile(strRoot + "/locked.txt", 3);
    ASSERT_EQ(::chmod(QFile::encodeName(strRoot + "/locked.txt").constData(), 0444), 0);
    ASSERT_TRUE(QDir(strRoot).mkdir("Album"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(strRoot + "/pipe").constData(), 0600), 0);
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(strRoot + "/dangling").constData()), 0);
    ASSERT_EQ(::symlink("Album", QFile::encodeName(strRoot + "/AlbumLink").constData()), 0);

    const int nSock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(nSock, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray sockPath = QFile::encodeName(strRoot + "/sock");
    ASSERT_LT(static_cast<size_t>(sockPath.size()), sizeof(addr.sun_path));
    std::copy(sockPath.begin(), sockPath.end(), addr.sun_path);
    ASSERT_EQ(::bind(nSock, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);

    const auto byName = ListByName(strRoot + "/*.*");
    ::close(nSock);

    EXPECT_EQ(byName.size(), 8u);
    EXPECT_FALSE(byName.count(".") || byName.count(".."));
    const struct
    {
        const char* pszName;
        DWORD dwAttributes;
    } expected[] = {
        {"photo.jpg", FILE_ATTRIBUTE_NORMAL},    {".hidden.jpg", FILE_ATTRIBUTE_HIDDEN},
        {"locked.txt", FILE_ATTRIBUTE_READONLY}, {"Album", FILE_ATTRIBUTE_DIRECTORY},
        {"AlbumLink", FILE_ATTRIBUTE_DIRECTORY}, {"pipe", FILE_ATTRIBUTE_SYSTEM},
        {"sock", FILE_ATTRIBUTE_SYSTEM},         {"dangling", FILE_ATTRIBUTE_SYSTEM},
    };
    for (const auto& e : expected)
    {
        const auto it = byName.find(QString::fromLatin1(e.pszName));
        ASSERT_NE(it, byName.end()) << e.pszName;
        EXPECT_EQ(it->second.dwFileAttributes, e.dwAttributes) << e.pszName;
        EXPECT_TRUE(it->second.cAlternateFileName.isEmpty());
    }
    EXPECT_EQ(byName.at("photo.jpg").Size(), 5000u);
    EXPECT_EQ(byName.at("Album").Size(), 0u);
    // a link to a folder names the same folder
    EXPECT_EQ(byName.at("Album").nInode, byName.at("AlbumLink").nInode);
    EXPECT_EQ(byName.at("Album").nDevice, byName.at("AlbumLink").nDevice);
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

TEST(JoinPath, NoDoubleSeparator)
{
    EXPECT_EQ(JoinPath("/home/a", "*.*"), QStringLiteral("/home/a/*.*"));
    EXPECT_EQ(JoinPath("/", "*.*"), QStringLiteral("/*.*"));
    EXPECT_EQ(JoinPath("/home/a/", "b"), QStringLiteral("/home/a/b"));
}
