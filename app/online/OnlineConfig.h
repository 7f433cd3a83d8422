#pragma once
// The deployment values of config.ini beside the program: the three links of the maker's server
// and the codes every request carries. The program ships its links empty: a distributor sets
// them, and an empty link turns its request off.

#include <QString>

struct OnlineConfig
{
    QString strChkUdSilentLink; // [WEB] ChkUdSilentLink: base of the background update query
    QString strChkUpdateLink;   // [WEB] CHKUpdateLink: base of the update page
    QString strSendInfoLink;    // [WEB] SendInfoLink: base of the usage report
    QString strOemId;           // [WEB] OEMID, "020"
    QString strChn;             // [WEB] chn, "PC"
    QString strBu;              // [WEB] bu, "001"
    QString strVersion;         // [VER] Version, the build's without it

    // strProgramFolder + "/config.ini"; a missing file or key gives the default.
    static OnlineConfig Load(const QString& strProgramFolder);
};

// Says once per process and link key that the link is empty, so the request is not made.
void LogEmptyLink(const char* pszKey);
