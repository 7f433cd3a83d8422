/*
 * Decides whether a target is a URL or a local path, checks a URL's scheme and host, and hands
 * what passes to the desktop's opener.
 */
#include "Shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

bool ShellOpen(const QString& strTarget)
{
    if (strTarget.isEmpty())
        return false;
    // A scheme needs at least two characters here, so a single letter before a colon, as in "C:",
    // is treated as part of a path.
    static const QRegularExpression s_scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]+):"));
    QUrl url;
    const QRegularExpressionMatch match = s_scheme.match(strTarget);
    if (!strTarget.startsWith(QLatin1Char('/')) && match.hasMatch())
    {
        url = QUrl(strTarget, QUrl::StrictMode);
        const QString strScheme = url.scheme().toLower();
        if (!url.isValid() ||
            (strScheme != QLatin1String("http") && strScheme != QLatin1String("https") &&
             strScheme != QLatin1String("file")))
            return false;
        if (strScheme != QLatin1String("file") && url.host().isEmpty())
            return false;
    }
    else
    {
        url = QUrl::fromLocalFile(QFileInfo(strTarget).absoluteFilePath());
    }
    return QDesktopServices::openUrl(url);
}
