#pragma once
// The gallery's windows of the disc work: the conflict dialog in both modes, the insert-disc
// dialog, the capacity bar at several fills, the disc check and the restore.

#include <QWidget>

#include <memory>

std::unique_ptr<QWidget> GalleryConflict(int nMode);
// The conflict dialog as the restore asks it: the disc's file against the one in the folder.
std::unique_ptr<QWidget> GalleryRestoreConflict();
std::unique_ptr<QWidget> GalleryInsertDisc(int nMode);
// The bar with its text beside it, nPercent of the disc occupied (over 100: too big).
std::unique_ptr<QWidget> GalleryCapBar(int nPercent);
// The disc check: nKind 0 its progress, 1 a disc that checks good, 2 one with changed and
// unreadable files and slow stretches, 3 one whose damaged files its recovery data repairs.
std::unique_ptr<QWidget> GalleryDiscCheck(int nKind);
// The restore's progress, and its note with a file partly lost and one that failed.
std::unique_ptr<QWidget> GalleryRestore();
std::unique_ptr<QWidget> GalleryRestoreNote();
