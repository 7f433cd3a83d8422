#pragma once
// Where a path typed into the source combo, or reached by Up, leads. Local paths are POSIX paths
// and compare exactly; "\" is taken as a separator too, "~" is the home folder, and the names of
// My Computer lead to the drives list (the empty path).

#include <QString>
#include <QStringList>

enum class TypedPathKind
{
    NONE,        // nothing to do: empty, or the place already shown
    MY_COMPUTER, // the drives list
    FOLDER,      // a folder path, strPath, still to be checked for existence
    INVALID      // names no folder (not absolute): string 131
};

struct TypedPath
{
    TypedPathKind nKind = TypedPathKind::NONE;
    // The folder in its normal form (FOLDER, INVALID); empty for MY_COMPUTER.
    QString strPath;
};

// The normal form of a folder path: "\" becomes "/", "~" and a leading "~/" stand for strHome,
// repeated separators become one, and a trailing separator is dropped except for "/" itself.
QString NormalizeFolderPath(const QString& strText, const QString& strHome);

// Resolves strText against the current place strCurrent (normal form, "" for My Computer),
// from the text alone: whether a FOLDER exists is asked off the window thread (CFolderCheck).
// myComputerNames (compared ignoring case) lead to My Computer when a folder is open. A path that
// is not absolute after expansion is INVALID: it names no folder the user can see.
TypedPath ResolveTypedPath(const QString& strText, const QString& strCurrent,
                           const QString& strHome, const QStringList& myComputerNames);

// The place above strPath (normal form): its parent folder, My Computer ("") above "/". False
// for My Computer itself, which has nothing above.
bool ParentPlace(const QString& strPath, QString* pParent);

// The folder exists and is a folder (links followed).
bool IsExistingFolder(const QString& strPath);

// The folder the source pane opens at start-up: the pictures folder, or the home folder when
// the user has none.
QString StartupSourceFolder(const QString& strPictures, const QString& strHome);
