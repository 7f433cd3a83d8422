#pragma once
// The shell's special folders: My Pictures and Desktop from the XDG user directories, and the
// common application data folder, which here is the user's XDG data home. Lumarch keeps its
// settings files in the "Lumarch" folder below it, private to the user: the folder mode 0700,
// its files 0600.

#include <QString>

namespace os
{

// The user's pictures folder (XDG_PICTURES_DIR of user-dirs.dirs, else ~/Pictures); empty when
// that folder does not exist, as the shell reports no folder it cannot verify.
QString GetMyPicturesFolder();

// The user's desktop folder (XDG_DESKTOP_DIR, else ~/Desktop); empty when it does not exist.
QString GetDesktopFolder();

// The XDG data home: $XDG_DATA_HOME when it is an absolute path, else ~/.local/share. Not
// created.
QString GetCommonAppDataFolder();

// GetCommonAppDataFolder() + "/Lumarch". Not created.
QString GetLumarchDataFolder();

// Makes the Lumarch data folder when missing (missing parents with mode 0700 as XDG asks) and
// leaves it with mode 0700, narrowing wider bits. Returns the folder, or empty when it cannot be
// made private (not a folder, not ours to change).
QString CreateLumarchDataFolder();

// Makes the file strFileName (a plain name, no folders) in the Lumarch data folder, or fixes the
// one there, so that it is a regular file with mode 0600; the folder is made private first.
// *pbCreated tells whether the file is new (so its defaults are still to be written). Returns the
// file's path, or empty when the folder or the file cannot be made so.
QString PreparePrivateFile(const QString& strFileName, bool* pbCreated = nullptr);

} // namespace os
