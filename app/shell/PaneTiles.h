#pragma once
// The tiles of the two panes, as the main window wants them drawn: DrawSourceTile and
// DrawDestTile make one 118 x 95 tile of a list record, in the order the panes draw their
// pieces (background, frame or folder with its preview, picture or placeholder, the wash of new
// compilation entries, the selection image, the disc badge). They run on the lists' picture
// workers, so every fact they need about the window or the compilation comes in the request:
// nothing here touches a widget or the compilation tree.

#include "controls/ListTileDraw.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <mutex>
#include <unordered_map>

class MediaItem;

// TileImages plus the pieces only the destination pane draws.
struct PANE_TILE_IMAGES
{
    TileImages base;
    QImage imgNoThumb;    // an album with nothing in it
    QImage imgNoThumbSel; // its selection image

    static PANE_TILE_IMAGES Load();
};

// What the source pane knows of a record when its tile is asked for.
struct SOURCE_TILE
{
    TileRequest request;
    INT nSourceMode = 0; // 0 folders, 1 all years, 2 one year's months, 3 one month's files
    WORD wYear = 0;      // the timeline position of modes 2 and 3
    WORD wMonth = 0;
    bool bDiscLoaded = false; // the writer's disc was read: burned files show the badge
    QString strGroupPreview;  // mode 2: the path of the group's first member
    QColor clrBackground = Qt::white;
};

// What the destination pane knows of a compilation record.
struct DEST_TILE
{
    TileRequest request;
    bool bEmptyFolder = false; // a folder node without children
    QString strPreviewSource;  // a folder's first non-folder child's source path
    bool bClassicWindows = false;
    bool bOnlyWithPicture = false;
    QColor clrBackground = Qt::white;
};

// The first tile of a record before its picture exists: white, with the kind's frame image, at
// dRatio device pixels per pixel.
QImage FirstTile(INT nType, qreal dRatio, const TileImages& images);

// The source pane's tile of pItem (may be null). A record the tile does not draw (folders,
// groups and drives in the month view, drives always, photos and videos outside the timeline
// position) gets its first tile.
QImage DrawSourceTile(const SOURCE_TILE& tile, MediaItem* pItem, const PANE_TILE_IMAGES& images);

// The destination pane's tile of pItem (may be null). With bOnlyWithPicture a photo or video
// that has no picture keeps its first tile.
QImage DrawDestTile(const DEST_TILE& tile, MediaItem* pItem, const PANE_TILE_IMAGES& images);

// What the window tells the tile makers, shared with the lists' picture workers (which may run
// until the lists are gone). Every member but the images is guarded by csFacts.
struct PANE_TILE_FACTS
{
    PANE_TILE_IMAGES images;
    std::mutex csFacts;
    SOURCE_TILE source;                                 // mode, position, disc read
    std::unordered_map<QString, QString> groupPreviews; // month group key: first member
    std::unordered_map<QString, DEST_TILE> destFolders; // folder item path: its facts
    bool bClassicWindows = false;

    QImage MakeSourceTile(const TileRequest& request, MediaItem* pItem);
    QImage MakeDestTile(const TileRequest& request, MediaItem* pItem);
};
