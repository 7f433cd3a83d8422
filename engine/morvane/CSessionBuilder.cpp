/*
 * Walks a compilation tree depth first and mirrors its new entries into a libisofs image.
 * AddNewEntries starts at both roots; AddChildren then gets or makes each folder through
 * EnsureFolder before descending, and hands new files to AddFile. The first error ends the whole
 * walk, and what was added before it stays in the image. The totals, the failed path and the
 * source snapshot build up in the object across the walk, so they are read after it.
 */
#include "CSessionBuilder.h"

#include "PacedStream.h"

#include "brenix/BrenixTypes.h"
#include "brenix/private/LibBurnia.h"
#include "media/CFileNode.h"
#include "media/CompilationTree.h"
#include "os/FileTime.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morvane
{

namespace
{

// Permissions on the disc: readable by everyone, as any pressed disc.
constexpr mode_t kFileMode = 0444;
// The execute bits let users enter the folders.
constexpr mode_t kFolderMode = 0555;
// Folders nest no deeper than a local path can.
constexpr int kMaxDepth = 2048;

// The Rock Ridge name of an entry: UTF-8, at most 255 bytes, no '/' and no NUL.
bool ToDiscName(const QString& strName, QByteArray* pName)
{
    if (strName.isEmpty() || strName == QLatin1String(".") || strName == QLatin1String("..") ||
        strName.contains(QLatin1Char('/')) || strName.contains(QChar(0)))
        return false;
    *pName = strName.toUtf8();
    // The limit counts encoded bytes, not characters: 128 two-byte letters make 256 bytes and are
    // refused.
    return pName->size() <= 255;
}

// A zero time in the entry counts as unset and leaves the node's own value alone. Owner and group
// become 0, so the local user's ids do not reach the disc.
void SetTimes(IsoNode* pNode, const CFileNode& entry)
{
    auto seconds = [](const FILETIME& ft) { return os::FileTimeToTimespec(ft).tv_sec; };
    if (os::FileTimeToQuad(entry.m_ftLastWrite) != 0)
        iso_node_set_mtime(pNode, seconds(entry.m_ftLastWrite));
    if (os::FileTimeToQuad(entry.m_ftLastAccess) != 0)
        iso_node_set_atime(pNode, seconds(entry.m_ftLastAccess));
    if (os::FileTimeToQuad(entry.m_ftCreation) != 0)
        iso_node_set_ctime(pNode, seconds(entry.m_ftCreation));
    iso_node_set_uid(pNode, 0);
    iso_node_set_gid(pNode, 0);
}

int MapIsoError(int nError)
{
    // libisofs defines its error codes as unsigned constants with the top bit set, so the negative
    // int is cast to match them. A call that reports success but yields no node also comes here
    // and ends in the default.
    switch (static_cast<unsigned int>(nError))
    {
    case ISO_RR_NAME_TOO_LONG:
    case ISO_RR_NAME_RESERVED:
    case ISO_NODE_NAME_NOT_UNIQUE:
    case ISO_WRONG_ARG_VALUE:
        return brenix::BX_ERR_NAME;
    case ISO_FILE_DOESNT_EXIST:
    case ISO_FILE_ACCESS_DENIED:
    case ISO_FILE_BAD_PATH:
    case ISO_FILE_IS_DIR:
        return brenix::BX_ERR_SOURCE;
    default:
        return brenix::BX_ERR_LIBRARY;
    }
}

// The source must be a regular file we can open now; O_NONBLOCK keeps a FIFO from stalling us.
bool IsReadableFile(const QByteArray& path, struct stat* pStat)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // S_ISREG looks at the mode only once fstat has filled it.
    const bool bRegular = ::fstat(fd, pStat) == 0 && S_ISREG(pStat->st_mode);
    ::close(fd);
    return bRegular;
}

} // namespace

int CSessionBuilder::AddNewEntries(CFileNode* pRoot)
{
    if (!pRoot || !pRoot->IsDirectory())
        return brenix::BX_ERR_INVALID_ARGUMENT;
    return AddChildren(iso_image_get_root(m_pImage), pRoot, 0);
}

int CSessionBuilder::AddChildren(IsoDir* pDir, CFileNode* pFolder, int nDepth)
{
    if (nDepth > kMaxDepth)
        return brenix::BX_ERR_NAME;
    FolderContents* pContents = pFolder->GetFolder(false);
    // No contents means nothing to add, not an error.
    if (!pContents)
        return brenix::BX_OK;
    POSITION pos = pContents->m_children.GetHeadPosition();
    while (pos)
    {
        // GetNext moves pos on, so the continue below cannot loop on the same child.
        CFileNode* pChild = pContents->m_children.GetNext(pos);
        int nResult = brenix::BX_OK;
        if (pChild->IsDirectory())
        {
            // An on-disc folder is entered only when something new lies below it. A new folder
            // goes on even when empty, since its entry must still be made.
            if (pChild->IsOnDisc() && !HasNewEntries(pChild))
                continue;
            IsoDir* pSub = nullptr;
            nResult = EnsureFolder(pDir, pChild, &pSub);
            if (nResult == brenix::BX_OK)
                nResult = AddChildren(pSub, pChild, nDepth + 1);
        }
        else if (!pChild->IsOnDisc())
        {
            nResult = AddFile(pDir, pChild);
        }
        if (nResult != brenix::BX_OK)
            return nResult;
    }
    return brenix::BX_OK;
}

