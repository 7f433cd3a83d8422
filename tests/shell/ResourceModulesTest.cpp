// The language resource modules and help pages of the program folder: every module loads, holds
// exactly the ids of ResourceIds.h, and translates every English text without losing a format
// conversion or an accelerator; every language has a self-contained help page.

#include "framework/CResourceModule.h"
#include "res/ResourceIds.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QRegularExpression>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <ostream>
#include <set>

// Readable failure messages.
void PrintTo(const QString& str, std::ostream* pOut)
{
    *pOut << '"' << str.toStdString() << '"';
}

namespace
{

// The module code and the page name are stored separately because one does not follow from the
// other: GRM goes with LMAdeu.html and POR with LMAptg.html.
struct LANGUAGE_CASE
{
    const char* pszCode;
    WORD wLangId;
    const char* pszHelpPage;
    const char* pszHtmlLang;
};

// Feeds both the module tests and the help page tests, so a new row needs a module and a page in
// the program folder. The code also becomes the test name, which must be unique and made of
// letters, digits or underscores.
const LANGUAGE_CASE s_languages[] = {
    {"ENU", 0x0409, "LMAenu.html", "en"},      {"CHS", 0x0804, "LMAchs.html", "zh-Hans"},
    {"CHT", 0x0404, "LMAcht.html", "zh-Hant"}, {"GRM", 0x0407, "LMAdeu.html", "de"},
    {"DUT", 0x0413, "LMAdut.html", "nl"},      {"FRA", 0x040C, "LMAfra.html", "fr"},
    {"ITA", 0x0410, "LMAita.html", "it"},      {"JPN", 0x0411, "LMAjpn.html", "ja"},
    {"POR", 0x0816, "LMAptg.html", "pt-PT"},   {"RUS", 0x0419, "LMArus.html", "ru"},
    {"SPA", 0x0C0A, "LMAspa.html", "es"},
};

// GoogleTest finds this through the namespace of its argument, so it has to stay in the same
// namespace as LANGUAGE_CASE. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const LANGUAGE_CASE& language, std::ostream* pOut)
{
    *pOut << language.pszCode;
}

// The folder is fixed when the test is compiled; "GRM" gives resGRM.so in it.
QString ModulePath(const char* pszCode)
{
    return QDir(QStringLiteral(LUMARCH_PROGRAM_DIR))
        .filePath(QStringLiteral("res%1.so").arg(QLatin1String(pszCode)));
}

// printf conversions in order; "%%" and a "%" that starts no conversion are plain text.
QStringList FormatSpecifiers(const QString& strText)
{
    // "%%" is the first alternative so that the pair is consumed together: in "100%%d" the second
    // "%" must not be read as the start of "%d". A space is not accepted as a flag, so "50%
    // discount" yields nothing.
    static const QRegularExpression s_conversion(
        QStringLiteral("%(?:%|[-+#0]*[0-9*]*(?:\\.[0-9*]*)?[hlLqjzt]*[diouxXeEfFgGaAcCsSp])"));
    QStringList specs;
    for (auto it = s_conversion.globalMatch(strText); it.hasNext();)
    {
        // The order is kept because arguments are passed by position: a translation that turns "%d
        // of %s" into "%s, %d" must fail the comparison.
        const QString strMatch = it.next().captured();
        if (strMatch != QLatin1String("%%"))
            specs << strMatch;
    }
    return specs;
}

// Counts single ampersands; a doubled one is a literal "&" on screen. "Cut && &Paste" therefore
// counts 1.
int AcceleratorCount(const QString& strText)
{
    int nCount = 0;
    for (qsizetype i = 0; i < strText.size(); ++i)
    {
        if (strText[i] != u'&')
            continue;
        // Skips the second half of a pair, which would otherwise be counted by itself. The bounds
        // check comes first because an "&" may be the last character; it then counts as an
        // accelerator.
        if (i + 1 < strText.size() && strText[i + 1] == u'&')
            ++i;
        else
            ++nCount;
    }
    return nCount;
}

// The module's raw tables, for what CResourceModule does not enumerate.
const LUMARCH_RES_TABLES* RawTables(QLibrary& library)
{
    // resolve gives null when the module does not export the entry point, and the caller gets null
    // in turn. The library must stay loaded while the tables are read.
    auto pfnTables =
        reinterpret_cast<PFN_LUMARCH_RES_TABLES>(library.resolve(LUMARCH_RES_ENTRY_NAME));
    return pfnTables ? pfnTables() : nullptr;
}

// Each test loads its module and, beside it, the English one. Two loaders of one file are never
// alive while either unloads: QLibrary unmaps a file on the first unload of any of its instances.
class ResourceModules : public ::testing::TestWithParam<LANGUAGE_CASE>
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on
        // loaded modules.
        ASSERT_TRUE(m_module.Load(ModulePath(GetParam().pszCode)))
            << qPrintable(m_module.GetErrorString());
        // For ENU the module under test is itself the reference. Loading the file again into
        // m_english would create the second loader that the comment above rules out.
        if (IsEnglish())
            return;
        ASSERT_TRUE(m_english.Load(ModulePath("ENU"))) << qPrintable(m_english.GetErrorString());
    }

    bool IsEnglish() const { return QLatin1String(GetParam().pszCode) == QLatin1String("ENU"); }
    // Tests must ask this for the reference text and not read m_english, which stays unloaded in
    // the ENU run.
    const CResourceModule& English() const { return IsEnglish() ? m_module : m_english; }

    // Compares form and not wording: the text is not blank, has the same conversions in the same
    // order and the same number of accelerators, whose letters may differ. In the ENU run the
    // texts are compared with themselves, so only the blank check can fail.
    void ExpectSameForm(const QString& strText, const QString& strEnglish, const QString& strWhat)
    {
        EXPECT_FALSE(strText.trimmed().isEmpty()) << qPrintable(strWhat) << " is empty";
        EXPECT_EQ(FormatSpecifiers(strText), FormatSpecifiers(strEnglish))
            << qPrintable(strWhat) << ": " << qPrintable(strText);
        EXPECT_EQ(AcceleratorCount(strText), AcceleratorCount(strEnglish))
            << qPrintable(strWhat) << ": " << qPrintable(strText);
    }

    // Walks both menus in step and calls itself for submenus; strPath collects the indices, so
    // "7/0/2" in a message means the third item in the first popup of menu 7.
    void CompareMenuItems(const CResourceModule::Menu& items, const CResourceModule::Menu& english,
                          const QString& strPath)
    {
        // The sizes must agree before the loop uses one index for both lists. This fatal check
        // leaves only the current level; the calling level goes on with its next item.
        ASSERT_EQ(items.size(), english.size()) << qPrintable(strPath);
        for (size_t i = 0; i < items.size(); ++i)
        {
            const QString strWhere = strPath + QStringLiteral("/%1").arg(i);
            EXPECT_EQ(items[i].nFlags, english[i].nFlags) << qPrintable(strWhere);
            EXPECT_EQ(items[i].nId, english[i].nId) << qPrintable(strWhere);
            // A separator has no text to compare and would fail the blank check.
            if (english[i].nFlags & MF_SEPARATOR)
                continue;
            ExpectSameForm(items[i].strText, english[i].strText,
                           QStringLiteral("menu ") + strWhere);
            // The recursion ends at items whose own lists are both empty: the sizes match and the
            // loop does not run.
            CompareMenuItems(items[i].items, english[i].items, strWhere);
        }
    }

    CResourceModule m_module;
    CResourceModule m_english;
};

