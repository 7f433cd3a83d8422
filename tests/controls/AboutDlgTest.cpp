// The about box: the version from config.ini, the link, the divider and the layout correction.

#include "controls/CAboutDlg.h"
#include "controls/ProgramFolder.h"
#include "SmallWindowsTestSupport.h"
#include "WidgetPixels.h"

#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// Shows the about box and checks its version label, its link, a divider found by its pixels, and
// the layout correction chosen from language code and scale. For the version, a temporary folder
// becomes the program folder of the whole process while the box is built and shown, and the real
// one is put back before the label is read. The correction is computed by a static function, so
// its table runs without a window.
class AboutDlgTest : public EnglishProgram
{
protected:
    // The version the box shows with config.ini holding baConfig (none when null).
    QString ShownVersion(const QByteArray& baConfig)
    {
        QTemporaryDir dir;
        EXPECT_TRUE(dir.isValid());
        if (!baConfig.isNull())
        {
            QFile file(dir.filePath(QStringLiteral("config.ini")));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(baConfig);
        }
        // Must come before the box is built, which finds config.ini through this folder.
        SetProgramFolder(dir.path());
        CAboutDlg dlg;
        dlg.show();
        SetProgramFolder(QStringLiteral(LUMARCH_PROGRAM_DIR));
        return dlg.GetVersionLabel()->text();
    }
};

// One version: the box without config.ini shows the one the build writes into the program
// folder's config.ini.
TEST_F(AboutDlgTest, VersionComesFromConfigIniWithItsDefault)
{
    QFile built(QStringLiteral(LUMARCH_PROGRAM_DIR "/config.ini"));
    ASSERT_TRUE(built.open(QIODevice::ReadOnly));
    const QString strBuilt = ShownVersion(built.readAll());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"))
                    .match(strBuilt)
                    .hasMatch())
        << strBuilt.toStdString();
    EXPECT_EQ(ShownVersion(QByteArray()), strBuilt);
    EXPECT_EQ(ShownVersion("[Links]\r\nHome=x\r\n"), strBuilt);
    EXPECT_EQ(ShownVersion("[ver]\r\nVERSION = 2.4.0.17\r\n"), QStringLiteral("2.4.0.17"));
}

TEST_F(AboutDlgTest, ShowsTheTextsTheLinkAndTheDivider)
{
    CAboutDlg dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("About Lumarch"));
    EXPECT_TRUE(dlg.GetLink()->text().contains(QStringLiteral("href=\"https://")));
    EXPECT_TRUE(dlg.GetLink()->text().contains(QStringLiteral("www.zelcorporation.example")));
    // The divider: the frame's grey line along (18, 65) to (287, 65) in dialog units, moved
    // with every child by the skin.
    const QImage img = pixels::Grab(&dlg);
    // 65 dialog units are 106 pixels and the skin adds 24, so the line lies in row 130. Across, 18
    // units are 27 pixels plus 3, so it starts at 30.
    const int y = 106 + 24;
    EXPECT_EQ(pixels::CountPixels(img, QRect(27 + 3, y, 403, 1),
                                  pixels::NearTo(QColor(154, 154, 154), 0)),
              403);
    EXPECT_EQ(img.pixelColor(200, y + 1), QColor(240, 240, 240));
}

TEST(AboutDlgLayout, CorrectionOnlyAtScaleOnePointTwoFiveForItsLanguages)
{
    struct Row
    {
        const char* pszCode;
        double dScale;
        int n; // 0: none
        int d;
    } rows[] = {{"GRE", 1.25, 26, -29}, {"ita", 1.25, 59, -22}, {"SPA", 1.25, 55, -27},
                {"Fra", 1.25, 47, -23}, {"RUS", 1.25, 20, -33}, {"GRM", 1.25, 0, 0},
                {"ENU", 1.25, 0, 0},    {"FRA", 1.0, 0, 0},     {"RUS", 1.5, 0, 0}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.pszCode);
        const auto fix =
            CAboutDlg::LayoutFixFor(QLatin1String(row.pszCode), row.dScale, row.dScale);
        // No correction is an empty optional, not a pair of zeros.
        EXPECT_EQ(fix.has_value(), row.n != 0);
        if (fix)
        {
            EXPECT_EQ(fix->n, row.n);
            EXPECT_EQ(fix->d, row.d);
        }
    }
    // Both scales have to be 1.25; the table passes one value for both.
    EXPECT_FALSE(CAboutDlg::LayoutFixFor(QStringLiteral("FRA"), 1.25, 1.0));
}

} // namespace
