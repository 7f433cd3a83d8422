#pragma once
// Every session of a disc at once. Each session's tree is loaded and the files are taken together
// by their data: a file carried unchanged into later sessions counts once, and a file that a
// later session replaced or removed is still found, since its data are still on the disc.

#include "FileExtents.h"
#include "brenix/BrenixTypes.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <ctime>
#include <vector>

namespace brenix
{
class CDriveSession;
}

namespace morvane
{

struct DiscSessionFile
{
    QString strPath;   // "/2024/03/a.jpg", as the newest tree that lists the file names it
    int nSession = 0;  // 1-based: the session whose blocks hold the file's first block
    int nListedIn = 0; // the newest session whose tree lists the file
    ULONGLONG nSize = 0;
    std::vector<DiscExtent> extents;
    QString strKey; // the recorded MD5 (32 lower-case hex digits); empty when no tree has one
    time_t tModified = 0;
    time_t tAccessed = 0;

    // The first block of its data; files without data sort by their session's start.
    DWORD FirstBlock() const { return extents.empty() ? 0 : extents.front().nBlock; }
};

struct DiscSessionFolder
{
    QString strPath; // "/2024/03"
    int nListedIn = 0;
    time_t tModified = 0;
    time_t tAccessed = 0;
};

// A symbolic link of the Rock Ridge tree, with its target as recorded (never resolved).
struct DiscSessionLink
{
    QString strPath;
    int nListedIn = 0;
    QByteArray target;
    time_t tModified = 0;
    time_t tAccessed = 0;
};

// A session the disc should hold but whose files cannot be listed.
struct DiscLostSession
{
    enum class Why
    {
        NoHead, // its volume descriptor cannot be read
        NoTree, // its tree cannot be loaded
        Looped, // its tree leads back into itself (see CheckIsoTree)
        PastEnd // the medium ends before it
    };
    int nSession = 0; // 1-based, counting the sessions before it
    DWORD nFirstBlock = 0;
    DWORD nBlocks = 0; // the blocks it should fill (where more than one session may lie)
    Why nWhy = Why::NoHead;
};

struct DiscSessionsContent
{
    std::vector<brenix::SESSION_INFO> sessions; // every session, lost ones too, in block order
    std::vector<DiscSessionFile> files;         // in the order of their first blocks
    std::vector<DiscSessionFolder> folders;
    std::vector<DiscSessionLink> links; // each path as the newest tree that lists it has it
    std::vector<DiscLostSession> lost;
    bool bDamaged = false; // a tree fails its own checks (see LoadDiscImage), or a head is broken
    int nUnreadable = 0;   // sessions whose tree could not be loaded at all
};

// Reads the trees of every session of the disc in session (a Read session, so the medium is
// known); takes the library lock itself. How far the sessions reach comes from the table of
// contents or, on overwritable media and image files, the superblock copy at block 0: where the
// chain of session heads breaks, the rest is searched for further heads, and what cannot be read
// is listed as lost; a newest session whose own head is broken is read through that copy, the
// disc then counting as damaged. A blank disc gives no sessions and BX_OK. BX_ERR_MEDIUM when no
// session's tree can be read, BX_ABORTED when pCancel (may be null) is set. Reads nothing but the
// trees; the drive reads the newest session again by default afterwards.
int ReadDiscSessions(brenix::CDriveSession& session, DiscSessionsContent* pContent,
                     const std::atomic_bool* pCancel = nullptr);

// The file of content whose path is strPath (case-sensitive, "/a/b.jpg") as the newest tree that
// lists it has it; null when none.
const DiscSessionFile* FindSessionFile(const DiscSessionsContent& content, const QString& strPath);

} // namespace morvane
