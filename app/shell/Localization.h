#pragma once
// The interface language: its three-letter code, resource module and help page (table 1), the
// codes sent to the maker's server (table 2), the font face, and opening the help page.

#include "os/WinTypes.h"

#include <QString>

class CResourceModule;

namespace os
{
class CLocale;
}

struct UiLanguage
{
    const char* pszCode;     // g_strLangCode: "ENU", "SPA", ...
    const char* pszHelpFile; // in the program folder's help/: "LMAenu.html", ...
};

// Table 1: the language of the interface, by the low 16 bits of the language id. Every
// identifier it does not list (Korean among them) is English.
UiLanguage UiLanguageFor(DWORD dwLangId);
// Table 2: the language code for the maker's server; "ENU" for identifiers it does not list.
QString ServerLanguageCode(DWORD dwLangId);

// "res" + code + ".so": the resource module of a language code.
QString ResourceLibraryName(const QString& strLangCode);

// The face for a table 1 code: for "CHT", "CHS" and "JPN" the system's icon-title face when it
// has a name, else the language's fixed face; "Tahoma" on the classic look, else "Segoe UI".
QString UiFaceFor(const QString& strLangCode, bool bClassic, const QString& strIconTitleFace);

// The help page of the language in strProgramFolder + "/help/", the English one when the
// language's page is missing.
QString HelpFilePath(DWORD dwLangId, const QString& strProgramFolder);

// Maps the interface language with table 1, stores the code in g_strLangCode, loads its module
// from the current folder (start-up made it the program folder) into module and makes it the
// source of every string, menu and dialog text. 0 on success; -1 when the module cannot be
// loaded, leaving the resource source as it was.
int LoadResourceLibrary(CResourceModule& module, const os::CLocale& locale);

// Sets g_strUiFace for g_strLangCode, g_bClassicWindows and the system's icon-title face.
void ChooseUiFace();

// Table 2 for the user's interface language ("&lang=") and the system's default language
// ("&osl=").
QString RequestLanguageCode(const os::CLocale& locale);
QString RequestLanguageCode();
QString SystemLanguageCode(const os::CLocale& locale);
QString SystemLanguageCode();

// Opens the help page of the interface language with the desktop's handler; nothing is reported
// when that fails.
void ShowHelp(const os::CLocale& locale, const QString& strProgramFolder);
void ShowHelp();
