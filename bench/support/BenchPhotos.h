#pragma once
// Camera-sized photo-like JPEGs for the benchmarks that decode pictures.

#include <QString>

// Writes photo0000.jpg ... into strDir, a sky gradient, a sun, ground and noise, different per
// file, so that decoding costs what it does for real photos. Files already there are kept, so a
// kept folder serves the next run. The same seed gives the same pictures.
void WritePhotos(const QString& strDir, int nFiles, quint32 nSeed);

// nFiles small files IMG_000000.JPG ... in strDir, noise of 3 to 5 KiB as small JPEGs are: for the
// benchmarks whose cost is per file, not per decoded pixel. False when one cannot be written.
bool WriteSmallPhotos(const QString& strDir, int nFiles);

// nFiles files IMG_000000.JPG ... in strDir of distinct sizes, 3072 bytes and one more for each
// (as a camera's photos rarely share a size): noise. False when one cannot be written.
bool WriteDistinctPhotos(const QString& strDir, int nFiles);
