#pragma once
// The main window's keyboard, handled before the dialog's own key processing: Enter never
// closes the window (in a list it opens the selected item), Escape is swallowed, F1, F5, Delete
// and Ctrl+A act on the pane that has the focus.

#include "os/WinTypes.h"

#include <Qt>

// What holds the keyboard focus.
enum class KeyFocus
{
    COMBO_EDIT,  // the edit field of the source path combo 1002
    BUTTON,      // a button; its id goes with it
    SOURCE_LIST, // 1008
    DEST_LIST,   // 1018
    OTHER
};

enum class KeyAction
{
    PASS,           // the dialog and the focused control handle the key
    CONSUME,        // swallowed
    POST_OPEN,      // post command 1003 (go to the typed path)
    POST_BUTTON,    // post the focused button's command
    HELP,           // open the help
    REFRESH_SOURCE, // drop the open folder's cached content and refill the source
    REFRESH_DEST,   // refill the destination
    REMOVE_DEST,    // post "Remove" (32773) for the destination
    SELECT_ALL_SOURCE,
    SELECT_ALL_DEST
};

// The buttons whose command Enter posts when they have the focus.
bool IsEnterButton(UINT nId);

// The action of key nKey with modifiers, given the focus (nFocusId: the focused button's id)
// and m_nSourceMode.
KeyAction MainWindowKeyAction(int nKey, Qt::KeyboardModifiers modifiers, KeyFocus nFocus,
                              UINT nFocusId, INT nSourceMode);
