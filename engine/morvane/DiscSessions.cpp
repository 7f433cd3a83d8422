#include "DiscSessions.h"

#include "DiscImage.h"
#include "DiscName.h"
#include "brenix/CDriveSession.h"
#include "brenix/private/LibBurnia.h"

#include <QByteArray>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>

namespace morvane
{

using namespace brenix;

namespace
{

struct SessionTree
{
    int nSession = 0;
    std::vector<DiscSessionFile> files;
    std::vector<DiscSessionFolder> folders;
    std::vector<DiscSessionLink> links;
};

void CollectTree(IsoImage* pImage, int nSession, SessionTree& tree)
{
    struct Pending
    {
        IsoDir* pDir;
        QString strPath; // "" for the root, else "/a/b"
    };
    std::vector<Pending> pending{Pending{iso_image_get_root(pImage), QString()}};
    while (!pending.empty())
    {
        const Pending current = std::move(pending.back());
        pending.pop_back();
        IsoDirIter* pIter = nullptr;
        if (iso_dir_get_children(current.pDir, &pIter) < 0)
            continue;
        IsoNode* pNode = nullptr;
        while (iso_dir_iter_next(pIter, &pNode) == 1)
        {
            const QString strName = DiscNameText(iso_node_get_name(pNode));
            if (strName.isEmpty())
                continue;
            const QString strPath = current.strPath + QLatin1Char('/') + strName;
            const IsoNodeType type = iso_node_get_type(pNode);
            if (type == LIBISO_DIR)
            {
                tree.folders.push_back(DiscSessionFolder{
                    strPath, nSession, iso_node_get_mtime(pNode), iso_node_get_atime(pNode)});
                pending.push_back(Pending{reinterpret_cast<IsoDir*>(pNode), strPath});
            }
            else if (type == LIBISO_FILE)
            {
                IsoFile* pFile = reinterpret_cast<IsoFile*>(pNode);
                DiscSessionFile file;
                file.strPath = strPath;
                file.nListedIn = nSession;
                file.nSize = static_cast<ULONGLONG>(std::max<off_t>(iso_file_get_size(pFile), 0));
                file.tModified = iso_node_get_mtime(pNode);
                file.tAccessed = iso_node_get_atime(pNode);
                int nSections = 0;
                iso_file_section* pSections = nullptr;
                if (iso_file_get_old_image_sections(pFile, &nSections, &pSections, 0) == 1)
                {
                    for (int i = 0; i < nSections; ++i)
                        file.extents.push_back(DiscExtent{pSections[i].block, pSections[i].size});
                }
                std::free(pSections);
                char digest[16] = {};
                if (iso_file_get_md5(pImage, pFile, digest, 0) == 1)
                    file.strKey = QString::fromLatin1(QByteArray(digest, 16).toHex());
                tree.files.push_back(std::move(file));
            }
            else if (type == LIBISO_SYMLINK)
            {
                tree.links.push_back(DiscSessionLink{
                    strPath, nSession,
                    QByteArray(iso_symlink_get_dest(reinterpret_cast<IsoSymlink*>(pNode))),
                    iso_node_get_mtime(pNode), iso_node_get_atime(pNode)});
            }
        }
        iso_dir_iter_free(pIter);
    }
}

// The 1-based session whose blocks hold nBlock; blocks before the first session (the superblock
// copy of overwritable media) count to the first.
int SessionOfBlock(const std::vector<SESSION_INFO>& sessions, DWORD nBlock)
{
    int nSession = 1;
    for (size_t i = 0; i < sessions.size(); ++i)
    {
        if (nBlock >= sessions[i].dwStart)
            nSession = static_cast<int>(i + 1);
    }
    return nSession;
}

constexpr DWORD kBlock = 2048;
// Session starts as libisoburn aligns them on overwritable media; other programs use 16.
constexpr DWORD kSessionAlign = 32;
constexpr DWORD kHeadStep = 16;

// A session as the medium shows it: listed in the table of contents, or found by its head.
struct FoundSession
{
    DWORD nStart = 0;
    DWORD nEnd = 0; // first block after it
    bool bListed = false;
    bool bLost = false;
    DiscLostSession::Why nWhy = DiscLostSession::Why::NoHead;
};

// The head of a session at nStart (its volume descriptor at nStart + 16); *pEnd receives the
// block after the last one it claims.
bool ReadHead(burn::burn_drive* pDrive, DWORD nStart, DWORD* pEnd)
{
    int nBlocks = 0;
    if (isoburn_read_iso_head(pDrive, static_cast<int>(nStart), &nBlocks, nullptr, 0) <= 0 ||
        nBlocks <= 0)
        return false;
    *pEnd = static_cast<DWORD>(
        std::min<ULONGLONG>(ULONGLONG(nStart) + static_cast<ULONGLONG>(nBlocks), 0xFFFFFFFFULL));
    return true;
}

// The primary volume descriptor of the head at nStart (block nStart + 16) into block.
bool ReadDescriptor(burn::burn_drive* pDrive, DWORD nStart, std::vector<char>& block)
{
    block.resize(kBlock);
    off_t nGot = 0;
    return burn_read_data(pDrive, static_cast<off_t>(nStart + 16) * kBlock, block.data(), kBlock,
                          &nGot, 2 | 4) > 0 &&
           nGot == kBlock && std::memcmp(block.data(), "\1CD001", 6) == 0;
}

ULONGLONG LittleEndian32(const std::vector<char>& block, size_t nAt)
{
    ULONGLONG n = 0;
    for (size_t i = 0; i < 4; ++i)
        n |= static_cast<ULONGLONG>(static_cast<unsigned char>(block[nAt + i])) << (8 * i);
    return n;
}

// The block of the root directory a primary volume descriptor names.
ULONGLONG RootBlock(const std::vector<char>& descriptor)
{
    return LittleEndian32(descriptor, 158);
}

// Where the head at block 0 (its descriptor copy) is the superblock copy of a later session's
// head, that session's start. The copy is the newest head as written, its volume space size
// (bytes 80 to 87) counting from block 0 instead of from the session's start; the session's tree
// follows its descriptors, so its head lies a few blocks before the root directory.
bool FindCopiedHead(burn::burn_drive* pDrive, const std::vector<char>& copy, DWORD nClaimedEnd,
                    DWORD* pStart)
{
    constexpr size_t kSizeAt = 80, kSizeEnd = 88;
    constexpr DWORD kDescriptorRoom = 64; // volume descriptors and tags before the tree
    const ULONGLONG nRoot = RootBlock(copy);
    if (nRoot < kSessionAlign + 17 || nRoot > nClaimedEnd)
        return false;
    const DWORD nLast = static_cast<DWORD>(nRoot - 17) / kHeadStep * kHeadStep;
    std::vector<char> head;
    for (DWORD nAt = nLast; nAt >= kSessionAlign && nAt + kDescriptorRoom >= nLast;
         nAt -= kHeadStep)
    {
        if (ReadDescriptor(pDrive, nAt, head) &&
            std::memcmp(head.data(), copy.data(), kSizeAt) == 0 &&
            std::memcmp(head.data() + kSizeEnd, copy.data() + kSizeEnd, kBlock - kSizeEnd) == 0 &&
            LittleEndian32(head, kSizeAt) + nAt == nClaimedEnd)
        {
            *pStart = nAt;
            return true;
        }
    }
    return false;
}

// Searches blocks nFrom to nTo (the readable part of where the sessions should lie, up to
// nClaimedEnd) for session heads, one block every kHeadStep, and appends the sessions found.
int FindHeads(burn::burn_drive* pDrive, DWORD nFrom, DWORD nTo, DWORD nClaimedEnd,
              const std::atomic_bool* pCancel, std::vector<FoundSession>& found)
{
    std::vector<char> block(kBlock);
    for (DWORD nAt = (nFrom + kHeadStep - 1) / kHeadStep * kHeadStep; nAt + 17 <= nTo;)
    {
        if (pCancel && pCancel->load())
            return BX_ABORTED;
        DWORD nEnd = 0;
        // A primary volume descriptor ("\1CD001") is looked at closer, by libisoburn.
        if (ReadDescriptor(pDrive, nAt, block) && ReadHead(pDrive, nAt, &nEnd) && nEnd > nAt + 16 &&
            nEnd <= nClaimedEnd)
        {
            found.push_back(FoundSession{nAt, nEnd, false, false, DiscLostSession::Why::NoHead});
            nAt = (nEnd + kHeadStep - 1) / kHeadStep * kHeadStep;
            continue;
        }
        nAt += kHeadStep;
    }
    return BX_OK;
}

} // namespace

int ReadDiscSessions(CDriveSession& session, DiscSessionsContent* pContent,
                     const std::atomic_bool* pCancel)
{
    *pContent = DiscSessionsContent();
    if (session.Result() != BX_OK)
        return session.Result();
    const CDriveDevice::Medium& medium = session.Medium();
    if (medium.byStatus == BX_DISC_STATUS_BLANK)
        return BX_OK;
    burn::burn_drive* pDrive = session.Drive();
    const ULONGLONG nReadable = session.ReadableBytes();
    const DWORD nReadableBlocks =
        static_cast<DWORD>(std::min<ULONGLONG>(nReadable / kBlock, 0xFFFFFFFFULL));
    const auto lock = CDriveSession::LockLibrary();

    // Where the drive reads its tree from by default (on overwritable media and image files
    // the superblock copy at block 0, which points at the newest session); put back at the end
    // so that the next reading of the disc sees the newest session again.
    int nDefaultStart = 0;
    const bool bDefault = isoburn_disc_get_msc1(pDrive, &nDefaultStart) > 0;
    std::vector<SESSION_INFO> listed = medium.sessions;
    if (listed.empty() && bDefault)
        listed.push_back(SESSION_INFO{1, static_cast<DWORD>(nDefaultStart), 0});

    std::vector<FoundSession> found;
    for (const SESSION_INFO& info : listed)
    {
        FoundSession one{info.dwStart, info.dwStart + info.dwBlocks, true, false,
                         DiscLostSession::Why::NoHead};
        DWORD nHeadEnd = 0;
        if (ReadHead(pDrive, info.dwStart, &nHeadEnd))
            one.nEnd = std::max(one.nEnd, nHeadEnd);
        else
            one.bLost = true;
        found.push_back(one);
    }
    // On overwritable media and image files the superblock copy at block 0 is the newest
    // session's head: the sessions should reach as far as it says. Where they stop short, the
    // chain of heads broke (or the medium ends early): the rest is searched for heads.
    DWORD nEnd = found.empty() ? 0 : found.back().nEnd;
    DWORD nClaimedEnd = 0;
    std::vector<char> copy;
    if (!ReadHead(pDrive, 0, &nClaimedEnd) || !ReadDescriptor(pDrive, 0, copy))
    {
        nClaimedEnd = 0;
        copy.clear();
    }
    // Where the chain of heads breaks at its first link, libisoburn's table of contents shows
    // the whole alleged image as one session at block 0. When that head is the copy of a later
    // one, the sessions before it are searched by their heads, and the first is lost.
    DWORD nCopied = 0;
    if (found.size() == 1 && found[0].nStart == 0 && !found[0].bLost && !copy.empty() &&
        FindCopiedHead(pDrive, copy, nClaimedEnd, &nCopied))
    {
        std::vector<FoundSession> heads;
        if (FindHeads(pDrive, kSessionAlign, nCopied, nCopied, pCancel, heads) == BX_ABORTED)
            return BX_ABORTED;
        heads.push_back(
            FoundSession{nCopied, nClaimedEnd, false, false, DiscLostSession::Why::NoHead});
        if (heads.front().nStart > kSessionAlign)
            heads.insert(heads.begin(), FoundSession{kSessionAlign, heads.front().nStart, false,
                                                     true, DiscLostSession::Why::NoHead});
        found = std::move(heads);
        nEnd = nClaimedEnd;
    }
    if (nClaimedEnd > nEnd)
    {
        const int nSearched = FindHeads(pDrive, nEnd, std::min(nClaimedEnd, nReadableBlocks),
                                        nClaimedEnd, pCancel, found);
        if (nSearched == BX_ABORTED)
            return BX_ABORTED;
        nEnd = found.empty() ? 0 : found.back().nEnd;
        if (nClaimedEnd > nEnd)
            found.push_back(FoundSession{nEnd, nClaimedEnd, false, true,
                                         nClaimedEnd > nReadableBlocks
                                             ? DiscLostSession::Why::PastEnd
                                             : DiscLostSession::Why::NoHead});
    }
    // Before a session found by its head more than the alignment of session starts: one lies
    // there, unseen. (Sessions of the table of contents may lie far apart, as on a CD.)
    for (size_t i = 1; i < found.size(); ++i)
    {
        const DWORD nGap = found[i - 1].nEnd;
        if (!found[i].bListed && !found[i - 1].bLost &&
            found[i].nStart > (nGap + kSessionAlign - 1) / kSessionAlign * kSessionAlign)
            found.insert(
                found.begin() + static_cast<long>(i),
                FoundSession{nGap, found[i].nStart, false, true, DiscLostSession::Why::NoHead});
    }

    std::vector<SessionTree> trees;
    for (size_t i = 0; i < found.size(); ++i)
    {
        FoundSession& one = found[i];
        const int nNumber = static_cast<int>(i + 1);
        // The newest session's own head is broken, yet its copy at block 0 still leads to its
        // tree, as every other reader of the disc goes: its files are read through the copy,
        // and the disc counts as damaged.
        const bool bThroughCopy = one.bLost && one.nWhy == DiscLostSession::Why::NoHead &&
                                  i + 1 == found.size() && !copy.empty() &&
                                  one.nEnd == nClaimedEnd && RootBlock(copy) >= one.nStart &&
                                  RootBlock(copy) < one.nEnd;
        if (bThroughCopy)
            one.bLost = false;
        if (!one.bLost)
        {
            QByteArray start = QByteArray::number(bThroughCopy ? 0 : one.nStart);
            IsoImagePtr pImage;
            bool bDamaged = false;
            const int nLoaded = isoburn_set_msc1(pDrive, 3, start.data(), 0) <= 0
                                    ? BX_ERR_MEDIUM
                                    : LoadDiscImage(pDrive, nReadable, &pImage, &bDamaged, pCancel);
            if (nLoaded == BX_ABORTED)
                return BX_ABORTED;
            if (nLoaded == BX_OK)
            {
                pContent->bDamaged = pContent->bDamaged || bDamaged || bThroughCopy;
                SessionTree tree;
                tree.nSession = nNumber;
                CollectTree(pImage.get(), nNumber, tree);
                trees.push_back(std::move(tree));
            }
            else
            {
                CDriveSession::TakeLibraryMessages();
                one.bLost = true;
                one.nWhy = bDamaged       ? DiscLostSession::Why::Looped
                           : bThroughCopy ? DiscLostSession::Why::NoHead
                                          : DiscLostSession::Why::NoTree;
            }
        }
        if (one.bLost)
        {
            if (one.bListed)
                ++pContent->nUnreadable;
            pContent->lost.push_back(
                DiscLostSession{nNumber, one.nStart, one.nEnd - one.nStart, one.nWhy});
        }
        pContent->sessions.push_back(
            SESSION_INFO{static_cast<DWORD>(nNumber), one.nStart, one.nEnd - one.nStart});
    }
    if (bDefault)
    {
        QByteArray start = QByteArray::number(nDefaultStart);
        isoburn_set_msc1(pDrive, 3, start.data(), 0);
    }
    CDriveSession::TakeLibraryMessages();
    if (trees.empty())
        return BX_ERR_MEDIUM;

    // Newest tree first: its names win, and an older tree adds only data no newer tree lists.
    // Files are the same when their data are: same first block and size (files without data
    // by their path).
    using Key = std::tuple<DWORD, ULONGLONG, QString>;
    std::map<Key, size_t> known;
    std::map<QString, size_t> folders;
    std::map<QString, size_t> links;
    for (auto it = trees.rbegin(); it != trees.rend(); ++it)
    {
        std::map<Key, size_t> added; // one tree may list the same data under two names
        for (DiscSessionFile& file : it->files)
        {
            const bool bData = !file.extents.empty() && file.nSize > 0;
            const Key key{bData ? file.FirstBlock() : 0, file.nSize,
                          bData ? QString() : file.strPath};
            auto found = known.find(key);
            if (found != known.end())
            {
                DiscSessionFile& kept = pContent->files[found->second];
                if (kept.strKey.isEmpty())
                    kept.strKey = file.strKey;
                // Data that came with the file: the oldest session that lists a file without
                // data is where it was written.
                if (!bData)
                    kept.nSession = it->nSession;
                continue;
            }
            file.nSession =
                bData ? SessionOfBlock(pContent->sessions, file.FirstBlock()) : it->nSession;
            added[key] = pContent->files.size();
            pContent->files.push_back(std::move(file));
        }
        known.insert(added.begin(), added.end());
        for (DiscSessionFolder& folder : it->folders)
        {
            if (folders.try_emplace(folder.strPath, pContent->folders.size()).second)
                pContent->folders.push_back(std::move(folder));
        }
        for (DiscSessionLink& link : it->links)
        {
            if (links.try_emplace(link.strPath, pContent->links.size()).second)
                pContent->links.push_back(std::move(link));
        }
    }
    std::stable_sort(pContent->files.begin(), pContent->files.end(),
                     [](const DiscSessionFile& a, const DiscSessionFile& b)
                     { return a.FirstBlock() < b.FirstBlock(); });
    return BX_OK;
}

const DiscSessionFile* FindSessionFile(const DiscSessionsContent& content, const QString& strPath)
{
    const DiscSessionFile* pBest = nullptr;
    for (const DiscSessionFile& file : content.files)
    {
        if (file.strPath == strPath && (!pBest || file.nListedIn > pBest->nListedIn))
            pBest = &file;
    }
    return pBest;
}

} // namespace morvane
