#include "ThumbnailGeometry.h"

namespace
{
// ceil(a * b / c) for positive values, exactly.
LONG CeilScale(LONG a, LONG b, LONG c)
{
    const long long nProduct = static_cast<long long>(a) * b;
    return static_cast<LONG>((nProduct + c - 1) / c);
}

// The width the picture would take in the tile: its own when it fits, else the width it gets
// when fitted to the tile less the frame's margins.
LONG WidthInTile(LONG w, LONG h, LONG nTileWidth, LONG nTileHeight)
{
    if (w < nTileWidth && h < nTileHeight)
        return w;
    if (static_cast<double>(h) / nTileHeight < static_cast<double>(w) / nTileWidth)
        return nTileWidth - 20;
    return (nTileHeight - 22) * w / h;
}
} // namespace

INT FitSize(LONG nSrcWidth, LONG nSrcHeight, CSize& box)
{
    if (nSrcHeight == 0)
        return -1;
    if (box.cy == 0)
        box.cy = 1;
    const float fRatio = static_cast<float>(nSrcWidth) / static_cast<float>(nSrcHeight);
    const float fBoxRatio = static_cast<float>(box.cx) / static_cast<float>(box.cy);
    if (fRatio < fBoxRatio)
        box.cx = static_cast<LONG>(fRatio * static_cast<float>(box.cy));
    else
        box.cy = static_cast<LONG>(static_cast<float>(box.cx) / fRatio);
    return 0;
}

PictureLayout LayoutPicture(LONG w, LONG h, LONG nTileWidth, LONG nTileHeight)
{
    PictureLayout layout;
    if (w <= 0 || h <= 0)
    {
        layout.rcWindow = kLandscapeWindow;
        layout.bOwnSize = true;
        return layout;
    }
    layout.bPortrait = WidthInTile(w, h, nTileWidth, nTileHeight) <= kPortraitWindow.Width();
    layout.rcWindow = layout.bPortrait ? kPortraitWindow : kLandscapeWindow;

    const bool bSmall = (w < kPortraitWindow.Width() && h < kPortraitWindow.Height()) ||
                        (w < kLandscapeWindow.Width() && h < kLandscapeWindow.Height());
    if (bSmall)
    {
        layout.bOwnSize = true;
        const LONG nLeft = (nTileWidth - w) / 2;
        const LONG nTop = (nTileHeight - h) / 2;
        layout.rcPicture = CRect(nLeft, nTop, nLeft + w, nTop + h);
        return layout;
    }

    // Cover the window: first by its height (landscape) or width (portrait), else by the other.
    const LONG nWindowWidth = layout.rcWindow.Width();
    const LONG nWindowHeight = layout.rcWindow.Height();
    CSize scaled;
    if (!layout.bPortrait)
    {
        scaled = CSize(CeilScale(w, nWindowHeight, h), nWindowHeight);
        if (scaled.cx < nWindowWidth)
            scaled = CSize(nWindowWidth, CeilScale(h, nWindowWidth, w));
    }
    else
    {
        scaled = CSize(nWindowWidth, CeilScale(h, nWindowWidth, w));
        if (scaled.cy < nWindowHeight)
            scaled = CSize(CeilScale(w, nWindowHeight, h), nWindowHeight);
    }
    layout.szScaled = scaled;
    // The excess is cut equally on both sides: the offset is ceil(excess / 2).
    layout.ptSource =
        CPoint((scaled.cx - nWindowWidth + 1) / 2, (scaled.cy - nWindowHeight + 1) / 2);
    layout.rcPicture = layout.rcWindow;
    return layout;
}
