#pragma once
// What the disc dialogs share: their template texts from the resource module. Their icon piece
// and static look are the controls' (controls/DialogLook.h).

#include "os/WinTypes.h"

#include <QString>

// The text of control nControl of template nDialog (0: the caption); pszDefault when the module
// has none.
QString DiscDialogText(UINT nDialog, UINT nControl, const char* pszDefault);
