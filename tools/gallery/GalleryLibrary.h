#pragma once
// The gallery's library window: a library of three discs in a folder of the gallery's own, one
// of them due for a check and one reading slower, the slower one chosen with its history, and a
// search by name that found photos on more than one disc.

#include <QWidget>

#include <memory>

std::unique_ptr<QWidget> GalleryLibrary();
// The window over a library file that is not one: its message in place of the discs.
std::unique_ptr<QWidget> GalleryNoLibrary();
