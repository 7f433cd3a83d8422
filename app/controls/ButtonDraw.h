#pragma once
// The drawing rules of the PNG state buttons as plain functions: which state image a button
// shows, and where the pieces of a three-slice image go. The buttons call these; tests call them
// without a window.

#include <QRect>

#include <vector>

// The state images of a button.
enum class ButtonImage
{
    Normal,
    Hover,
    Pressed,
    Disabled,
    Focus,
};

// How a button looks at drawing time.
struct ButtonLook
{
    bool bDisabled = false;
    bool bPressed = false; // focused, primary mouse button down, cursor inside
    bool bInside = false;  // cursor inside the button
    bool bFocused = false; // keyboard focus
};

// The choice rules of the button classes.
enum class ButtonRule
{
    // CPngButton: the focus image wins over hover while the cursor is outside.
    Picture,
    // CPngButtonIconOnly, CPngButtonWord: hover first, then focus.
    HoverFirst,
    // CPngButtonSwitch: no disabled image; focus only when the set has one.
    Switch,
    // CRadioButton: no focus image.
    Radio,
};

// The image a button shows; bHasFocusImage tells whether its (current) set has a focus image.
ButtonImage ChooseButtonImage(ButtonRule nRule, const ButtonLook& look, bool bHasFocusImage);

// One piece of an image drawn into a button: source rectangle in the image, target in the button.
struct ImagePiece
{
    QRect rcSource;
    QRect rcTarget;
    bool operator==(const ImagePiece&) const = default;
};

// The three-slice placement of an iw x ih image on a W x H button with caps of nCap pixels:
// the caps keep their width at the left and right edges; the middle W - 2 nCap pixels are cut
// from the image at x = nCap without horizontal scaling (bTile false) or filled from left to
// right with copies of the image's middle (bTile true). Every piece is stretched to the height.
std::vector<ImagePiece> ThreeSlices(int W, int H, int iw, int ih, int nCap, bool bTile);
