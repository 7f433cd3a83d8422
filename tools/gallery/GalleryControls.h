#pragma once
// The gallery's views of the file list, its header and the path bar: a thumbnail view of
// generated photos, a report view and the path bar with a drop-down open.

#include <QWidget>

#include <memory>

std::unique_ptr<QWidget> GalleryListThumbnails();
std::unique_ptr<QWidget> GalleryListReport();
std::unique_ptr<QWidget> GalleryPathBarMenu();
