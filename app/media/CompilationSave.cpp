/*
 * Writes a compilation tree as a magic string, a version number and the archived nodes, and reads
 * it back in the same order. A load ends as nothing to offer, restored or damaged; a damaged file
 * is moved out of the way, so the next start does not meet it again.
 */
#include "CompilationSave.h"

#include "CArchive.h"
#include "CFileNode.h"
#include "CompilationTree.h"
#include "Exceptions.h"

#include <QFile>
#include <QSaveFile>

namespace
{
// The file's first bytes: what it is and the layout's version.
constexpr char kszMagic[] = "LUMARCH-COMPILATION";
// Loading accepts this number only; a file with another one counts as damaged.
constexpr DWORD kVersion = 1;
} // namespace

bool SaveCompilation(CFileNode* pRoot, const QString& strPath)
{
    if (!pRoot || strPath.isEmpty())
        return false;
    QSaveFile file(strPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    try
    {
        CArchive ar(&file, CArchive::store);
        ar << QString::fromLatin1(kszMagic) << kVersion;
        pRoot->Serialize(ar);
        ar.Flush();
    }
    catch (const CException&)
    {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

CompilationLoad LoadCompilation(const QString& strPath, std::unique_ptr<CFileNode>* ppRoot)
{
    QFile file(strPath);
    if (!file.exists() || file.size() == 0)
        return CompilationLoad::NONE;
    auto pRoot = std::make_unique<CFileNode>(0);
    bool bRead = false;
    if (file.open(QIODevice::ReadOnly))
    {
        try
        {
            CArchive ar(&file, CArchive::load);
            QString strMagic;
            DWORD nVersion = 0;
            ar >> strMagic >> nVersion;
            if (strMagic == QLatin1String(kszMagic) && nVersion == kVersion)
            {
                pRoot->Serialize(ar);
                // The root must be a folder and the tree must end exactly where the file does;
                // leftover bytes count as damage.
                bRead = pRoot->IsDirectory() && file.atEnd();
            }
        }
        catch (const CException&)
        {
            bRead = false;
        }
        file.close();
    }
    if (!bRead)
    {
        const QString strAside = strPath + QStringLiteral(".damaged");
        // QFile::rename does not overwrite, so an earlier set-aside file has to go first.
        QFile::remove(strAside);
        if (!QFile::rename(strPath, strAside))
            QFile::remove(strPath);
        return CompilationLoad::DAMAGED;
    }
    if (FolderContents* pContents = pRoot->GetFolder(true))
        pContents->RemoveNodes(true);
    // Tested after the on-disc entries are dropped: a tree with nothing new left counts as NONE,
    // and *ppRoot stays untouched.
    if (!HasNewEntries(pRoot.get()))
        return CompilationLoad::NONE;
    *ppRoot = std::move(pRoot);
    return CompilationLoad::RESTORED;
}

void ClearCompilationSave(const QString& strPath)
{
    if (!strPath.isEmpty())
        QFile::remove(strPath);
}
