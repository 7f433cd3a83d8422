#pragma once
// A compilation made straight from local folders, as the window builds it, for the benchmarks
// that burn without the window.

#include "media/CFileNode.h"
#include "os/FindData.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <memory>

// Adds strPath below pParent, a folder with all it holds; the node, or nullptr when strPath
// cannot be read.
inline CFileNode* AddLocal(CFileNode* pParent, const QString& strPath)
{
    os::FindData fd;
    if (!os::GetFindData(strPath, fd))
        return nullptr;
    auto pNode = std::make_unique<CFileNode>(1, fd, 0, strPath, pParent, 2, false);
    CFileNode* pRaw = pNode.get();
    pParent->GetFolder(true)->m_children.AddTail(pNode.release());
    if (fd.IsDirectory())
    {
        for (const QFileInfo& entry :
             QDir(strPath).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name))
            AddLocal(pRaw, entry.absoluteFilePath());
    }
    return pRaw;
}

// The compilation root holding what strTree holds.
inline std::unique_ptr<CFileNode> MakeCompilation(const QString& strTree)
{
    auto pRoot = std::make_unique<CFileNode>(0);
    pRoot->m_dwAttributes = 0x91;
    for (const QFileInfo& entry :
         QDir(strTree).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name))
        AddLocal(pRoot.get(), entry.absoluteFilePath());
    return pRoot;
}
