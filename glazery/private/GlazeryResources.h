#pragma once
// Glazery's built-in images, compiled in as a Qt resource and found by their resource ids.

#include "os/WinTypes.h"

#include <QImage>

#include <memory>

namespace glazery
{

enum : UINT
{
    IDB_BOTTOMLEFT = 1002,
    IDB_TOPLEFT = 1003,
    IDB_BOTTOMRIGHT = 1004,
    IDB_TOPRIGHT = 1005,
    IDB_CAPTION = 1007,
    IDP_CLOSE_HOVER = 1006,
    IDP_CLOSE_NORMAL = 1008,
    IDP_CLOSE_PRESSED = 1009,
    IDP_CHECKED_DISABLED = 1010,
    IDP_CHECKED_HOVER = 1011,
    IDP_CHECKED_NORMAL = 1012,
    IDP_UNCHECKED_DISABLED = 1018,
    IDP_UNCHECKED_HOVER = 1019,
    IDP_UNCHECKED_NORMAL = 1020,
    IDP_TITLE_ICON = 1022,
    IDP_CLOSE_DISABLED = 1023
};

// A bitmap resource; a null image when the id is missing.
QImage LoadBitmapResource(UINT nId);
// A PNG resource with its alpha; null when the id is missing.
std::unique_ptr<QImage> LoadPngResource(UINT nId);

} // namespace glazery
