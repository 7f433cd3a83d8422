#include "LibraryLocalCopies.h"

#include "media/ContentKeyCache.h"

#include <QDirIterator>
#include <QFileInfo>

#include <set>
#include <utility>

LIB_LOCAL_COPIES FindLocalCopies(const std::vector<LIB_FILE>& discFiles, const QStringList& roots,
                                 ContentKeyCache& keys, const std::atomic_bool& bCancel,
                                 const std::function<void(const QString&)>& fnProgress)
{
    LIB_LOCAL_COPIES copies;
    std::set<std::pair<ULONGLONG, QString>> wanted; // size, key
    std::set<ULONGLONG> sizes;
    for (const LIB_FILE& file : discFiles)
    {
        if (file.strKey.isEmpty())
            continue;
        wanted.emplace(file.nSize, file.strKey);
        sizes.insert(file.nSize);
    }
    copies.nDiscPhotos = int(wanted.size());
    std::set<QString> seenFolders; // a folder given twice is walked once
    for (const QString& strRoot : roots)
    {
        const QString strCanonical = QFileInfo(strRoot).canonicalFilePath();
        if (strCanonical.isEmpty() || !seenFolders.insert(strCanonical).second)
            continue;
        QDirIterator it(strCanonical, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext() && !wanted.empty())
        {
            if (bCancel)
            {
                copies.bCancelled = true;
                return copies;
            }
            const QString strPath = it.next();
            const QFileInfo info = it.fileInfo();
            if (info.isSymLink() || !sizes.count(ULONGLONG(info.size())))
                continue;
            if (fnProgress)
                fnProgress(strPath);
            const QString strKey = keys.Get(strPath, &bCancel);
            const auto found = wanted.find({ULONGLONG(info.size()), strKey});
            if (strKey.isEmpty() || found == wanted.end())
                continue;
            wanted.erase(found); // one copy of each content is enough
            copies.paths << strPath;
        }
    }
    copies.bCancelled = bCancel;
    return copies;
}
