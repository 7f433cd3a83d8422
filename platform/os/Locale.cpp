/*
 * Turns POSIX locale settings into Windows language identifiers and a country code. Names come
 * from environment variables or from the LANG line of two system files, and the first source that
 * is not empty wins. SplitLocaleName then cuts a name into language and territory, and FindLangId
 * looks the pair up in a fixed table, falling back to the language alone and at last to US
 * English. The country code skips the table and takes the territory as written. Nothing is cached,
 * so each call reads its sources again.
 */
#include "Locale.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace os
{

namespace
{

struct LocaleId
{
    const char* pszName; // "ll_CC", or "ll" for the language's main identifier
    // The low ten bits hold the primary language and the high six the sublanguage: 0x0C07 (de_AT)
    // is sublanguage 3 of German, 0x07.
    WORD wLangId;
};

// Language ids of the locales Linux distributions ship, and every language the program's two
// language tables name.
constexpr LocaleId s_localeIds[] = {
    {"ar", 0x0401},    {"ar_SA", 0x0401}, {"ar_EG", 0x0C01}, {"bg", 0x0402},    {"bg_BG", 0x0402},
    {"ca", 0x0403},    {"ca_ES", 0x0403}, {"cs", 0x0405},    {"cs_CZ", 0x0405}, {"da", 0x0406},
    {"da_DK", 0x0406}, {"de", 0x0407},    {"de_DE", 0x0407}, {"de_CH", 0x0807}, {"de_AT", 0x0C07},
    {"de_LU", 0x1007}, {"de_LI", 0x1407}, {"el", 0x0408},    {"el_GR", 0x0408}, {"en", 0x0409},
    {"en_US", 0x0409}, {"en_GB", 0x0809}, {"en_AU", 0x0C09}, {"en_CA", 0x1009}, {"en_NZ", 0x1409},
    {"en_IE", 0x1809}, {"en_ZA", 0x1C09}, {"en_IN", 0x4009}, {"es", 0x0C0A},    {"es_ES", 0x0C0A},
    {"es_MX", 0x080A}, {"es_GT", 0x100A}, {"es_CR", 0x140A}, {"es_PA", 0x180A}, {"es_DO", 0x1C0A},
    {"es_VE", 0x200A}, {"es_CO", 0x240A}, {"es_PE", 0x280A}, {"es_AR", 0x2C0A}, {"es_EC", 0x300A},
    {"es_CL", 0x340A}, {"es_UY", 0x380A}, {"es_PY", 0x3C0A}, {"es_BO", 0x400A}, {"es_SV", 0x440A},
    {"es_HN", 0x480A}, {"es_NI", 0x4C0A}, {"es_PR", 0x500A}, {"es_US", 0x540A}, {"et", 0x0425},
    {"et_EE", 0x0425}, {"fi", 0x040B},    {"fi_FI", 0x040B}, {"fr", 0x040C},    {"fr_FR", 0x040C},
    {"fr_BE", 0x080C}, {"fr_CA", 0x0C0C}, {"fr_CH", 0x100C}, {"fr_LU", 0x140C}, {"fr_MC", 0x180C},
    {"he", 0x040D},    {"he_IL", 0x040D}, {"hr", 0x041A},    {"hr_HR", 0x041A}, {"hr_BA", 0x101A},
    {"hu", 0x040E},    {"hu_HU", 0x040E}, {"id", 0x0421},    {"id_ID", 0x0421}, {"it", 0x0410},
    {"it_IT", 0x0410}, {"it_CH", 0x0810}, {"ja", 0x0411},    {"ja_JP", 0x0411}, {"ko", 0x0412},
    {"ko_KR", 0x0412}, {"lt", 0x0427},    {"lt_LT", 0x0427}, {"lv", 0x0426},    {"lv_LV", 0x0426},
    {"nb", 0x0414},    {"nb_NO", 0x0414}, {"no", 0x0414},    {"no_NO", 0x0414}, {"nn", 0x0814},
    {"nn_NO", 0x0814}, {"nl", 0x0413},    {"nl_NL", 0x0413}, {"nl_BE", 0x0813}, {"pl", 0x0415},
    {"pl_PL", 0x0415}, {"pt", 0x0816},    {"pt_PT", 0x0816}, {"pt_BR", 0x0416}, {"ro", 0x0418},
    {"ro_RO", 0x0418}, {"ru", 0x0419},    {"ru_RU", 0x0419}, {"sk", 0x041B},    {"sk_SK", 0x041B},
    {"sl", 0x0424},    {"sl_SI", 0x0424}, {"sr", 0x0C1A},    {"sr_RS", 0x0C1A}, {"sv", 0x041D},
    {"sv_SE", 0x041D}, {"sv_FI", 0x081D}, {"th", 0x041E},    {"th_TH", 0x041E}, {"tr", 0x041F},
    {"tr_TR", 0x041F}, {"uk", 0x0422},    {"uk_UA", 0x0422}, {"vi", 0x042A},    {"vi_VN", 0x042A},
    {"zh", 0x0804},    {"zh_CN", 0x0804}, {"zh_SG", 0x1004}, {"zh_TW", 0x0404}, {"zh_HK", 0x0C04},
    {"zh_MO", 0x1404},
};

// Compares case-sensitively, so the key must have the casing SplitLocaleName produces. 0 means not
// found, so no table entry may use it.
WORD FindLangId(const QString& strKey)
{
    for (const LocaleId& entry : s_localeIds)
    {
        if (strKey == QLatin1String(entry.pszName))
            return entry.wLangId;
    }
    return 0;
}

// The language and territory of "ll_CC.codeset@modifier": ll lower case, CC upper case.
void SplitLocaleName(const QString& strName, QString& strLanguage, QString& strTerritory)
{
    QString strBase = strName.trimmed();
    // Cuts at whichever of "." and "@" comes first: "de_DE.UTF-8@euro" is cut at index 5 and
    // leaves "de_DE".
    const qsizetype nCut = strBase.indexOf(QRegularExpression(QStringLiteral("[.@]")));
    if (nCut >= 0)
        strBase.truncate(nCut);
    const qsizetype nSep = strBase.indexOf(QLatin1Char('_'));
    // Without "_" the whole base is the language and the territory stays empty. Only the first "_"
    // separates, so "sr_Latn_RS" gives "sr" and "LATN_RS".
    strLanguage = (nSep >= 0 ? strBase.left(nSep) : strBase).toLower();
    strTerritory = nSep >= 0 ? strBase.mid(nSep + 1).toUpper() : QString();
}

// The first entry of a LANGUAGE list that is not empty.
QString FirstListEntry(const QString& strList)
{
    const QStringList entries = strList.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& strEntry : entries)
    {
        // The split drops empty entries but keeps those made of blanks, hence the trim: ":
        // :de_AT:en" gives "de_AT".
        if (!strEntry.trimmed().isEmpty())
            return strEntry.trimmed();
    }
    return {};
}

} // namespace

