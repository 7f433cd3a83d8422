/*
 * Turns a numeric language id into the codes, file names and font face that depend on the
 * language. Two tables are searched by the low 16 bits of the id, one for the translated interface
 * and one for the codes sent in requests, and both fall back to ENU. LoadResourceLibrary stores
 * the interface code in g_strLangCode and ChooseUiFace reads it from there, so the load has to run
 * first. The overloads without parameters pass the system locale on to those that take one.
 */
#include "Localization.h"

#include "controls/ProgramValues.h"
#include "controls/ProgramFolder.h"
#include "framework/CResourceModule.h"
#include "framework/Shell.h"
#include "os/Locale.h"
#include "os/StringTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>

#include <array>

namespace
{

// Up to 20 identifiers a row (Spanish has 20); unused places are 0, which no language has.
using LangIds = std::array<WORD, 20>;

struct LanguageRow
{
    const char* pszCode;
    LangIds langIds;
};

// Used by both tables, so an id added here changes the interface language and the request code
// together. It fills all 20 places of LangIds; one more does not compile until the array is made
// larger.
constexpr LangIds s_spanish = {0x040A, 0x080A, 0x0C0A, 0x100A, 0x140A, 0x180A, 0x1C0A,
                               0x200A, 0x240A, 0x280A, 0x2C0A, 0x300A, 0x340A, 0x380A,
                               0x3C0A, 0x400A, 0x440A, 0x480A, 0x4C0A, 0x500A};

struct UiLanguageRow
{
    UiLanguage language;
    LangIds langIds;
};

// These codes are not interchangeable with those of s_serverLanguages: id 0x0407 is GRM here and
// GER there, 0x0411 is JPN here and JAP there. Resource module names and UiFaceFor work with the
// codes of this table.
constexpr UiLanguageRow s_uiLanguages[] = {
    {{"CHS", "LMAchs.html"}, {0x0804, 0x1004}},
    {{"CHT", "LMAcht.html"}, {0x0404, 0x0C04}},
    {{"GRM", "LMAdeu.html"}, {0x0407, 0x0807, 0x0C07, 0x1007, 0x1407}},
    {{"DUT", "LMAdut.html"}, {0x0413, 0x0813}},
    {{"FRA", "LMAfra.html"}, {0x040C, 0x080C, 0x0C0C, 0x100C, 0x140C}},
    {{"ITA", "LMAita.html"}, {0x0410, 0x0810}},
    {{"JPN", "LMAjpn.html"}, {0x0411}},
    {{"POR", "LMAptg.html"}, {0x0416, 0x0816}},
    {{"RUS", "LMArus.html"}, {0x0419}},
    {{"SPA", "LMAspa.html"}, s_spanish},
};
constexpr UiLanguage s_english = {"ENU", "LMAenu.html"};

constexpr LanguageRow s_serverLanguages[] = {
    {"BUL", {0x0402}},
    {"CHS", {0x0804, 0x1004}},
    {"CHT", {0x0404, 0x0C04}},
    {"CRO", {0x041A, 0x101A}},
    {"CZE", {0x0405}},
    {"DEN", {0x0406}},
    {"DUT", {0x0413, 0x0813}},
    {"EST", {0x0425}},
    {"FIN", {0x040B}},
    {"FRA", {0x040C, 0x080C, 0x0C0C, 0x100C, 0x140C}},
    {"GER", {0x0407, 0x0807, 0x0C07, 0x1007, 0x1407}},
    {"GRE", {0x0408}},
    {"HUN", {0x040E}},
    {"ITA", {0x0410, 0x0810}},
    {"JAP", {0x0411}},
    {"KOR", {0x0412}},
    {"LAT", {0x0426}},
    {"LTU", {0x0427}},
    {"NOR", {0x0414, 0x0814}},
    {"POL", {0x0415}},
    {"POR", {0x0416, 0x0816}},
    {"ROM", {0x0418}},
    {"RUS", {0x0419}},
    {"SLO", {0x0424}},
    {"SPA", s_spanish},
    {"SVK", {0x041B}},
    {"SWE", {0x041D, 0x081D}},
    {"TUR", {0x041F}},
};

bool Lists(const LangIds& langIds, WORD wLangId)
{
    for (const WORD w : langIds)
    {
        // Without the test for 0, an id of 0 would match the padding of the first short row,
        // giving CHS from the first table and BUL from the second.
        if (w != 0 && w == wLangId)
            return true;
    }
    return false;
}

// The face of the icon titles: the desktop's general interface font.
QString IconTitleFace()
{
    // The font database needs a QGuiApplication. Without one the empty name makes UiFaceFor use
    // its fixed face.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

} // namespace

UiLanguage UiLanguageFor(DWORD dwLangId)
{
    // The upper half of the id is dropped before the search: 0x00010407 becomes 0x0407 and finds
    // GRM.
    const WORD wLangId = static_cast<WORD>(dwLangId & 0xFFFF);
    for (const UiLanguageRow& row : s_uiLanguages)
    {
        if (Lists(row.langIds, wLangId))
            return row.language;
    }
    return s_english;
}

QString ServerLanguageCode(DWORD dwLangId)
{
    const WORD wLangId = static_cast<WORD>(dwLangId & 0xFFFF);
    for (const LanguageRow& row : s_serverLanguages)
    {
        if (Lists(row.langIds, wLangId))
            return QLatin1String(row.pszCode);
    }
    return QStringLiteral("ENU");
}

QString ResourceLibraryName(const QString& strLangCode)
{
    return QStringLiteral("res%1%2").arg(strLangCode, QStringLiteral(".so"));
}

QString UiFaceFor(const QString& strLangCode, bool bClassic, const QString& strIconTitleFace)
{
    struct CjkFace
    {
        const char* pszCode;
        const char* pszFace;
    };
    static constexpr CjkFace s_cjkFaces[] = {
        {"CHT", "Microsoft JhengHei"}, {"CHS", "Microsoft YaHei"}, {"JPN", "Meiryo UI"}};
    for (const CjkFace& cjk : s_cjkFaces)
    {
        if (strLangCode == QLatin1String(cjk.pszCode))
            return strIconTitleFace.isEmpty() ? QLatin1String(cjk.pszFace) : strIconTitleFace;
    }
    // The icon-title face has no influence on languages outside the list above.
    return SharedFontFace(bClassic);
}

QString HelpFilePath(DWORD dwLangId, const QString& strProgramFolder)
{
    const QDir help(strProgramFolder + QStringLiteral("/help"));
    const QString strPath = help.filePath(QLatin1String(UiLanguageFor(dwLangId).pszHelpFile));
    // Only the language's own page is looked for on disk. The English path is returned unchecked,
    // so a caller can receive the path of a file that does not exist.
    if (QFileInfo::exists(strPath))
        return strPath;
    return help.filePath(QLatin1String(s_english.pszHelpFile));
}

int LoadResourceLibrary(CResourceModule& module, const os::CLocale& locale)
{
    // The code is stored before the load is tried, so after a return of -1 g_strLangCode already
    // holds the new language although the strings still come from the previous source.
    g_strLangCode() = QLatin1String(UiLanguageFor(locale.GetUserDefaultUILanguage()).pszCode);
    // By path: the dynamic loader does not search the current folder for plain names.
    const QString strPath = QDir::current().filePath(ResourceLibraryName(g_strLangCode()));
    if (!module.Load(strPath))
        return -1;
    CResourceModule::SetCurrent(&module);
    os::CStringTable::Set(module.GetStringTable());
    return 0;
}

void ChooseUiFace()
{
    g_strUiFace() = UiFaceFor(g_strLangCode(), g_bClassicWindows, IconTitleFace());
}

QString RequestLanguageCode(const os::CLocale& locale)
{
    // The user's interface language and the system default asked for in SystemLanguageCode can
    // differ: an English interface on a Greek system gives ENU here and GRE there.
    return ServerLanguageCode(locale.GetUserDefaultUILanguage());
}

QString RequestLanguageCode()
{
    return RequestLanguageCode(os::CLocale::System());
}

QString SystemLanguageCode(const os::CLocale& locale)
{
    return ServerLanguageCode(locale.GetSystemDefaultLangID());
}

QString SystemLanguageCode()
{
    return SystemLanguageCode(os::CLocale::System());
}

void ShowHelp(const os::CLocale& locale, const QString& strProgramFolder)
{
    // The page follows the locale passed in, not g_strLangCode, so help can be opened without a
    // loaded resource module.
    ShellOpen(HelpFilePath(locale.GetUserDefaultUILanguage(), strProgramFolder));
}

void ShowHelp()
{
    ShowHelp(os::CLocale::System(), GetProgramFolder());
}
