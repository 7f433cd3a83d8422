#pragma once
// A generated photo tree for the benchmarks: photos of 1.5 to 5.5 MB with a small preview each,
// in month folders, noise as compressed images are.

#include <QString>

// Writes at least nTargetBytes of files below strRoot; their number in *pFiles. The bytes
// written, or -1 when a file could not be written. The same seed gives the same tree.
qint64 MakePhotoTree(const QString& strRoot, qint64 nTargetBytes, int* pFiles, quint64 nSeed = 42);
