#pragma once
// The arithmetic of thumbnails: fitting a picture into the small picture's box, and where a
// picture goes in a thumbnail tile. Pure functions; ThumbnailDraw paints what they decide.

#include "os/WinGeometry.h"
#include "os/WinTypes.h"

// The box every small picture is fitted into.
constexpr LONG kSmallPictureWidth = 320;
constexpr LONG kSmallPictureHeight = 240;

// Fits a srcW x srcH picture into box (in and out) keeping its proportions: the side that
// limits stays the box side, the other becomes the proportional length truncated toward zero
// (ratios in single precision, as the pictures were always fitted). A box height of 0 counts as
// 1. Returns 0, or -1 (box unchanged) when the source height is 0.
INT FitSize(LONG nSrcWidth, LONG nSrcHeight, CSize& box);

// Where a w x h picture goes in a W x H tile (tile coordinates).
struct PictureLayout
{
    bool bPortrait = false; // the portrait frame and window are used
    CRect rcWindow;         // the frame's picture window
    // A picture smaller than the window is drawn at its own size at rcPicture; a larger one is
    // scaled to szScaled (covering the window, proportions kept) and the window shows the part
    // of the scaled copy starting at ptSource.
    bool bOwnSize = false;
    CRect rcPicture;
    CSize szScaled;
    CPoint ptSource;
};

// Landscape window 98 x 73 at (10, 12); portrait 62 x 83 at (29, 6).
constexpr CRect kLandscapeWindow{10, 12, 10 + 98, 12 + 73};
constexpr CRect kPortraitWindow{29, 6, 29 + 62, 6 + 83};

// The portrait test, then the window, then own size or scaled cover of the window. A picture
// without area gets an empty scaled size (nothing to draw).
PictureLayout LayoutPicture(LONG nWidth, LONG nHeight, LONG nTileWidth, LONG nTileHeight);
