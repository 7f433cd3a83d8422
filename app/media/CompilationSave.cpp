#include "CompilationSave.h"

#include "CArchive.h"
#include "CContentDigest.h"
#include "CFileNode.h"
#include "CompilationTree.h"
#include "Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace
{
// The file's first bytes: what it is and the layout's version. Version 1 ends with the tree;
// version 2 adds the trailer, the content key of every byte before it, so that damage that
// still parses is found.
constexpr char kszMagic[] = "LUMARCH-COMPILATION";
constexpr DWORD kVersionPlain = 1;
constexpr DWORD kVersion = 2;

QString Digest(const QByteArray& bytes)
{
    CContentDigest digest;
    digest.Add(bytes.constData(), static_cast<size_t>(bytes.size()));
    return digest.Finish();
}

// The trailer as the archive writes it: the digest as a string.
QByteArray Trailer(const QString& strDigest)
{
    QByteArray bytes;
    CArchive ar(&bytes, CArchive::store);
    ar << strDigest;
    ar.Flush();
    return bytes;
}

// The tree after the header, which must take every byte of bytes.
bool ReadTree(QByteArray& bytes, DWORD nExpectedVersion, CFileNode* pRoot)
{
    CArchive ar(&bytes, CArchive::load);
    QString strMagic;
    DWORD nVersion = 0;
    ar >> strMagic >> nVersion;
    if (strMagic != QLatin1String(kszMagic) || nVersion != nExpectedVersion)
        return false;
    pRoot->Serialize(ar);
    return pRoot->IsDirectory() && ar.GetDevice()->atEnd();
}

// Reads the saved bytes into pRoot: a version 2 file only when its digest holds.
bool ReadSave(QByteArray& bytes, CFileNode* pRoot)
{
    QString strMagic;
    DWORD nVersion = 0;
    {
        CArchive ar(&bytes, CArchive::load);
        ar >> strMagic >> nVersion;
    }
    if (strMagic != QLatin1String(kszMagic))
        return false;
    if (nVersion == kVersionPlain)
        return ReadTree(bytes, kVersionPlain, pRoot);
    if (nVersion != kVersion)
        return false;
    const qsizetype nTrailer = Trailer(Digest(QByteArray())).size();
    if (bytes.size() <= nTrailer)
        return false;
    QByteArray body = bytes.first(bytes.size() - nTrailer);
    if (!bytes.endsWith(Trailer(Digest(body))))
        return false;
    return ReadTree(body, kVersion, pRoot);
}

// What QSaveFile names its temporary: the file's name, a dot and six letters or digits.
void RemoveStaleTemporaries(const QString& strPath)
{
    const QFileInfo info(strPath);
    const QRegularExpression temporary(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(info.fileName()) + QStringLiteral("\\.[A-Za-z0-9]{6}")));
    QDir folder = info.absoluteDir();
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& strName : names)
    {
        if (temporary.match(strName).hasMatch())
            folder.remove(strName);
    }
}
} // namespace

bool SaveCompilation(CFileNode* pRoot, const QString& strPath)
{
    if (!pRoot || strPath.isEmpty())
        return false;
    QSaveFile file(strPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QByteArray bytes;
    try
    {
        CArchive ar(&bytes, CArchive::store);
        ar << QString::fromLatin1(kszMagic) << kVersion;
        pRoot->Serialize(ar);
        ar.Flush();
    }
    catch (const CException&)
    {
        file.cancelWriting();
        return false;
    }
    const QString strDigest = Digest(bytes);
    if (strDigest.isEmpty())
    {
        file.cancelWriting();
        return false;
    }
    bytes += Trailer(strDigest);
    if (file.write(bytes) != bytes.size())
    {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

CompilationLoad LoadCompilation(const QString& strPath, std::unique_ptr<CFileNode>* ppRoot)
{
    RemoveStaleTemporaries(strPath);
    QFile file(strPath);
    if (!file.exists() || file.size() == 0)
        return CompilationLoad::NONE;
    auto pRoot = std::make_unique<CFileNode>(0);
    bool bRead = false;
    if (file.open(QIODevice::ReadOnly))
    {
        QByteArray bytes = file.readAll();
        file.close();
        try
        {
            bRead = ReadSave(bytes, pRoot.get());
        }
        catch (const CException&)
        {
            bRead = false;
        }
    }
    if (!bRead)
    {
        const QString strAside = strPath + QStringLiteral(".damaged");
        QFile::remove(strAside);
        if (!QFile::rename(strPath, strAside))
            QFile::remove(strPath);
        return CompilationLoad::DAMAGED;
    }
    if (FolderContents* pContents = pRoot->GetFolder(true))
        pContents->RemoveNodes(true);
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
