#pragma once
// The update check: the settings in Reg.ini (private data folder), the query to the maker's
// server, the balloon that tells of a newer version and opens the update page when clicked.
// Plain logic apart from the balloon, which lives on the thread that shows it (the window's).

#include "OnlineRequest.h"
#include "os/WinTypes.h"

#include <QIcon>
#include <QString>

#include <atomic>
#include <memory>

class QSystemTrayIcon;

// Notification-icon events of WM_USER + 108 (lParam).
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT NIN_BALLOONHIDE = 0x0403;
constexpr UINT NIN_BALLOONTIMEOUT = 0x0404;
constexpr UINT NIN_BALLOONUSERCLICK = 0x0405;

class UpdateChecker
{
public:
    // The notification icon's id.
    static constexpr UINT s_nIconId = 128;

    // Prepares Reg.ini: a new file gets the defaults (no last check, automatic, monthly).
    // strProgramFolder holds config.ini; pfnNow empty: the local time.
    UpdateChecker(QString strProgramFolder, OnlineRequest request, OnlineClock pfnNow = {});
    ~UpdateChecker();
    UpdateChecker(const UpdateChecker&) = delete;
    UpdateChecker& operator=(const UpdateChecker&) = delete;

    bool IsReady() const { return m_bReady; }
    const QString& GetRegIniPath() const { return m_strRegIni; }

    // The query ("ChkUdSilentLink") or the update page ("CHKUpdateLink") with the keys oemid,
    // ver, lang, chn, rgn, bu, guid, OS in this order. False when not ready or the link is empty.
    bool BuildUrl(QString& strUrl, bool bSilent) const;

    // Whether a check is due by LastChkUpdate (a text that is no date counts as empty), the
    // frequency and the time now.
    static bool IsCheckDue(const QString& strLastCheck, bool bWeekly, const QDateTime& now);

    // The background check, on a worker: when automatic and due, asks the server and records
    // today as LastChkUpdate when it answered. True when the answer tells of a newer version
    // ("yes" in its first 4096 bytes); the caller then shows the balloon on its own thread.
    bool CheckScheduled(const std::atomic_bool& bCancel);
    // Opens the update page in the browser and records today. False when there is no page.
    bool CheckNow();

    // The settings of the dialog: AUTO is "true" (the default), FREQUENCY "monthly" (the default).
    bool IsAutomatic() const;
    bool IsMonthly() const;
    bool SaveSettings(bool bAutomatic, bool bMonthly);

    // The notification icon with a balloon titled "Lumarch"; on the thread of the window.
    void ShowBalloon(const QIcon& icon, const QString& strText);
    void HideBalloon();
    bool IsBalloonShown() const { return m_bBalloonShown; }
    QSystemTrayIcon* GetTrayIcon() const { return m_pTrayIcon.get(); }
    // An event of the icon: a click on the balloon or a press on the icon hides it and opens the
    // update page; the balloon timing out or hidden only hides the icon.
    void OnNotify(UINT nIconId, UINT nEvent);

private:
    QString Setting(const char* pszKey, const char* pszDefault) const;
    void RecordCheck() const;

    QString m_strProgramFolder;
    QString m_strRegIni;
    OnlineRequest m_request;
    OnlineClock m_pfnNow;
    bool m_bReady = false;
    bool m_bBalloonShown = false;
    std::unique_ptr<QSystemTrayIcon> m_pTrayIcon;
};
