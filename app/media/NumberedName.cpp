/*
 * Puts the number before the last dot, so "a.tar.gz" with 2 becomes "a.tar(2).gz".
 */
#include "NumberedName.h"

QString NumberedName(const QString& strName, int n)
{
    const qsizetype nDot = strName.lastIndexOf(QLatin1Char('.'));
    if (nDot < 0)
        return QStringLiteral("%1(%2)").arg(strName).arg(n);
    return QStringLiteral("%1(%2).%3").arg(strName.left(nDot)).arg(n).arg(strName.mid(nDot + 1));
}
