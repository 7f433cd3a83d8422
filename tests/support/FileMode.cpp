/*
 * Reads a file's mode through stat, which follows symbolic links, and drops the file-type bits:
 * 0100644 gives 0644.
 */
#include "FileMode.h"

#include <QFile>

#include <sys/stat.h>

mode_t ModeOf(const QString& strPath)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(strPath).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}
