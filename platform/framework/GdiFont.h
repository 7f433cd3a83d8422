#pragma once
// Fonts named and sized the Windows way. A GDI font of cell height h (a positive LOGFONT
// height) becomes the QFont whose ascent + descent comes to h. The Windows faces the program
// names are not installed here; InstallFontSubstitutions maps them to installed faces once, so
// that QFont("Segoe UI") finds a sans face of similar width.

#include "FrameworkExport.h"

#include <QFont>
#include <QString>
#include <QStringList>

// The sizes the program names are those it was designed with at the toolkit's default desktop
// font (9 points). The desktop's font setting scales them: DesktopFontFactor() is how much
// larger the application's font is than that, never below 1, as the skin's pieces are drawn for
// the designed sizes. dDesktopPoints <= 0 (no size known) counts as the default.
LUMARCH_FRAMEWORK_EXPORT double DesktopFontFactor(double dDesktopPoints);
// The factor of QGuiApplication::font(); 1 without an application.
LUMARCH_FRAMEWORK_EXPORT double DesktopFontFactor();
// A designed pixel size on this desktop: times the factor, and never smaller than the desktop
// font's own size (12 pixels at the default), the smallest text that reads well.
LUMARCH_FRAMEWORK_EXPORT int DesktopPixels(double dDesignedPixels, double dFactor);
LUMARCH_FRAMEWORK_EXPORT int DesktopPixels(double dDesignedPixels);

// The largest pixel size whose ascent + descent does not exceed nCellHeight (a designed height,
// scaled by DesktopFontFactor()); nWeight on the CSS scale that GDI and Qt share (400 normal,
// 600 semi-bold, 700 bold).
LUMARCH_FRAMEWORK_EXPORT QFont CreateCellHeightFont(const QString& strFace, int nCellHeight,
                                                    int nWeight = 400);

// A GDI+ font of nPixels em size (UnitPixel) on this desktop (DesktopPixels), falling back to
// the generic sans family when the face is missing.
LUMARCH_FRAMEWORK_EXPORT QFont CreatePixelFont(const QString& strFace, double dPixels,
                                               int nWeight = 400);

// The installed faces a Windows face stands for, best first; empty for faces that need none.
// installedFamilies is the font database's family list.
LUMARCH_FRAMEWORK_EXPORT QStringList FontSubstitutesFor(const QString& strWindowsFace,
                                                        const QStringList& installedFamilies);

// Adds QFont substitutions for "Segoe UI", "Tahoma", "Arial", "Microsoft JhengHei",
// "Microsoft YaHei" and "Meiryo UI" when they are not installed. Needs QGuiApplication; once.
LUMARCH_FRAMEWORK_EXPORT void InstallFontSubstitutions();
