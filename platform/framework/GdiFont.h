#pragma once
// Fonts named and sized the Windows way. A GDI font of cell height h (a positive LOGFONT
// height) becomes the QFont whose ascent + descent comes to h. The Windows faces the program
// names are not installed here; InstallFontSubstitutions maps them to installed faces once, so
// that QFont("Segoe UI") finds a sans face of similar width.

#include "FrameworkExport.h"

#include <QFont>
#include <QString>
#include <QStringList>

// The largest pixel size whose ascent + descent does not exceed nCellHeight; nWeight on the
// CSS scale that GDI and Qt share (400 normal, 600 semi-bold, 700 bold).
LUMARCH_FRAMEWORK_EXPORT QFont CreateCellHeightFont(const QString& strFace, int nCellHeight,
                                                    int nWeight = 400);

// A GDI+ font of nPixels em size (UnitPixel), falling back to the generic sans family when the
// face is missing.
LUMARCH_FRAMEWORK_EXPORT QFont CreatePixelFont(const QString& strFace, double dPixels,
                                               int nWeight = 400);

// The installed faces a Windows face stands for, best first; empty for faces that need none.
// installedFamilies is the font database's family list.
LUMARCH_FRAMEWORK_EXPORT QStringList FontSubstitutesFor(const QString& strWindowsFace,
                                                        const QStringList& installedFamilies);

// Adds QFont substitutions for "Segoe UI", "Tahoma", "Arial", "Microsoft JhengHei",
// "Microsoft YaHei" and "Meiryo UI" when they are not installed. Needs QGuiApplication; once.
LUMARCH_FRAMEWORK_EXPORT void InstallFontSubstitutions();
