#include "controls/SkinCatalog.h"

#include "controls/ProgramFolder.h"

#include <QHash>

#include <array>

namespace
{

// An image outside any state set; its catalogue entry keeps an empty stem and state 0, which is
// how the set queries tell it apart.
struct SingleRow
{
    const char* pszName;
    int nWidth;
    int nHeight;
    SkinKind nKind;
    bool bOpaque;
    const char* pszRole;
};

// A set whose files are the stem and one of the state suffixes.
struct SuffixSetRow
{
    const char* pszStem;
    int nWidth;
    int nHeight;
    SkinKind nKind;
    // Mask of SkinState bits; a file name is generated for a bit that is set, and the state is
    // left out of the catalogue for one that is not.
    unsigned nStates;
    const char* pszRole;
};

// The masks say which files a set has. A set without a state gets an empty name for it in
// SkinStateNames, so a bit may be set only where the image exists.
constexpr unsigned s_nAllStates = SkinNormal | SkinHover | SkinPressed | SkinDisabled | SkinFocus;
constexpr unsigned s_nNoDisabled = SkinNormal | SkinHover | SkinPressed | SkinFocus;
constexpr unsigned s_nNoFocus = SkinNormal | SkinHover | SkinPressed | SkinDisabled;

// This order is used twice: it is the order in which a set's images enter the catalogue, and its
// indexes match those of WordSetRow::names. Reordering it alone would give the word sets wrong
// states.
constexpr std::array<SkinState, 5> s_states = {SkinNormal, SkinHover, SkinPressed, SkinDisabled,
                                               SkinFocus};

// The main window's image set, in the order the application loads it at start-up, and the
// window's bands: 900 x 590 pixels, a 36-pixel caption band, the toolbar band under it down to
// y 120, the bottom band from y 530.
const SingleRow s_startup[] = {
    {"BG_Top.png", 900, 36, SkinKind::Band, false,
     "main window caption band; rounded top corners cut by transparency"},
    {"BG_Top2.png", 900, 84, SkinKind::Band, true,
     "main window toolbar band under the caption band, at y 36"},
    {"BG_Bottom.png", 900, 60, SkinKind::Band, false,
     "main window bottom band at y 530; rounded bottom corners cut by transparency"},
    {"Logo.png", 132, 24, SkinKind::Band, false, "emblem and name on the caption band"},
    {"bg_main.png", 900, 590, SkinKind::Band, true,
     "main window background with the frames of the two lists"},
    {"list_thumb_folder_base.png", 118, 95, SkinKind::Tile, false,
     "folder tile: the folder's back with the preview window 98 x 73 at (9, 12)"},
    {"list_thumb_landscape.png", 118, 95, SkinKind::Tile, false,
     "photo placeholder while no picture is available"},
    {"list_thumb_video.png", 118, 95, SkinKind::Tile, false,
     "video placeholder while no picture is available"},
    {"Drive.png", 118, 95, SkinKind::Tile, false, "drive tile"},
    {"list_thumb_folder_light.png", 118, 95, SkinKind::Tile, false,
     "folder front over the preview, drawn at (-2, 0)"},
    {"list_thumb_folder_sel.png", 118, 95, SkinKind::Tile, false, "selected folder overlay"},
    {"list_thumb_folder_no_thumb.png", 118, 95, SkinKind::Tile, true,
     "empty album tile, drawn over an opaque fill"},
    {"list_thumb_folder_no_thumb_sel.png", 118, 95, SkinKind::Tile, true, "selected empty album"},
    {"list_thumb_pic.png", 118, 95, SkinKind::Tile, false,
     "landscape photo frame, picture window 98 x 73 at (10, 12)"},
    {"list_thumb_sel.png", 118, 95, SkinKind::Tile, false, "selected landscape photo overlay"},
    {"list_thumb_picpor.png", 118, 95, SkinKind::Tile, false,
     "portrait photo frame, picture window 62 x 83 at (29, 6)"},
    {"list_thumb_picpor_sel.png", 118, 95, SkinKind::Tile, false,
     "selected portrait photo overlay"},
};

const SuffixSetRow s_suffixSets[] = {
    {"btn_sys_close", 18, 18, SkinKind::CaptionButton, s_nNoFocus, "caption close button"},
    {"btn_sys_mini", 18, 18, SkinKind::CaptionButton, s_nNoFocus, "caption minimize button"},
    {"btn_sys_help", 18, 18, SkinKind::CaptionButton, s_nNoFocus, "caption help menu button"},
    {"btn_nav_back", 30, 26, SkinKind::Button, s_nAllStates, "Back"},
    {"btn_nav_next", 30, 26, SkinKind::Button, s_nAllStates, "Forward"},
    {"btn_tool_menu", 40, 26, SkinKind::Button, s_nAllStates, "Edit menu (Select)"},
    {"view_bg", 128, 26, SkinKind::Button, s_nNoDisabled,
     "source view menu; light caption drawn over it, drop-down mark in the right 18 pixels"},
    {"btn_tool_add_folder", 30, 26, SkinKind::Button, s_nNoDisabled, "New Album"},
    {"btn_tool_view_thumb_on", 28, 24, SkinKind::Switch, s_nNoDisabled,
     "thumbnail view switch, thumbnail view shown"},
    {"btn_tool_view_thumb_off", 28, 24, SkinKind::Switch, s_nNoDisabled,
     "thumbnail view switch, other view shown"},
    {"btn_tool_view_list_on", 28, 24, SkinKind::Switch, s_nNoDisabled,
     "list view switch, list view shown"},
    {"btn_tool_view_list_off", 28, 24, SkinKind::Switch, s_nNoDisabled,
     "list view switch, other view shown"},
    {"btn_choose", 28, 64, SkinKind::Button, s_nAllStates,
     "arrow between the panes: add the checked items"},
    {"btn_eject", 30, 26, SkinKind::Button, s_nAllStates, "Eject"},
    {"btn_disc_menu", 40, 26, SkinKind::Button, s_nAllStates, "disc menu beside the writers"},
    {"btn_burn", 112, 34, SkinKind::Button, s_nAllStates,
     "Burn; disc mark in the left 28 pixels, light caption beside it"},
};

// Sets with whole-word state names: the dialog text buttons and the radio buttons.
struct WordSetRow
{
    // The key SkinStateNames is asked for. It need not be part of the file names: "Btn_long"
    // stands for names such as "Btn_normal_long.png".
    const char* pszStem;
    int nWidth;
    int nHeight;
    SkinKind nKind;
    // A null pointer marks a state without an image, and BuildImages makes no entry for it.
    std::array<const char*, 5> names; // by state: normal, hover, pressed, disabled, focus
    const char* pszRole;
};

// These names do not follow the stem and letter pattern, so they are written out in full. The
// position in the list gives the state: the icon sets fill positions 0 and 3, normal and disabled,
// and leave the other three null.
const WordSetRow s_wordSets[] = {
    {"Btn",
     114,
     24,
     SkinKind::DialogButton,
     {"Btn_normal.png", "Btn_hover.png", "Btn_press.png", "Btn_diabled.png", "Btn_focus.png"},
     "dialog text button; also the frame of the refresh and up buttons"},
    {"Btn_long",
     160,
     24,
     SkinKind::DialogButton,
     {"Btn_normal_long.png", "Btn_hover_long.png", "Btn_press_long.png", "Btn_diabled_long.png",
      "Btn_focus_long.png"},
     "wide dialog text button"},
    {"radio",
     16,
     16,
     SkinKind::Radio,
     {"radio_normal.png", "radio_hover.png", "radio_press.png", "radio_diabled.png", nullptr},
     "radio button, unchecked"},
    {"radio_checked",
     16,
     16,
     SkinKind::Radio,
     {"radio_checked_normal.png", "radio_checked_hover.png", "radio_checked_press.png",
      "radio_checked_diabled.png", nullptr},
     "radio button, checked"},
    {"Icon_Refresh",
     16,
     16,
     SkinKind::ButtonIcon,
     {"Icon_Refresh.png", nullptr, nullptr, "Icon_Refresh_Disabled.png", nullptr},
     "Refresh icon"},
    {"Icon_Upward",
     16,
     16,
     SkinKind::ButtonIcon,
     {"Icon_Upward.png", nullptr, nullptr, "Icon_Upward_Disabled.png", nullptr},
     "up one folder icon"},
};

const SingleRow s_singles[] = {
    {"cb_uncheck.png", 14, 14, SkinKind::CheckBox, false, "list check box, unchecked"},
    {"cb_pacheck.png", 14, 14, SkinKind::CheckBox, false, "list check box, partly checked"},
    {"cb_check.png", 14, 14, SkinKind::CheckBox, false, "list check box, checked"},
    {"icon_list_folder.png", 16, 16, SkinKind::ListIcon, false, "report view folder icon"},
    {"icon_list_pic.png", 16, 16, SkinKind::ListIcon, false, "report view photo icon"},
    {"icon_list_video.png", 16, 16, SkinKind::ListIcon, false, "report view video icon"},
    {"BurnDisc.png", 16, 16, SkinKind::ListIcon, false,
     "on-disc mark: tile badge, report cell and header column"},
    {"list_item_bg.png", 100, 24, SkinKind::ListRow, true,
     "report row background, stretched to the row"},
    {"list_item_bg_sel.png", 100, 24, SkinKind::ListRow, true,
     "selected report row background, under white text"},
    {"list_head_bg.png", 60, 31, SkinKind::ListRow, true,
     "list header strip under white titles; its left 30 columns are stretched"},
    {"capacity_bg.png", 320, 16, SkinKind::Capacity, false, "capacity bar background"},
    {"capacity_bar.png", 320, 16, SkinKind::Capacity, false,
     "capacity bar fill, drawn cut to the occupied part"},
    {"icon_warring.png", 32, 32, SkinKind::DialogIcon, false, "warning"},
    {"icon_info.png", 32, 32, SkinKind::DialogIcon, false, "information"},
    {"icon_question.png", 32, 32, SkinKind::DialogIcon, false, "question"},
    {"icon_check.png", 32, 32, SkinKind::DialogIcon, false, "done"},
    {"icon_error.png", 32, 32, SkinKind::DialogIcon, false, "error"},
    {"icon_success.png", 32, 32, SkinKind::DialogIcon, false, "disc burned"},
    {"icon_name.png", 32, 32, SkinKind::DialogIcon, false, "disc name"},
    {"icon_burning.png", 48, 48, SkinKind::DialogIcon, false, "burn in progress"},
    {"about_logo.png", 48, 48, SkinKind::DialogIcon, false, "the program's logo in the about box"},
};

// Loaded from the program folder itself as well as from the skin folder.
const char* const s_pszBesideProgram = "list_thumb_folder_sel.png";

// Copies the row's text into QStrings, so the name passed in may be a temporary buffer. Stem and
// state stay at their single-image defaults; the callers that expand a set fill them in
// afterwards.
SkinImage MakeImage(const char* pszName, int nWidth, int nHeight, SkinKind nKind, bool bOpaque,
                    const char* pszRole)
{
    SkinImage img;
    img.m_strName = QString::fromLatin1(pszName);
    img.m_nWidth = nWidth;
    img.m_nHeight = nHeight;
    img.m_nKind = nKind;
    img.m_bOpaque = bOpaque;
    img.m_strRole = QString::fromLatin1(pszRole);
    // The comparison is by content and case-sensitive, so the flag depends on the exact file name
    // and not on which table the row came from.
    img.m_bBesideProgram = qstrcmp(pszName, s_pszBesideProgram) == 0;
    return img;
}

// The letters are part of the file names on disk; hover is 'm', not 'h'. The '?' is for values
// outside the enum, which BuildImages does not pass, as it takes its states from s_states.
char SuffixLetter(SkinState nState)
{
    switch (nState)
    {
    case SkinNormal:
        return 'n';
    case SkinHover:
        return 'm';
    case SkinPressed:
        return 'p';
    case SkinDisabled:
        return 'd';
    case SkinFocus:
        return 'f';
    }
    return '?';
}

// Appends the tables in a fixed order: start-up images, suffix sets, word sets, singles, loading
// frames. SkinStateStems reports its stems in this order, so moving a block or a row changes its
// result.
std::vector<SkinImage> BuildImages()
{
    std::vector<SkinImage> images;
    for (const SingleRow& row : s_startup)
        images.push_back(
            MakeImage(row.pszName, row.nWidth, row.nHeight, row.nKind, row.bOpaque, row.pszRole));
    for (const SuffixSetRow& row : s_suffixSets)
        for (SkinState nState : s_states)
        {
            if (!(row.nStates & nState))
                continue;
            // Starting from a QByteArray makes each + an append instead of pointer arithmetic on
            // the stem: "btn_burn", '_', 'm' and ".png" give "btn_burn_m.png". The named variable
            // keeps the buffer alive while MakeImage reads it.
            const QByteArray name =
                QByteArray(row.pszStem) + '_' + SuffixLetter(nState) + QByteArrayLiteral(".png");
            // Set rows have no opacity column, so state images are entered as carrying
            // transparency.
            SkinImage img =
                MakeImage(name.constData(), row.nWidth, row.nHeight, row.nKind, false, row.pszRole);
            img.m_strStem = QString::fromLatin1(row.pszStem);
            img.m_nState = nState;
            images.push_back(img);
        }
    for (const WordSetRow& row : s_wordSets)
        for (size_t i = 0; i < s_states.size(); ++i)
        {
            // The index i selects the file name here and the state below, so a skipped null does
            // not shift the states after it: "Icon_Refresh_Disabled.png" at 3 still gets
            // SkinDisabled.
            if (!row.names[i])
                continue;
            SkinImage img =
                MakeImage(row.names[i], row.nWidth, row.nHeight, row.nKind, false, row.pszRole);
            img.m_strStem = QString::fromLatin1(row.pszStem);
            img.m_nState = s_states[i];
            images.push_back(img);
        }
    for (const SingleRow& row : s_singles)
        images.push_back(
            MakeImage(row.pszName, row.nWidth, row.nHeight, row.nKind, row.bOpaque, row.pszRole));
    // Frames count from 1 and the last is included, so 8 frames give LOADING_1.png to
    // LOADING_8.png. Taking the names from SkinLoadingFrameName keeps the catalogue and its
    // callers on one pattern.
    for (int n = 1; n <= SkinLoadingFrameCount(); ++n)
    {
        const QByteArray name = SkinLoadingFrameName(n).toLatin1();
        images.push_back(MakeImage(name.constData(), 64, 64, SkinKind::Loading, false,
                                   "loading animation frame"));
    }
    return images;
}

} // namespace

