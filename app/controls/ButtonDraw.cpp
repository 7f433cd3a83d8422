/*
 * Turns a button's state into the image to show, and a button's size into source and target
 * rectangles for a three-slice image. Both functions depend on their arguments alone, draw nothing
 * and keep no state.
 */
#include "controls/ButtonDraw.h"

#include <algorithm>

ButtonImage ChooseButtonImage(ButtonRule nRule, const ButtonLook& look, bool bHasFocusImage)
{
    // A disabled switch passes this test by and still shows one of its other images.
    if (look.bDisabled && nRule != ButtonRule::Switch)
        return ButtonImage::Disabled;
    if (look.bPressed)
        return ButtonImage::Pressed;
    switch (nRule)
    {
    case ButtonRule::Picture:
    case ButtonRule::Switch:
        if (!look.bInside && look.bFocused && bHasFocusImage)
            return ButtonImage::Focus;
        return look.bInside ? ButtonImage::Hover : ButtonImage::Normal;
    case ButtonRule::HoverFirst:
        if (look.bInside)
            return ButtonImage::Hover;
        return look.bFocused ? ButtonImage::Focus : ButtonImage::Normal;
    case ButtonRule::Radio:
        break;
    }
    return look.bInside ? ButtonImage::Hover : ButtonImage::Normal;
}

std::vector<ImagePiece> ThreeSlices(int W, int H, int iw, int ih, int nCap, bool bTile)
{
    std::vector<ImagePiece> pieces;
    if (W <= 0 || H <= 0 || iw <= 0 || ih <= 0)
        return pieces;
    pieces.push_back({QRect(0, 0, nCap, ih), QRect(0, 0, nCap, H)});
    // Negative when the button is narrower than two caps; the middle is then left out and the caps
    // overlap.
    const int nMiddle = W - 2 * nCap;
    if (!bTile)
    {
        if (nMiddle > 0)
            pieces.push_back({QRect(nCap, 0, nMiddle, ih), QRect(nCap, 0, nMiddle, H)});
    }
    else
    {
        // Copies of the image's own middle only, so that no cap shows inside a wide button.
        const int nPiece = std::max(1, iw - 2 * nCap);
        // nPiece is at least 1, so each pass shortens nRemaining even when the caps take up the
        // whole image. W = 100, iw = 50 and nCap = 10 give pieces 30, 30 and 20 wide at x = 10, 40
        // and 70.
        for (int nRemaining = nMiddle; nRemaining > 0;)
        {
            const int w = std::min(nPiece, nRemaining);
            pieces.push_back({QRect(nCap, 0, w, ih), QRect(W - nRemaining - nCap, 0, w, H)});
            nRemaining -= w;
        }
    }
    pieces.push_back({QRect(iw - nCap, 0, nCap, ih), QRect(W - nCap, 0, nCap, H)});
    return pieces;
}
