#pragma once
// The pictures of the skin images, one drawing function per kind. Each returns an image of the
// catalogue entry's size, or a null image for a name it does not know.

#include "controls/SkinCatalog.h"

#include <QImage>

namespace skin
{

QImage DrawSkinImage(const SkinImage& img);

QImage DrawBand(const SkinImage& img);
QImage DrawCaptionButton(const SkinImage& img);
QImage DrawButton(const SkinImage& img);
QImage DrawSwitch(const SkinImage& img);
QImage DrawButtonIcon(const SkinImage& img);
QImage DrawDialogButton(const SkinImage& img);
QImage DrawRadio(const SkinImage& img);
QImage DrawCheckBox(const SkinImage& img);
QImage DrawTile(const SkinImage& img);
QImage DrawListIcon(const SkinImage& img);
QImage DrawListRow(const SkinImage& img);
QImage DrawCapacity(const SkinImage& img);
QImage DrawDialogIcon(const SkinImage& img);
QImage DrawLoading(const SkinImage& img);

// The main window's geometry that the bands are drawn for, in client pixels.
constexpr int s_nWindowWidth = 900;
constexpr int s_nWindowHeight = 590;
constexpr int s_nCaptionHeight = 36;
constexpr int s_nToolbarBottom = 120;
constexpr int s_nBottomBandTop = 530;
// The two lists (template rectangles (8, 76, 281, 247) and (309, 76, 281, 247) in dialog units),
// right and bottom exclusive.
constexpr int s_nListTop = 123;
constexpr int s_nListBottom = 524;
constexpr int s_nSourceLeft = 12;
constexpr int s_nSourceRight = 433;
constexpr int s_nDestLeft = 463;
constexpr int s_nDestRight = 885;

} // namespace skin