// Expects exactly one state; a combination of bits or 0 matches no case and gives an empty name,
// the same answer as for a state the set lacks.
QString SkinStateSet::Name(SkinState nState) const
{
    switch (nState)
    {
    case SkinNormal:
        return m_strNormal;
    case SkinHover:
        return m_strHover;
    case SkinPressed:
        return m_strPressed;
    case SkinDisabled:
        return m_strDisabled;
    case SkinFocus:
        return m_strFocus;
    }
    return {};
}

const std::vector<SkinImage>& SkinImages()
{
    // The list is const and lives until the program ends, which FindSkinImage relies on when it
    // keeps pointers to the elements.
    static const std::vector<SkinImage> s_images = BuildImages();
    return s_images;
}

const SkinImage* FindSkinImage(const QString& strName)
{
    // The index is built on the first call and stores addresses inside the SkinImages list, so the
    // list must stay a single, unchanging object. File names have to be unique across the tables:
    // with a duplicate, insert would replace the earlier entry and leave it unreachable here.
    static const QHash<QString, const SkinImage*> s_byName = []
    {
        QHash<QString, const SkinImage*> byName;
        for (const SkinImage& img : SkinImages())
            byName.insert(img.m_strName, &img);
        return byName;
    }();
    return s_byName.value(strName, nullptr);
}

