#include "ListTileDraw.h"

#include "ListGeometry.h"
#include "ProgramFolder.h"
#include "SkinCatalog.h"
#include "SkinImageFile.h"
#include "media/MediaCache.h"
#include "media/MediaScan.h"
#include "media/PictureBudget.h"
#include "media/PictureLoader.h"

#include <QDirIterator>
#include <QPainter>

#include <cmath>

TileImages TileImages::Load()
{
    TileImages images;
    images.frames.m_imgLandscape = LoadSkinImage(SkinPath(QStringLiteral("list_thumb_pic.png")));
    images.frames.m_imgPortrait = LoadSkinImage(SkinPath(QStringLiteral("list_thumb_picpor.png")));
    images.imgFolderBase = LoadSkinImage(SkinPath(QStringLiteral("list_thumb_folder_base.png")));
    images.imgFolderLight = LoadSkinImage(SkinPath(QStringLiteral("list_thumb_folder_light.png")));
    // The one tile image that lies beside the program rather than in its skin folder.
    images.imgFolderSel =
        LoadSkinImage(ProgramFilePath(QStringLiteral("list_thumb_folder_sel.png")));
    if (images.imgFolderSel.isNull())
        images.imgFolderSel = LoadSkinImage(SkinPath(QStringLiteral("list_thumb_folder_sel.png")));
    images.imgLandscape = LoadSkinImage(SkinPath(QStringLiteral("list_thumb_landscape.png")));
    images.imgVideo = LoadSkinImage(SkinPath(QStringLiteral("list_thumb_video.png")));
    images.imgDrive = LoadSkinImage(SkinPath(QStringLiteral("Drive.png")));
    images.imgSel = LoadSkinImage(SkinPath(QStringLiteral("list_thumb_sel.png")));
    images.imgPortraitSel = LoadSkinImage(SkinPath(QStringLiteral("list_thumb_picpor_sel.png")));
    images.imgOnDisc = LoadSkinImage(SkinPath(QStringLiteral("BurnDisc.png")));
    return images;
}

namespace
{
// Stretches the image to the full tile size whatever its own size, and skips a null one. x shifts
// the whole target, so at -2 the left two columns are cut off and the right two stay uncovered.
void DrawOver(QPainter& dc, const QImage& image, int x = 0)
{
    if (!image.isNull())
        dc.drawImage(QRect(x, 0, listgeo::kTileWidth, listgeo::kTileHeight), image);
}
} // namespace

void DrawFolderPreview(QPainter& dc, const QImage& picture)
{
    if (picture.isNull())
        return;
    const int w = picture.width();
    const int h = picture.height();
    if (w < kFolderWindowWidth && h < kFolderWindowHeight)
    {
        dc.drawImage((listgeo::kTileWidth - w) / 2, (listgeo::kTileHeight - h) / 2, picture);
        return;
    }
    // First to the window's height; when the width then falls short, to its width instead.
    int nHeight = kFolderWindowHeight;
    int nWidth = static_cast<int>(std::ceil(double(w) * nHeight / h));
    if (nWidth < kFolderWindowWidth)
    {
        nWidth = kFolderWindowWidth;
        nHeight = static_cast<int>(std::ceil(double(h) * nWidth / w));
    }
    const qreal r = dc.device() ? dc.device()->devicePixelRatioF() : 1.0;
    const QImage scaled =
        picture.scaled(QSize(nWidth, nHeight) * r, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QRectF rcSource((nWidth - kFolderWindowWidth) / 2 * r,
                          (nHeight - kFolderWindowHeight) / 2 * r, kFolderWindowWidth * r,
                          kFolderWindowHeight * r);
    dc.drawImage(
        QRectF(kFolderWindowLeft, kFolderWindowTop, kFolderWindowWidth, kFolderWindowHeight),
        scaled, rcSource);
}

QStringList ListMediaFiles(const QString& strFolder, int nMax)
{
    QStringList files;
    QDirIterator it(strFolder, QDir::Files);
    // With a limit the walk ends as soon as enough files match, so asking for one file does not
    // read a large folder to its end.
    while (it.hasNext() && (nMax <= 0 || files.size() < nMax))
    {
        it.next();
        if (it.fileName().startsWith(QLatin1Char('.')))
            continue;
        const INT nType = ClassifyPath(it.filePath());
        if (nType == MEDIA_PHOTO || nType == MEDIA_VIDEO)
            files.append(it.filePath());
    }
    return files;
}

QImage NewTileImage(qreal dRatio, const QColor& clrBackground)
{
    const qreal r = dRatio > 1.0 ? dRatio : 1.0;
    QImage tile(QSize(listgeo::kTileWidth, listgeo::kTileHeight) * r, QImage::Format_RGB32);
    tile.setDevicePixelRatio(r);
    tile.fill(clrBackground);
    return tile;
}

QImage MakeTile(const TileRequest& request, MediaItem* pItem, const TileImages& images)
{
    QImage tile = NewTileImage(request.dRatio);
    QPainter dc(&tile);
    dc.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage* pSelection = &images.imgSel;

    if (request.nType == MEDIA_FOLDER || request.nType == MEDIA_GROUP)
    {
        DrawOver(dc, images.imgFolderBase);
        MediaItem* pPreview = nullptr;
        if (request.nType == MEDIA_FOLDER)
        {
            const QStringList first = ListMediaFiles(request.strPath, 1);
            if (!first.isEmpty())
                pPreview = GetOrCreate(first.front(), ClassifyPath(first.front()));
        }
        QImage picture;
        if (pPreview && PrepareItem(*pPreview, 1, nullptr))
        {
            PictureBudget::Instance().TouchItem(*pPreview);
            picture = GetPicture(*pPreview, nullptr);
        }
        if (picture.isNull())
            DrawOver(dc, images.imgLandscape);
        else
            DrawFolderPreview(dc, picture);
        DrawOver(dc, images.imgFolderLight, -2);
        pSelection = &images.imgFolderSel;
    }
    else if (request.nType == MEDIA_DRIVE)
    {
        DrawOver(dc, images.imgDrive);
    }
    else
    {
        bool bDrawn = false;
        if (pItem && PrepareItem(*pItem, 1, nullptr))
        {
            PictureBudget::Instance().TouchItem(*pItem);
            CRect rcTile(0, 0, listgeo::kTileWidth, listgeo::kTileHeight);
            INT nPortrait = 0;
            bDrawn = DrawPicture(*pItem, dc, rcTile, nPortrait, images.frames);
            if (bDrawn && nPortrait)
                pSelection = &images.imgPortraitSel;
        }
        if (!bDrawn)
            DrawOver(dc, request.nType == MEDIA_VIDEO ? images.imgVideo : images.imgLandscape);
    }

    // Content the next burn adds is washed out in the destination pane.
    if (request.nPane == 1 && !request.bOnDisc)
    {
        dc.setOpacity(60.0 / 255.0);
        dc.fillRect(QRect(0, 0, listgeo::kTileWidth, listgeo::kTileHeight), Qt::white);
        dc.setOpacity(1.0);
    }
    if (request.bSelected)
        DrawOver(dc, *pSelection);
    if (request.nPane == 0 && request.bOnDisc && !images.imgOnDisc.isNull())
    {
        const QSize sz = SkinImageSize(images.imgOnDisc);
        dc.drawImage(114 - sz.width(), 91 - sz.height(), images.imgOnDisc);
    }
    return tile;
}