TEST_P(ResourceModules, LoadsWithItsLanguageId)
{
    EXPECT_EQ(m_module.GetLangId(), GetParam().wLangId);
}

TEST_P(ResourceModules, HoldsExactlyTheStringsOfTheLayout)
{
    const os::CStringTable::Table table = m_module.GetStringTable();
    const os::CStringTable::Table english = English().GetStringTable();
    std::set<UINT> ids;
    for (const auto& [nId, strText] : table)
        ids.insert(nId);
    // Comparing whole sets catches an id too many as well as one missing.
    EXPECT_EQ(ids, std::set<UINT>(std::begin(res::s_stringIds), std::end(res::s_stringIds)));
    for (UINT nId : res::s_stringIds)
    {
        // at() throws on an unknown id, so presence in both tables is settled first, with a fatal
        // check that names the string.
        ASSERT_TRUE(table.count(nId) && english.count(nId)) << "string " << nId;
        ExpectSameForm(table.at(nId), english.at(nId), QStringLiteral("string %1").arg(nId));
    }
}

TEST_P(ResourceModules, MenusHaveTheEnglishStructureAndCommands)
{
    for (UINT nId : res::s_menuIds)
    {
        const auto menu = m_module.LoadMenu(nId);
        const auto english = English().LoadMenu(nId);
        ASSERT_TRUE(menu.has_value()) << "menu " << nId;
        ASSERT_TRUE(english.has_value()) << "menu " << nId;
        // Two empty menus would compare as equal and prove nothing.
        ASSERT_FALSE(english->empty()) << "menu " << nId;
        CompareMenuItems(*menu, *english, QStringLiteral("%1").arg(nId));
    }
}

