#pragma once
// What the disc dialogs share: their template texts from the resource module, and the icon
// piece every one of them draws beside its message.

#include "os/WinTypes.h"

#include <QImage>
#include <QString>

class CSkinDialog;
class QWidget;

// The text of control nControl of template nDialog (0: the caption); pszDefault when the module
// has none.
QString DiscDialogText(UINT nDialog, UINT nControl, const char* pszDefault);

// Registers icon at pPlace's position as a piece of the dialog's background.
void SetIconPiece(CSkinDialog& dlg, const QImage& icon, const QWidget* pPlace);
