#include "PaneTiles.h"

#include "controls/ListGeometry.h"
#include "controls/SkinCatalog.h"
#include "controls/SkinImageFile.h"
#include "media/MediaCache.h"
#include "media/MediaScan.h"
#include "media/PictureBudget.h"
#include "media/PictureLoader.h"
#include "media/TimelineDate.h"

#include <QLocale>
#include <QPainter>

#include <algorithm>

namespace
{

constexpr int kTileWidth = listgeo::kTileWidth;
constexpr int kTileHeight = listgeo::kTileHeight;
// The wash over compilation entries the next burn adds: white at 60 of 255.
constexpr int kWashAlpha = 60;
// The disc badge's bottom-right corner.
constexpr int kBadgeRight = 114;
constexpr int kBadgeBottom = 91;

// The image is scaled to the full tile size, whatever its own size. A null image, such as a skin
// file that did not load, just leaves its layer out.
void DrawOver(QPainter& dc, const QImage& image, int x = 0)
{
    if (!image.isNull())
        dc.drawImage(QRect(x, 0, kTileWidth, kTileHeight), image);
}

bool IsFolderLike(INT nType)
{
    return nType == MEDIA_FOLDER || nType == MEDIA_GROUP;
}

// The library's mark: a photo's count of discs in a green disc at the top right, a folder's
// "on disc of all" under its picture window, green once every file is on a disc.
void DrawBackups(QPainter& dc, const TileRequest& request)
{
    const bool bFolder = IsFolderLike(request.nType);
    if (bFolder ? request.nBackupOn < 0 || request.nBackupFiles <= 0 : request.nDiscs <= 0)
        return;
    const QColor clrSafe(0x2E, 0x8B, 0x3E);
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing);
    QFont font = dc.font();
    font.setPixelSize(9);
    font.setBold(true);
    dc.setFont(font);
    if (bFolder)
    {
        const QString strText = QStringLiteral("%1/%2").arg(
            QLocale().toString(request.nBackupOn), QLocale().toString(request.nBackupFiles));
        const int nWidth =
            std::min(QFontMetrics(font).horizontalAdvance(strText) + 8, kFolderWindowWidth);
        const QRect rc(kFolderWindowLeft + kFolderWindowWidth - nWidth,
                       kFolderWindowTop + kFolderWindowHeight - 13, nWidth, 13);
        const bool bAll = request.nBackupOn >= request.nBackupFiles;
        dc.setPen(Qt::NoPen);
        dc.setBrush(bAll ? clrSafe : QColor(0x40, 0x40, 0x40, 0xC0));
        dc.drawRoundedRect(rc, 3, 3);
        dc.setPen(Qt::white);
        dc.drawText(rc, Qt::AlignCenter, strText);
    }
    else
    {
        const QString strText =
            request.nDiscs > 99 ? QStringLiteral("99+") : QString::number(request.nDiscs);
        const int nWidth = std::max(16, QFontMetrics(font).horizontalAdvance(strText) + 8);
        const QRect rc(kBadgeRight - nWidth, 4, nWidth, 16);
        dc.setPen(QPen(Qt::white, 1.5));
        dc.setBrush(clrSafe);
        dc.drawEllipse(rc);
        dc.drawText(rc, Qt::AlignCenter, strText);
    }
    dc.restore();
}

// Step 3 of both panes: a photo without a picture is loaded, anything else asks for its video
// picture. Whether a picture exists afterwards.
bool Prepare(MediaItem& item)
{
    const bool bPicture = PrepareItem(item, 1, nullptr);
    if (bPicture)
        PictureBudget::Instance().TouchItem(item);
    return bPicture;
}

// An empty path, no item and no picture all end in a null image, which DrawFolder answers with the
// placeholder.
QImage PreviewPicture(const QString& strPath)
{
    if (strPath.isEmpty())
        return {};
    MediaItem* pPreview = GetOrCreate(strPath, ClassifyPath(strPath));
    if (!pPreview || !Prepare(*pPreview))
        return {};
    return GetPicture(*pPreview, nullptr);
}

