// The update check against a local server: Reg.ini, the schedule, the answer, the URL, the
// balloon and closing with a request in flight.

#include "LocalHttpServer.h"
#include "OnlineTestSupport.h"
#include "UpdateCheckThread.h"
#include "UpdateChecker.h"

#include "FileMode.h"
#include "os/ProfileFile.h"

#include <QFile>
#include <QSystemTrayIcon>
#include <QTest>
#include <QUrlQuery>

#include <chrono>

namespace
{

// Both links already carry a query of their own, so the checker has to append its parameters with
// "&" and not with "?".
const QString kQuery = QStringLiteral("/zel_redirect.asp?str=chck&prod=LMA&type=ver");
const QString kPage = QStringLiteral("/zel_redirect.asp?str=reglu&prod=LMA");

class UpdateCheckerTest : public OnlineTest
{
protected:
    // The server must be listening before config.ini is written, because its address becomes part
    // of both links. The report link stays empty, as no test here needs it.
    void SetUp() override
    {
        OnlineTest::SetUp();
        ASSERT_TRUE(m_server.IsListening());
        WriteConfig(m_server.Url(kQuery), m_server.Url(kPage), QString());
    }

    // Gives a new checker over the same folders, as a new program start would. What one checker
    // leaves for the next is in Reg.ini, so a test that needs certain settings writes them before
    // it calls this.
    std::unique_ptr<UpdateChecker> MakeChecker()
    {
        return std::make_unique<UpdateChecker>(ProgramFolder(), Request(), Clock());
    }
    QString LastCheck() const { return Value("Reg.ini", "UPDATE", "LastChkUpdate"); }

