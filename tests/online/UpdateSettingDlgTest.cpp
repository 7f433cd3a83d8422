// The update settings dialog, driven through its controls: it shows Reg.ini's choice, OK writes
// the new one, Cancel writes nothing, Check Now opens the update page and keeps the choice.

#include "CUpdateSettingDlg.h"
#include "LocalHttpServer.h"
#include "OnlineTestSupport.h"

#include "controls/CPngButtonWord.h"
#include "controls/CRadioButton.h"
#include "controls/ProgramFolder.h"
#include "controls/ProgramValues.h"
#include "framework/CResourceModule.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTest>

namespace
{

// The link of the page for the browser. The query link stays empty in this fixture, so a
// background check would have nowhere to go.
const QString kPage = QStringLiteral("/zel_redirect.asp?str=reglu&prod=LMA");

class UpdateSettingDlgTest : public OnlineTest
{
protected:
    void SetUp() override
    {
        OnlineTest::SetUp();
        // The program folder of the test: its config.ini, the built skin and resources.
        ASSERT_TRUE(QFile::link(QStringLiteral(LUMARCH_PROGRAM_DIR "/skin"),
                                ProgramFolder() + QStringLiteral("/skin")));
        WriteConfig(QString(), m_server.Url(kPage), QString());
        SetProgramFolder(ProgramFolder());
        // The dialog takes its texts from the string table of this module, so the module has to be
        // loaded and made current before a dialog is built.
        ASSERT_TRUE(m_module.Load(QStringLiteral(LUMARCH_PROGRAM_DIR "/resENU.so")));
        CResourceModule::SetCurrent(&m_module);
        os::CStringTable::Set(m_module.GetStringTable());
        g_strLangCode() = QStringLiteral("ENU");
        // A scale of 1.0 in both directions keeps the dialog at its design size, whatever another
        // test has set.
        g_dScaleX = g_dScaleY = 1.0;
        CreateSharedFonts(false);
    }
    // These settings are global and point into m_module, which is destroyed with the fixture after
    // TearDown. They are reset first so that nothing is left pointing at a module that is gone.
    void TearDown() override
    {
        CResourceModule::SetCurrent(nullptr);
        os::CStringTable::Set({});
        SetProgramFolder({});
        OnlineTest::TearDown();
    }

    // The dialog shown, as the help menu opens it, over Reg.ini holding AUTO and FREQUENCY.
    std::unique_ptr<CUpdateSettingDlg> Open(const char* pszAuto, const char* pszFrequency)
    {
        // Both values must be in Reg.ini before the dialog is built, because it shows the choice
        // it finds there.
        SetValue("Reg.ini", "UPDATE", "AUTO", QLatin1String(pszAuto));
        SetValue("Reg.ini", "UPDATE", "FREQUENCY", QLatin1String(pszFrequency));
        auto pDlg = std::make_unique<CUpdateSettingDlg>(Request(), nullptr, Clock());
        pDlg->show();
        // Clicks and keys sent before the window is on the screen could get lost. EXPECT is used
        // because ASSERT returns without a value, which this function cannot do.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(pDlg.get()));
        return pDlg;
    }
    void Click(QWidget* pWidget) { QTest::mouseClick(pWidget, Qt::LeftButton); }
    QString Setting(const char* pszKey) const { return Value("Reg.ini", "UPDATE", pszKey); }

    CResourceModule m_module;
    LocalHttpServer m_server;
};

TEST_F(UpdateSettingDlgTest, ShowsTheChoiceInItsTexts)
{
    const auto pDlg = Open("false", "weekly");
    // The texts are English because the ENU resources are loaded; the GER of the request goes into
    // the address only.
    EXPECT_EQ(pDlg->windowTitle(), QStringLiteral("Software Update"));
    EXPECT_FALSE(pDlg->GetMessageLabel()->text().isEmpty());
    EXPECT_EQ(pDlg->GetAutomatic()->text(), QStringLiteral("Automatically:"));
    EXPECT_EQ(pDlg->GetManual()->text(), QStringLiteral("Manually"));
    EXPECT_EQ(pDlg->GetButton(IDC_UPDATE_CHECK_NOW)->text(), QStringLiteral("Check Now"));
    // The order matters to the other tests: index 0 is monthly and 1 is weekly, so the Up and Down
    // keys move between them.
    ASSERT_EQ(pDlg->GetFrequency()->count(), 2);
    EXPECT_EQ(pDlg->GetFrequency()->itemText(0), QStringLiteral("Monthly (recommended)"));
    EXPECT_EQ(pDlg->GetFrequency()->itemText(1), QStringLiteral("Weekly"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return pDlg->GetManual()->GetCheck() == 1; }));
    EXPECT_EQ(pDlg->GetAutomatic()->GetCheck(), 0);
    EXPECT_EQ(pDlg->GetFrequency()->currentIndex(), 1);
    // Nothing but the defaults when Reg.ini says something else.
    const auto pOther = Open("TRUE", "Monthly");
    // The case of the values does not matter: "TRUE" selects automatic and "Monthly" index 0.
    EXPECT_EQ(pOther->GetAutomatic()->GetCheck(), 1);
    EXPECT_EQ(pOther->GetFrequency()->currentIndex(), 0);
}