int CSessionBuilder::EnsureFolder(IsoDir* pParent, CFileNode* pFolder, IsoDir** ppDir)
{
    QByteArray name;
    if (!ToDiscName(pFolder->m_strName, &name))
    {
        m_strFailed = pFolder->m_strName;
        return brenix::BX_ERR_NAME;
    }
    IsoNode* pExisting = nullptr;
    if (iso_image_dir_get_node(m_pImage, pParent, name.constData(), &pExisting, 1) == 1 &&
        pExisting)
    {
        // A folder already in the image is reused as it is, with its permissions and times
        // unchanged; a file of that name is a clash.
        if (iso_node_get_type(pExisting) != LIBISO_DIR)
        {
            m_strFailed = pFolder->m_strName;
            return brenix::BX_ERR_NAME;
        }
        *ppDir = reinterpret_cast<IsoDir*>(pExisting);
        return brenix::BX_OK;
    }
    IsoDir* pDir = nullptr;
    const int nAdded = iso_image_add_new_dir(m_pImage, pParent, name.constData(), &pDir);
    if (nAdded < 0 || !pDir)
    {
        m_strFailed = pFolder->m_strName;
        return MapIsoError(nAdded);
    }
    IsoNode* pNode = reinterpret_cast<IsoNode*>(pDir);
    iso_node_set_permissions(pNode, kFolderMode);
    SetTimes(pNode, *pFolder);
    *ppDir = pDir;
    return brenix::BX_OK;
}

int CSessionBuilder::AddFile(IsoDir* pDir, CFileNode* pFile)
{
    QByteArray name;
    if (!ToDiscName(pFile->m_strName, &name))
    {
        m_strFailed = pFile->m_strName;
        return brenix::BX_ERR_NAME;
    }
    const QString strSource = pFile->GetEffectivePath();
    // Set early so that the failures below report the source path; a name clash overrides it, and
    // success clears it at the end.
    m_strFailed = strSource;
    if (strSource.isEmpty())
        return brenix::BX_ERR_SOURCE;
    const QByteArray path = QFile::encodeName(QFileInfo(strSource).absoluteFilePath());
    struct stat st = {};
    if (!IsReadableFile(path, &st))
        return brenix::BX_ERR_SOURCE;

    IsoNode* pExisting = nullptr;
    // Looked up only after the source check, so an unreadable source does not cost the entry
    // already in the image.
    if (iso_image_dir_get_node(m_pImage, pDir, name.constData(), &pExisting, 1) == 1 && pExisting)
    {
        if (iso_node_get_type(pExisting) == LIBISO_DIR)
        {
            m_strFailed = pFile->m_strName;
            return brenix::BX_ERR_NAME;
        }
        // Replaced: the newest session shows the new file; the old one stays in its session.
        iso_node_remove(pExisting);
    }
    IsoNode* pNode = nullptr;
    const int nAdded =
        iso_tree_add_new_node(m_pImage, pDir, name.constData(), path.constData(), &pNode);
    if (nAdded < 0 || !pNode)
        return MapIsoError(nAdded);
    // libisofs judges the path by its own look at it, which may differ from the check above; only
    // a node with file data is kept.
    if (iso_node_get_type(pNode) != LIBISO_FILE)
    {
        iso_node_remove(pNode);
        return brenix::BX_ERR_SOURCE;
    }
    // libisofs took the size from a stat of its own: a file that changed in between is not the
    // one we checked.
    const off_t nSize = iso_file_get_size(reinterpret_cast<IsoFile*>(pNode));
    if (nSize != st.st_size)
    {
        iso_node_remove(pNode);
        return brenix::BX_ERR_SOURCE;
    }
    if (m_pPace)
    {
        // The same contents, read at the medium's pace: the file is made again over a paced
        // stream of its own stream.
        IsoStream* pInput = iso_file_get_stream(reinterpret_cast<IsoFile*>(pNode));
        // The node owns its stream, so our own reference must come before the removal, which would
        // otherwise free it. The removal in turn must come before the new file is added, as names
        // in a folder are unique.
        iso_stream_ref(pInput);
        iso_node_remove(pNode);
        IsoStream* pPaced = MakePacedStream(pInput, m_pPace);
        IsoFile* pPacedFile = nullptr;
        const int nPaced =
            pPaced ? iso_image_add_new_file(m_pImage, pDir, name.constData(), pPaced, &pPacedFile)
                   : ISO_OUT_OF_MEM;
        if (nPaced < 0 || !pPacedFile)
        {
            // The image takes over the stream only when the add succeeds; after a failed add it is
            // still ours to release. Without a stream, ISO_OUT_OF_MEM is the error and there is
            // nothing to release.
            if (pPaced && nPaced < 0)
                iso_stream_unref(pPaced);
            return MapIsoError(nPaced);
        }
        pNode = reinterpret_cast<IsoNode*>(pPacedFile);
    }
    // Done last because pacing may have swapped the node for a new one, which has none of these
    // settings yet.
    iso_node_set_permissions(pNode, kFileMode);
    SetTimes(pNode, *pFile);
    // Counted only once the file is in the image: files of 700 and 300 bytes give 2 files, 1000
    // bytes and a largest of 700.
    ++m_nFiles;
    m_nBytes += static_cast<ULONGLONG>(nSize);
    m_nLargest = std::max(m_nLargest, static_cast<ULONGLONG>(nSize));
    // Keeps the state from the check before the add, so a later comparison also covers the time
    // libisofs spent on the file.
    m_sources.Add(path, st);
    m_strFailed.clear();
    return brenix::BX_OK;
}

} // namespace morvane
