#pragma once
// The windows of the gallery: every window and dialog of the program, each built as the program
// builds it, in the interface language the gallery started in. A window of the program joins the
// gallery with one row in GalleryWindows() (GalleryWindows.cpp) and, where its setup is more than
// a few lines, a function in a Gallery*.cpp file of its subsystem.

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class CSkinImageSet;

// What the windows are built with: the start-up state of the program.
struct GalleryContext
{
    const CSkinImageSet* pImages = nullptr; // the application's skin images
};

struct GalleryWindow
{
    QString strName; // the picture's file name without ".png"
    // Builds the window, not yet shown; the gallery shows it, takes its picture and deletes it.
    std::function<std::unique_ptr<QWidget>(const GalleryContext&)> make;
};

// Every window, in the order the pictures are taken.
const std::vector<GalleryWindow>& GalleryWindows();
