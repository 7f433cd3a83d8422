#pragma once
// The folder a restore writes into, held open. Every folder below it is made and opened relative
// to it, one name at a time, without following links: whatever names the disc brings and
// whatever links the folder already holds (2024 -> ../elsewhere), nothing lands outside it.

#include "os/CFd.h"

#include <QString>

#include <vector>

class CRestoreTarget
{
public:
    // Opens the chosen folder itself (a link in its own path is the user's choice and is
    // followed). False when it is not a folder that can be opened.
    bool Open(const QString& strFolder);
    // The chosen folder's absolute path, for the names the user sees.
    const QString& Path() const { return m_strPath; }

    // The folder strRelative below the target ("2024/03"; empty: the target itself), opened.
    // With bCreate, missing folders on the way are made and their relative paths appended to
    // *pCreated. Not open when a part is a link or no folder, or cannot be made.
    os::CFd Folder(const QString& strRelative, bool bCreate,
                   std::vector<QString>* pCreated = nullptr) const;

private:
    os::CFd m_root;
    QString m_strPath;
};
