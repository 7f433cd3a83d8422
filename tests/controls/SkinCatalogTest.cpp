// The skin catalogue against the names and sizes the program's windows use, and the generated
// skin folder against the catalogue.

#include "controls/SkinCatalog.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <map>

namespace
{

const QString s_strSkinDir = QStringLiteral(LUMARCH_SKIN_DIR);

// Returns a null image when the file cannot be read as PNG. Callers check for that before they use
// the pixels.
QImage LoadSkin(const QString& strName)
{
    QImageReader reader(s_strSkinDir + QLatin1Char('/') + strName, "png");
    return reader.read();
}

// Mean per-channel difference of two images of one size, 0 to 255.
double MeanDifference(const QImage& a, const QImage& b)
{
    // The images must not be empty, and b must be at least as large as a, since both are read at
    // the coordinates of a.
    double dSum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
        {
            const QRgb pa = a.pixel(x, y);
            const QRgb pb = b.pixel(x, y);
            dSum += std::abs(qRed(pa) - qRed(pb)) + std::abs(qGreen(pa) - qGreen(pb)) +
                    std::abs(qBlue(pa) - qBlue(pb)) + std::abs(qAlpha(pa) - qAlpha(pb));
        }
    // Each pixel adds four channel differences, alpha included. If only red differs, by 40 in
    // every pixel, the result is 40 / 4 = 10.
    return dSum / (4.0 * a.width() * a.height());
}

TEST(SkinCatalog, NamesAreUniquePngFilesWithSizes)
{
    QSet<QString> names;
    // Taken by reference because the lookup below is compared by address: FindSkinImage must
    // return the catalogue's own entry, not an equal copy.
    for (const SkinImage& img : SkinImages())
    {
        SCOPED_TRACE(img.m_strName.toStdString());
        EXPECT_TRUE(img.m_strName.endsWith(QLatin1String(".png")));
        EXPECT_FALSE(img.m_strName.contains(QLatin1Char('/')));
        EXPECT_GT(img.m_nWidth, 0);
        EXPECT_GT(img.m_nHeight, 0);
        EXPECT_FALSE(img.m_strRole.isEmpty());
        // Checked before the insert; afterwards the name would be found every time.
        EXPECT_FALSE(names.contains(img.m_strName));
        names.insert(img.m_strName);
        EXPECT_EQ(FindSkinImage(img.m_strName), &img);
    }
    EXPECT_EQ(FindSkinImage(QStringLiteral("missing.png")), nullptr);
}

TEST(SkinCatalog, StartupSetInLoadingOrder)
{
    // QStringList compares element by element, so a name in another place fails just like a
    // missing one.
    const QStringList expected = {
        "BG_Top.png",
        "BG_Top2.png",
        "BG_Bottom.png",
        "Logo.png",
        "bg_main.png",
        "list_thumb_folder_base.png",
        "list_thumb_landscape.png",
        "list_thumb_video.png",
        "Drive.png",
        "list_thumb_folder_light.png",
        "list_thumb_folder_sel.png",
        "list_thumb_folder_no_thumb.png",
        "list_thumb_folder_no_thumb_sel.png",
        "list_thumb_pic.png",
        "list_thumb_sel.png",
        "list_thumb_picpor.png",
        "list_thumb_picpor_sel.png",
    };
    EXPECT_EQ(SkinStartupNames(), expected);
}

// The names the windows spell out, with the size they are drawn at (0 where the window takes
// the image's own size, whatever it is).
struct NamedImage
{
    // One row of the table below. A width of 0 switches off the check of both sizes, so the row
    // then tests only that the name is in the catalogue.
    const char* pszName;
    int nWidth;
    int nHeight;
};

// Empty on purpose: TEST_P needs a class of its own to tie the test to its table of values.
class SkinNamedImage : public testing::TestWithParam<NamedImage>
{
};

TEST_P(SkinNamedImage, IsCatalogued)
{
    const NamedImage& named = GetParam();
    const SkinImage* pImg = FindSkinImage(QString::fromLatin1(named.pszName));
    // Fatal, because the lines below read through the pointer.
    ASSERT_NE(pImg, nullptr) << named.pszName;
    if (named.nWidth > 0)
    {
        EXPECT_EQ(pImg->m_nWidth, named.nWidth);
        EXPECT_EQ(pImg->m_nHeight, named.nHeight);
    }
}

const NamedImage s_named[] = {
    {"list_thumb_folder_base.png", 118, 95},
    {"list_thumb_landscape.png", 118, 95},
    {"list_thumb_video.png", 118, 95},
    {"Drive.png", 118, 95},
    {"list_thumb_folder_light.png", 118, 95},
    {"list_thumb_folder_sel.png", 118, 95},
    {"list_thumb_folder_no_thumb.png", 118, 95},
    {"list_thumb_folder_no_thumb_sel.png", 118, 95},
    {"list_thumb_pic.png", 118, 95},
    {"list_thumb_sel.png", 118, 95},
    {"list_thumb_picpor.png", 118, 95},
    {"list_thumb_picpor_sel.png", 118, 95},
    {"cb_check.png", 14, 14},
    {"cb_uncheck.png", 14, 14},
    {"cb_pacheck.png", 14, 14},
    // The caption buttons fill their rectangles, e.g. close at 873,9 - 891,27.
    {"btn_sys_close_n.png", 18, 18},
    {"btn_sys_mini_n.png", 18, 18},
    {"btn_sys_help_n.png", 18, 18},
    // The list header is always 31 pixels high.
    {"list_head_bg.png", 0, 0},
    {"icon_list_folder.png", 0, 0},
    {"icon_list_pic.png", 0, 0},
    {"icon_list_video.png", 0, 0},
    {"list_item_bg.png", 0, 0},
    {"list_item_bg_sel.png", 0, 0},
    {"BurnDisc.png", 0, 0},
    {"capacity_bg.png", 0, 0},
    {"capacity_bar.png", 0, 0},
    {"Icon_Refresh.png", 0, 0},
    {"Icon_Refresh_Disabled.png", 0, 0},
    {"Icon_Upward.png", 0, 0},
    {"Icon_Upward_Disabled.png", 0, 0},
    {"icon_warring.png", 0, 0},
    {"icon_info.png", 0, 0},
    {"icon_question.png", 0, 0},
    {"icon_check.png", 0, 0},
    {"icon_error.png", 0, 0},
    {"icon_burning.png", 0, 0},
    {"icon_name.png", 0, 0},
    {"icon_success.png", 0, 0},
    {"about_logo.png", 48, 48},
    {"btn_burn_f.png", 0, 0},
    {"btn_tool_view_thumb_on_n.png", 0, 0},
    {"btn_tool_view_thumb_off_n.png", 0, 0},
    {"btn_tool_view_list_on_n.png", 0, 0},
    {"btn_tool_view_list_off_n.png", 0, 0},
};

// The generated test names may hold only letters, digits and underscores, and must be unique.
// Other characters become underscores, so "Drive.png" runs as "Drive_png".
INSTANTIATE_TEST_SUITE_P(Windows, SkinNamedImage, testing::ValuesIn(s_named),
                         [](const testing::TestParamInfo<NamedImage>& info)
                         {
                             std::string strName = info.param.pszName;
                             // The cast in the loop is needed because std::isalnum is undefined
                             // for negative values, which a plain char can have.
                             for (char& c : strName)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return strName;
                         });

// State sets and the states each carries ("n" normal, "m" mouse over, "p" pressed, "d" disabled,
// "f" focus).
struct StateSetRow
{
    const char* pszStem;
    // One letter for each state the set has; a state not named here must be absent from the set.
    // Each row includes "n", because the test takes the size from the normal image.
    const char* pszStates;
};

class SkinStateSetTest : public testing::TestWithParam<StateSetRow>
{
};

// Turns a state letter into its flag. An unknown letter gives 0, which adds nothing to the mask it
// is combined into.
unsigned StateBit(char c)
{
    switch (c)
    {
    case 'n':
        return SkinNormal;
    case 'm':
        return SkinHover;
    case 'p':
        return SkinPressed;
    case 'd':
        return SkinDisabled;
    case 'f':
        return SkinFocus;
    }
    return 0;
}

TEST_P(SkinStateSetTest, HasExactlyItsStatesAllDrawnAlikeInSizeAndDistinct)
{
    const StateSetRow& row = GetParam();
    const QString strStem = QString::fromLatin1(row.pszStem);
    const SkinStateSet set = SkinStateNames(strStem);
    ASSERT_FALSE(set.IsEmpty());
    // Builds the mask of expected states: "nd" becomes SkinNormal | SkinDisabled.
    unsigned nExpected = 0;
    for (const char* p = row.pszStates; *p; ++p)
        nExpected |= StateBit(*p);

    std::map<unsigned, QImage> images;
    // Goes through all five states and not just the listed ones, so a state that the set has
    // beyond its row fails too.
    for (SkinState nState : {SkinNormal, SkinHover, SkinPressed, SkinDisabled, SkinFocus})
    {
        const QString strName = set.Name(nState);
        SCOPED_TRACE(strName.toStdString());
        // Compares presence with expectation in both directions: a name must exist exactly when
        // its bit is in the mask.
        ASSERT_EQ(!strName.isEmpty(), (nExpected & nState) != 0) << "state " << nState;
        if (strName.isEmpty())
            continue;
        const SkinImage* pImg = FindSkinImage(strName);
        ASSERT_NE(pImg, nullptr);
        EXPECT_EQ(pImg->m_strStem, strStem);
        EXPECT_EQ(pImg->m_nState, unsigned(nState));
        images[nState] = LoadSkin(strName);
        // Fatal, so the comparisons after the loop work only on images that were loaded.
        ASSERT_FALSE(images[nState].isNull());
    }
    // A button scales every state into the normal image's size, so they share one size, and
    // each state must look different from every other.
    const QSize size = images[SkinNormal].size();
    for (const auto& [nState, img] : images)
    {
        EXPECT_EQ(img.size(), size) << "state " << nState;
        for (const auto& [nOther, other] : images)
        {
            // Takes each pair once and skips an image against itself; five states give 10 pairs.
            // Pairs of different size are left out, since MeanDifference needs equal sizes and the
            // check above has already reported them.
            if (nOther <= nState || other.size() != img.size())
                continue;
            // Equal images give 0. A mean above 1.0 asks for more than a stray pixel: a change in
            // a small corner of a large image is averaged away.
            EXPECT_GT(MeanDifference(img, other), 1.0)
                << "states " << nState << " and " << nOther << " look alike";
        }
    }
}

const StateSetRow s_stateSets[] = {
    {"btn_nav_back", "nmpdf"},
    {"btn_nav_next", "nmpdf"},
    {"btn_eject", "nmpdf"},
    {"btn_disc_menu", "nmpdf"},
    {"btn_choose", "nmpdf"},
    {"btn_burn", "nmpdf"},
    {"btn_tool_menu", "nmpdf"},
    {"btn_tool_add_folder", "nmpf"},
    {"view_bg", "nmpf"},
    {"btn_tool_view_thumb_on", "nmpf"},
    {"btn_tool_view_thumb_off", "nmpf"},
    {"btn_tool_view_list_on", "nmpf"},
    {"btn_tool_view_list_off", "nmpf"},
    {"btn_sys_close", "nmpd"},
    {"btn_sys_help", "nmpd"},
    {"btn_sys_mini", "nmpd"},
    {"Btn", "nmpdf"},
    {"Btn_long", "nmpdf"},
    {"radio", "nmpd"},
    {"radio_checked", "nmpd"},
    {"Icon_Refresh", "nd"},
    {"Icon_Upward", "nd"},
};

// The stems hold only letters, digits and underscores, so they serve as test names without being
// converted.
INSTANTIATE_TEST_SUITE_P(Sets, SkinStateSetTest, testing::ValuesIn(s_stateSets),
                         [](const testing::TestParamInfo<StateSetRow>& info)
                         { return std::string(info.param.pszStem); });

// Covers the other direction: a set that is in the catalogue but not in the table above would
// otherwise go untested.
TEST(SkinCatalog, StateSetsAreTheListedOnes)
{
    QStringList listed;
    for (const StateSetRow& row : s_stateSets)
        listed.append(QString::fromLatin1(row.pszStem));
    QStringList stems = SkinStateStems();
    // Both lists are sorted because their order does not matter here. They stay lists and do not
    // become sets, so a stem that appears twice also fails.
    stems.sort();
    listed.sort();
    EXPECT_EQ(stems, listed);
}

TEST(SkinCatalog, SuffixAndWordNames)
{
    const SkinStateSet burn = SkinStateNames(QStringLiteral("btn_burn"));
    EXPECT_EQ(burn.m_strNormal, QStringLiteral("btn_burn_n.png"));
    EXPECT_EQ(burn.m_strHover, QStringLiteral("btn_burn_m.png"));
    EXPECT_EQ(burn.m_strPressed, QStringLiteral("btn_burn_p.png"));
    EXPECT_EQ(burn.m_strDisabled, QStringLiteral("btn_burn_d.png"));
    EXPECT_EQ(burn.m_strFocus, QStringLiteral("btn_burn_f.png"));

    // The dialog buttons spell the state out where the other sets use a letter. The names are
    // compared letter by letter, "diabled" included, and the long form adds its ending after the
    // state.
    const SkinStateSet word = SkinDialogButtonNames(false);
    EXPECT_EQ(word.m_strNormal, QStringLiteral("Btn_normal.png"));
    EXPECT_EQ(word.m_strHover, QStringLiteral("Btn_hover.png"));
    EXPECT_EQ(word.m_strPressed, QStringLiteral("Btn_press.png"));
    EXPECT_EQ(word.m_strDisabled, QStringLiteral("Btn_diabled.png"));
    EXPECT_EQ(word.m_strFocus, QStringLiteral("Btn_focus.png"));
    const SkinStateSet wide = SkinDialogButtonNames(true);
    EXPECT_EQ(wide.m_strNormal, QStringLiteral("Btn_normal_long.png"));
    EXPECT_EQ(wide.m_strDisabled, QStringLiteral("Btn_diabled_long.png"));
    EXPECT_EQ(wide.m_strFocus, QStringLiteral("Btn_focus_long.png"));

    // The order is part of the check: the four unchecked images first, then the four checked ones,
    // each in the order normal, hover, press, diabled.
    const QStringList radios = {"radio_normal.png",         "radio_hover.png",
                                "radio_press.png",          "radio_diabled.png",
                                "radio_checked_normal.png", "radio_checked_hover.png",
                                "radio_checked_press.png",  "radio_checked_diabled.png"};
    EXPECT_EQ(SkinRadioNames(), radios);

    // Frames are numbered from 1 to the count, both included.
    for (int n = 1; n <= SkinLoadingFrameCount(); ++n)
        EXPECT_NE(FindSkinImage(QStringLiteral("LOADING_%1.png").arg(n)), nullptr) << n;
    EXPECT_EQ(SkinLoadingFrameName(3), QStringLiteral("LOADING_3.png"));
    // The number after the last frame must not be in the catalogue, so the count can be neither
    // too small nor too large.
    EXPECT_EQ(FindSkinImage(SkinLoadingFrameName(SkinLoadingFrameCount() + 1)), nullptr);

    // An unknown stem gives an empty set and not names made up from the stem, so callers can test
    // IsEmpty().
    EXPECT_TRUE(SkinStateNames(QStringLiteral("btn_unknown")).IsEmpty());
    EXPECT_TRUE(SkinStateNames(QString()).IsEmpty());
}

// Every catalogued file is in the generated folder, is a PNG of the catalogued size, and is
// opaque or carries transparency as catalogued.
TEST(SkinFolder, HoldsEveryImageAtItsSize)
{
    for (const SkinImage& entry : SkinImages())
    {
        SCOPED_TRACE(entry.m_strName.toStdString());
        // No format is given here, unlike in LoadSkin, so the reader has to determine it and the
        // next check means something.
        QImageReader reader(s_strSkinDir + QLatin1Char('/') + entry.m_strName);
        EXPECT_EQ(reader.format(), QByteArray("png"));
        const QImage img = reader.read();
        ASSERT_FALSE(img.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(img.size(), QSize(entry.m_nWidth, entry.m_nHeight));
        bool bAnyTransparent = false;
        // Both loops stop at the first pixel that is not fully opaque; one is enough to decide.
        for (int y = 0; y < img.height() && !bAnyTransparent; ++y)
            for (int x = 0; x < img.width() && !bAnyTransparent; ++x)
                bAnyTransparent = qAlpha(img.pixel(x, y)) < 255;
        if (entry.m_bOpaque)
            EXPECT_FALSE(bAnyTransparent);
        else
        {
            // An alpha channel alone is not enough: an image listed as not opaque must also have a
            // pixel that uses it.
            EXPECT_TRUE(img.hasAlphaChannel());
            EXPECT_TRUE(bAnyTransparent);
        }
    }
}

TEST(SkinFolder, FolderSelectionAlsoBesideTheProgram)
{
    int nBeside = 0;
    for (const SkinImage& entry : SkinImages())
    {
        if (!entry.m_bBesideProgram)
            continue;
        ++nBeside;
        QFile inSkin(s_strSkinDir + QLatin1Char('/') + entry.m_strName);
        QFile beside(QStringLiteral(LUMARCH_PROGRAM_DIR "/") + entry.m_strName);
        ASSERT_TRUE(inSkin.open(QIODevice::ReadOnly));
        ASSERT_TRUE(beside.open(QIODevice::ReadOnly)) << entry.m_strName.toStdString();
        // Compares the bytes of the two files and not their pixels, so the copy beside the program
        // must be identical.
        EXPECT_EQ(inSkin.readAll(), beside.readAll());
    }
    // The exact count also shows that the loop compared something; with no marked entry it would
    // pass without opening a file.
    EXPECT_EQ(nBeside, 1);
    ASSERT_NE(FindSkinImage(QStringLiteral("list_thumb_folder_sel.png")), nullptr);
    EXPECT_TRUE(FindSkinImage(QStringLiteral("list_thumb_folder_sel.png"))->m_bBesideProgram);
}

// The bands make the window shape: 600 x 363 dialog units are 900 x 590 pixels; the caption
// band holds the caption buttons (down to y 27) and the bands leave the lists (y 123 to 524)
// free.
TEST(SkinFolder, MainWindowBandsFitTheWindow)
{
    const QImage top = LoadSkin(QStringLiteral("BG_Top.png"));
    const QImage top2 = LoadSkin(QStringLiteral("BG_Top2.png"));
    const QImage bottom = LoadSkin(QStringLiteral("BG_Bottom.png"));
    const QImage main = LoadSkin(QStringLiteral("bg_main.png"));
    ASSERT_FALSE(top.isNull() || top2.isNull() || bottom.isNull() || main.isNull());
    EXPECT_EQ(top.width(), 900);
    EXPECT_EQ(top2.width(), 900);
    EXPECT_EQ(bottom.width(), 900);
    EXPECT_EQ(main.size(), QSize(900, 590));
    // The caption buttons end at y 27 and begin 9 pixels from the top; the same 9 pixels are asked
    // for below them, so the band is at least 36 high.
    EXPECT_GE(top.height(), 27 + 9);
    // The two upper bands are stacked, so the sum of their heights must end at or above the top of
    // the lists.
    EXPECT_LE(top.height() + top2.height(), 123);
    // The bottom band starts at 590 minus its height, so it can be at most 66 pixels high.
    EXPECT_GE(590 - bottom.height(), 524);

    // Rounded outer corners are cut out, and the rows that meet the middle rectangle are
    // solid, so the region is closed.
    for (int x : {0, 899})
    {
        EXPECT_EQ(qAlpha(top.pixel(x, 0)), 0) << x;
        EXPECT_EQ(qAlpha(bottom.pixel(x, bottom.height() - 1)), 0) << x;
    }
    for (int x = 0; x < 900; ++x)
    {
        // The last row of the top band and the first row of the bottom band must be opaque across
        // all 900 columns; a single gap would open the region there.
        ASSERT_EQ(qAlpha(top.pixel(x, top.height() - 1)), 255) << x;
        ASSERT_EQ(qAlpha(bottom.pixel(x, 0)), 255) << x;
        // Row 4 is opaque from edge to edge, so the rounding of the upper corners must end above
        // it.
        ASSERT_EQ(qAlpha(top.pixel(x, 4)), 255) << x;
    }
    // The band's pixels are either in or out of the region: no half-transparent edge.
    for (const QImage* pBand : {&top, &bottom})
        for (int y = 0; y < pBand->height(); ++y)
            for (int x = 0; x < pBand->width(); ++x)
            {
                const int a = qAlpha(pBand->pixel(x, y));
                ASSERT_TRUE(a == 0 || a == 255) << x << "," << y;
            }
}

// Overlays drawn over a finished tile keep the picture under them visible.
TEST(SkinFolder, OverlaysLeaveThePictureVisible)
{
    struct Window
    {
        const char* pszName;
        // The part of the overlay that lies over the picture, in the overlay's own coordinates.
        QRect rc;
    };
    const Window windows[] = {
        {"list_thumb_sel.png", QRect(10, 12, 98, 73)},
        {"list_thumb_picpor_sel.png", QRect(29, 6, 62, 83)},
        {"list_thumb_folder_sel.png", QRect(9, 12, 98, 73)},
        // Drawn 2 pixels left of the tile, over the folder's preview window.
        {"list_thumb_folder_light.png", QRect(11, 12, 98, 40)},
    };
    for (const Window& w : windows)
    {
        const QImage img = LoadSkin(QString::fromLatin1(w.pszName));
        ASSERT_FALSE(img.isNull()) << w.pszName;
        double dAlpha = 0;
        // Stays 4 pixels inside each edge, so a strong outline there does not count. For the first
        // overlay y runs from 16 to 80, which is 65 rows.
        for (int y = w.rc.top() + 4; y <= w.rc.bottom() - 4; ++y)
            for (int x = w.rc.left() + 4; x <= w.rc.right() - 4; ++x)
                dAlpha += qAlpha(img.pixel(x, y));
        // The divisor is the number of pixels read: 98 x 73 becomes 90 x 65 = 5850.
        dAlpha /= (w.rc.width() - 8) * (w.rc.height() - 8);
        // An average alpha below 96 of 255 leaves well over half of the picture's own colour
        // showing through.
        EXPECT_LT(dAlpha, 96) << w.pszName;
    }
}

// The program's code names skin images only through the catalogue: every quoted file name and
// every state-set stem in app/ must be catalogued.
TEST(SkinCatalog, CodeLoadsOnlyCataloguedNames)
{
    // Matches only when the whole quoted text is a plain file name; a text with a slash or a
    // placeholder in it is not matched.
    const QRegularExpression reName(QStringLiteral("\"([A-Za-z0-9_]+\\.png)\""));
    // Accepts the stem as a bare literal or wrapped in QStringLiteral or QLatin1String, also on
    // the next line. A stem passed in a variable is not matched.
    const QRegularExpression reStem(
        QStringLiteral("SkinStateNames\\(\\s*(?:QStringLiteral\\(|QLatin1String\\()?\"([^\"]+)\""));
    const QRegularExpression reLineComment(QStringLiteral("//[^\\n]*"));
    // The shortest match ends at the first closing mark, so code between two comments is kept, and
    // the option lets one comment span several lines.
    const QRegularExpression reBlockComment(QStringLiteral("/\\*.*?\\*/"),
                                            QRegularExpression::DotMatchesEverythingOption);
    // Kept in a variable because begin() and end() must come from the same list; two calls could
    // return two different ones.
    const QStringList stemList = SkinStateStems();
    const QSet<QString> stems(stemList.begin(), stemList.end());
    int nFiles = 0;
    QDirIterator it(QStringLiteral(LUMARCH_SOURCE_DIR "/app"), {"*.cpp", "*.h"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
    {
        const QString strPath = it.next();
        QFile file(strPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << strPath.toStdString();
        ++nFiles;
        QString strText = QString::fromUtf8(file.readAll());
        // Names in comments are not loaded, so comments are removed before the search. Block
        // comments go first: otherwise a double slash inside one would take its closing mark away
        // with the rest of the line.
        strText.remove(reBlockComment);
        strText.remove(reLineComment);
        for (auto m = reName.globalMatch(strText); m.hasNext();)
        {
            const QString strName = m.next().captured(1);
            EXPECT_NE(FindSkinImage(strName), nullptr)
                << strName.toStdString() << " in " << strPath.toStdString();
        }
        for (auto m = reStem.globalMatch(strText); m.hasNext();)
        {
            const QString strStem = m.next().captured(1);
            EXPECT_TRUE(stems.contains(strStem))
                << strStem.toStdString() << " in " << strPath.toStdString();
        }
    }
    // With a wrong source folder the loop would find no files and every check would pass unseen.
    EXPECT_GT(nFiles, 0);
}

} // namespace
