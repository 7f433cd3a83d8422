/*
 * Sends the usage report in steps spread over several program starts, with info.ini as the memory
 * between them. Run passes a chain of tests, each returning its own Result: a link, the file, a
 * recorded StartTime, a whole day gone by, an empty SendTime. Only then does it make the request,
 * and a confirmed answer writes SendTime, which ends the reporting. Start runs the same body on
 * the worker, which therefore sets m_strInfoIni.
 */
#include "UsageReportThread.h"

#include "HttpGet.h"
#include "OnlineConfig.h"
#include "os/Folders.h"
#include "os/ProfileFile.h"

namespace
{

constexpr QLatin1StringView s_strSection("COLLECTION");

} // namespace

UsageReportThread::UsageReportThread(QString strProgramFolder, OnlineRequest request,
                                     OnlineClock pfnNow)
    : m_strProgramFolder(std::move(strProgramFolder)), m_request(std::move(request)),
      m_pfnNow(std::move(pfnNow))
{
}

UsageReportThread::~UsageReportThread()
{
    // The worker's lambda uses this object's members, so it has to end before they are destroyed.
    m_worker.Stop();
}

void UsageReportThread::Start()
{
    m_worker.Start([this](const std::atomic_bool& bCancel) { Run(bCancel); });
}

QString UsageReportThread::BuildReportUrl(const QDate& today) const
{
    const OnlineConfig config = OnlineConfig::Load(m_strProgramFolder);
    if (config.strSendInfoLink.isEmpty())
        return {};
    QString strUrl = config.strSendInfoLink;
    AppendQuery(strUrl, "os", m_request.strOs);
    AppendQuery(strUrl, "osl", m_request.strSystemLang);
    AppendQuery(strUrl, "ver", config.strVersion);
    AppendQuery(strUrl, "guid", m_request.strGuid);
    AppendQuery(strUrl, "oemid", config.strOemId);
    AppendQuery(strUrl, "ver", config.strVersion);
    AppendQuery(strUrl, "lang", m_request.strLang);
    AppendQuery(strUrl, "chn", config.strChn);
    AppendQuery(strUrl, "rgn", m_request.strCountry);
    AppendQuery(strUrl, "bu", config.strBu);
    // The hyphens are unreserved and stay as they are: "&sendt=2024-05-02".
    AppendQuery(strUrl, "sendt", FormatProfileDate(today));
    return strUrl;
}

UsageReportThread::Result UsageReportThread::Run(const std::atomic_bool& bCancel)
{
    // An installation without a report link keeps no report state either.
    if (OnlineConfig::Load(m_strProgramFolder).strSendInfoLink.isEmpty())
    {
        LogEmptyLink("SendInfoLink");
        return Result::NoLink;
    }
    bool bCreated = false;
    m_strInfoIni = os::PreparePrivateFile(QStringLiteral("info.ini"), &bCreated);
    if (m_strInfoIni.isEmpty())
        return Result::NoFile;
    // Both keys start out empty, which the tests below read as not started and not sent.
    if (bCreated && (!os::WritePrivateProfileString(s_strSection, QStringLiteral("StartTime"),
                                                    QString(), m_strInfoIni) ||
                     !os::WritePrivateProfileString(s_strSection, QStringLiteral("SendTime"),
                                                    QString(), m_strInfoIni)))
        return Result::NoFile;

    // One reading of the clock serves the age, the URL and the stored dates, so a run across
    // midnight cannot mix two days.
    const QDateTime now = OnlineNow(m_pfnNow);
    const std::optional<QDate> start = ParseProfileDate(
        os::GetPrivateProfileString(s_strSection, QStringLiteral("StartTime"), {}, m_strInfoIni));
    // A StartTime that is no valid date counts as missing too: it is overwritten with today and
    // the wait begins again.
    if (!start)
    {
        os::WritePrivateProfileString(s_strSection, QStringLiteral("StartTime"),
                                      FormatProfileDate(now.date()), m_strInfoIni);
        return Result::StartRecorded;
    }
    // StartTime holds only the day, so a first start on 1 May at 23:00 allows the report from 2
    // May 00:00.
    if (WholeDaysSince(*start, now) < 1)
        return Result::TooEarly;
    // Any text in SendTime counts as sent; it is not parsed as a date.
    if (!os::GetPrivateProfileString(s_strSection, QStringLiteral("SendTime"), {}, m_strInfoIni)
             .isEmpty())
        return Result::AlreadySent;

    const std::optional<QByteArray> answer = HttpGet(BuildReportUrl(now.date()), bCancel);
    if (!answer)
        return Result::NotAnswered;
    // HttpGet hands back error pages as well, so the word in the body decides, not the arrival of
    // an answer.
    if (!QString::fromUtf8(*answer).contains(QLatin1String("record_success")))
        return Result::NotConfirmed;
    os::WritePrivateProfileString(s_strSection, QStringLiteral("SendTime"),
                                  FormatProfileDate(now.date()), m_strInfoIni);
    return Result::Confirmed;
}
