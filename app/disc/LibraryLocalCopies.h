#pragma once
// The photos of a library disc that are still on this computer: the files below the given
// folders with the content of one of the disc's files, by size first and then by content key
// (through the program's key cache, so that a file keyed before is not read again). For
// "Burn again": the disc ages, its photos go onto a new one. Runs on a worker.

#include "library/LibraryTypes.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class ContentKeyCache;

struct LIB_LOCAL_COPIES
{
    QStringList paths;   // one local file per content the disc holds, in the order found
    int nDiscPhotos = 0; // the disc's distinct contents with a key
    bool bCancelled = false;
};

// fnProgress (may be empty) hears each file whose key is being made.
LIB_LOCAL_COPIES FindLocalCopies(const std::vector<LIB_FILE>& discFiles, const QStringList& roots,
                                 ContentKeyCache& keys, const std::atomic_bool& bCancel,
                                 const std::function<void(const QString&)>& fnProgress = {});
