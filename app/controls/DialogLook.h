#pragma once
// What the skinned dialogs with a message and an icon share: the icon drawn as a piece of the
// dialog's background, and the look of their static texts.

#include <QBrush>
#include <QFont>
#include <QImage>

class CSkinDialog;
class QPalette;
class QWidget;

// Registers icon at pPlace's position as a piece of the dialog's background.
void SetIconPiece(CSkinDialog& dlg, const QImage& icon, const QWidget* pPlace);

// A static text of these dialogs: the given font, dark grey text.
void SetStaticLook(QPalette* pDC, QWidget* pWnd, const QFont& font);
