/*
 * Tests how the user's language is chosen and what follows from it: resource module, help page,
 * server codes and interface font. The parameterized tests start from Windows language identifiers
 * or language codes, while the others start from environment variables handed in through
 * FakeLocale. Interface and server codes are separate sets, so Japanese is JPN in one and JAP in
 * the other. Several tests write program-wide state such as the language code, the current
 * resource module and the working folder, so they set what they depend on or put it back
 * afterwards.
 */
#include "Localization.h"
#include "controls/ProgramValues.h"
#include "framework/CResourceModule.h"
#include "os/Locale.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace
{

// Builds a locale that sees only the given variables and not the real environment; a name missing
// from the map yields a null string. strRoot is the folder below which the system's own files,
// such as etc/default/locale, are looked up.
os::CLocale FakeLocale(std::map<std::string, QString> vars, QString strRoot = {})
{
    return os::CLocale(
        [vars = std::move(vars)](const char* pszName)
        {
            const auto it = vars.find(pszName);
            return it == vars.end() ? QString() : it->second;
        },
        std::move(strRoot));
}

// One language identifier with the interface values expected for it. The help page is listed
// separately because its name does not follow from the code: GRM goes with LMAdeu.html and POR
// with LMAptg.html.
struct UiCase
{
    const char* pszName;
    DWORD dwLangId;
    const char* pszCode;
    const char* pszModule;
    const char* pszHelp;
};

class InterfaceLanguageTest : public ::testing::TestWithParam<UiCase>
{
};

TEST_P(InterfaceLanguageTest, Table1)
{
    const UiCase& c = GetParam();
    const UiLanguage language = UiLanguageFor(c.dwLangId);
    EXPECT_STREQ(language.pszCode, c.pszCode);
    // The library name is built from the code just returned, so the row covers the chain from
    // identifier to file: 0x0807 gives GRM, which gives resGRM.so.
    EXPECT_EQ(ResourceLibraryName(QLatin1String(language.pszCode)), QLatin1String(c.pszModule));
    EXPECT_STREQ(language.pszHelpFile, c.pszHelp);
}

// The low ten bits of an identifier are the primary language and the bits above them the
// sublanguage, and both matter here. 0x0C04 and 0x1404 share the primary language 0x04, yet the
// first gives CHT and the second falls back to ENU.
INSTANTIATE_TEST_SUITE_P(
    Languages, InterfaceLanguageTest,
    ::testing::Values(UiCase{"SpanishModernSort", 0x0C0A, "SPA", "resSPA.so", "LMAspa.html"},
                      UiCase{"SpanishTraditional", 0x040A, "SPA", "resSPA.so", "LMAspa.html"},
                      UiCase{"SpanishPuertoRico", 0x500A, "SPA", "resSPA.so", "LMAspa.html"},
                      // Not one of the twenty Spanish identifiers.
                      UiCase{"SpanishUnitedStates", 0x540A, "ENU", "resENU.so", "LMAenu.html"},
                      UiCase{"Korean", 0x0412, "ENU", "resENU.so", "LMAenu.html"},
                      UiCase{"GermanSwiss", 0x0807, "GRM", "resGRM.so", "LMAdeu.html"},
                      UiCase{"GermanLiechtenstein", 0x1407, "GRM", "resGRM.so", "LMAdeu.html"},
                      UiCase{"ChineseSingapore", 0x1004, "CHS", "resCHS.so", "LMAchs.html"},
                      UiCase{"ChineseHongKong", 0x0C04, "CHT", "resCHT.so", "LMAcht.html"},
                      UiCase{"ChineseMacao", 0x1404, "ENU", "resENU.so", "LMAenu.html"},
                      UiCase{"DutchBelgium", 0x0813, "DUT", "resDUT.so", "LMAdut.html"},
                      UiCase{"FrenchLuxembourg", 0x140C, "FRA", "resFRA.so", "LMAfra.html"},
                      UiCase{"FrenchMonaco", 0x180C, "ENU", "resENU.so", "LMAenu.html"},
                      UiCase{"ItalianSwiss", 0x0810, "ITA", "resITA.so", "LMAita.html"},
                      UiCase{"Japanese", 0x0411, "JPN", "resJPN.so", "LMAjpn.html"},
                      UiCase{"PortuguesePortugal", 0x0816, "POR", "resPOR.so", "LMAptg.html"},
                      UiCase{"Russian", 0x0419, "RUS", "resRUS.so", "LMArus.html"},
                      UiCase{"EnglishUK", 0x0809, "ENU", "resENU.so", "LMAenu.html"},
                      // Only the low 16 bits count.
                      UiCase{"HighBitsIgnored", 0x00010C0A, "SPA", "resSPA.so", "LMAspa.html"}),
    [](const ::testing::TestParamInfo<UiCase>& info) { return info.param.pszName; });

// One language identifier with the code expected for the server. This set covers languages that
// the interface lacks: 0x0412 gives KOR here but ENU for the interface. A language without a code,
// such as 0x0401, gives ENU.
struct ServerCase
{
    const char* pszName;
    DWORD dwLangId;
    const char* pszCode;
};

class ServerLanguageTest : public ::testing::TestWithParam<ServerCase>
{
};

TEST_P(ServerLanguageTest, Table2)
{
    EXPECT_EQ(ServerLanguageCode(GetParam().dwLangId), QLatin1String(GetParam().pszCode));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, ServerLanguageTest,
    ::testing::Values(
        ServerCase{"Korean", 0x0412, "KOR"}, ServerCase{"Slovak", 0x041B, "SVK"},
        ServerCase{"Slovenian", 0x0424, "SLO"}, ServerCase{"German", 0x0407, "GER"},
        ServerCase{"Japanese", 0x0411, "JAP"}, ServerCase{"SpanishModernSort", 0x0C0A, "SPA"},
        ServerCase{"SpanishUruguay", 0x380A, "SPA"}, ServerCase{"CroatianBosnia", 0x101A, "CRO"},
        ServerCase{"NorwegianNynorsk", 0x0814, "NOR"}, ServerCase{"SwedishFinland", 0x081D, "SWE"},
        ServerCase{"ChineseTaiwan", 0x0404, "CHT"}, ServerCase{"Bulgarian", 0x0402, "BUL"},
        ServerCase{"Turkish", 0x041F, "TUR"}, ServerCase{"Arabic", 0x0401, "ENU"},
        ServerCase{"EnglishUS", 0x0409, "ENU"}),
    [](const ::testing::TestParamInfo<ServerCase>& info) { return info.param.pszName; });

TEST(LocalizationTest, BothServerCodesFollowTheirLanguage)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("etc/default"))));
    QFile file(root.filePath(QStringLiteral("etc/default/locale")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("LANG=sl_SI.UTF-8\n");
    // Closing writes out the buffered text, which has to be on disk before the locale reads the
    // file.
    file.close();

    // The two sources disagree on purpose: the request code must follow LANG to SVK, and the
    // system code must follow the file below the root to SLO.
    const os::CLocale slovak = FakeLocale({{"LANG", "sk_SK.UTF-8"}}, root.path());
    EXPECT_EQ(RequestLanguageCode(slovak), QStringLiteral("SVK"));
    EXPECT_EQ(SystemLanguageCode(slovak), QStringLiteral("SLO"));

    // Without a system file the system language is the user's.
    const os::CLocale korean = FakeLocale({{"LANG", "ko_KR.UTF-8"}}, root.filePath("none"));
    EXPECT_EQ(RequestLanguageCode(korean), QStringLiteral("KOR"));
    EXPECT_EQ(SystemLanguageCode(korean), QStringLiteral("KOR"));
}

// Inputs and expected result of UiFaceFor: the language code, whether the classic look is on, and
// the face used for icon titles, which may be empty.
struct FaceCase
{
    const char* pszName;
    const char* pszCode;
    bool bClassic;
    const char* pszIconTitleFace;
    const char* pszFace;
};

class UiFaceTest : public ::testing::TestWithParam<FaceCase>
{
};

TEST_P(UiFaceTest, FaceOfTheLanguage)
{
    const FaceCase& c = GetParam();
    EXPECT_EQ(UiFaceFor(QLatin1String(c.pszCode), c.bClassic, QLatin1String(c.pszIconTitleFace)),
              QLatin1String(c.pszFace));
}

// Without an icon title face, CHT, CHS and JPN each have a face of their own. CHS takes the icon
// title face when there is one, whereas ENU is given one too and still expects Segoe UI.
INSTANTIATE_TEST_SUITE_P(
    Faces, UiFaceTest,
    ::testing::Values(
        FaceCase{"TraditionalChineseWithoutIconFace", "CHT", false, "", "Microsoft JhengHei"},
        FaceCase{"SimplifiedChineseWithoutIconFace", "CHS", false, "", "Microsoft YaHei"},
        FaceCase{"JapaneseWithoutIconFace", "JPN", true, "", "Meiryo UI"},
        FaceCase{"SimplifiedChineseIconFace", "CHS", false, "Noto Sans CJK SC", "Noto Sans CJK SC"},
        FaceCase{"KoreanIsEnglish", "ENU", false, "Noto Sans CJK KR", "Segoe UI"},
        FaceCase{"ClassicLook", "FRA", true, "Tahoma", "Tahoma"},
        FaceCase{"OtherLook", "SPA", false, "", "Segoe UI"}),
    [](const ::testing::TestParamInfo<FaceCase>& info) { return info.param.pszName; });

TEST(LocalizationTest, ChooseUiFaceUsesTheChosenLanguage)
{
    // ChooseUiFace takes its input from program-wide values, so both are set here rather than left
    // to whatever test ran before.
    g_bClassicWindows = false;
    g_strLangCode() = QStringLiteral("ITA");
    ChooseUiFace();
    EXPECT_EQ(g_strUiFace(), QStringLiteral("Segoe UI"));
    g_strLangCode() = QStringLiteral("JPN");
    ChooseUiFace();
    // The test does not fix an icon title face, so it only requires that Japanese gets some face
    // other than the one used for Italian.
    EXPECT_FALSE(g_strUiFace().isEmpty());
    EXPECT_NE(g_strUiFace(), QStringLiteral("Segoe UI"));
}

// A program folder with the English help page only.
class HelpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(QDir().mkpath(m_folder.filePath(QStringLiteral("help"))));
        Touch(QStringLiteral("LMAenu.html"));
    }
    // Creates an empty page, since only its existence matters to these tests. A failed assertion
    // in here ends this helper but not the test that called it.
    void Touch(const QString& strName)
    {
        QFile file(m_folder.filePath(QStringLiteral("help/") + strName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QString Help(const QString& strName) const
    {
        return m_folder.filePath(QStringLiteral("help/") + strName);
    }

    QTemporaryDir m_folder;
};

TEST_F(HelpTest, LanguagePageOrTheEnglishOne)
{
    // 0x040C is French. With only the English page present the call falls back to it; once the
    // French page exists, the same call returns that one, so the folder is looked at anew each
    // time.
    EXPECT_EQ(HelpFilePath(0x040C, m_folder.path()), Help(QStringLiteral("LMAenu.html")));
    Touch(QStringLiteral("LMAfra.html"));
    EXPECT_EQ(HelpFilePath(0x040C, m_folder.path()), Help(QStringLiteral("LMAfra.html")));
    // Korean has no interface language of its own, so the English page is its regular one.
    EXPECT_EQ(HelpFilePath(0x0412, m_folder.path()), Help(QStringLiteral("LMAenu.html")));
    Touch(QStringLiteral("LMAdeu.html"));
    EXPECT_EQ(HelpFilePath(0x0C07, m_folder.path()), Help(QStringLiteral("LMAdeu.html")));
}

TEST(LocalizationTest, EveryLanguageOfTheProgramHasItsHelpPage)
{
    const QString strProgram = QStringLiteral(LUMARCH_PROGRAM_DIR);
    // One identifier for each of the eleven interface codes that the Table1 rows name.
    for (const DWORD dwLangId : {0x0804u, 0x0404u, 0x0407u, 0x0413u, 0x040Cu, 0x0410u, 0x0411u,
                                 0x0416u, 0x0419u, 0x0C0Au, 0x0409u})
    {
        const QString strFile = QLatin1String(UiLanguageFor(dwLangId).pszHelpFile);
        // A language whose page is missing would get the path of the English one, so comparing
        // with its own file name exposes the gap.
        EXPECT_EQ(HelpFilePath(dwLangId, strProgram),
                  strProgram + QStringLiteral("/help/") + strFile)
            << strFile.toStdString();
    }
}

// The help page opened through the desktop, as the help command does.
class CUrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> m_urls;

public slots:
    // Called by name through Qt's meta-object system, so it must remain a slot taking a const
    // QUrl&, and the class needs Q_OBJECT and the moc include at the end.
    void Open(const QUrl& url) { m_urls << url; }
};

TEST(LocalizationTest, ShowHelpOpensThePageOfTheInterfaceLanguage)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("help"))));
    // Opening for writing creates the empty page, and the temporary closes it at the end of the
    // statement.
    QFile(folder.filePath(QStringLiteral("help/LMAenu.html"))).open(QIODevice::WriteOnly);
    QFile(folder.filePath(QStringLiteral("help/LMAspa.html"))).open(QIODevice::WriteOnly);

    CUrlRecorder recorder;
    // Takes over file URLs, so ShowHelp reaches the recorder instead of starting a browser. The
    // handler is removed before the assertions, which may leave the test early, and before the
    // recorder is destroyed.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "Open");
    ShowHelp(FakeLocale({{"LANG", "es_MX.UTF-8"}}), folder.path());
    // The folder has no French page, so this call is expected to open the English one.
    ShowHelp(FakeLocale({{"LANG", "fr_FR.UTF-8"}}), folder.path());
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(recorder.m_urls.size(), 2);
    EXPECT_EQ(recorder.m_urls[0].toLocalFile(),
              folder.filePath(QStringLiteral("help/LMAspa.html")));
    EXPECT_EQ(recorder.m_urls[1].toLocalFile(),
              folder.filePath(QStringLiteral("help/LMAenu.html")));
}

