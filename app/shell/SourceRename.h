#pragma once
// Renaming a file of the source pane on disk: directly, and when the file system refuses for lack
// of rights, through the elevated helper (pkexec running lumarch-rename-helper OLD NEW with an
// argument vector, no shell). The outcome names the message to show, if any.

#include "os/WinTypes.h"

#include <QString>

#include <functional>

// Exit codes of lumarch-rename-helper, and pkexec's for a dismissed prompt.
constexpr int kRenameHelperOk = 0;
constexpr int kRenameHelperExists = 1;
constexpr int kRenameHelperMissing = 2;
constexpr int kRenameHelperFailed = 3;
constexpr int kPkexecDismissed = 126;
// What the elevated call gives when pkexec or the helper cannot be started at all.
constexpr int kElevationUnavailable = -1;

struct SOURCE_RENAME
{
    bool bRenamed = false;
    QString strNewPath;
    UINT nMessageId = 0; // 0: nothing to show
    QString strArgument; // the %s of the message
};

// Runs the elevated rename of strOld to strNew; its exit code (kElevationUnavailable when it
// could not run).
using ElevatedRename = std::function<int(const QString& strOld, const QString& strNew)>;

// The message of a failed elevated rename: 1 string 135 and 2 string 188 (both with the new
// name), 126 string 190, anything else string 189.
SOURCE_RENAME ElevatedOutcome(int nExitCode, const QString& strNewName);

// Renames strOldPath to strNewName in its folder; an existing file of that name is never
// replaced. Access denied goes to fnElevated.
SOURCE_RENAME RenameSourceFile(const QString& strOldPath, const QString& strNewName,
                               const ElevatedRename& fnElevated);

// The program's elevated rename: pkexec with strHelper (an absolute path) and the two paths,
// waited for with the caller's events running.
int RunElevatedRename(const QString& strHelper, const QString& strOld, const QString& strNew);
