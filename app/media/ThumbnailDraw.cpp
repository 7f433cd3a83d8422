#include "ThumbnailDraw.h"

#include "MediaItem.h"
#include "ThumbnailGeometry.h"
#include "ThumbnailScale.h"

#include <QPaintDevice>
#include <QPainter>

#include <mutex>

BOOL DrawPicture(MediaItem& item, QPainter& dc, CRect& rcTile, INT& nPortrait,
                 const ThumbFrames& frames)
{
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
        // Scaled for the device pixels the tile has, so a dense screen shows the picture's own
        // detail rather than a doubled copy; the layout stays in the tile's logical pixels.
        const qreal r = dc.device() ? dc.device()->devicePixelRatioF() : 1.0;
        const QImage scaled = SmoothScale(*pPicture, layout.szScaled.ToQSize() * r);
        dc.drawImage(QRectF(rcDrawn.ToQRect()), scaled,
                     QRectF(layout.ptSource.x * r, layout.ptSource.y * r, rcDrawn.Width() * r,
                            rcDrawn.Height() * r));
    }
    rcTile = rcDrawn;
    return TRUE;
}
