#include "TileCaption.h"

namespace
{

bool IsBreakAfter(QChar ch)
{
    return ch == QLatin1Char(' ') || ch == QLatin1Char('_') || ch == QLatin1Char('-') ||
           ch == QLatin1Char('.');
}

// The most characters from the start that fit in nWidth; at least one, and never half of a
// surrogate pair.
qsizetype FittingLength(const QString& strText, const QFontMetrics& fm, int nWidth)
{
    qsizetype nLow = 1;
    qsizetype nHigh = strText.size();
    while (nLow < nHigh)
    {
        const qsizetype nMid = (nLow + nHigh + 1) / 2;
        if (fm.horizontalAdvance(strText.left(nMid)) <= nWidth)
            nLow = nMid;
        else
            nHigh = nMid - 1;
    }
    if (nLow < strText.size() && nLow > 1 && strText.at(nLow - 1).isHighSurrogate())
        --nLow;
    return nLow;
}

} // namespace

TILE_CAPTION SplitTileCaption(const QString& strName, const QFontMetrics& fm, int nWidth)
{
    TILE_CAPTION caption;
    if (fm.horizontalAdvance(strName) <= nWidth || strName.size() < 2)
    {
        caption.strFirst = strName;
        return caption;
    }
    const qsizetype nFit = FittingLength(strName, fm, nWidth);
    qsizetype nBreak = nFit;
    // A space just after the fitting part breaks there: it is not drawn.
    if (strName.at(nFit) == QLatin1Char(' '))
        nBreak = nFit + 1;
    else
        for (qsizetype i = nFit; i > 0; --i)
            if (IsBreakAfter(strName.at(i - 1)) && !strName.left(i).trimmed().isEmpty())
            {
                nBreak = i;
                break;
            }
    QString strRest = strName.mid(nBreak).trimmed();
    // A break chance early in the line wastes it when the rest needs an ellipsis anyway: then
    // the line is filled instead.
    if (nBreak < nFit && fm.horizontalAdvance(strRest) > nWidth &&
        fm.horizontalAdvance(strName.left(nBreak)) < nWidth / 2)
    {
        nBreak = nFit;
        strRest = strName.mid(nBreak).trimmed();
    }
    caption.strFirst = strName.left(nBreak).trimmed();
    caption.strSecond = fm.elidedText(strRest, Qt::ElideRight, nWidth);
    caption.bElided = caption.strSecond != strRest;
    return caption;
}
