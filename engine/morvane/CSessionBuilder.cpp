#include "CSessionBuilder.h"

#include "PacedStream.h"
#include "RecoveryStream.h"

#include "brenix/BrenixTypes.h"
#include "brenix/private/LibBurnia.h"
#include "media/CFileNode.h"
#include "media/CompilationTree.h"
#include "os/FileTime.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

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

// libisofs keeps a folder's nodes in a list sorted by name and finds a name, or the place for a
// new one, by walking it from the smallest. Its lookups are kept on our side, in a map of the
// folder's names built once, and the folder is filled from its largest name down, so that every
// node goes in at the head of the list and no add walks its siblings.
struct CSessionBuilder::NewFile
{
    QByteArray name;
    QString strSource; // as the entry gives it, for the failure
    QByteArray path;   // absolute, in the local encoding
    struct stat st;
    CFileNode* pFile;
};

struct CSessionBuilder::Folder
{
    struct Name
    {
        IsoNode* pNode = nullptr; // null: a new file of this folder, not added yet
    };

    explicit Folder(IsoDir* pIsoDir) : pDir(pIsoDir)
    {
        IsoDirIter* pIter = nullptr;
        if (iso_dir_get_children_count(pDir) <= 0 || iso_dir_get_children(pDir, &pIter) < 0)
            return;
        IsoNode* pNode = nullptr;
        while (iso_dir_iter_next(pIter, &pNode) == 1)
            names.emplace(QByteArray(iso_node_get_name(pNode)), Name{pNode});
        iso_dir_iter_free(pIter);
    }

    IsoDir* pDir;
    std::unordered_map<QByteArray, Name> names;
    std::vector<NewFile> files;
};

int CSessionBuilder::AddChildren(IsoDir* pDir, CFileNode* pFolder, int nDepth)
{
    if (nDepth > kMaxDepth)
        return brenix::BX_ERR_NAME;
    FolderContents* pContents = pFolder->GetFolder(false);
    if (!pContents)
        return brenix::BX_OK;
    // Every entry is checked in list order, and folders filled as they come; the new files of
    // this folder go in at the end, all together.
    Folder folder(pDir);
    // The steps call into libisofs under the library lock: not under the folder's list lock.
    for (CFileNode* pChild : pContents->m_children.Snapshot())
    {
        int nResult = brenix::BX_OK;
        if (pChild->IsDirectory())
        {
            if (pChild->IsOnDisc() && !HasNewEntries(pChild))
                continue;
            IsoDir* pSub = nullptr;
            nResult = EnsureFolder(folder, pChild, &pSub);
            if (nResult == brenix::BX_OK)
                nResult = AddChildren(pSub, pChild, nDepth + 1);
        }
        else if (!pChild->IsOnDisc())
        {
            nResult = CheckFile(folder, pChild);
        }
        if (nResult != brenix::BX_OK)
            return nResult;
    }
    return AddFiles(folder);
}

int CSessionBuilder::EnsureFolder(Folder& folder, CFileNode* pFolder, IsoDir** ppDir)
{
    QByteArray name;
    if (!ToDiscName(pFolder->m_strName, &name))
    {
        m_strFailed = pFolder->m_strName;
        return brenix::BX_ERR_NAME;
    }
    if (const auto it = folder.names.find(name); it != folder.names.end())
    {
        // A file of the disc, or a new one of the compilation, has the name.
        if (!it->second.pNode || iso_node_get_type(it->second.pNode) != LIBISO_DIR)
        {
            m_strFailed = pFolder->m_strName;
            return brenix::BX_ERR_NAME;
        }
        *ppDir = reinterpret_cast<IsoDir*>(it->second.pNode);
        return brenix::BX_OK;
    }
    IsoDir* pDir = nullptr;
    const int nAdded = iso_image_add_new_dir(m_pImage, folder.pDir, name.constData(), &pDir);
    if (nAdded < 0 || !pDir)
    {
        m_strFailed = pFolder->m_strName;
        return MapIsoError(nAdded);
    }
    IsoNode* pNode = reinterpret_cast<IsoNode*>(pDir);
    iso_node_set_permissions(pNode, kFolderMode);
    SetTimes(pNode, *pFolder);
    folder.names.emplace(name, Folder::Name{pNode});
    *ppDir = pDir;
    return brenix::BX_OK;
}

int CSessionBuilder::CheckFile(Folder& folder, CFileNode* pFile)
{
    QByteArray name;
    if (!ToDiscName(pFile->m_strName, &name))
    {
        m_strFailed = pFile->m_strName;
        return brenix::BX_ERR_NAME;
    }
    const QString strSource = pFile->GetEffectivePath();
    m_strFailed = strSource;
    if (strSource.isEmpty())
        return brenix::BX_ERR_SOURCE;
    const QByteArray path = QFile::encodeName(QFileInfo(strSource).absoluteFilePath());
    struct stat st = {};
    if (!IsReadableFile(path, &st))
        return brenix::BX_ERR_SOURCE;
    const auto [it, bNew] = folder.names.try_emplace(name);
    // A folder of that name, or a second new file of it, cannot go beside it. A file of the
    // disc is replaced: the newest session shows the new file, the old one stays in its
    // session.
    if (!bNew && (!it->second.pNode || iso_node_get_type(it->second.pNode) == LIBISO_DIR))
    {
        m_strFailed = pFile->m_strName;
        return brenix::BX_ERR_NAME;
    }
    folder.files.push_back(NewFile{name, strSource, path, st, pFile});
    m_strFailed.clear();
    return brenix::BX_OK;
}

