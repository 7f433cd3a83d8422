#pragma once
// What the update query, the update page and the usage report tell the maker's server about this
// installation besides config.ini's codes, and the pieces their URLs and settings files share.

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

struct OnlineRequest
{
    QString strLang;       // "&lang=": the server's code of the interface language
    QString strSystemLang; // "&osl=": the server's code of the system's default language
    QString strCountry;    // "&rgn=": the user's two-letter country code
    QString strGuid;       // "&guid=": the installation identifier
    QString strOs;         // "&OS=", "&os=": the short system name

    // The values of this installation; the caller gives the two language codes, which belong
    // to the interface language's tables.
    static OnlineRequest Current(const QString& strLang, const QString& strSystemLang);
};

// The local time; tests put another clock in its place.
using OnlineClock = std::function<QDateTime()>;
QDateTime OnlineNow(const OnlineClock& pfnNow);

// Appends "&" + key + "=" + value. The value is percent-encoded except for the unreserved
// characters, so that a space, "&", "#" or "=" in it cannot change the URL's keys; the plain
// values the server knows ("Win7_X86", "1.0.0.0", "ENU") pass unchanged.
void AppendQuery(QString& strUrl, const char* pszKey, const QString& strValue);

// A date of Reg.ini or info.ini, written "%Y-%m-%d".
QString FormatProfileDate(const QDate& date);
// Read as "%d-%d-%d", a missing number counting as 1; nullopt for an empty text and for one that
// is no calendar date from the year 1900 on, which then counts as empty.
std::optional<QDate> ParseProfileDate(const QString& strText);
// Whole days (86400 seconds each, the fraction dropped) from local midnight of date to now.
qint64 WholeDaysSince(const QDate& date, const QDateTime& now);
