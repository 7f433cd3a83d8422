#pragma once
// Finds a compilation path in a disc tree read back from the disc, without regard to case: the
// plain ISO 9660 names a disc may carry are upper case, and a file found under either spelling is
// the same file. Each folder's children are put into a map of their case-folded names the first
// time a path passes through it, so a lookup costs a few map lookups per path part however many
// siblings the file has. The answer is the one a walk of the tree in list order would give: the
// first file, depth first, whose disc path equals the path ignoring case.
//
// The tree must not change while the index is used.

#include <QHash>
#include <QString>

#include <unordered_map>
#include <vector>

class CFileNode;

class CDiscNameIndex
{
public:
    explicit CDiscNameIndex(CFileNode* pRoot) : m_pRoot(pRoot) {}
    CDiscNameIndex(const CDiscNameIndex&) = delete;
    CDiscNameIndex& operator=(const CDiscNameIndex&) = delete;

    // The disc node of strPath ("\\A\\b.jpg"); null when none.
    CFileNode* Find(const QString& strPath);

    // The key two names share when they are equal ignoring case, as QString::compare sees it.
    static QString Fold(QStringView name);

private:
    struct Child
    {
        int nIndex; // place in the folder's list
        CFileNode* pNode;
    };
    using Folder = QHash<QString, std::vector<Child>>;

    const Folder& FolderOf(CFileNode* pFolder);
    CFileNode* FindBelow(CFileNode* pFolder, const QString& strPath, qsizetype nStart);

    CFileNode* m_pRoot;
    std::unordered_map<const CFileNode*, Folder> m_folders;
};