// The folder's window with its preview (the landscape placeholder without one) and the light.
void DrawFolder(QPainter& dc, const QImage& picture, const TileImages& images)
{
    if (picture.isNull())
        DrawOver(dc, images.imgLandscape);
    else
        DrawFolderPreview(dc, picture);
    // Shifted left by 2 pixels: its first two columns are cut off and the last two columns of the
    // tile stay without light.
    DrawOver(dc, images.imgFolderLight, -2);
}

// A photo or video: DrawPicture with its frame, else the kind's placeholder. The selection image
// it calls for.
const QImage* DrawMedia(QPainter& dc, MediaItem* pItem, bool bPicture, INT nType,
                        const TileImages& images)
{
    if (pItem && bPicture)
    {
        CRect rcTile(0, 0, kTileWidth, kTileHeight);
        INT nPortrait = 0;
        // The selection image has to match the frame that was drawn, so it depends on the
        // orientation DrawPicture reports. When that call fails, the placeholder and the ordinary
        // selection are used. The returned pointer refers into images, which must outlive its use.
        if (DrawPicture(*pItem, dc, rcTile, nPortrait, images.frames))
            return nPortrait ? &images.imgPortraitSel : &images.imgSel;
    }
    DrawOver(dc, nType == MEDIA_VIDEO ? images.imgVideo : images.imgLandscape);
    return &images.imgSel;
}

bool InTimelinePosition(MediaItem& item, WORD wYear, WORD wMonth)
{
    SYSTEMTIME st{};
    // The date is fetched first and its fields are compared only on success. The day plays no
    // part.
    return GetDate(item, &st) == 0 && st.wYear == wYear && st.wMonth == wMonth;
}

} // namespace

PANE_TILE_IMAGES PANE_TILE_IMAGES::Load()
{
    PANE_TILE_IMAGES images;
    images.base = TileImages::Load();
    images.imgNoThumb = LoadSkinImage(SkinPath(QStringLiteral("list_thumb_folder_no_thumb.png")));
    images.imgNoThumbSel =
        LoadSkinImage(SkinPath(QStringLiteral("list_thumb_folder_no_thumb_sel.png")));
    return images;
}

QImage FirstTile(INT nType, qreal dRatio, const TileImages& images)
{
    QImage tile = NewTileImage(dRatio);
    QPainter dc(&tile);
    switch (nType)
    {
    case MEDIA_FOLDER:
    case MEDIA_GROUP:
        DrawOver(dc, images.imgFolderBase);
        break;
    case MEDIA_VIDEO:
        DrawOver(dc, images.imgVideo);
        break;
    case MEDIA_DRIVE:
        DrawOver(dc, images.imgDrive);
        break;
    default:
        DrawOver(dc, images.imgLandscape);
        break;
    }
    return tile;
}

QImage DrawSourceTile(const SOURCE_TILE& tile, MediaItem* pItem, const PANE_TILE_IMAGES& images)
{
    const TileImages& im = images.base;
    const INT nType = tile.request.nType;
    const bool bFolder = IsFolderLike(nType);
    if (!pItem || nType == MEDIA_DRIVE || (tile.nSourceMode == 3 && bFolder))
        return FirstTile(nType, tile.request.dRatio, im);
    const bool bPicture = Prepare(*pItem);
    const bool bMedia = nType == MEDIA_PHOTO || nType == MEDIA_VIDEO;
    if (bMedia && tile.nSourceMode != 0 && !InTimelinePosition(*pItem, tile.wYear, tile.wMonth))
        return FirstTile(nType, tile.request.dRatio, im);

    QImage img = NewTileImage(tile.request.dRatio, tile.clrBackground);
    QPainter dc(&img);
    dc.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage* pSelection = &im.imgSel;
    if (bFolder)
    {
        DrawOver(dc, im.imgFolderBase);
        QString strPreview;
        if (tile.nSourceMode == 2)
        {
            strPreview = tile.strGroupPreview;
        }
        else if (nType == MEDIA_FOLDER)
        {
            const QStringList first = ListMediaFiles(tile.request.strPath, 1);
            strPreview = first.value(0);
        }
        DrawFolder(dc, PreviewPicture(strPreview), im);
        pSelection = &im.imgFolderSel;
    }
    else
    {
        pSelection = DrawMedia(dc, pItem, bPicture, nType, im);
    }
    if (tile.request.bSelected)
        DrawOver(dc, *pSelection);
    if (tile.bDiscLoaded && tile.request.bOnDisc && !im.imgOnDisc.isNull())
        dc.drawImage(kBadgeRight - SkinImageSize(im.imgOnDisc).width(),
                     kBadgeBottom - SkinImageSize(im.imgOnDisc).height(), im.imgOnDisc);
    DrawBackups(dc, tile.request);
    return img;
}

