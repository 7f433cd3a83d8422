#pragma once
// The pictures of media items: loading a photo in one of the load modes, the small picture of
// the thumbnail view, a video's picture, and the preparation of an item before its tile is
// drawn. Every function takes the item's m_csPicture for its whole run (loads run on workers
// beside the window thread), so none may be called with that lock held.
//
// Load modes:
//   1     file information, EXIF date and IPTC data only; no picture
//   0, 3  the large picture is decoded and kept, the small picture made from it
//   2     the small picture is made; the large picture is released afterwards
//   4     the platform path: the reader decodes straight to the small picture's size (kept as
//         the platform picture); when that fails the load goes on as mode 2
//   5, 6  the large picture is decoded (sizes and format code) and released; no small picture
//   7, 8  no picture work

#include "MediaItem.h"
#include "os/WinTypes.h"

#include <QImage>

class TimelineIndex;

constexpr INT kLoadOk = 0;
constexpr INT kLoadFailed = 11111;
constexpr INT kNotAPhoto = -99; // the item has no pictures of this kind: nothing changed

// What GetPicture found.
constexpr INT kPictureSmall = 1;
constexpr INT kPicturePlatform = 2;
constexpr INT kPictureNone = 3;

// Loads a photo (type 1; -99 for any other type): releases its pictures, reads the file's size
// and times, the EXIF date (names ending in "jpg") and the IPTC data, then does the mode's
// picture work. 0 on success; 11111 with the load-failed flag set when the picture cannot be
// decoded. A missing file leaves the times and size as they were.
INT Load(MediaItem& item, INT nMode);

// Makes the small picture of a photo (-99 for other types) from pSource, else from the large
// picture, else from the file (11111 when it cannot be decoded): fitted into 320 x 240, on white,
// 24 bits per pixel. Replaces an older small picture.
INT MakeSmallPicture(MediaItem& item, const QImage* pSource);

// Makes a video's small picture from its frame at 10 % (0). -99 for an item that is not a video;
// 0 at once when it already has a picture. 11111 when the file gives none: the load-failed flag
// is set and the file is not asked again, since without the shell's thumbnail cache every ask
// would decode the video anew.
INT MakeVideoPicture(MediaItem& item);

// The picture to draw: the small picture (kind 1), else the platform picture (kind 2), else a
// null image (kind 3). The image shares its data with the item's (copying it is cheap and safe
// while a later load replaces the item's picture).
QImage GetPicture(MediaItem& item, INT* pnKind);

// A photo with a small or platform picture.
bool HasPhotoPicture(MediaItem& item);

// The first steps of drawing an item's tile: a photo without a picture is loaded in mode 4 (at
// most one load of it at a time), anything else goes through MakeVideoPicture; then, in source
// view mode 0, the date of a photo or video joins pTimeline (which the caller guards). True when
// the item has a picture to draw.
bool PrepareItem(MediaItem& item, INT nSourceViewMode, TimelineIndex* pTimeline);
