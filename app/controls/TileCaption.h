#pragma once
// The caption under a tile in the thumbnail view: a name on one line, or on two when it is too
// wide. The first line ends at the last break chance that fits (after a space, '_', '-' or '.'),
// so a name breaks between its words rather than inside one; a name with no such chance breaks
// where the line is full. What does not fit on the second line ends in an ellipsis.

#include <QFontMetrics>
#include <QString>

struct TILE_CAPTION
{
    QString strFirst;
    QString strSecond;    // empty for a one-line caption
    bool bElided = false; // the second line leaves part of the name out
};

TILE_CAPTION SplitTileCaption(const QString& strName, const QFontMetrics& fm, int nWidth);
