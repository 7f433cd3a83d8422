#pragma once
// The gallery's windows of the disc work: the conflict dialog in both modes, the insert-disc
// dialog and the capacity bar at several fills.

#include <QWidget>

#include <memory>

std::unique_ptr<QWidget> GalleryConflict(int nMode);
std::unique_ptr<QWidget> GalleryInsertDisc(int nMode);
// The bar with its text beside it, nPercent of the disc occupied (over 100: too big).
std::unique_ptr<QWidget> GalleryCapBar(int nPercent);