// Loading from the current folder, which start-up makes the program folder.
class ResourceLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override { m_strSaved = QDir::currentPath(); }
    void TearDown() override
    {
        // The tests make their own local modules current, so the pointer and the loaded strings
        // are cleared before another test can rely on them.
        CResourceModule::SetCurrent(nullptr);
        os::CStringTable::Set({});
        QDir::setCurrent(m_strSaved);
    }

    QString m_strSaved;
};

TEST_F(ResourceLibraryTest, LoadsTheModuleOfTheLanguage)
{
    ASSERT_TRUE(QDir::setCurrent(QStringLiteral(LUMARCH_PROGRAM_DIR)));
    CResourceModule english;
    // Korean maps to ENU, so this loads the English module and returns 0 for success.
    ASSERT_EQ(LoadResourceLibrary(english, FakeLocale({{"LANG", "ko_KR.UTF-8"}})), 0);
    EXPECT_EQ(g_strLangCode(), QStringLiteral("ENU"));
    EXPECT_EQ(CResourceModule::GetCurrent(), &english);
    EXPECT_EQ(os::LoadResString(IDS_ALREADY_RUNNING),
              QStringLiteral("This program is already running."));

    CResourceModule spanish;
    // LANGUAGE alone is enough to choose the language. The English module is still alive here, so
    // the checks show that the newer load replaces both the current module and the strings.
    ASSERT_EQ(LoadResourceLibrary(spanish, FakeLocale({{"LANGUAGE", "es_ES"}})), 0);
    EXPECT_EQ(g_strLangCode(), QStringLiteral("SPA"));
    EXPECT_EQ(CResourceModule::GetCurrent(), &spanish);
    const QString strSpanish = os::LoadResString(IDS_ALREADY_RUNNING);
    EXPECT_FALSE(strSpanish.isEmpty());
    EXPECT_NE(strSpanish, QStringLiteral("This program is already running."));
}

TEST_F(ResourceLibraryTest, MissingModuleLeavesTheResourcesAsTheyWere)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    ASSERT_TRUE(QDir::setCurrent(empty.path()));
    CResourceModule module;
    EXPECT_EQ(LoadResourceLibrary(module, FakeLocale({{"LANG", "it_IT.UTF-8"}})), -1);
    // The language code is set even though loading fails with -1; only the module and the strings
    // stay untouched, which here means that there are none.
    EXPECT_EQ(g_strLangCode(), QStringLiteral("ITA"));
    EXPECT_FALSE(module.IsLoaded());
    EXPECT_EQ(CResourceModule::GetCurrent(), nullptr);
    EXPECT_TRUE(os::LoadResString(IDS_ALREADY_RUNNING).isEmpty());
}

} // namespace

#include "LocalizationTest.moc"