    LocalHttpServer m_server;
    // Handed to CheckScheduled, and left false in this file. Cancelling is tested through the
    // destructor of UpdateCheckThread instead.
    std::atomic_bool m_bCancel{false};
};

TEST_F(UpdateCheckerTest, RegIniIsPrivateAndGetsItsDefaults)
{
    const auto pChecker = MakeChecker();
    ASSERT_TRUE(pChecker->IsReady());
    EXPECT_EQ(pChecker->GetRegIniPath(), DataFile("Reg.ini"));
    // The octal modes give the folder and the file to their owner alone: 0700 lets no one else
    // enter, 0600 lets no one else read or write.
    EXPECT_EQ(ModeOf(m_dir.filePath(QStringLiteral("data/Lumarch"))), 0700);
    EXPECT_EQ(ModeOf(DataFile("Reg.ini")), 0600);
    QFile file(DataFile("Reg.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("\xFF\xFE")); // UTF-16LE
    // The list comparison also fixes the order of the keys. LastChkUpdate must be there although
    // its value is still empty, which stands for "never checked".
    EXPECT_EQ(os::GetPrivateProfileKeyNames(QStringLiteral("UPDATE"), DataFile("Reg.ini")),
              QStringList({"LastChkUpdate", "AUTO", "FREQUENCY"}));
    EXPECT_EQ(LastCheck(), QString());
    EXPECT_EQ(Value("Reg.ini", "UPDATE", "AUTO"), QStringLiteral("true"));
    EXPECT_EQ(Value("Reg.ini", "UPDATE", "FREQUENCY"), QStringLiteral("monthly"));

    // An existing file keeps the user's choice.
    SetValue("Reg.ini", "UPDATE", "AUTO", QStringLiteral("false"));
    // The new checker finds Reg.ini already there and must fill in defaults without replacing
    // AUTO=false by "true".
    EXPECT_FALSE(MakeChecker()->IsAutomatic());
}

TEST_F(UpdateCheckerTest, NoDataFolderMeansNotReady)
{
    // The data home is a file: no folder can be made below it.
    QFile blocker(m_dir.filePath(QStringLiteral("data")));
    // Opening the file for writing is what creates it, so the path that should become a folder is
    // taken before the checker is built.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto pChecker = MakeChecker();
    // A checker that is not ready must refuse each of its actions with false, and do so before it
    // reaches the server or the browser. That is why both are looked at afterwards.
    EXPECT_FALSE(pChecker->IsReady());
    QString strUrl;
    EXPECT_FALSE(pChecker->BuildUrl(strUrl, true));
    EXPECT_FALSE(pChecker->CheckScheduled(m_bCancel));
    EXPECT_FALSE(pChecker->CheckNow());
    EXPECT_TRUE(m_server.Requests().isEmpty());
    EXPECT_TRUE(m_browser.m_urls.isEmpty());
}

TEST_F(UpdateCheckerTest, UrlKeepsTheKeyOrderAndEncodesValues)
{
    const auto pChecker = MakeChecker();
    QString strUrl;
    ASSERT_TRUE(pChecker->BuildUrl(strUrl, true));
    // The second argument chooses the link: true takes the background query, false the page for
    // the browser. Both get the same parameters in this order, and the braces of the guid are sent
    // as %7B and %7D.
    EXPECT_EQ(strUrl, m_server.Url(kQuery) +
                          QStringLiteral("&oemid=020&ver=2.1.0.7&lang=GER&chn=PC&rgn=DE&bu=001"
                                         "&guid=%7B8F2C-11%7D&OS=Win7_AMD64"));
    ASSERT_TRUE(pChecker->BuildUrl(strUrl, false));
    EXPECT_TRUE(strUrl.startsWith(m_server.Url(kPage) + QStringLiteral("&oemid=020&ver=")));

    // A value with a space or "&" stays one value; a missing id is an empty one.
    OnlineRequest request = Request();
    // Unescaped, this value would end at the "&" and add a parameter x of its own. Escaped, the
    // space becomes %20, "&" becomes %26 and "=" becomes %3D.
    request.strOs = QStringLiteral("Linux 6&x=1");
    request.strGuid.clear();
    UpdateChecker odd(ProgramFolder(), request, Clock());
    ASSERT_TRUE(odd.BuildUrl(strUrl, true));
    EXPECT_TRUE(strUrl.endsWith(QStringLiteral("&guid=&OS=Linux%206%26x%3D1")))
        << strUrl.toStdString();
    // Reads the address back as a server would: the whole text must come out of OS again.
    const QUrlQuery query(QUrl(strUrl).query());
    EXPECT_EQ(query.queryItemValue(QStringLiteral("OS"), QUrl::FullyDecoded),
              QStringLiteral("Linux 6&x=1"));
}

// One row of the schedule table: what Reg.ini holds, what time it is, and whether the server must
// be asked. pszLastCheck is raw text, so that a row can also hold something that is no date.
struct ScheduleCase
{
    const char* pszName;
    const char* pszLastCheck;
    const char* pszFrequency;
    int nDay; // now: that day of June 2024, at nHour:nMinute
    int nHour;
    int nMinute;
    bool bAsks;
};

class ScheduleTest : public UpdateCheckerTest, public ::testing::WithParamInterface<ScheduleCase>
{
};

TEST_P(ScheduleTest, AsksWhenThePeriodIsOver)
{
    const ScheduleCase& c = GetParam();
    m_now = Local(2024, 6, c.nDay, c.nHour, c.nMinute);
    SetValue("Reg.ini", "UPDATE", "LastChkUpdate", QLatin1String(c.pszLastCheck));
    SetValue("Reg.ini", "UPDATE", "FREQUENCY", QLatin1String(c.pszFrequency));
    const auto pChecker = MakeChecker();
    // The result tells of a newer version, not of a request made, so it is false here even in the
    // rows that ask. Whether the server was asked shows in its request list.
    EXPECT_FALSE(pChecker->CheckScheduled(m_bCancel));
    EXPECT_EQ(m_server.Requests().size(), c.bAsks ? 1 : 0);
    // After a request the day is today's. Without one the old text must stay exactly as it was,
    // even if it lies in the future.
    EXPECT_EQ(LastCheck(),
              c.bAsks ? FormatProfileDate(m_now.date()) : QLatin1String(c.pszLastCheck));
}

// The period is counted in calendar days, whatever the hour. From 9 to 15 June are 6 days, too few
// for weekly even at 23:00, while 8 June gives 7 and asks at midnight. From 17 May to 15 June are
// 14 + 15 = 29 days, 16 May gives the 30 that monthly needs. "2024-6" is read as 1 June, so 8 June
// is day 7.
INSTANTIATE_TEST_SUITE_P(
    Reg, ScheduleTest,
    ::testing::Values(ScheduleCase{"FirstStart", "", "monthly", 15, 12, 0, true},
                      ScheduleCase{"Weekly6Days23Hours", "2024-06-09", "weekly", 15, 23, 0, false},
                      ScheduleCase{"Weekly7Days", "2024-06-08", "Weekly", 15, 0, 0, true},
                      ScheduleCase{"Monthly29Days", "2024-05-17", "monthly", 15, 23, 59, false},
                      ScheduleCase{"Monthly30Days", "2024-05-16", "MONTHLY", 15, 0, 0, true},
                      // Anything but "weekly" is monthly.
                      ScheduleCase{"UnknownFrequencyIsMonthly", "2024-06-01", "daily", 15, 12, 0,
                                   false},
                      ScheduleCase{"MissingDayCountsAsFirst", "2024-6", "weekly", 8, 0, 0, true},
                      ScheduleCase{"LaterDateThanToday", "2024-06-20", "weekly", 15, 12, 0, false},
                      // Not a calendar date: as if never checked.
                      ScheduleCase{"NoCalendarDate", "2024-02-30", "weekly", 15, 12, 0, true},
                      ScheduleCase{"YearBefore1900", "1899-12-31", "weekly", 15, 12, 0, true},
                      ScheduleCase{"NoNumbers", "yesterday", "weekly", 15, 12, 0, true}),
    [](const ::testing::TestParamInfo<ScheduleCase>& info) { return info.param.pszName; });

TEST_F(UpdateCheckerTest, TheAnswerDecidesTheBalloonAndAnyAnswerRecordsTheDay)
{
    m_server.SetBody("no");
    EXPECT_FALSE(MakeChecker()->CheckScheduled(m_bCancel));
    EXPECT_EQ(LastCheck(), QStringLiteral("2024-06-15"));

    // The answer just received recorded today, so the next check would not be due. Emptying the
    // date before each further check makes the server be asked again, which the final count of
    // five requests confirms.
    SetValue("Reg.ini", "UPDATE", "LastChkUpdate", QString());
    m_server.SetBody("version=2.0 yes");
    EXPECT_TRUE(MakeChecker()->CheckScheduled(m_bCancel));
    EXPECT_EQ(LastCheck(), QStringLiteral("2024-06-15"));

    // Only the first 4096 bytes are read: a "yes" behind them tells nothing.
    SetValue("Reg.ini", "UPDATE", "LastChkUpdate", QString());
    m_server.SetBody(QByteArray(4096, 'n') + "yes" + QByteArray(60000, 'n'));
    EXPECT_FALSE(MakeChecker()->CheckScheduled(m_bCancel));
    SetValue("Reg.ini", "UPDATE", "LastChkUpdate", QString());
    // 4093 bytes and the three of "yes" make exactly 4096, so the word still fits into the part
    // that is read. One byte more in front would cut it off.
    m_server.SetBody(QByteArray(4093, 'n') + "yes" + QByteArray(60000, 'n'));
    EXPECT_TRUE(MakeChecker()->CheckScheduled(m_bCancel));
    // "Yes" is no "yes".
    SetValue("Reg.ini", "UPDATE", "LastChkUpdate", QString());
    m_server.SetBody("Yes");
    EXPECT_FALSE(MakeChecker()->CheckScheduled(m_bCancel));
    EXPECT_EQ(m_server.Requests().size(), 5);
}

TEST_F(UpdateCheckerTest, ARefusedConnectionRecordsNothing)
{
    WriteConfig(LocalHttpServer::RefusedUrl(kQuery), m_server.Url(kPage), QString());
    const auto pChecker = MakeChecker();
    EXPECT_FALSE(pChecker->CheckScheduled(m_bCancel));
    // No answer came, so the date stays empty and the next start tries again instead of waiting
    // for a whole period.
    EXPECT_EQ(LastCheck(), QString());
}

TEST_F(UpdateCheckerTest, ManualCheckingSkipsTheBackgroundCheckButCheckNowOpensThePage)
{
    // Written with a capital letter on purpose: the value must count as "false" whatever its case.
    SetValue("Reg.ini", "UPDATE", "AUTO", QStringLiteral("False"));
    const auto pChecker = MakeChecker();
    EXPECT_FALSE(pChecker->CheckScheduled(m_bCancel));
    EXPECT_TRUE(m_server.Requests().isEmpty());
    EXPECT_EQ(LastCheck(), QString());

    EXPECT_TRUE(pChecker->CheckNow());
    ASSERT_EQ(m_browser.m_urls.size(), 1);
    QString strPage;
    ASSERT_TRUE(pChecker->BuildUrl(strPage, false));
    EXPECT_EQ(m_browser.m_urls[0], QUrl(strPage));
    // CheckNow records the day when it opens the page, although the background query was not sent.
    EXPECT_EQ(LastCheck(), QStringLiteral("2024-06-15"));
}

TEST_F(UpdateCheckerTest, EmptyLinksMakeNoRequest)
{
    WriteConfig(QString(), QString(), QString());
    const auto pChecker = MakeChecker();
    EXPECT_FALSE(pChecker->CheckScheduled(m_bCancel));
    // Without a page link there is nothing to open, so CheckNow reports false and must not record
    // the day as checked.
    EXPECT_FALSE(pChecker->CheckNow());
    EXPECT_TRUE(m_browser.m_urls.isEmpty());
    EXPECT_EQ(LastCheck(), QString());

    // The main window's check does not even make Reg.ini.
    UpdateCheckThread thread(ProgramFolder(), Request(), Clock());
    thread.Start();
    EXPECT_FALSE(thread.IsRunning());
    // With an empty link Start makes no checker at all, so a caller has to expect a null pointer
    // here.
    EXPECT_EQ(thread.GetChecker(), nullptr);
}

TEST_F(UpdateCheckerTest, TheBalloonTellsOfANewerVersionAndItsClickOpensThePage)
{
    m_server.SetBody("yes");
    UpdateCheckThread thread(ProgramFolder(), Request(), Clock());
    thread.Start();
    // A second Start must not begin a second check; the single request counted below proves it.
    thread.Start(); // once only
    ASSERT_NE(thread.GetChecker(), nullptr);
    UpdateChecker& checker = *thread.GetChecker();
    // The wait keeps the event loop running, which a plain sleep would not do, so that what the
    // worker found can reach this thread and show the balloon.
    ASSERT_TRUE(QTest::qWaitFor([&] { return checker.IsBalloonShown(); }, 10000));
    EXPECT_EQ(m_server.Requests().size(), 1);
    ASSERT_NE(checker.GetTrayIcon(), nullptr);
    EXPECT_TRUE(checker.GetTrayIcon()->isVisible());

    // The test raises the tray icon's signal itself, since it cannot click a message that the
    // desktop draws.
    emit checker.GetTrayIcon()->messageClicked();
    EXPECT_FALSE(checker.IsBalloonShown());
    EXPECT_FALSE(checker.GetTrayIcon()->isVisible());
    ASSERT_EQ(m_browser.m_urls.size(), 1);
    EXPECT_TRUE(m_browser.m_urls[0].toString().startsWith(m_server.Url(kPage)));

    // A time-out only hides the icon.
    checker.ShowBalloon(QIcon(), QStringLiteral("x"));
    checker.OnNotify(UpdateChecker::s_nIconId, NIN_BALLOONTIMEOUT);
    EXPECT_FALSE(checker.IsBalloonShown());
    // Still the one page from the click above: the time-out opened no second one.
    EXPECT_EQ(m_browser.m_urls.size(), 1);
}

TEST_F(UpdateCheckerTest, ClosingWithARequestInFlightEndsItAtOnce)
{
    LocalHttpServer silent("yes", LocalHttpServer::Mode::Silent);
    WriteConfig(silent.Url(kQuery), m_server.Url(kPage), QString());
    auto pThread = std::make_unique<UpdateCheckThread>(ProgramFolder(), Request(), Clock());
    pThread->Start();
    // The request must have reached the server before the thread object goes. Otherwise the test
    // could end a worker that has not yet sent anything.
    ASSERT_TRUE(silent.WaitForRequests(1, 10000));
    EXPECT_TRUE(pThread->IsRunning());
    // Without the cancel the worker would wait for the silent server for good.
    const auto start = std::chrono::steady_clock::now();
    // Destroying the object has to cancel the request and end the worker. The second allowed below
    // is far less than any wait for an answer.
    pThread.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(LastCheck(), QString());
}

} // namespace
