/*
 * Keeps a test away from the user's own settings, proxies and browser. SetUp points XDG_DATA_HOME
 * into the temporary m_dir, clears the proxy variables and routes http and https URLs to
 * m_browser; TearDown puts the environment back from m_savedEnv. In between, the helpers write
 * config.ini and read and write ini files in the data folder, and Request supplies fixed values.
 */
#include "OnlineTestSupport.h"

#include "os/ProfileFile.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>

namespace
{

constexpr const char* kVariables[] = {"XDG_DATA_HOME", "http_proxy", "HTTP_PROXY", "https_proxy",
                                      "HTTPS_PROXY",   "all_proxy",  "ALL_PROXY"};

} // namespace

void OnlineTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    for (const char* pszName : kVariables)
    {
        // nullopt marks a variable that was not set, so that TearDown removes it again instead of
        // leaving it empty.
        m_savedEnv.emplace_back(pszName, qEnvironmentVariableIsSet(pszName)
                                             ? std::optional<QByteArray>(qgetenv(pszName))
                                             : std::nullopt);
        qunsetenv(pszName);
    }
    // Comes after the loop, which unsets this variable too.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("data"))));
    ASSERT_TRUE(QDir().mkpath(ProgramFolder()));
    for (const char* pszScheme : {"http", "https"})
        QDesktopServices::setUrlHandler(QLatin1String(pszScheme), &m_browser, "Open");
}

void OnlineTest::TearDown()
{
    // The handlers point at m_browser, which goes away with this test object.
    for (const char* pszScheme : {"http", "https"})
        QDesktopServices::unsetUrlHandler(QLatin1String(pszScheme));
    for (const auto& [pszName, value] : m_savedEnv)
    {
        if (value)
            qputenv(pszName, *value);
        else
            qunsetenv(pszName);
    }
}

// Replaces the whole file; an empty link still leaves its key, with an empty value.
void OnlineTest::WriteConfig(const QString& strSilentLink, const QString& strPageLink,
                             const QString& strReportLink)
{
    QFile file(ProgramFolder() + QStringLiteral("/config.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[WEB]\r\nChkUdSilentLink=" + strSilentLink.toUtf8() + "\r\nCHKUpdateLink=" +
               strPageLink.toUtf8() + "\r\nSendInfoLink=" + strReportLink.toUtf8() +
               "\r\nOEMID=020\r\nchn=PC\r\nbu=001\r\n[VER]\r\nVersion=2.1.0.7\r\n");
}

QString OnlineTest::DataFile(const char* pszName) const
{
    return m_dir.filePath(QStringLiteral("data/Lumarch/")) + QLatin1String(pszName);
}

QString OnlineTest::Value(const char* pszFile, const char* pszSection, const char* pszKey) const
{
    return os::GetPrivateProfileString(QLatin1String(pszSection), QLatin1String(pszKey), QString(),
                                       DataFile(pszFile));
}

void OnlineTest::SetValue(const char* pszFile, const char* pszSection, const char* pszKey,
                          const QString& strValue) const
{
    // A failed assertion returns from this helper only; the calling test goes on.
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("data/Lumarch"))));
    ASSERT_TRUE(os::WritePrivateProfileString(QLatin1String(pszSection), QLatin1String(pszKey),
                                              strValue, DataFile(pszFile)));
}

OnlineRequest OnlineTest::Request()
{
    OnlineRequest request;
    request.strLang = QStringLiteral("GER");
    request.strSystemLang = QStringLiteral("ENU");
    request.strCountry = QStringLiteral("DE");
    request.strGuid = QStringLiteral("{8F2C-11}");
    request.strOs = QStringLiteral("Win7_AMD64");
    return request;
}
