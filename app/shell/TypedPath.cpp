/*
 * Turns typed text into a place by string work alone; only IsExistingFolder asks the disk. Paths
 * are compared as plain strings, so typed text is normalized before it is held against the current
 * place.
 */
#include "TypedPath.h"

#include <QFileInfo>

QString NormalizeFolderPath(const QString& strText, const QString& strHome)
{
    QString str = strText;
    str.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Only "~" alone or before a slash expands: with home /home/u, "~/a" becomes "/home/u/a",
    // while "~x" stays as typed and resolves to INVALID.
    if (str == QLatin1String("~"))
        str = strHome;
    else if (str.startsWith(QLatin1String("~/")))
        str = strHome + str.mid(1);
    QString out;
    out.reserve(str.size());
    for (const QChar ch : str)
    {
        // "/a//b/" leaves this loop as "/a/b/", and the cut after it gives "/a/b".
        if (ch == QLatin1Char('/') && out.endsWith(QLatin1Char('/')))
            continue;
        out.append(ch);
    }
    if (out.size() > 1 && out.endsWith(QLatin1Char('/')))
        out.chop(1);
    return out;
}

bool IsExistingFolder(const QString& strPath)
{
    return !strPath.isEmpty() && QFileInfo(strPath).isDir();
}

TypedPath ResolveTypedPath(const QString& strText, const QString& strCurrent,
                           const QString& strHome, const QStringList& myComputerNames)
{
    TypedPath result;
    if (strText.isEmpty())
        return result;
    for (const QString& strName : myComputerNames)
    {
        if (!strName.isEmpty() && strText.compare(strName, Qt::CaseInsensitive) == 0)
        {
            // With the drives already shown, the kind stays NONE and nothing is reopened.
            if (!strCurrent.isEmpty())
                result.nKind = TypedPathKind::MY_COMPUTER;
            return result;
        }
    }
    const QString strPath = NormalizeFolderPath(strText, strHome);
    if (strPath.isEmpty() || strPath == strCurrent)
        return result;
    result.strPath = strPath;
    result.nKind =
        strPath.startsWith(QLatin1Char('/')) ? TypedPathKind::FOLDER : TypedPathKind::INVALID;
    return result;
}

bool ParentPlace(const QString& strPath, QString* pParent)
{
    if (strPath.isEmpty())
        return false;
    QString strParent;
    if (strPath != QLatin1String("/"))
    {
        // "/a/b" gives "/a"; "/a" has its only slash at 0 and gives "/", not the empty path that
        // means My Computer.
        const qsizetype nSlash = strPath.lastIndexOf(QLatin1Char('/'));
        strParent = nSlash <= 0 ? QStringLiteral("/") : strPath.left(nSlash);
    }
    if (pParent)
        *pParent = strParent;
    return true;
}

QString StartupSourceFolder(const QString& strPictures, const QString& strHome)
{
    return NormalizeFolderPath(strPictures.isEmpty() ? strHome : strPictures, strHome);
}
