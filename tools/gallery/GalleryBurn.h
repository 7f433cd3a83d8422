#pragma once
// The gallery's burn, verification and erase dialogs, filled as they look while they work.

#include <QWidget>

#include <memory>

std::unique_ptr<QWidget> GalleryDiscLabel();
std::unique_ptr<QWidget> GalleryBurnProgress();
std::unique_ptr<QWidget> GalleryBurnNote(int nOutcome, bool bDetail);
std::unique_ptr<QWidget> GalleryValidate();
std::unique_ptr<QWidget> GalleryErase();