QStringList SkinStateStems()
{
    QStringList stems;
    // The images of a set share one stem, so it is taken at its first image only: the five
    // "btn_burn" entries give one stem. Single images have none and are passed over.
    for (const SkinImage& img : SkinImages())
        if (!img.m_strStem.isEmpty() && !stems.contains(img.m_strStem))
            stems.append(img.m_strStem);
    return stems;
}

SkinStateSet SkinStateNames(const QString& strStem)
{
    SkinStateSet set;
    // Single images have an empty stem too, so an empty request is answered before it could match
    // them.
    if (strStem.isEmpty())
        return set;
    for (const SkinImage& img : SkinImages())
    {
        if (img.m_strStem != strStem)
            continue;
        // Sorts each matching image into the field of its state; states without an image keep
        // their empty string, and an unknown stem leaves the whole set empty.
        switch (img.m_nState)
        {
        case SkinNormal:
            set.m_strNormal = img.m_strName;
            break;
        case SkinHover:
            set.m_strHover = img.m_strName;
            break;
        case SkinPressed:
            set.m_strPressed = img.m_strName;
            break;
        case SkinDisabled:
            set.m_strDisabled = img.m_strName;
            break;
        case SkinFocus:
            set.m_strFocus = img.m_strName;
            break;
        }
    }
    return set;
}

