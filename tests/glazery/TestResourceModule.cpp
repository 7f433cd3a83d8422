// A small language resource module for the tests: strings, menus and dialog texts in the form
// the real modules use.

#include "framework/ResourceModule.h"

namespace
{

const LUMARCH_RES_STRING s_strings[] = {
    {101, "Burn"},
    {102, "Gr\xC3\xB6\xC3\x9F"
          "e"}, // "Größe"
    {103, ""},
};

// Menu 100: three popups, the second with a nested popup.
const LUMARCH_RES_MENUITEM s_fileItems[] = {
    {MF_STRING, 201, "Open", nullptr, 0},
    {MF_SEPARATOR, 0, nullptr, nullptr, 0},
    {MF_STRING, 202, "Exit", nullptr, 0},
};
const LUMARCH_RES_MENUITEM s_sortItems[] = {
    {MF_STRING, 211, "By name", nullptr, 0},
    {MF_STRING | MF_CHECKED, 212, "By date", nullptr, 0},
};
const LUMARCH_RES_MENUITEM s_editItems[] = {
    {MF_STRING | MF_CHECKED, 203, "Copy", nullptr, 0},
    {MF_STRING | MF_GRAYED, 204, "Paste", nullptr, 0},
    {MF_POPUP, 0, "Sort", s_sortItems, 2},
};
const LUMARCH_RES_MENUITEM s_viewItems[] = {
    {MF_STRING, 205, "Thumbnails", nullptr, 0},
    {MF_STRING, 206, "Report", nullptr, 0},
};
const LUMARCH_RES_MENUITEM s_mainItems[] = {
    {MF_POPUP, 0, "File", s_fileItems, 3},
    {MF_POPUP, 0, "Edit", s_editItems, 3},
    {MF_POPUP, 0, "View", s_viewItems, 2},
};

// Menu 101: one popup, the shape of a context menu.
const LUMARCH_RES_MENUITEM s_contextItems[] = {
    {MF_STRING, 301, "Add to Album", nullptr, 0},
    {MF_STRING | MF_CHECKED, 302, "Show on disc", nullptr, 0},
    {MF_SEPARATOR, 0, nullptr, nullptr, 0},
    {MF_STRING | MF_GRAYED, 303, "Delete", nullptr, 0},
    {MF_POPUP, 0, "Sort by", s_sortItems, 2},
};
const LUMARCH_RES_MENUITEM s_contextTop[] = {
    {MF_POPUP, 0, "Context", s_contextItems, 5},
};

// Menu 102: a plain top-level item beside a popup.
const LUMARCH_RES_MENUITEM s_mixedTop[] = {
    {MF_STRING, 401, "Refresh", nullptr, 0},
    {MF_POPUP, 0, "Tools", s_viewItems, 2},
};

const LUMARCH_RES_MENU s_menus[] = {
    {100, s_mainItems, 3},
    {101, s_contextTop, 1},
    {102, s_mixedTop, 2},
};

const LUMARCH_RES_DIALOGTEXT s_dialogTexts[] = {
    {500, 0, "Erase disc"},
    {500, 1001, "Quick erase"},
};

const LUMARCH_RES_TABLES s_tables = {
    LUMARCH_RES_VERSION, 0x0409, s_strings, 3, s_menus, 3, s_dialogTexts, 2,
};

} // namespace

extern "C" __attribute__((visibility("default"))) const LUMARCH_RES_TABLES*
LumarchResourceTables(void)
{
    return &s_tables;
}
