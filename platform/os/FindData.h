#pragma once
// Folder listing in the shape of Win32 find data, with the attribute mapping of this platform:
// directory 0x10; read-only 0x01 when the owner may not write; hidden 0x02 for names starting
// with "."; system 0x04 for whatever is neither a regular file nor a directory (FIFOs, sockets,
// devices, dangling links), so that listings skip it; normal 0x80 when no other bit is set.

#include "WinTypes.h"

#include <QString>

#include <vector>

namespace os
{

struct FindData
{
    DWORD dwFileAttributes = 0;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh = 0;
    DWORD nFileSizeLow = 0;
    QString cFileName;
    QString cAlternateFileName; // 8.3 names do not exist here: always empty
    // The identity of what the entry names (links followed), so that walks can tell a folder
    // they already visited through a symbolic link.
    ULONGLONG nDevice = 0;
    ULONGLONG nInode = 0;

    bool IsDirectory() const { return (dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
    ULONGLONG Size() const { return (static_cast<ULONGLONG>(nFileSizeHigh) << 32) | nFileSizeLow; }
};

// One entry of a light listing (ListFolder): what the folder's listing itself tells, so that
// walks over large trees read no status for plain files.
struct FolderEntry
{
    QString strName;
    // Directory, hidden and system as FindData maps them (read-only is not known here).
    DWORD dwAttributes = 0;
    // A symbolic link: its target decided the attributes, and the target may change without the
    // folder changing.
    bool bLink = false;

    bool IsDirectory() const { return (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
};

// What tells whether a folder's entries changed: its identity and its last modification and
// status change, in nanoseconds since 1970.
struct FolderStamp
{
    ULONGLONG nDevice = 0;
    ULONGLONG nInode = 0;
    LONGLONG nModified = 0;
    LONGLONG nChanged = 0;

    bool operator==(const FolderStamp&) const = default;
};

// The find data of one path (links followed). False when the path cannot be read.
bool GetFindData(const QString& strPath, FindData& fd);

// GetFileAttributes: INVALID_FILE_ATTRIBUTES when the path cannot be read.
DWORD GetFileAttributes(const QString& strPath);

// Lists the entries of a folder that match a wildcard pattern of the form "FOLDER/PATTERN",
// with Windows matching: '*' any run, '?' one character, and "*.*" matching every name.
// "." and ".." are never listed. Entries are in the order the file system returns them.
// Returns false when the folder cannot be opened (out stays empty).
bool FindFiles(const QString& strPattern, std::vector<FindData>& out);

// Lists every entry of a folder ("." and ".." left out) in the order the file system returns
// them, taking each entry's type from the listing (d_type). Only symbolic links and entries
// whose type the file system does not report are stat'ed, links followed as FindFiles follows
// them. pStamp, when given, receives the stamp of the folder as it was opened, before its
// entries were read. False when the folder cannot be opened (out stays empty).
bool ListFolder(const QString& strFolder, std::vector<FolderEntry>& out,
                FolderStamp* pStamp = nullptr);

// The entry pszName of the open folder nDirFd as ListFolder gives it, when the listing reported
// the type nDirentType (a d_type value, DT_UNKNOWN where the file system reports none). False
// when the entry vanished.
bool ReadFolderEntry(int nDirFd, const char* pszName, unsigned char nDirentType,
                     FolderEntry& entry);

// The stamp of a folder (links followed). False when the path cannot be read or is no folder.
bool GetFolderStamp(const QString& strFolder, FolderStamp& stamp);

// An open folder, so that the status of several of its entries is read without looking up the
// folder's path again for each. Closed with the object.
class COpenFolder
{
public:
    explicit COpenFolder(const QString& strFolder);
    ~COpenFolder();
    COpenFolder(const COpenFolder&) = delete;
    COpenFolder& operator=(const COpenFolder&) = delete;

    bool IsOpen() const { return m_nFd >= 0; }
    // GetFindData of the entry strName (links followed). False when it cannot be read or the
    // folder is not open.
    bool GetFindData(const QString& strName, FindData& fd) const;

private:
    int m_nFd = -1;
};

// The folder's path joined with a name: no separator added when the folder already ends in one.
QString JoinPath(const QString& strFolder, const QString& strName);

// Windows wildcard match of one name, case-insensitive as on Windows.
bool MatchWildcard(const QString& strPattern, const QString& strName);

} // namespace os