CLocale::CLocale(GetEnv pfnGetEnv, QString strRoot)
    : m_pfnGetEnv(std::move(pfnGetEnv)), m_strRoot(std::move(strRoot))
{
}

const CLocale& CLocale::System()
{
    // Constructed on the first call, which C++ makes thread-safe for local statics, and shared by
    // all callers after that.
    static const CLocale s_locale;
    return s_locale;
}

QString CLocale::Env(const char* pszName) const
{
    // An unset variable and one set to nothing both read as empty, so callers treat them alike and
    // go on to their next source.
    return m_pfnGetEnv ? m_pfnGetEnv(pszName) : qEnvironmentVariable(pszName);
}

QString CLocale::GetUserLocaleName() const
{
    // LANGUAGE comes before LC_ALL even when the latter is "C": LANGUAGE=de:en with LC_ALL=C gives
    // "de".
    const QString strLanguage = FirstListEntry(Env("LANGUAGE"));
    if (!strLanguage.isEmpty())
        return strLanguage;
    for (const char* pszName : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const QString strValue = Env(pszName).trimmed();
        // The name is not checked against the table here; an unknown one still ends the search and
        // becomes US English in LangIdFromLocaleName.
        if (!strValue.isEmpty())
            return strValue;
    }
    return {};
}

WORD CLocale::GetUserDefaultUILanguage() const
{
    return LangIdFromLocaleName(GetUserLocaleName());
}

