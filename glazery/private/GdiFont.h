#pragma once
// Fonts named the Windows way. Faces missing here ("Segoe UI", "Tahoma", "Arial") fall back to
// Liberation Sans, which is metric-compatible with Arial.

#include <QFont>
#include <QString>

namespace glazery
{

// The face with its fallbacks; size and weight left at their defaults.
QFont FaceFont(const QString& strFace);
// A font whose ascent + descent is nCellHeight pixels, as a GDI font of that cell height; the
// designed height grows with the desktop font (DesktopFontFactor).
QFont CellHeightFont(const QString& strFace, int nCellHeight, int nWeight = QFont::Normal);
// The space GDI+ leaves before a string drawn or measured with a default format: 1/6 em.
qreal GdipPadding(const QFont& font);

} // namespace glazery
