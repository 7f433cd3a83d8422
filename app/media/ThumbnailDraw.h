#pragma once
// Drawing an item's picture with its frame into a thumbnail tile.

#include "os/WinGeometry.h"
#include "os/WinTypes.h"

#include <QImage>
#include <QString>

class MediaItem;
class QPainter;

// The two photo frames, "list_thumb_pic.png" (landscape) and "list_thumb_picpor.png"
// (portrait), loaded by the window that draws the tiles for its screen (TileImages::Load); a
// null frame is not drawn.
struct ThumbFrames
{
    QImage m_imgLandscape;
    QImage m_imgPortrait;
};

// Draws the item's small picture (or, without one, its platform picture) with its frame into the
// tile rcTile of dc, under the item's lock. A picture smaller than the frame's window is drawn
// at its own size, centred in the tile; a larger one covers the window, proportions kept, and
// the window shows its middle, scaled for the device pixels of dc. rcTile receives the rectangle
// drawn into (the window, or the small picture's) and nPortrait 1 for the portrait frame, else 0.
// FALSE, drawing nothing, when the item has no picture.
BOOL DrawPicture(MediaItem& item, QPainter& dc, CRect& rcTile, INT& nPortrait,
                 const ThumbFrames& frames);
