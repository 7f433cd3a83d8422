#pragma once
// The 118 x 95 tile of a list record, as the thumbnail view shows it: the kind's frame and
// picture (or placeholder), a folder's preview of its first photo or video, the selection image,
// the on-disc badge and, in the destination pane, the wash of entries not yet on the disc.
// QtGui only: tiles are made on the list's picture workers, never while painting.

#include "media/ThumbnailDraw.h"

#include <QImage>
#include <QString>
#include <QStringList>

class MediaItem;

// The skin images of tiles, loaded once by the list for its screen (SkinImageFile.h).
struct TileImages
{
    ThumbFrames frames;
    QImage imgFolderBase;
    QImage imgFolderLight;
    QImage imgFolderSel;
    QImage imgLandscape; // photo placeholder
    QImage imgVideo;     // video placeholder
    QImage imgDrive;
    QImage imgSel;
    QImage imgPortraitSel;
    QImage imgOnDisc;

    // From the skin folder; missing files stay null and are not drawn.
    static TileImages Load();
};

// What a tile shows of its entry, copied so a worker needs no lock on the list.
struct TileRequest
{
    int nPane = 0;
    int nType = 0;
    bool bSelected = false;
    bool bOnDisc = false;
    QString strPath;
    // The backups of a source entry (ListEntry::m_nDiscs, m_nBackupOn, m_nBackupFiles).
    int nDiscs = 0;
    int nBackupOn = -1;
    int nBackupFiles = 0;
    // Device pixels per pixel of the screen the tile is shown on: the tile is made at that
    // density, at the same logical size.
    qreal dRatio = 1.0;
};

// The picture window of a folder tile.
constexpr int kFolderWindowLeft = 9;
constexpr int kFolderWindowTop = 12;
constexpr int kFolderWindowWidth = 98;
constexpr int kFolderWindowHeight = 73;

// Draws picture into the 98 x 73 folder window of dc: a smaller picture at its own size centred
// in the tile, a larger one scaled (sizes rounded up) to cover the window, showing its middle,
// at the device pixels of dc.
void DrawFolderPreview(QPainter& dc, const QImage& picture);

// The photos and videos directly in the folder (listing order, hidden entries skipped), at most
// nMax of them (every one when nMax is 0).
QStringList ListMediaFiles(const QString& strFolder, int nMax = 0);

// A white tile of the request's density: kTileWidth x kTileHeight logical pixels.
QImage NewTileImage(qreal dRatio, const QColor& clrBackground = Qt::white);

// Makes the tile: prepares the pictures it needs (decoding on the calling thread) and touches
// them in the picture budget. pItem may be null (the placeholder is drawn).
QImage MakeTile(const TileRequest& request, MediaItem* pItem, const TileImages& images);