QString CLocale::LangFromFile(const QString& strPath) const
{
    QFile file(m_strRoot + strPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // Shell-style assignments: LANG=de_DE.UTF-8, LANG="de_DE.UTF-8", export LANG=...
    const QStringList lines = QString::fromUtf8(file.read(64 * 1024)).split(QLatin1Char('\n'));
    // At most 64 KiB of the file were read, which bounds the work on an oversized file. Each line
    // is copied because the loop trims it in place.
    for (QString strLine : lines)
    {
        strLine = strLine.trimmed();
        if (strLine.startsWith(QLatin1String("export ")))
            strLine = strLine.mid(7).trimmed();
        // The "=" in the prefix keeps LANGUAGE= from matching, and a commented-out "#LANG=" line
        // does not match either.
        if (!strLine.startsWith(QLatin1String("LANG=")))
            continue;
        QString strValue = strLine.mid(5).trimmed();
        // Strips one pair of matching quotes. The size test keeps a lone quote character from
        // counting as both ends; a quoted value of 13 characters keeps its inner 11.
        if (strValue.size() >= 2 &&
            (strValue.front() == QLatin1Char('"') || strValue.front() == QLatin1Char('\'')) &&
            strValue.back() == strValue.front())
            strValue = strValue.mid(1, strValue.size() - 2);
        // An empty LANG= does not end the search; a later line may still supply the value.
        if (!strValue.isEmpty())
            return strValue;
    }
    return {};
}

QString CLocale::GetSystemLocaleName() const
{
    for (const char* pszPath : {"/etc/default/locale", "/etc/locale.conf"})
    {
        // A file that cannot be opened and one without a usable LANG both give an empty string, so
        // either leads on to the next path.
        const QString strValue = LangFromFile(QLatin1String(pszPath));
        if (!strValue.isEmpty())
            return strValue;
    }
    return GetUserLocaleName();
}

WORD CLocale::GetSystemDefaultLangID() const
{
    return LangIdFromLocaleName(GetSystemLocaleName());
}

QString CLocale::GetUserCountryCode() const
{
    // Language and country may come from different variables: LANGUAGE=de with LANG=en_US.UTF-8
    // gives German as the language but "US" here.
    const QString names[] = {FirstListEntry(Env("LANGUAGE")), Env("LC_ALL"), Env("LC_MESSAGES"),
                             Env("LANG")};
    for (const QString& strName : names)
    {
        const QString strTerritory = TerritoryOf(strName);
        if (!strTerritory.isEmpty())
            return strTerritory;
    }
    return {};
}

WORD CLocale::LangIdFromLocaleName(const QString& strName)
{
    QString strLanguage;
    QString strTerritory;
    SplitLocaleName(strName, strLanguage, strTerritory);
    // SplitLocaleName has already lowered the case and cut the codeset, so "C.UTF-8" arrives as
    // "c".
    if (strLanguage.isEmpty() || strLanguage == QLatin1String("c") ||
        strLanguage == QLatin1String("posix"))
        return LANGID_ENGLISH_US;
    if (!strTerritory.isEmpty())
    {
        // "de_AT" is found as 0x0C07; "de_BE" is not in the table, so the lookup below uses "de"
        // and gives 0x0407.
        if (const WORD wLangId = FindLangId(strLanguage + QLatin1Char('_') + strTerritory))
            return wLangId;
    }
    const WORD wLangId = FindLangId(strLanguage);
    return wLangId ? wLangId : LANGID_ENGLISH_US;
}

QString CLocale::TerritoryOf(const QString& strName)
{
    QString strLanguage;
    QString strTerritory;
    SplitLocaleName(strName, strLanguage, strTerritory);
    // ISO 3166 alpha-2 only: "C.UTF-8" and odd names carry no nation.
    auto isAsciiUpper = [](QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); };
    // The size test must come first, since it guards the two index accesses. A numeric region such
    // as "en_001" fails it and gives an empty result.
    if (strTerritory.size() != 2 || !isAsciiUpper(strTerritory[0]) ||
        !isAsciiUpper(strTerritory[1]))
        return {};
    return strTerritory;
}

} // namespace os
