// The first backup started in German and in Japanese: nothing the main window and the burn
// dialogs show is left in English. What a window shows in English and also shows, unchanged, in
// the other language is untranslated, apart from the user's own names (folders, files, the
// disc name) and figures.

#include "JourneyFixture.h"

#include <QRegularExpression>

#include <set>

using namespace journey;

namespace
{

struct LanguageCase
{
    const char* pszName;
    const char* pszLang;
    const char* pszCode; // the resource module's
};

// The "ID = text" lines of a resource module's source.
std::map<QString, QString> ResourceTexts(const char* pszCode)
{
    std::map<QString, QString> texts;
    QFile file(QStringLiteral(LUMARCH_SOURCE_DIR "/res/text/%1.txt").arg(QLatin1String(pszCode)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << pszCode;
    while (!file.atEnd())
    {
        const QString strLine = QString::fromUtf8(file.readLine()).trimmed();
        const qsizetype nEq = strLine.indexOf(QStringLiteral(" = "));
        if (nEq > 0)
            texts[strLine.left(nEq)] = strLine.mid(nEq + 3);
    }
    return texts;
}

// The texts the language's translators kept as in English (a word both languages share).
std::set<QString> KeptAsInEnglish(const char* pszCode)
{
    const std::map<QString, QString> english = ResourceTexts("ENU");
    std::set<QString> kept;
    for (const auto& [strId, strText] : ResourceTexts(pszCode))
        if (const auto it = english.find(strId); it != english.end() && it->second == strText)
            kept.insert(strText);
    return kept;
}

class LanguagesTest : public JourneyTest, public ::testing::WithParamInterface<LanguageCase>
{
protected:
    void SetUp() override
    {
        JourneyTest::SetUp();
        ASSERT_TRUE(SavePhoto(Pictures("Trip/beach.jpg"), "2023:07:14 10:00:00", 1));
        ASSERT_TRUE(SavePhoto(Pictures("Trip/dunes.jpg"), "2023:07:15 11:30:00", 2));
    }

    // The first backup's start in a language: the texts of the main window with the folder open
    // and the photos added, and of every dialog of the burn.
    std::set<QString> JourneyTexts(const char* pszLang)
    {
        SetLanguage(pszLang);
        std::set<QString> texts;
        m_answers.m_dialogTexts.clear();
        m_answers.m_notes.clear();
        m_answers.m_messages.clear();
        RunProgram(
            [&]
            {
                OpenSourceItem(QStringLiteral("Trip"));
                TickAll(Source());
                AddTicked(2);
                for (const QString& strText : WidgetTexts(m_pDlg))
                    texts.insert(strText);
                Burn();
                // The one message box the journey meets would be a fault of its own.
                EXPECT_TRUE(m_answers.m_messages.isEmpty())
                    << m_answers.m_messages.join('|').toStdString();
            });
        for (const QString& strText : m_answers.m_dialogTexts)
            texts.insert(strText);
        // Burned and verified to the end, whatever the language.
        EXPECT_EQ(m_answers.m_notes.size(), 1);
        EXPECT_EQ(m_answers.m_nBurnBarMax, 100);
        // The next run writes to a blank disc again.
        QFile::remove(Image());
        return texts;
    }
};

// Words of English: a run of three letters at least, outside the user's names.
bool IsWording(const QString& strText)
{
    static const QRegularExpression s_words(QStringLiteral("[A-Za-z]{3,}"));
    // The user's own names (folders, files, the disc, the emulated writer's name and drive) and
    // the program's.
    static const QStringList s_userNames = {"Trip", "beach.jpg", "dunes.jpg",      "Summer",
                                            "dvd",  "Lumarch",   "Emulated DVD+RW"};
    QString strRest = strText;
    for (const QString& strName : s_userNames)
        strRest.remove(strName);
    return s_words.match(strRest).hasMatch();
}

TEST_P(LanguagesTest, NothingOfTheFirstBackupIsLeftInEnglish)
{
    const std::set<QString> english = JourneyTexts("en_US.UTF-8");
    // The English run saw the window and the burn dialogs.
    EXPECT_TRUE(english.count(QStringLiteral("Congratulations! Your disc has been successfully "
                                             "burned.")));
    const std::set<QString> translated = JourneyTexts(GetParam().pszLang);
    // ... and so did the translated one, in its language.
    EXPECT_TRUE(translated.count(ResourceTexts(GetParam().pszCode)["IDS_BURN_SUCCEEDED"]));
    const std::set<QString> kept = KeptAsInEnglish(GetParam().pszCode);
    QStringList untranslated;
    for (const QString& strText : translated)
        if (english.count(strText) && IsWording(strText) && !kept.count(strText))
            untranslated << strText;
    EXPECT_TRUE(untranslated.isEmpty()) << untranslated.join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguagesTest,
                         ::testing::Values(LanguageCase{"German", "de_DE.UTF-8", "GRM"},
                                           LanguageCase{"Japanese", "ja_JP.UTF-8", "JPN"}),
                         [](const ::testing::TestParamInfo<LanguageCase>& info)
                         { return info.param.pszName; });

} // namespace
