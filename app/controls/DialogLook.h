#pragma once
// What the skinned dialogs with a message and an icon share: the icon drawn as a piece of the
// dialog's background, and the look of their static texts.

#include <QBrush>
#include <QFont>
#include <QImage>

#include <initializer_list>

class CSkinDialog;
class QLabel;
class QPalette;
class QString;
class QWidget;

// Registers icon at pPlace's position as a piece of the dialog's background.
void SetIconPiece(CSkinDialog& dlg, const QImage& icon, const QWidget* pPlace);

// Moves pMessage (keeping its left edge and width) so that strText, word-wrapped in the label's
// font, stands beside the icon at pIconPlace with its block centred on the icon's line, though
// never above the dialog's top margin; the label grows to hold every line. icon null: the place's
// height counts. Returns the bottom of the text block, for the caller to keep its buttons below.
int CentreMessageOnIcon(QLabel* pMessage, const QString& strText, const QWidget* pIconPlace,
                        const QImage& icon);

// Keeps the buttons a margin below a message block ending at nTextBottom: when they are in its
// way, the dialog grows downwards by the overlap and they move with its bottom edge. For use
// before the frame is made, which keeps the dialog's size.
void KeepButtonsBelowMessage(QWidget* pDlg, int nTextBottom,
                             std::initializer_list<QWidget*> buttons);

// A static text of these dialogs: the given font, dark grey text.
void SetStaticLook(QPalette* pDC, QWidget* pWnd, const QFont& font);
