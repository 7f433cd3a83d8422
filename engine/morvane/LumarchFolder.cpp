#include "LumarchFolder.h"

#include "RecoveryFormat.h"
#include "brenix/BrenixTypes.h"
#include "brenix/private/LibBurnia.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace morvane
{

namespace
{

constexpr mode_t kFileMode = 0444;
constexpr mode_t kFolderMode = 0555;

void SetOwnTimes(IsoNode* pNode)
{
    const time_t now = std::time(nullptr);
    iso_node_set_mtime(pNode, now);
    iso_node_set_atime(pNode, now);
    iso_node_set_ctime(pNode, now);
    iso_node_set_uid(pNode, 0);
    iso_node_set_gid(pNode, 0);
}

} // namespace

QByteArray RecoveryFileName(int nSession)
{
    return QStringLiteral("recovery-%1.bin").arg(nSession, 3, 10, QLatin1Char('0')).toLatin1();
}

QString RecoveryFilePath(int nSession)
{
    return QStringLiteral("/%1/%2").arg(QLatin1String(kLumarchFolderName),
                                        QString::fromLatin1(RecoveryFileName(nSession)));
}

int CLumarchFolder::Open(bool bCreate)
{
    IsoDir* pRoot = iso_image_get_root(m_pImage);
    IsoNode* pNode = nullptr;
    if (iso_dir_get_node(pRoot, kLumarchFolderName, &pNode) == 1)
    {
        if (iso_node_get_type(pNode) != LIBISO_DIR)
            return brenix::BX_ERR_NAME;
        m_pDir = reinterpret_cast<IsoDir*>(pNode);
    }
    else if (!bCreate)
    {
        return brenix::BX_OK;
    }
    else
    {
        IsoDir* pDir = nullptr;
        if (iso_image_add_new_dir(m_pImage, pRoot, kLumarchFolderName, &pDir) < 0 || !pDir)
            return brenix::BX_ERR_LIBRARY;
        pNode = reinterpret_cast<IsoNode*>(pDir);
        iso_node_set_permissions(pNode, kFolderMode);
        SetOwnTimes(pNode);
        m_pDir = pDir;
    }
    iso_node_set_hidden(pNode, LIBISO_HIDE_ON_JOLIET);
    return brenix::BX_OK;
}

int CLumarchFolder::AddFile(const QByteArray& name, IsoStream* pStream, int nSortWeight)
{
    if (!m_pDir || !pStream)
    {
        if (pStream)
            iso_stream_unref(pStream);
        return brenix::BX_ERR_SEQUENCE;
    }
    IsoNode* pOld = nullptr;
    if (iso_dir_get_node(m_pDir, name.constData(), &pOld) == 1)
        iso_node_remove(pOld);
    IsoFile* pFile = nullptr;
    if (iso_image_add_new_file(m_pImage, m_pDir, name.constData(), pStream, &pFile) < 0 || !pFile)
    {
        iso_stream_unref(pStream);
        return brenix::BX_ERR_LIBRARY;
    }
    IsoNode* pNode = reinterpret_cast<IsoNode*>(pFile);
    iso_node_set_permissions(pNode, kFileMode);
    SetOwnTimes(pNode);
    iso_node_set_sort_weight(pNode, nSortWeight);
    return brenix::BX_OK;
}

DWORD RecoverySectors(ULONGLONG nDataSectors, int nPercent)
{
    if (nPercent <= 0 || nDataSectors == 0)
        return 0;
    // The folder's own directory block in the tree, and one in reserve as its records grow.
    constexpr DWORD kFolderSectors = 2;
    const auto nCount = static_cast<DWORD>(std::min<ULONGLONG>(nDataSectors, 0xFFFFFFFFu));
    return static_cast<DWORD>(recovery::RecoveryFileBytes(nCount, nPercent) /
                              recovery::kSectorBytes) +
           kFolderSectors;
}

IsoStream* MakeBytesStream(const QByteArray& bytes)
{
    // The memory stream frees its buffer with free().
    auto* pBuffer =
        static_cast<unsigned char*>(std::malloc(std::max<size_t>(size_t(bytes.size()), 1)));
    if (!pBuffer)
        return nullptr;
    std::memcpy(pBuffer, bytes.constData(), static_cast<size_t>(bytes.size()));
    IsoStream* pStream = nullptr;
    if (iso_memory_stream_new(pBuffer, static_cast<size_t>(bytes.size()), &pStream) < 0)
    {
        std::free(pBuffer);
        return nullptr;
    }
    return pStream;
}

int CLumarchFolder::AddFile(const QByteArray& name, const QByteArray& bytes)
{
    IsoStream* pStream = MakeBytesStream(bytes);
    return pStream ? AddFile(name, pStream) : brenix::BX_ERR_LIBRARY;
}

} // namespace morvane
