/*
 * Decides when to ask the server for a newer version, builds the request and runs the notification
 * icon. The constructor prepares Reg.ini and sets m_bReady, without which no URL is built and no
 * setting saved. CheckScheduled goes from the settings through the due test to HttpGet and records
 * the day; a click on the balloon or icon goes through OnNotify to the update page. Settings are
 * looked up in Reg.ini at each use, not kept in members.
 */
#include "UpdateChecker.h"

#include "HttpGet.h"
#include "OnlineConfig.h"
#include "framework/Shell.h"
#include "os/Folders.h"
#include "os/ProfileFile.h"

#include <QSystemTrayIcon>
#include <QTimer>

namespace
{

constexpr QLatin1StringView s_strSection("UPDATE");
constexpr int s_nBalloonMs = 10000;

} // namespace

UpdateChecker::UpdateChecker(QString strProgramFolder, OnlineRequest request, OnlineClock pfnNow)
    : m_strProgramFolder(std::move(strProgramFolder)), m_request(std::move(request)),
      m_pfnNow(std::move(pfnNow))
{
    bool bCreated = false;
    m_strRegIni = os::PreparePrivateFile(QStringLiteral("Reg.ini"), &bCreated);
    if (m_strRegIni.isEmpty())
        return;
    // An existing file is left as it is, so saved choices survive; a key missing from it gets the
    // default passed to Setting.
    if (bCreated)
    {
        // Through the profile functions: a new file is UTF-16LE with BOM.
        for (const auto& [pszKey, pszValue] :
             {std::pair{"LastChkUpdate", ""}, {"AUTO", "true"}, {"FREQUENCY", "monthly"}})
        {
            // A failed write leaves m_bReady false, and the object then refuses to check or save.
            if (!os::WritePrivateProfileString(s_strSection, QLatin1String(pszKey),
                                               QLatin1String(pszValue), m_strRegIni))
                return;
        }
    }
    m_bReady = true;
}

UpdateChecker::~UpdateChecker() = default;

QString UpdateChecker::Setting(const char* pszKey, const char* pszDefault) const
{
    return os::GetPrivateProfileString(s_strSection, QLatin1String(pszKey),
                                       QLatin1String(pszDefault), m_strRegIni);
}

bool UpdateChecker::BuildUrl(QString& strUrl, bool bSilent) const
{
    if (!m_bReady)
        return false;
    const OnlineConfig config = OnlineConfig::Load(m_strProgramFolder);
    const QString& strBase = bSilent ? config.strChkUdSilentLink : config.strChkUpdateLink;
    if (strBase.isEmpty())
    {
        LogEmptyLink(bSilent ? "ChkUdSilentLink" : "CHKUpdateLink");
        return false;
    }
    // The caller's string is first written here, so it is unchanged whenever the result is false.
    strUrl = strBase;
    AppendQuery(strUrl, "oemid", config.strOemId);
    AppendQuery(strUrl, "ver", config.strVersion);
    AppendQuery(strUrl, "lang", m_request.strLang);
    AppendQuery(strUrl, "chn", config.strChn);
    AppendQuery(strUrl, "rgn", m_request.strCountry);
    AppendQuery(strUrl, "bu", config.strBu);
    AppendQuery(strUrl, "guid", m_request.strGuid);
    AppendQuery(strUrl, "OS", m_request.strOs);
    return true;
}

bool UpdateChecker::IsCheckDue(const QString& strLastCheck, bool bWeekly, const QDateTime& now)
{
    const std::optional<QDate> last = ParseProfileDate(strLastCheck);
    if (!last)
        return true;
    // With a last check on 1 May, weekly is due from 8 May 00:00, not at 23:59 on 7 May. Monthly
    // means 30 days, not a calendar month: after 31 January it is due on 2 March in a common year.
    // A last check in the future is not due until the clock has passed it by the full interval.
    return WholeDaysSince(*last, now) >= (bWeekly ? 7 : 30);
}

bool UpdateChecker::CheckScheduled(const std::atomic_bool& bCancel)
{
    if (!m_bReady || !IsAutomatic())
        return false;
    // Any text other than "weekly", in upper or lower case, selects the 30-day interval.
    const bool bWeekly =
        Setting("FREQUENCY", "monthly").compare(QLatin1String("weekly"), Qt::CaseInsensitive) == 0;
    if (!IsCheckDue(Setting("LastChkUpdate", ""), bWeekly, OnlineNow(m_pfnNow)))
        return false;
    QString strUrl;
    if (!BuildUrl(strUrl, true))
        return false;
    const std::optional<QByteArray> answer = HttpGet(strUrl, bCancel);
    // Without an answer LastChkUpdate keeps its old value, so the check stays due and is tried
    // again.
    if (!answer)
        return false;
    // Any answer counts as a check, whatever its status or text, so a "no" also starts the next
    // interval.
    RecordCheck();
    return QString::fromUtf8(*answer).contains(QLatin1String("yes"));
}

