/*
 * Loads the two frame images and paints an item's picture over the matching frame. The layout is
 * computed in tile coordinates, then shifted to the tile's place in the window.
 */
#include "ThumbnailDraw.h"

#include "MediaItem.h"
#include "ThumbnailGeometry.h"
#include "ThumbnailScale.h"

#include <QPainter>

#include <mutex>

ThumbFrames ThumbFrames::FromSkinFolder(const QString& strSkinFolder)
{
    ThumbFrames frames;
    frames.m_imgLandscape.load(strSkinFolder + QStringLiteral("/list_thumb_pic.png"));
    frames.m_imgPortrait.load(strSkinFolder + QStringLiteral("/list_thumb_picpor.png"));
    return frames;
}

BOOL DrawPicture(MediaItem& item, QPainter& dc, CRect& rcTile, INT& nPortrait,
                 const ThumbFrames& frames)
{
    // Held to the end, because pPicture points into the item and a load could replace the picture
    // meanwhile.
    const std::lock_guard lock(item.m_csPicture);
    const QImage* pPicture =
        item.m_pSmallPicture ? item.m_pSmallPicture.get() : item.m_pPlatformPicture.get();
    if (!pPicture || pPicture->isNull())
        return FALSE;

    const PictureLayout layout =
        LayoutPicture(pPicture->width(), pPicture->height(), rcTile.Width(), rcTile.Height());
    nPortrait = layout.bPortrait ? 1 : 0;
    const QImage& frame = layout.bPortrait ? frames.m_imgPortrait : frames.m_imgLandscape;
    if (!frame.isNull())
        dc.drawImage(rcTile.ToQRect(), frame);

    CRect rcDrawn = layout.rcPicture;
    rcDrawn.OffsetRect(rcTile.left, rcTile.top);
    if (layout.bOwnSize)
    {
        dc.drawImage(rcDrawn.left, rcDrawn.top, *pPicture);
    }
    else
    {
        // A 320 x 180 picture in the landscape window is scaled to 130 x 73, and 98 columns
        // starting at column 16 are shown.
        const QImage scaled = SmoothScale(*pPicture, layout.szScaled.ToQSize());
        dc.drawImage(rcDrawn.TopLeft().ToQPoint(), scaled,
                     QRect(layout.ptSource.ToQPoint(), rcDrawn.Size().ToQSize()));
    }
    // Overwritten last, since the frame and the offset need the original tile.
    rcTile = rcDrawn;
    return TRUE;
}
