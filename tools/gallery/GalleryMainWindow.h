#pragma once
// The main window in the gallery, over a generated pictures folder: photos taken over three
// years (capture dates in their EXIF blocks) and two folders of them, opened at start-up as the
// user's pictures folder.

#include <QWidget>

#include <memory>

class CSkinImageSet;

// Source view of the picture: the folder in thumbnails, the timeline's years, the folder as a
// report; the folder in thumbnails with its photos added to the compilation; the folder in
// thumbnails with a disc library of two discs holding some of its photos (their badges and the
// folders' counts on disc).
enum class MainWindowView
{
    FOLDER,
    TIMELINE,
    REPORT,
    COMPILATION,
    BACKUPS
};

std::unique_ptr<QWidget> GalleryMainWindow(const CSkinImageSet* pImages, MainWindowView nView);
