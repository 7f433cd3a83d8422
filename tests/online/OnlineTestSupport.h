#pragma once
// The setting of every online test: a private data folder and a program folder in a temporary
// folder, config.ini pointing at a local server, no proxy, the browser replaced by a recorder
// of the pages opened, and a clock the test sets.

#include "OnlineRequest.h"

#include <QDateTime>
#include <QObject>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// Stands in for the desktop's browser: records what would have been opened.
class CUrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> m_urls;

public slots:
    void Open(const QUrl& url) { m_urls << url; }
};

class OnlineTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // config.ini in the program folder with these [WEB] links and the shipped codes.
    void WriteConfig(const QString& strSilentLink, const QString& strPageLink,
                     const QString& strReportLink);
    QString ProgramFolder() const { return m_dir.filePath(QStringLiteral("program")); }
    QString DataFile(const char* pszName) const;
    QString Value(const char* pszFile, const char* pszSection, const char* pszKey) const;
    void SetValue(const char* pszFile, const char* pszSection, const char* pszKey,
                  const QString& strValue) const;

    // A request of known values.
    static OnlineRequest Request();
    // The test's clock: m_now.
    OnlineClock Clock()
    {
        return [this] { return m_now; };
    }
    static QDateTime Local(int y, int m, int d, int h = 12, int min = 0)
    {
        return QDateTime(QDate(y, m, d), QTime(h, min));
    }

    QTemporaryDir m_dir;
    QDateTime m_now = Local(2024, 6, 15);
    CUrlRecorder m_browser;

private:
    std::vector<std::pair<const char*, std::optional<QByteArray>>> m_savedEnv;
};
