#pragma once
// What the new files of a session were when the session was made: their identity, size and
// change times. A file that differs afterwards was replaced, grew, shrank or was written to
// while its bytes went into the image, and the image cannot be trusted to hold it whole.

#include <QByteArray>
#include <QString>

#include <vector>

#include <sys/stat.h>

namespace morvane
{

class CSourceSnapshot
{
public:
    // Records the state of the file at path (the local encoding of its absolute path).
    void Add(const QByteArray& path, const struct stat& st);

    // The first recorded file that is gone or no longer as recorded, empty when none is.
    QString FirstChanged() const;

private:
    struct File
    {
        QByteArray path;
        dev_t nDevice;
        ino_t nInode;
        off_t nSize;
        struct timespec mtime;
        struct timespec ctime;
    };

    std::vector<File> m_files;
};

} // namespace morvane