TEST_P(ResourceModules, HoldsEveryDialogTextAndNoOther)
{
    for (const res::RES_DIALOG_TEXT_ID& id : res::s_dialogTextIds)
        ExpectSameForm(m_module.GetDialogText(id.nDialogId, id.nControlId),
                       English().GetDialogText(id.nDialogId, id.nControlId),
                       QStringLiteral("dialog %1 control %2").arg(id.nDialogId).arg(id.nControlId));

    // A second loader of a file that m_module already holds. The QLibrary destructor does not
    // unload, so leaving this scope does not pull the file from under m_module; an explicit
    // unload() here could.
    QLibrary library(ModulePath(GetParam().pszCode));
    ASSERT_TRUE(library.load()) << qPrintable(library.errorString());
    const LUMARCH_RES_TABLES* pTables = RawTables(library);
    ASSERT_NE(pTables, nullptr);
    // The raw counts reveal surplus entries. The loop above has found a text for each listed id,
    // so with equal counts and no pair twice there is no room for an unlisted one, provided that
    // the list itself has no duplicates.
    EXPECT_EQ(pTables->nStrings, std::size(res::s_stringIds));
    EXPECT_EQ(pTables->nMenus, std::size(res::s_menuIds));
    EXPECT_EQ(pTables->nDialogTexts, std::size(res::s_dialogTextIds));
    std::set<std::pair<UINT, UINT>> seen;
    // emplace reports false in its second member when the pair is already in the set.
    for (uint32_t i = 0; i < pTables->nDialogTexts; ++i)
        EXPECT_TRUE(
            seen.emplace(pTables->pDialogTexts[i].nDialogId, pTables->pDialogTexts[i].nControlId)
                .second)
            << "dialog text " << pTables->pDialogTexts[i].nDialogId << "/"
            << pTables->pDialogTexts[i].nControlId << " appears twice";
}

// A sentence that reads the same as in English was left untranslated (a single word such as a
// web address may well stay as it is).
bool IsSentence(const QString& strText)
{
    // Both conditions must hold. "Monthly (recommended)" has 21 characters and a space and so
    // counts as a sentence; "Help Topics" with 11 characters does not, and may be the same in both
    // languages.
    return strText.size() > 20 && strText.contains(u' ');
}

TEST_P(ResourceModules, TranslatesEverySentence)
{
    // English compared with itself would fail at each sentence.
    if (IsEnglish())
        GTEST_SKIP() << "the reference language";
    const os::CStringTable::Table table = m_module.GetStringTable();
    const os::CStringTable::Table english = English().GetStringTable();
    for (UINT nId : res::s_stringIds)
    {
        if (IsSentence(english.at(nId)))
        {
            EXPECT_NE(table.at(nId), english.at(nId)) << "string " << nId;
        }
    }
    for (const res::RES_DIALOG_TEXT_ID& id : res::s_dialogTextIds)
    {
        const QString strEnglish = English().GetDialogText(id.nDialogId, id.nControlId);
        if (IsSentence(strEnglish))
        {
            EXPECT_NE(m_module.GetDialogText(id.nDialogId, id.nControlId), strEnglish)
                << "dialog " << id.nDialogId << " control " << id.nControlId;
        }
    }
}

// The code ends the test name, as in AllLanguages/ResourceModules.TranslatesEverySentence/GRM, so
// one language can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(AllLanguages, ResourceModules, ::testing::ValuesIn(s_languages),
                         [](const auto& info) { return std::string(info.param.pszCode); });

