/*
 * Sends a catalogue entry to the drawing function for its kind and returns that function's image
 * unchanged, null images included.
 */
#include "SkinArt.h"

namespace skin
{

QImage DrawSkinImage(const SkinImage& img)
{
    switch (img.m_nKind)
    {
    case SkinKind::Band:
        return DrawBand(img);
    case SkinKind::CaptionButton:
        return DrawCaptionButton(img);
    case SkinKind::Button:
        return DrawButton(img);
    case SkinKind::Switch:
        return DrawSwitch(img);
    case SkinKind::ButtonIcon:
        return DrawButtonIcon(img);
    case SkinKind::DialogButton:
        return DrawDialogButton(img);
    case SkinKind::Radio:
        return DrawRadio(img);
    case SkinKind::CheckBox:
        return DrawCheckBox(img);
    case SkinKind::Tile:
        return DrawTile(img);
    case SkinKind::ListIcon:
        return DrawListIcon(img);
    case SkinKind::ListRow:
        return DrawListRow(img);
    case SkinKind::Capacity:
        return DrawCapacity(img);
    case SkinKind::DialogIcon:
        return DrawDialogIcon(img);
    case SkinKind::Loading:
        return DrawLoading(img);
    }
    // Reached only by a kind without a case above. As the switch has no default label, a compiler
    // that warns about unhandled enumerators can point out a new kind that lacks its case.
    return {};
}

} // namespace skin
