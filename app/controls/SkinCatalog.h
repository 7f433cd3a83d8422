#pragma once
// Every skin image the program loads, by file name, with the size it is drawn for. The program
// asks this catalogue for names instead of spelling them out, the skin generator draws exactly
// these entries, and a test checks the generated folder against them. QtCore only.

#include <QString>
#include <QStringList>

#include <vector>

// What an image is; the generator draws each kind in its own way.
enum class SkinKind
{
    Band,          // main window background bands and the logo
    CaptionButton, // close, minimize and help on the caption band
    Button,        // main window buttons, whole image scaled to the button
    Switch,        // two-position toolbar buttons
    ButtonIcon,    // icons centred on a stretched button background
    DialogButton,  // text buttons of the dialogs, three slices with 8-pixel caps
    Radio,         // radio buttons
    CheckBox,      // list check boxes, 14 x 14
    Tile,          // thumbnail tile frames, placeholders and selection overlays, 118 x 95
    ListIcon,      // report view type icons and the on-disc badge
    ListRow,       // report view row backgrounds and the header strip
    Capacity,      // disc capacity bar and its background
    DialogIcon,    // message and dialog icons
    Loading,       // frames of the loading animation
};

// One state of a state set; a set's members carry exactly one of these.
enum SkinState : unsigned
{
    SkinNormal = 0x01,
    SkinHover = 0x02,
    SkinPressed = 0x04,
    SkinDisabled = 0x08,
    SkinFocus = 0x10,
};

struct SkinImage
{
    QString m_strName; // file name inside the skin folder
    int m_nWidth = 0;  // the size the code draws it at, in pixels
    int m_nHeight = 0;
    SkinKind m_nKind = SkinKind::Band;
    bool m_bOpaque = false;        // every pixel opaque; the others carry transparency
    QString m_strRole;             // what the image is
    QString m_strStem;             // the state set it belongs to, empty for a single image
    unsigned m_nState = 0;         // its state in that set, 0 for a single image
    bool m_bBesideProgram = false; // also loaded from the program folder itself
};

// The file names of one state set; a state the set does not have is empty, which the buttons
// take as "no image" (a missing disabled image falls back to the normal one).
struct SkinStateSet
{
    QString m_strNormal;
    QString m_strHover;
    QString m_strPressed;
    QString m_strDisabled;
    QString m_strFocus;

    QString Name(SkinState nState) const;
    bool IsEmpty() const { return m_strNormal.isEmpty(); }
};

// All images, grouped as they are used; built once.
const std::vector<SkinImage>& SkinImages();

// The entry of a file name, or null.
const SkinImage* FindSkinImage(const QString& strName);

// The stems of every state set, in catalogue order.
QStringList SkinStateStems();

// The set of a stem: "btn_burn" gives "btn_burn_n.png" ... "btn_burn_f.png", "Btn" the dialog
// button set "Btn_normal.png" ... "Btn_focus.png", "Btn_long" its wide variant, "radio" and
// "radio_checked" the two radio sets, "Icon_Refresh" the icon and its disabled form. An unknown
// stem gives an empty set.
SkinStateSet SkinStateNames(const QString& strStem);

// The dialog text button set, the wide one for long captions.
SkinStateSet SkinDialogButtonNames(bool bLong);

// The eight radio images in loading order: unchecked normal, hover, pressed, disabled, then the
// checked ones in the same order.
QStringList SkinRadioNames();

// The 17 images the application loads at start-up, in loading order.
QStringList SkinStartupNames();

// "LOADING_n.png", n from 1 to SkinLoadingFrameCount().
QString SkinLoadingFrameName(int nFrame);
constexpr int SkinLoadingFrameCount()
{
    return 8;
}

// The name of the skin folder beside the program.
QString SkinFolderName();

// The skin folder: the program folder (controls/ProgramFolder.h) + "/skin".
QString SkinFolder();

// The full path of a skin image: SkinFolder() + "/" + the name.
QString SkinPath(const QString& strName);

// The name (or path) of the same image drawn at twice the size for dense screens, beside it:
// "Btn_normal.png" gives "Btn_normal@2x.png".
QString SkinDoubleName(const QString& strName);
