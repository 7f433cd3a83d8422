/*
 * Checks which targets ShellOpen passes on to the desktop and in what form. The fixture routes the
 * URL schemes to a recorder, so QDesktopServices hands over the URL instead of launching a
 * program, and the tests compare return values with the recorded URLs.
 */
#include "framework/Shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace
{

// Stands in for the desktop's handlers: records what would have been opened.
class CUrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> m_urls;

public slots:
    // Called by name through the meta-object, so it must remain a slot called Open.
    void Open(const QUrl& url) { m_urls << url; }
};

class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Refused schemes are registered too, so one that slipped through would be counted in
        // m_urls.
        for (const char* pszScheme : {"file", "http", "https", "mailto", "ftp", "smb"})
            QDesktopServices::setUrlHandler(QLatin1String(pszScheme), &m_recorder, "Open");
    }
    void TearDown() override
    {
        // Handlers are process-wide, while m_recorder lives only as long as one test's fixture.
        for (const char* pszScheme : {"file", "http", "https", "mailto", "ftp", "smb"})
            QDesktopServices::unsetUrlHandler(QLatin1String(pszScheme));
    }

    CUrlRecorder m_recorder;
};

TEST_F(ShellTest, LocalFilesOpenAsFileUrls)
{
    EXPECT_TRUE(ShellOpen(QStringLiteral("/home/anna/Pictures/a b#1.jpg")));
    EXPECT_TRUE(ShellOpen(QStringLiteral("help/LMAenu.html")));
    EXPECT_TRUE(ShellOpen(QStringLiteral("file:///tmp/x.html")));
    ASSERT_EQ(m_recorder.m_urls.size(), 3);
    // The '#' must stay part of the path; parsed as a URL, "#1.jpg" would become the fragment.
    EXPECT_EQ(m_recorder.m_urls[0].toLocalFile(), QStringLiteral("/home/anna/Pictures/a b#1.jpg"));
    // A relative path resolves against the current directory.
    EXPECT_EQ(m_recorder.m_urls[1].toLocalFile(), QDir::current().filePath("help/LMAenu.html"));
    EXPECT_EQ(m_recorder.m_urls[2].toLocalFile(), QStringLiteral("/tmp/x.html"));
}

TEST_F(ShellTest, OnlyHttpAndHttpsAddresses)
{
    EXPECT_TRUE(ShellOpen(QStringLiteral("https://www.example.com/zel_redirect.asp?a=1")));
    EXPECT_TRUE(ShellOpen(QStringLiteral("HTTP://example.com")));
    for (const char* pszRefused :
         {"mailto:anna@example.com", "ftp://example.com/x", "smb://server/share",
          "javascript:alert(1)", "http://", "http:/no-host", ""})
        EXPECT_FALSE(ShellOpen(QLatin1String(pszRefused))) << pszRefused;
    // Only the two accepted addresses arrived, so a refusal also means that nothing was opened.
    ASSERT_EQ(m_recorder.m_urls.size(), 2);
    EXPECT_EQ(m_recorder.m_urls[0].host(), QStringLiteral("www.example.com"));
}

} // namespace

#include "ShellTest.moc"
