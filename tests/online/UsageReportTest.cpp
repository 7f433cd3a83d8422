// The usage report against a local server: the first start notes the day, the next day reports,
// "record_success" ends the reports, any other answer repeats them; closing does not wait for
// the server.

#include "LocalHttpServer.h"
#include "OnlineTestSupport.h"
#include "UsageReportThread.h"

#include "FileMode.h"
#include "os/ProfileFile.h"

#include <QFile>

#include <chrono>

namespace
{

using Result = UsageReportThread::Result;

const QString kReport = QStringLiteral("/zel_redirect.asp?str=chck&prod=LMA&type=guid");

class UsageReportTest : public OnlineTest
{
protected:
    void SetUp() override
    {
        OnlineTest::SetUp();
        ASSERT_TRUE(m_server.IsListening());
        WriteConfig(QString(), QString(), m_server.Url(kReport));
    }

    // Runs one program start on the test's own thread, so the result is there without waiting.
    // Each call uses a new object; what carries over to the next is in info.ini.
    Result RunOnce()
    {
        UsageReportThread report(ProgramFolder(), Request(), Clock());
        return report.Run(m_bCancel);
    }
    QString Info(const char* pszKey) const { return Value("info.ini", "COLLECTION", pszKey); }

    // Confirms by default; tests that need another answer set it before the run.
    LocalHttpServer m_server{"record_success"};
    std::atomic_bool m_bCancel{false};
};

TEST_F(UsageReportTest, ReportsFromTheNextDayUntilTheServerConfirms)
{
    // First start: only the day is noted, in a private UTF-16LE file.
    EXPECT_EQ(RunOnce(), Result::StartRecorded);
    EXPECT_EQ(Info("StartTime"), QStringLiteral("2024-06-15"));
    EXPECT_EQ(os::GetPrivateProfileKeyNames(QStringLiteral("COLLECTION"), DataFile("info.ini")),
              QStringList({"StartTime", "SendTime"}));
    // The key is written at once but left empty, which means that no report has been confirmed
    // yet.
    EXPECT_EQ(Info("SendTime"), QString());
    EXPECT_EQ(ModeOf(DataFile("info.ini")), 0600);
    QFile file(DataFile("info.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("\xFF\xFE"));

    // The same day, even late: nothing is sent.
    m_now = Local(2024, 6, 15, 23, 59);
    // Calendar days count, not hours. 23:59 on 15 June is still the first day, and one minute
    // later, at 0:00 on the 16th, the report is due.
    EXPECT_EQ(RunOnce(), Result::TooEarly);
    EXPECT_TRUE(m_server.Requests().isEmpty());

    // The next day: an answer without the confirmation leaves SendTime empty.
    m_now = Local(2024, 6, 16, 0, 0);
    m_server.SetBody("record_failed");
    EXPECT_EQ(RunOnce(), Result::NotConfirmed);
    EXPECT_EQ(Info("SendTime"), QString());

    // So the next start reports again, and is confirmed.
    m_now = Local(2024, 6, 17, 9, 0);
    // The confirmation may stand anywhere in the answer, here behind "ok: ".
    m_server.SetBody("ok: record_success");
    EXPECT_EQ(RunOnce(), Result::Confirmed);
    EXPECT_EQ(Info("SendTime"), QStringLiteral("2024-06-17"));
    // Confirming sets SendTime only; the first day stays as it was noted.
    EXPECT_EQ(Info("StartTime"), QStringLiteral("2024-06-15"));

    // Never again.
    m_now = Local(2024, 8, 1);
    EXPECT_EQ(RunOnce(), Result::AlreadySent);
    // The two requests are those of 16 and 17 June; neither the first start, the same day nor the
    // day in August added one.
    ASSERT_EQ(m_server.Requests().size(), 2);
    // The report puts its own values first and the common ones behind them, so "ver" appears
    // twice. The last parameter is the day of sending.
    EXPECT_EQ(m_server.Requests()[1],
              kReport + QStringLiteral("&os=Win7_AMD64&osl=ENU&ver=2.1.0.7&guid=%7B8F2C-11%7D"
                                       "&oemid=020&ver=2.1.0.7&lang=GER&chn=PC&rgn=DE&bu=001"
                                       "&sendt=2024-06-17"));
}

TEST_F(UsageReportTest, NoAnswerIsTriedAgain)
{
    // A first day two weeks back makes the report due at once, without a first run to note the
    // day.
    SetValue("info.ini", "COLLECTION", "StartTime", QStringLiteral("2024-06-01"));
    WriteConfig(QString(), QString(), LocalHttpServer::RefusedUrl(kReport));
    EXPECT_EQ(RunOnce(), Result::NotAnswered);
    // An empty SendTime is what makes the second run below report again once the server can be
    // reached.
    EXPECT_EQ(Info("SendTime"), QString());
    WriteConfig(QString(), QString(), m_server.Url(kReport));
    EXPECT_EQ(RunOnce(), Result::Confirmed);
}

TEST_F(UsageReportTest, AStartTimeThatIsNoDateStartsAgain)
{
    // There is no month 13, so the text counts as no first day at all: today is noted and nothing
    // is sent.
    SetValue("info.ini", "COLLECTION", "StartTime", QStringLiteral("2024-13-01"));
    EXPECT_EQ(RunOnce(), Result::StartRecorded);
    EXPECT_EQ(Info("StartTime"), QStringLiteral("2024-06-15"));
    EXPECT_TRUE(m_server.Requests().isEmpty());
}

TEST_F(UsageReportTest, NoLinkTouchesNothing)
{
    WriteConfig(QString(), QString(), QString());
    EXPECT_EQ(RunOnce(), Result::NoLink);
    EXPECT_FALSE(QFile::exists(DataFile("info.ini")));
}

TEST_F(UsageReportTest, ClosingWithARequestInFlightEndsItAtOnce)
{
    SetValue("info.ini", "COLLECTION", "StartTime", QStringLiteral("2024-06-01"));
    LocalHttpServer silent("record_success", LocalHttpServer::Mode::Silent);
    WriteConfig(QString(), QString(), silent.Url(kReport));
    auto pReport = std::make_unique<UsageReportThread>(ProgramFolder(), Request(), Clock());
    pReport->Start();
    // Waits until the request is really under way, so that the destructor below has something to
    // cancel.
    ASSERT_TRUE(silent.WaitForRequests(1, 10000));
    EXPECT_TRUE(pReport->IsRunning());
    const auto start = std::chrono::steady_clock::now();
    pReport.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(Info("SendTime"), QString());
}

} // namespace
