#pragma once
// The program-wide display values and shared fonts that start-up fixes before any window exists
// and that every window reads afterwards. Plain values, and function-local statics for the values
// of class type, so nothing of class type is built before the QApplication.

#include <QFont>
#include <QString>

// Windows major version 5: never on Linux (see os/OsVersion.h).
extern bool g_bClassicWindows;
// Screen pixels per logical inch / 96, horizontally and vertically.
extern double g_dScaleX;
extern double g_dScaleY;
// The path bar's and the panes' captions font (a GDI+ font, 14 px regular); owned by the
// application, null before start-up created it and after shutdown released it.
extern QFont* g_pPathFont;

// The three-letter interface language code ("ENU", "SPA", ...).
QString& g_strLangCode();
// The font face of the interface language.
QString& g_strUiFace();

// The four GDI fonts: "Segoe UI" (Tahoma on the classic look) at cell heights 22, 18, 18
// semi-bold and 28 (18, 16, 16 and 23 on the classic look), at the default desktop font; a
// larger desktop font makes them larger alike (DesktopFontFactor).
QFont& g_fontMessage();
QFont& g_fontText();
QFont& g_fontTextBold();
QFont& g_fontTitle();

// Creates the four GDI fonts for the look; substitutes installed faces for the Windows ones.
void CreateSharedFonts(bool bClassic);
// The face of the shared fonts for the look.
QString SharedFontFace(bool bClassic);
