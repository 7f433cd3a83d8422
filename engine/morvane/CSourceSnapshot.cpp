#include "CSourceSnapshot.h"

#include <QFile>

namespace morvane
{

namespace
{

bool SameTime(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

void CSourceSnapshot::Add(const QByteArray& path, const struct stat& st)
{
    m_files.push_back(File{path, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim});
}

QString CSourceSnapshot::FirstChanged() const
{
    for (const File& file : m_files)
    {
        // stat, not lstat: the session holds what a link pointed at when it was made.
        struct stat st = {};
        if (::stat(file.path.constData(), &st) != 0 || st.st_dev != file.nDevice ||
            st.st_ino != file.nInode || st.st_size != file.nSize ||
            !SameTime(st.st_mtim, file.mtime) || !SameTime(st.st_ctim, file.ctime))
            return QFile::decodeName(file.path);
    }
    return QString();
}

} // namespace morvane
