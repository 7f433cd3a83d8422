#pragma once
// What the library keeps of a burned photo beside its place on the disc: a small picture (a
// JPEG of at most kLibraryThumbnailMaxBytes) and its capture date, made from the source file on
// a worker thread (never the window's).

#include "library/LibraryTypes.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <atomic>
#include <vector>

// The picture as a JPEG within kLibraryThumbnailMaxBytes, smaller and coarser until it fits;
// empty for a null picture or when none fits.
QByteArray LibraryThumbnail(const QImage& picture);

// Gives each photo of files its thumbnail and capture date from sources (the source file of
// each, in the same order); other files are left as they are. Stops early when bCancel is set.
void AddLibraryLooks(std::vector<LIB_FILE>& files, const std::vector<QString>& sources,
                     const std::atomic_bool& bCancel);
