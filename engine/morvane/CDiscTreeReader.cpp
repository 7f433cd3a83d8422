#include "CDiscTreeReader.h"

#include "DiscImage.h"
#include "DiscName.h"
#include "FileExtents.h"
#include "LumarchFolder.h"
#include "brenix/CDriveSession.h"
#include "brenix/private/LibBurnia.h"
#include "media/CFileNode.h"
#include "os/FileTime.h"
#include "os/FindData.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace morvane
{

namespace
{

FILETIME FromTime(time_t t)
{
    timespec ts{};
    ts.tv_sec = t;
    return os::FileTimeFromTimespec(ts);
}

// The length is passed because a raw digest may contain zero bytes. The 16 bytes become 32
// lower-case characters, the form CDiscKeyReader produces as well.
QString HexDigest(const char* pDigest)
{
    return QString::fromLatin1(QByteArray(pDigest, 16).toHex());
}

os::FindData MakeFindData(IsoNode* pNode, const QString& strName, bool bFolder)
{
    os::FindData fd;
    // Everything on a disc is read-only; dot names are hidden as on the local side.
    fd.dwFileAttributes = FILE_ATTRIBUTE_READONLY | (bFolder ? FILE_ATTRIBUTE_DIRECTORY : 0) |
                          (strName.startsWith(QLatin1Char('.')) ? FILE_ATTRIBUTE_HIDDEN : 0);
    fd.ftCreationTime = FromTime(iso_node_get_ctime(pNode));
    fd.ftLastAccessTime = FromTime(iso_node_get_atime(pNode));
    fd.ftLastWriteTime = FromTime(iso_node_get_mtime(pNode));
    fd.cFileName = strName;
    return fd;
}

QString ReadLabel(burn::burn_drive* pDrive, IsoImage* pImage, int nSessionStart)
{
    IsoNode* pRoot = reinterpret_cast<IsoNode*>(iso_image_get_root(pImage));
    size_t nLength = 0;
    char* pValue = nullptr;
    // libisofs allocates the value and leaves it to the caller to free, on both ways out. It is
    // taken by its length, not up to a terminating zero.
    if (iso_node_lookup_attr(pRoot, const_cast<char*>(kLabelAttribute), &nLength, &pValue, 0) ==
            1 &&
        pValue)
    {
        QString strLabel = QString::fromUtf8(pValue, static_cast<qsizetype>(nLength));
        std::free(pValue);
        return strLabel;
    }
    std::free(pValue);
    // Written by something else: the primary volume descriptor's name.
    int nBlocks = 0;
    // A volume name has at most 32 characters; the extra byte keeps it terminated. Names are
    // padded with spaces on the disc, hence the trimming below.
    char szVolume[33] = {};
    if (nSessionStart >= 0 &&
        isoburn_read_iso_head(pDrive, nSessionStart, &nBlocks, szVolume, 1) > 0)
        return QString::fromUtf8(szVolume, static_cast<qsizetype>(strnlen(szVolume, 32))).trimmed();
    return QString();
}

// Takes ownership of pNode and appends it to pParent's children.
CFileNode* Adopt(std::unique_ptr<CFileNode> pNode, CFileNode* pParent)
{
    // Released only once the list holds the pointer, so an exception before that still frees the
    // node.
    pParent->GetFolder(true)->m_children.AddTail(pNode.get());
    return pNode.release();
}

} // namespace

int CDiscTreeReader::Read(brenix::CDriveSession& session, CFileNode* pRoot, DiscTreeFacts* pFacts)
{
    if (!pRoot || !pRoot->IsDirectory() || !pRoot->GetFolder(true))
        return brenix::BX_ERR_INVALID_ARGUMENT;
    DiscTreeFacts facts;
    if (session.Result() != brenix::BX_OK)
        return session.Result();
    // Another program's data holds no tree this reader knows.
    if (session.Medium().bForeign)
        return brenix::BX_ERR_MEDIUM;
    if (session.Medium().byStatus == brenix::BX_DISC_STATUS_BLANK)
    {
        if (pFacts)
            *pFacts = facts;
        return brenix::BX_OK;
    }
    burn::burn_drive* pDrive = session.Drive();
    const auto lock = brenix::CDriveSession::LockLibrary();

    IsoImagePtr pImage;
    if (LoadDiscImage(pDrive, session.ReadableBytes(), &pImage, &facts.bDamaged) != brenix::BX_OK)
    {
        brenix::CDriveSession::TakeLibraryMessages();
        // A tree that leads back into itself is there, but damaged beyond loading.
        return facts.bDamaged ? brenix::BX_ERR_DISC_DAMAGED : brenix::BX_ERR_MEDIUM;
    }
    // The newest session's first block: from the table of contents (on overwritable media and
    // image files msc1 is 0, the superblock copy that points at the newest session).
    int nSessionStart = -1;
    if (!session.Medium().sessions.empty())
        nSessionStart = static_cast<int>(session.Medium().sessions.back().dwStart);
    else if (isoburn_disc_get_msc1(pDrive, &nSessionStart) <= 0)
        nSessionStart = -1;
    facts.nSessionStart = nSessionStart;
    facts.strLabel = ReadLabel(pDrive, pImage.get(), nSessionStart);

    const QString strDrivePrefix = session.DriveName() + QStringLiteral(":/");
    struct Pending
    {
        IsoDir* pDir;
        CFileNode* pFolder;
        QString strPath; // in-disc path of the folder, ending in '/' (empty for the root)
    };
    std::vector<Pending> pending{Pending{iso_image_get_root(pImage.get()), pRoot, QString()}};
    while (!pending.empty())
    {
        const Pending current = std::move(pending.back());
        pending.pop_back();
        IsoDirIter* pIter = nullptr;
        if (iso_dir_get_children(current.pDir, &pIter) < 0)
            return brenix::BX_ERR_MEDIUM;
        IsoNode* pNode = nullptr;
        while (iso_dir_iter_next(pIter, &pNode) == 1)
        {
            const QString strName = DiscNameText(iso_node_get_name(pNode));
            // Lumarch's own data is no entry of the disc's.
            if (strName.isEmpty() ||
                (current.strPath.isEmpty() && strName == QLatin1String(kLumarchFolderName)))
                continue;
            const QString strPath = current.strPath + strName;
            const IsoNodeType type = iso_node_get_type(pNode);
            if (type == LIBISO_DIR)
            {
                const os::FindData fd = MakeFindData(pNode, strName, true);
                CFileNode* pFolder =
                    Adopt(std::make_unique<CFileNode>(0, fd, 0, strDrivePrefix + strPath,
                                                      current.pFolder, 2, true),
                          current.pFolder);
                pending.push_back(
                    Pending{reinterpret_cast<IsoDir*>(pNode), pFolder, strPath + QLatin1Char('/')});
                ++facts.nFolders;
            }
            else if (type == LIBISO_FILE)
            {
                IsoFile* pFile = reinterpret_cast<IsoFile*>(pNode);
                os::FindData fd = MakeFindData(pNode, strName, false);
                const auto nSize =
                    static_cast<ULONGLONG>(std::max<off_t>(iso_file_get_size(pFile), 0));
                fd.nFileSizeHigh = static_cast<DWORD>(nSize >> 32);
                fd.nFileSizeLow = static_cast<DWORD>(nSize & 0xFFFFFFFFu);
                std::vector<DiscExtent> extents;
                int nSections = 0;
                iso_file_section* pSections = nullptr;
                if (iso_file_get_old_image_sections(pFile, &nSections, &pSections, 0) == 1)
                {
                    for (int i = 0; i < nSections; ++i)
                        extents.push_back(DiscExtent{pSections[i].block, pSections[i].size});
                }
                std::free(pSections);
                const INT nLocation =
                    extents.empty() ? 0 : static_cast<INT>(extents.front().nBlock);
                CFileNode* pEntry =
                    Adopt(std::make_unique<CFileNode>(0, fd, nLocation, strDrivePrefix + strPath,
                                                      current.pFolder, 2, true),
                          current.pFolder);
                SetFileExtents(*pEntry, extents, nSessionStart);
                char digest[16] = {};
                if (iso_file_get_md5(pImage.get(), pFile, digest, 0) == 1)
                    pEntry->m_strOriginKey = HexDigest(digest);
                else
                    ++facts.nFilesWithoutKey;
                ++facts.nFiles;
            }
            // Links, devices and boot images are no photos: left out.
        }
        iso_dir_iter_free(pIter);
    }
    brenix::CDriveSession::TakeLibraryMessages();
    if (pFacts)
        *pFacts = facts;
    return brenix::BX_OK;
}

} // namespace morvane