int CSessionBuilder::AddFiles(Folder& folder)
{
    if (folder.files.empty())
        return brenix::BX_OK;
    // The folder's nodes come out (each from the head of the list) and go back in with the new
    // files, all from the largest name down.
    std::vector<IsoNode*> old;
    IsoDirIter* pIter = nullptr;
    if (iso_dir_get_children_count(folder.pDir) > 0 &&
        iso_dir_get_children(folder.pDir, &pIter) >= 0)
    {
        IsoNode* pNode = nullptr;
        while (iso_dir_iter_next(pIter, &pNode) == 1)
        {
            if (iso_dir_iter_take(pIter) == 1)
                old.push_back(pNode);
        }
        iso_dir_iter_free(pIter);
    }
    auto byNameDown = [](const char* a, const char* b) { return std::strcmp(a, b) > 0; };
    std::sort(old.begin(), old.end(),
              [&](IsoNode* a, IsoNode* b)
              { return byNameDown(iso_node_get_name(a), iso_node_get_name(b)); });
    std::sort(folder.files.begin(), folder.files.end(),
              [&](const NewFile& a, const NewFile& b)
              { return byNameDown(a.name.constData(), b.name.constData()); });

    int nResult = brenix::BX_OK;
    auto putBack = [&](IsoNode* pNode)
    {
        if (iso_dir_add_node(folder.pDir, pNode, ISO_REPLACE_NEVER) < 0)
        {
            iso_node_unref(pNode);
            if (nResult == brenix::BX_OK)
                nResult = brenix::BX_ERR_LIBRARY;
        }
    };
    size_t nOld = 0;
    for (const NewFile& file : folder.files)
    {
        while (nOld < old.size() && byNameDown(iso_node_get_name(old[nOld]), file.name))
            putBack(old[nOld++]);
        IsoNode* pReplaced = nullptr;
        if (nOld < old.size() && file.name == iso_node_get_name(old[nOld]))
            pReplaced = old[nOld++];
        // After a failure the rest of the folder's old nodes still go back; no new file does.
        const int nAdded = nResult == brenix::BX_OK ? AddFile(folder.pDir, file) : nResult;
        if (pReplaced && nAdded != brenix::BX_OK)
            putBack(pReplaced);
        else if (pReplaced)
            iso_node_unref(pReplaced);
        if (nResult == brenix::BX_OK)
            nResult = nAdded;
    }
    while (nOld < old.size())
        putBack(old[nOld++]);
    return nResult;
}

int CSessionBuilder::AddFile(IsoDir* pDir, const NewFile& file)
{
    const char* pszName = file.name.constData();
    m_strFailed = file.strSource;
    IsoNode* pNode = nullptr;
    const int nAdded =
        iso_tree_add_new_node(m_pImage, pDir, pszName, file.path.constData(), &pNode);
    if (nAdded < 0 || !pNode)
        return MapIsoError(nAdded);
    if (iso_node_get_type(pNode) != LIBISO_FILE)
    {
        iso_node_remove(pNode);
        return brenix::BX_ERR_SOURCE;
    }
    // libisofs took the size from a stat of its own: a file that changed in between is not the
    // one we checked.
    const off_t nSize = iso_file_get_size(reinterpret_cast<IsoFile*>(pNode));
    if (nSize != file.st.st_size)
    {
        iso_node_remove(pNode);
        return brenix::BX_ERR_SOURCE;
    }
    if (m_pPace || m_pTap)
    {
        // The same contents, read at the medium's pace and/or tapped for the recovery data: the
        // file is made again over a stream of its own stream.
        IsoStream* pInput = iso_file_get_stream(reinterpret_cast<IsoFile*>(pNode));
        iso_stream_ref(pInput);
        iso_node_remove(pNode);
        IsoStream* pPaced = m_pPace ? MakePacedStream(pInput, m_pPace) : pInput;
        if (pPaced && m_pTap)
            pPaced = MakeTappedStream(pPaced, m_pTap);
        IsoFile* pPacedFile = nullptr;
        const int nPaced =
            pPaced ? iso_image_add_new_file(m_pImage, pDir, pszName, pPaced, &pPacedFile)
                   : ISO_OUT_OF_MEM;
        if (nPaced < 0 || !pPacedFile)
        {
            if (pPaced && nPaced < 0)
                iso_stream_unref(pPaced);
            return MapIsoError(nPaced);
        }
        pNode = reinterpret_cast<IsoNode*>(pPacedFile);
    }
    iso_node_set_permissions(pNode, kFileMode);
    SetTimes(pNode, *file.pFile);
    ++m_nFiles;
    m_nBytes += static_cast<ULONGLONG>(nSize);
    m_nLargest = std::max(m_nLargest, static_cast<ULONGLONG>(nSize));
    m_sources.Add(file.path, file.st);
    m_strFailed.clear();
    return brenix::BX_OK;
}

} // namespace morvane
