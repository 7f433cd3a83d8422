#include "MainWindowKeys.h"

#include "res/ResourceIds.h"

#include <algorithm>
#include <array>

bool IsEnterButton(UINT nId)
{
    static constexpr std::array<UINT, 16> s_ids = {IDC_SOURCE_VIEW,
                                                   IDC_SOURCE_EDIT,
                                                   IDC_SOURCE_THUMBNAILS,
                                                   IDC_SOURCE_REPORT,
                                                   IDC_NEW_ALBUM,
                                                   IDC_DEST_EDIT,
                                                   IDC_DEST_THUMBNAILS,
                                                   IDC_DEST_REPORT,
                                                   IDC_SOURCE_BACK,
                                                   IDC_SOURCE_FORWARD,
                                                   IDC_DEST_BACK,
                                                   IDC_DEST_FORWARD,
                                                   IDC_ADD_TO_ALBUM,
                                                   IDC_DISC_MENU,
                                                   IDC_EJECT,
                                                   IDC_BURN};
    return std::find(s_ids.begin(), s_ids.end(), nId) != s_ids.end();
}

KeyAction MainWindowKeyAction(int nKey, Qt::KeyboardModifiers modifiers, KeyFocus nFocus,
                              UINT nFocusId, INT nSourceMode)
{
    switch (nKey)
    {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (nFocus == KeyFocus::COMBO_EDIT)
            return KeyAction::POST_OPEN;
        if (nFocus == KeyFocus::BUTTON && IsEnterButton(nFocusId))
            return KeyAction::POST_BUTTON;
        // A list opens its selected item itself, as a double click does.
        if (nFocus == KeyFocus::SOURCE_LIST || nFocus == KeyFocus::DEST_LIST)
            return KeyAction::PASS;
        return KeyAction::CONSUME;
    case Qt::Key_Escape:
        return KeyAction::CONSUME;
    case Qt::Key_F1:
        return KeyAction::HELP;
    case Qt::Key_F5:
        if (nFocus == KeyFocus::SOURCE_LIST && nSourceMode == 0)
            return KeyAction::REFRESH_SOURCE;
        if (nFocus == KeyFocus::DEST_LIST)
            return KeyAction::REFRESH_DEST;
        return KeyAction::PASS;
    case Qt::Key_Delete:
        return nFocus == KeyFocus::DEST_LIST ? KeyAction::REMOVE_DEST : KeyAction::PASS;
    case Qt::Key_A:
        if ((modifiers & Qt::ControlModifier) &&
            !(modifiers & (Qt::AltModifier | Qt::ShiftModifier)))
        {
            if (nFocus == KeyFocus::SOURCE_LIST)
                return KeyAction::SELECT_ALL_SOURCE;
            if (nFocus == KeyFocus::DEST_LIST)
                return KeyAction::SELECT_ALL_DEST;
        }
        return KeyAction::PASS;
    default:
        return KeyAction::PASS;
    }
}
