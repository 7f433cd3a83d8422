/*
 * Ties a temporary copy's lifetime to its record: the destructor deletes the file.
 */
#include "TempCopyRecord.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

TempCopyRecord::TempCopyRecord() = default;

TempCopyRecord::~TempCopyRecord()
{
    RemoveTempFile(m_strCopyPath);
}

void RemoveTempFile(const QString& strPath)
{
    if (strPath.isEmpty())
        return;
    const QByteArray path = QFile::encodeName(strPath);
    struct stat st = {};
    // lstat describes a link itself, so chmod, which follows links, is reached only for a regular
    // file.
    if (::lstat(path.constData(), &st) != 0)
        return;
    if (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0)
        (void)::chmod(path.constData(), (st.st_mode & 07777) | S_IWUSR);
    (void)::unlink(path.constData());
}
