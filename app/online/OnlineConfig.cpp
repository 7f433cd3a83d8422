#include "OnlineConfig.h"

#include "controls/LumarchVersion.h"
#include "os/ProfileFile.h"

#include <QLoggingCategory>

#include <mutex>
#include <set>
#include <string>

Q_LOGGING_CATEGORY(lcOnline, "lumarch.online")

OnlineConfig OnlineConfig::Load(const QString& strProgramFolder)
{
    os::CProfileFile config;
    config.Load(strProgramFolder + QStringLiteral("/config.ini"));
    const QString strWeb = QStringLiteral("WEB");
    OnlineConfig result;
    result.strChkUdSilentLink = config.GetString(strWeb, QStringLiteral("ChkUdSilentLink"), {});
    result.strChkUpdateLink = config.GetString(strWeb, QStringLiteral("CHKUpdateLink"), {});
    result.strSendInfoLink = config.GetString(strWeb, QStringLiteral("SendInfoLink"), {});
    result.strOemId = config.GetString(strWeb, QStringLiteral("OEMID"), QStringLiteral("020"));
    result.strChn = config.GetString(strWeb, QStringLiteral("chn"), QStringLiteral("PC"));
    result.strBu = config.GetString(strWeb, QStringLiteral("bu"), QStringLiteral("001"));
    result.strVersion = config.GetString(QStringLiteral("VER"), QStringLiteral("Version"),
                                         QStringLiteral(LUMARCH_VERSION_TEXT));
    return result;
}

void LogEmptyLink(const char* pszKey)
{
    static std::mutex s_mutex;
    static std::set<std::string> s_said;
    // The callers run on the window's thread and on workers, so the set is touched only under this
    // lock.
    const std::lock_guard lock(s_mutex);
    // insert gives true in second just for a key not yet in the set, so a repeated "SendInfoLink"
    // logs nothing.
    if (s_said.insert(pszKey).second)
        qCInfo(lcOnline, "config.ini sets no %s: that request is not made", pszKey);
}
