/*
 * Gathers the values that describe the installation and holds the pieces that the update check and
 * the usage report share: the clock, the query text and the dates of their settings files.
 * ParseProfileDate reads back what FormatProfileDate writes, and WholeDaysSince turns that day
 * into the age the callers test.
 */
#include "OnlineRequest.h"

#include "SystemIdentification.h"
#include "os/Locale.h"
#include "os/OsVersion.h"

#include <QRegularExpression>
#include <QUrl>

OnlineRequest OnlineRequest::Current(const QString& strLang, const QString& strSystemLang)
{
    OnlineRequest request;
    request.strLang = strLang;
    request.strSystemLang = strSystemLang;
    request.strCountry = os::CLocale::System().GetUserCountryCode();
    request.strGuid = GetInstallationId();
    request.strOs = os::GetSystemName();
    return request;
}

QDateTime OnlineNow(const OnlineClock& pfnNow)
{
    return pfnNow ? pfnNow() : QDateTime::currentDateTime();
}

void AppendQuery(QString& strUrl, const char* pszKey, const QString& strValue)
{
    // The first key gets its "&" too, so the base link has to bring the "?" itself.
    strUrl += QLatin1Char('&') + QLatin1String(pszKey) + QLatin1Char('=') +
              QString::fromLatin1(QUrl::toPercentEncoding(strValue));
}

QString FormatProfileDate(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

std::optional<QDate> ParseProfileDate(const QString& strText)
{
    if (strText.isEmpty())
        return std::nullopt;
    // sscanf's "%d-%d-%d": each number may follow blanks and carry a sign; reading stops at the
    // first text that does not fit, and the numbers not read stay 1.
    static const QRegularExpression s_date(
        QStringLiteral("^\\s*([+-]?\\d+)(?:-\\s*([+-]?\\d+)(?:-\\s*([+-]?\\d+))?)?"));
    const QRegularExpressionMatch match = s_date.match(strText);
    int nParts[3] = {1, 1, 1};
    for (int i = 0; i < 3 && match.hasMatch(); ++i)
    {
        // A group that took no part has length 0: "2024-5" stops at the third and gives 1 May
        // 2024. Text without a leading number leaves 1-1-1, which the year test rejects.
        if (match.capturedLength(i + 1) == 0)
            break;
        bool bOk = false;
        nParts[i] = match.captured(i + 1).toInt(&bOk);
        if (!bOk)
            return std::nullopt; // beyond int: no date either
    }
    const QDate date(nParts[0], nParts[1], nParts[2]);
    if (nParts[0] < 1900 || !date.isValid())
        return std::nullopt;
    return date;
}

qint64 WholeDaysSince(const QDate& date, const QDateTime& now)
{
    const QDateTime midnight = date.startOfDay();
    // The division drops the fraction towards zero, and a date after now gives zero or less.
    return midnight.secsTo(now) / 86400;
}
