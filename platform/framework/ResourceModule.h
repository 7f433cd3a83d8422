#pragma once
/* The interface of a language resource module (resENU.so, resGRM.so, ...).

   A module exports one C function, LUMARCH_RES_ENTRY_NAME, returning its tables. Every pointer
   in them refers to static data of the module: valid while the module is loaded, never freed by
   the caller. Texts are UTF-8 and zero-terminated; a null text counts as empty. */

#include "MenuFlags.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C"
{
#endif

#define LUMARCH_RES_ENTRY_NAME "LumarchResourceTables"
#define LUMARCH_RES_VERSION 1u

    /* One entry of the string table. */
    typedef struct LUMARCH_RES_STRING
    {
        uint32_t nId;
        const char* pszText;
    } LUMARCH_RES_STRING;

    /* One menu item. nFlags holds MF_* bits. A popup (MF_POPUP) lists its items in pItems/nItems
       and has no command id; a separator (MF_SEPARATOR) has neither text nor id. */
    typedef struct LUMARCH_RES_MENUITEM
    {
        uint32_t nFlags;
        uint32_t nId;
        const char* pszText;
        const struct LUMARCH_RES_MENUITEM* pItems;
        uint32_t nItems;
    } LUMARCH_RES_MENUITEM;

    /* A menu resource: its top-level items, as in a menu bar. */
    typedef struct LUMARCH_RES_MENU
    {
        uint32_t nId;
        const LUMARCH_RES_MENUITEM* pItems;
        uint32_t nItems;
    } LUMARCH_RES_MENU;

    /* The text of one control of a dialog template; control id 0 is the dialog's caption. */
    typedef struct LUMARCH_RES_DIALOGTEXT
    {
        uint32_t nDialogId;
        uint32_t nControlId;
        const char* pszText;
    } LUMARCH_RES_DIALOGTEXT;

    typedef struct LUMARCH_RES_TABLES
    {
        uint32_t nVersion; /* LUMARCH_RES_VERSION */
        uint16_t wLangId;  /* LANGID of the module's language */
        const LUMARCH_RES_STRING* pStrings;
        uint32_t nStrings;
        const LUMARCH_RES_MENU* pMenus;
        uint32_t nMenus;
        const LUMARCH_RES_DIALOGTEXT* pDialogTexts;
        uint32_t nDialogTexts;
    } LUMARCH_RES_TABLES;

    typedef const LUMARCH_RES_TABLES* (*PFN_LUMARCH_RES_TABLES)(void);

#ifdef __cplusplus
}
#endif