// The texts that the program quotes, character for character (double spaces, inner quotes,
// the accelerator, the typographic ellipsis).
TEST(EnglishModule, CarriesTheProgramsTextsExactly)
{
    // This test does not use the fixture and loads its own module, the only one alive while it
    // runs.
    CResourceModule module;
    ASSERT_TRUE(module.Load(ModulePath("ENU"))) << qPrintable(module.GetErrorString());
    const os::CStringTable::Table table = module.GetStringTable();
    const struct
    {
        UINT nId;
        const char* pszText;
    } strings[] = {
        {IDS_DISC_NOT_REWRITABLE, "The disc is not rewritable.  It cannot be erased."},
        {IDS_ALREADY_RUNNING, "This program is already running."},
        {IDS_ANOTHER_USER, "Another user is using this program."},
        {IDS_ABOUT_MENU, "&About Lumarch..."},
        {IDS_SOURCE_NOT_FOUND, "The source file \"%s\" is not found."},
        {IDS_UPDATE_AVAILABLE, "A newer version of \"Lumarch\" is available. Click here to "
                               "download  and install the update."},
        {IDS_GUEST_ACCOUNT, "You are currently logged in under Guest account. An Administrator "
                            "or Standard account is required to use Lumarch."},
        {IDS_INVALID_TIMELINE, "Invalid timeline: %s."},
        {IDS_NOT_ENOUGH_SPACE, "There is not enough disc space to burn the compilation. Remove "
                               "some files or insert another disc with more free space."},
        {IDS_MONTH_JANUARY, "January"},
        {IDS_MONTH_DECEMBER, "December"},
        {IDS_FREQUENCY_MONTHLY, "Monthly (recommended)"},
    };
    for (const auto& entry : strings)
        EXPECT_EQ(table.at(entry.nId), QString::fromUtf8(entry.pszText)) << "string " << entry.nId;

    // The ellipsis is the single character U+2026 and not three dots. fromUtf8 relies on the
    // compiler storing narrow literals as UTF-8.
    EXPECT_EQ(module.GetDialogText(IDD_VALIDATE, IDC_VALIDATE_TITLE),
              QString::fromUtf8("Verifying\u2026"));
    EXPECT_EQ(module.GetDialogText(IDD_FILE_CONFLICT, IDC_CONFLICT_APPLY_TO_ALL),
              QStringLiteral("Apply to all."));
    // The button with the id IDOK reads "Cancel" in this dialog, so its text cannot be inferred
    // from its id.
    EXPECT_EQ(module.GetDialogText(IDD_INSERT_DISC, IDOK), QStringLiteral("Cancel"));
    EXPECT_EQ(module.GetDialogText(IDD_UPDATE_SETTINGS, IDC_UPDATE_CHECK_NOW),
              QStringLiteral("Check Now"));

    const auto help = module.LoadMenu(IDR_MENU_HELP);
    ASSERT_TRUE(help.has_value());
    // The menu resource has one top-level entry, and the commands are the items of its popup.
    ASSERT_EQ(help->size(), 1u);
    const auto& items = help->front().items;
    // Fatal because the lines below index the items. The separator counts as one, which puts the
    // About command at index 3.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].nId, ID_HELP_TOPICS);
    EXPECT_EQ(items[0].strText, QStringLiteral("Help Topics"));
    EXPECT_EQ(items[1].nId, ID_HELP_UPDATE_SETTINGS);
    EXPECT_EQ(items[1].strText, QStringLiteral("Software Update"));
    EXPECT_TRUE(items[2].nFlags & MF_SEPARATOR);
    EXPECT_EQ(items[3].nId, ID_HELP_ABOUT);
}

// Has no SetUp of its own, so the page checks run even where a language module fails to load.
class HelpPages : public ::testing::TestWithParam<LANGUAGE_CASE>
{
};

// Each page is UTF-8 in its own language, covers every topic the help promises and draws on
// nothing outside itself.
TEST_P(HelpPages, AreCompleteAndSelfContained)
{
    QFile file(QDir(QStringLiteral(LUMARCH_PROGRAM_DIR))
                   .filePath(QStringLiteral("help/%1").arg(QLatin1String(GetParam().pszHelpPage))));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
    const QByteArray bytes = file.readAll();
    // The decoder remembers invalid input, whereas QString::fromUtf8 would silently put in
    // replacement characters. hasError therefore means something only after decode.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString strPage = decoder.decode(bytes);
    ASSERT_FALSE(decoder.hasError()) << "not UTF-8";

    EXPECT_TRUE(strPage.startsWith(QLatin1String("<!DOCTYPE html>")));
    EXPECT_TRUE(strPage.contains(
        QStringLiteral("<html lang=\"%1\">").arg(QLatin1String(GetParam().pszHtmlLang))));
    EXPECT_TRUE(strPage.contains(QLatin1String("<meta charset=\"utf-8\">")));
    EXPECT_TRUE(strPage.contains(QLatin1String("<style>")));
    // The section ids are the same English words in each language; only the text around them is
    // translated.
    for (const char* pszSection :
         {"overview", "panes", "adding", "burning", "verifying", "erasing", "updates"})
        EXPECT_TRUE(strPage.contains(QStringLiteral("id=\"%1\"").arg(QLatin1String(pszSection))))
            << "no section " << pszSection;
    // A plain search of the whole page that ignores case. It does not tell markup from prose, so a
    // page that merely quotes "url(" in its text fails too.
    for (const char* pszOutside : {"<script", "<link", "src=", "url(", "@import"})
        EXPECT_FALSE(strPage.contains(QLatin1String(pszOutside), Qt::CaseInsensitive))
            << "refers to something outside: " << pszOutside;
    // Trimming allows a line break after the closing tag.
    EXPECT_TRUE(strPage.trimmed().endsWith(QLatin1String("</html>")));
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, HelpPages, ::testing::ValuesIn(s_languages),
                         [](const auto& info) { return std::string(info.param.pszCode); });

} // namespace