TEST_F(UpdateSettingDlgTest, OkWritesTheChoice)
{
    const auto pDlg = Open("false", "weekly");
    Click(pDlg->GetAutomatic());
    // Choosing one radio button must clear the other. The wait lets pending events run before the
    // state is judged.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pDlg->GetManual()->GetCheck() == 0; }));
    pDlg->GetFrequency()->setFocus();
    // Goes from weekly at index 1 up to monthly at index 0, so OK has two changed values to write.
    QTest::keyClick(pDlg->GetFrequency(), Qt::Key_Up);
    EXPECT_EQ(pDlg->GetFrequency()->currentIndex(), 0);
    Click(pDlg->GetButton(IDOK));
    EXPECT_EQ(pDlg->result(), IDOK);
    EXPECT_FALSE(pDlg->isVisible());
    EXPECT_EQ(Setting("AUTO"), QStringLiteral("true"));
    EXPECT_EQ(Setting("FREQUENCY"), QStringLiteral("monthly"));
    EXPECT_TRUE(m_browser.m_urls.isEmpty());

    // The opposite way, from automatic to manual, so that both values of AUTO are seen to be
    // written.
    const auto pManual = Open("true", "monthly");
    Click(pManual->GetManual());
    EXPECT_TRUE(QTest::qWaitFor([&] { return pManual->GetAutomatic()->GetCheck() == 0; }));
    Click(pManual->GetButton(IDOK));
    EXPECT_EQ(Setting("AUTO"), QStringLiteral("false"));
}

TEST_F(UpdateSettingDlgTest, CancelAndEscapeWriteNothing)
{
    const auto pDlg = Open("false", "weekly");
    // A change is made before the dialog is cancelled; without one, unchanged settings would prove
    // nothing.
    Click(pDlg->GetAutomatic());
    Click(pDlg->GetButton(IDCANCEL));
    EXPECT_EQ(pDlg->result(), IDCANCEL);
    EXPECT_FALSE(pDlg->isVisible());
    const auto pEscaped = Open("false", "weekly");
    Click(pEscaped->GetAutomatic());
    // Escape must end the dialog just as the Cancel button does, with the same result and nothing
    // saved.
    QTest::keyClick(pEscaped.get(), Qt::Key_Escape);
    EXPECT_EQ(pEscaped->result(), IDCANCEL);
    EXPECT_EQ(Setting("AUTO"), QStringLiteral("false"));
    EXPECT_EQ(Setting("FREQUENCY"), QStringLiteral("weekly"));
}

TEST_F(UpdateSettingDlgTest, CheckNowOpensThePageAndKeepsTheChoice)
{
    const auto pDlg = Open("false", "monthly");
    pDlg->GetFrequency()->setFocus();
    QTest::keyClick(pDlg->GetFrequency(), Qt::Key_Down);
    Click(pDlg->GetButton(IDC_UPDATE_CHECK_NOW));
    // Check Now closes the dialog as OK does. That is why the change from monthly to weekly made
    // above is found in Reg.ini below.
    EXPECT_EQ(pDlg->result(), IDOK);
    ASSERT_EQ(m_browser.m_urls.size(), 1);
    // The fully encoded form keeps escapes such as %7B in the text, so it can be compared with the
    // address character by character.
    EXPECT_EQ(m_browser.m_urls[0].toString(QUrl::FullyEncoded),
              m_server.Url(kPage) + QStringLiteral("&oemid=020&ver=2.1.0.7&lang=GER&chn=PC&rgn=DE"
                                                   "&bu=001&guid=%7B8F2C-11%7D&OS=Win7_AMD64"));
    EXPECT_EQ(Setting("LastChkUpdate"), QStringLiteral("2024-06-15"));
    EXPECT_EQ(Setting("AUTO"), QStringLiteral("false"));
    EXPECT_EQ(Setting("FREQUENCY"), QStringLiteral("weekly"));
    // The page only: the background query was not asked.
    EXPECT_TRUE(m_server.Requests().isEmpty());
}

} // namespace