SkinStateSet SkinDialogButtonNames(bool bLong)
{
    // Both stems have to exist in s_wordSets; a renamed row would give an empty set here, not an
    // error.
    return SkinStateNames(bLong ? QStringLiteral("Btn_long") : QStringLiteral("Btn"));
}

QStringList SkinRadioNames()
{
    QStringList names;
    for (const QString& strStem : {QStringLiteral("radio"), QStringLiteral("radio_checked")})
    {
        const SkinStateSet set = SkinStateNames(strStem);
        // Focus is left out because both radio rows hold null for it; adding it would put empty
        // names into the list and shift the second set from position 4.
        names << set.m_strNormal << set.m_strHover << set.m_strPressed << set.m_strDisabled;
    }
    return names;
}

QStringList SkinStartupNames()
{
    QStringList names;
    // Read from the table itself and not from the full catalogue, so the result is exactly the
    // start-up rows in their table order.
    for (const SingleRow& row : s_startup)
        names.append(QString::fromLatin1(row.pszName));
    return names;
}

QString SkinLoadingFrameName(int nFrame)
{
    // The number is not checked: 0 or 9 gives a well-formed name that FindSkinImage does not know.
    return QStringLiteral("LOADING_%1.png").arg(nFrame);
}

QString SkinFolderName()
{
    return QStringLiteral("skin");
}

QString SkinFolder()
{
    // Put together anew at each call, so a later SetProgramFolder also moves the skin folder; a
    // path kept by a caller would not follow.
    return ProgramFilePath(SkinFolderName());
}

QString SkinPath(const QString& strName)
{
    // Neither the catalogue nor the disk is consulted. With the program in "/opt/app", "Logo.png"
    // gives "/opt/app/skin/Logo.png", and an empty name gives the folder with a trailing slash.
    return SkinFolder() + QLatin1Char('/') + strName;
}

QString SkinDoubleName(const QString& strName)
{
    const qsizetype nDot = strName.lastIndexOf(QLatin1Char('.'));
    const qsizetype nSlash = strName.lastIndexOf(QLatin1Char('/'));
    if (nDot <= nSlash + 1)
        return strName + QStringLiteral("@2x");
    return strName.left(nDot) + QStringLiteral("@2x") + strName.mid(nDot);
}