bool UpdateChecker::CheckNow()
{
    QString strUrl;
    if (!BuildUrl(strUrl, false))
        return false;
    ShellOpen(strUrl);
    // The day is recorded once the page has been handed over, which also puts off the next
    // scheduled check.
    RecordCheck();
    return true;
}

void UpdateChecker::RecordCheck() const
{
    // Only the day is stored, so the interval counts from midnight: a check at 23:00 is an hour
    // later already one day old.
    os::WritePrivateProfileString(s_strSection, QStringLiteral("LastChkUpdate"),
                                  FormatProfileDate(OnlineNow(m_pfnNow).date()), m_strRegIni);
}

bool UpdateChecker::IsAutomatic() const
{
    return Setting("AUTO", "true").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

bool UpdateChecker::IsMonthly() const
{
    return Setting("FREQUENCY", "monthly").compare(QLatin1String("monthly"), Qt::CaseInsensitive) ==
           0;
}

bool UpdateChecker::SaveSettings(bool bAutomatic, bool bMonthly)
{
    if (!m_bReady)
        return false;
    // Both writes are made before the results are joined; with the calls inside the && a failed
    // first one would skip the second.
    const bool bFrequency = os::WritePrivateProfileString(
        s_strSection, QStringLiteral("FREQUENCY"),
        bMonthly ? QStringLiteral("monthly") : QStringLiteral("weekly"), m_strRegIni);
    const bool bAuto = os::WritePrivateProfileString(
        s_strSection, QStringLiteral("AUTO"),
        bAutomatic ? QStringLiteral("true") : QStringLiteral("false"), m_strRegIni);
    return bFrequency && bAuto;
}

void UpdateChecker::ShowBalloon(const QIcon& icon, const QString& strText)
{
    // The icon is made once and reused, so its signals are connected once; connecting for each
    // balloon would open the page several times per click.
    if (!m_pTrayIcon)
    {
        m_pTrayIcon = std::make_unique<QSystemTrayIcon>();
        QSystemTrayIcon* pTray = m_pTrayIcon.get();
        // With the icon as context object, the connections end with it and the lambdas cannot run
        // on a destroyed checker.
        QObject::connect(pTray, &QSystemTrayIcon::messageClicked, pTray,
                         [this] { OnNotify(s_nIconId, NIN_BALLOONUSERCLICK); });
        QObject::connect(pTray, &QSystemTrayIcon::activated, pTray,
                         [this](QSystemTrayIcon::ActivationReason nReason)
                         {
                             if (nReason == QSystemTrayIcon::Trigger)
                                 OnNotify(s_nIconId, WM_LBUTTONDOWN);
                         });
    }
    m_pTrayIcon->setIcon(icon);
    m_pTrayIcon->show();
    m_pTrayIcon->showMessage(QStringLiteral("Lumarch"), strText, QSystemTrayIcon::NoIcon,
                             s_nBalloonMs);
    m_bBalloonShown = true;
    // Qt tells no time-out of its own: the balloon's time is measured here.
    QTimer::singleShot(s_nBalloonMs, m_pTrayIcon.get(),
                       [this] { OnNotify(s_nIconId, NIN_BALLOONTIMEOUT); });
}

void UpdateChecker::HideBalloon()
{
    // The flag also guards the pointer: it becomes true only after ShowBalloon has made the icon.
    if (!m_bBalloonShown)
        return;
    m_pTrayIcon->hide();
    m_bBalloonShown = false;
}

void UpdateChecker::OnNotify(UINT nIconId, UINT nEvent)
{
    if (nIconId != s_nIconId)
        return;
    switch (nEvent)
    {
    case NIN_BALLOONUSERCLICK:
    case WM_LBUTTONDOWN:
    {
        // Hidden first, so the balloon goes away even when there is no page to open. The day is
        // not recorded here, since CheckScheduled did that before it reported the newer version.
        HideBalloon();
        QString strUrl;
        if (BuildUrl(strUrl, false))
            ShellOpen(strUrl);
        break;
    }
    case NIN_BALLOONTIMEOUT:
    case NIN_BALLOONHIDE:
        HideBalloon();
        break;
    default:
        break;
    }
}
