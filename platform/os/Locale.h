#pragma once
// The interface and system languages as Windows language identifiers (LANGID), read from the
// POSIX locale. The user's language is the first entry of LANGUAGE, else LC_ALL, LC_MESSAGES,
// LANG; the system's default is LANG of /etc/default/locale or /etc/locale.conf, else the user's.
// Both the environment and the file system root are injectable, so tests run on fakes.

#include "WinTypes.h"

#include <QString>

#include <functional>

namespace os
{

// The language identifier of English (United States): C, POSIX and unknown locales.
constexpr WORD LANGID_ENGLISH_US = 0x0409;

class CLocale
{
public:
    // The value of an environment variable; empty when it is not set.
    using GetEnv = std::function<QString(const char* pszName)>;

    // pfnGetEnv empty: the process environment. strRoot prefixes the system locale files
    // ("/etc/default/locale" becomes strRoot + "/etc/default/locale"); empty means the real ones.
    explicit CLocale(GetEnv pfnGetEnv = {}, QString strRoot = {});

    // The instance over the process environment and the real system.
    static const CLocale& System();

    // The locale name the interface language comes from; empty when no variable names one.
    QString GetUserLocaleName() const;
    // GetUserDefaultUILanguage: the LANGID of the user's locale.
    WORD GetUserDefaultUILanguage() const;

    // LANG of /etc/default/locale, else of /etc/locale.conf, else the user's locale name.
    QString GetSystemLocaleName() const;
    // GetSystemDefaultLangID: the LANGID of the system's locale.
    WORD GetSystemDefaultLangID() const;

    // The user's nation as an upper-case ISO 3166 code ("DE"): the territory of the first of
    // LANGUAGE's first entry, LC_ALL, LC_MESSAGES and LANG that names one; empty when none does.
    QString GetUserCountryCode() const;

    // The LANGID of "ll_CC.codeset@modifier" (case of ll and CC does not matter). A territory the
    // table does not know gives the language's main identifier; C, POSIX, empty names and
    // languages the table does not know give LANGID_ENGLISH_US.
    static WORD LangIdFromLocaleName(const QString& strName);
    // The territory part of a locale name, upper case; empty when it has none.
    static QString TerritoryOf(const QString& strName);

private:
    QString Env(const char* pszName) const;
    QString LangFromFile(const QString& strPath) const;

    GetEnv m_pfnGetEnv;
    QString m_strRoot;
};

} // namespace os