QImage DrawDestTile(const DEST_TILE& tile, MediaItem* pItem, const PANE_TILE_IMAGES& images)
{
    const TileImages& im = images.base;
    const INT nType = tile.request.nType;
    const bool bFolder = IsFolderLike(nType);
    if (!pItem)
        return FirstTile(nType, tile.request.dRatio, im);
    const bool bPicture = !bFolder && Prepare(*pItem);
    if (tile.bOnlyWithPicture && !bFolder && !bPicture)
        return FirstTile(nType, tile.request.dRatio, im);

    QImage img = NewTileImage(tile.request.dRatio, tile.clrBackground);
    QPainter dc(&img);
    dc.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage* pSelection = &im.imgSel;
    if (bFolder)
    {
        DrawOver(dc, im.imgFolderBase);
        if (tile.bEmptyFolder)
        {
            dc.fillRect(QRect(0, 0, kTileWidth, kTileHeight),
                        tile.bClassicWindows ? Qt::white : Qt::black);
            DrawOver(dc, images.imgNoThumb);
            pSelection = &images.imgNoThumbSel;
        }
        else
        {
            DrawFolder(dc, PreviewPicture(tile.strPreviewSource), im);
            pSelection = &im.imgFolderSel;
        }
    }
    else
    {
        pSelection = DrawMedia(dc, pItem, bPicture, nType, im);
    }
    if (!tile.request.bOnDisc)
    {
        // A second tile of white blended over the whole tile at constant opacity.
        QImage wash = NewTileImage(tile.request.dRatio);
        dc.setOpacity(kWashAlpha / 255.0);
        dc.drawImage(0, 0, wash);
        dc.setOpacity(1.0);
    }
    if (tile.request.bSelected)
        DrawOver(dc, *pSelection);
    return img;
}

QImage PANE_TILE_FACTS::MakeSourceTile(const TileRequest& request, MediaItem* pItem)
{
    SOURCE_TILE tile;
    {
        const std::lock_guard lock(csFacts);
        // This assignment replaces the whole tile, so the group preview and the request have to be
        // filled in after it.
        tile = source;
        if (tile.nSourceMode == 2 && pItem)
        {
            const auto it = groupPreviews.find(request.strPath);
            if (it != groupPreviews.end())
                tile.strGroupPreview = it->second;
        }
    }
    tile.request = request;
    return DrawSourceTile(tile, pItem, images);
}

QImage PANE_TILE_FACTS::MakeDestTile(const TileRequest& request, MediaItem* pItem)
{
    DEST_TILE tile;
    {
        const std::lock_guard lock(csFacts);
        // A path without an entry, as find adds none, leaves the tile at the defaults of
        // DEST_TILE.
        const auto it = destFolders.find(request.strPath);
        if (it != destFolders.end())
            tile = it->second;
        // Set after the copy, which would overwrite it with the value stored in the entry.
        tile.bClassicWindows = bClassicWindows;
    }
    tile.request = request;
    return DrawDestTile(tile, pItem, images);
}
