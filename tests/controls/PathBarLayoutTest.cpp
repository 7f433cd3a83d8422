/*
 * Checks the path bar's arithmetic on plain values: SplitComponents turns a path into components,
 * LayoutSegments places them in a given width, and HitTestComponent and BuildMenuEntries answer
 * for a component number. One numbering runs through all of it: 0 is the computer, 1 the drive,
 * and folders follow from 2. Text widths and drive names come from the callbacks in FakeEnv, so
 * the expected pixels can be worked out by hand. The menu test works on real folders in a
 * temporary directory.
 */
#include "controls/PathBarLayout.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// Every character 7 pixels wide; two drives, "/" and "/media/stick".
PathBarEnv FakeEnv()
{
    PathBarEnv env;
    env.measure = [](const QString& s) { return 7 * static_cast<int>(s.size()); };
    env.driveRootOf = [](const QString& strPath)
    { return strPath.startsWith("/media/stick") ? QString("/media/stick") : QString("/"); };
    env.driveName = [](const QString& strDrive)
    { return strDrive == "/" ? QString("Local Disk (/)") : QString("STICK (/media/stick)"); };
    env.strComputer = "Computer";
    env.strDesktopName = "Desktop";
    return env;
}

TEST(PathBarLayoutTest, ComponentsStartWithComputerAndTheDrive)
{
    const PathBarEnv env = FakeEnv();
    // The empty path is the computer itself, so it gives one empty component and not an empty
    // list.
    EXPECT_EQ(SplitComponents("", env), QStringList{QString()});
    EXPECT_EQ(SplitComponents("/", env), (QStringList{QString(), "/"}));
    const QStringList components = SplitComponents("/media/stick/DCIM/2010/", env);
    EXPECT_EQ(components, (QStringList{QString(), "/media/stick", "DCIM", "2010"}));
    EXPECT_EQ(ComponentPath(components, 1, env), "/media/stick");
    EXPECT_EQ(ComponentPath(components, 3, env), "/media/stick/DCIM/2010");
    // The drive "/" already ends in a slash, so joining "home" to it must give "/home" and not
    // "//home".
    EXPECT_EQ(ComponentPath(SplitComponents("/home/anna", env), 2, env), "/home");
    EXPECT_EQ(ComponentName(components, 0, env), "Computer");
    EXPECT_EQ(ComponentName(components, 1, env), "STICK (/media/stick)");
}

TEST(PathBarLayoutTest, ComputerAloneShowsArrowComputerAndDropDown)
{
    const PathBarEnv env = FakeEnv();
    const auto segments = LayoutSegments(SplitComponents("", env), 300, true, env);
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[0].type, SEG_LEAD_ARROW);
    EXPECT_EQ(segments[1].name, "Computer");
    // A name with an arrow zone takes its text plus 23 pixels: 8 letters give 56 + 23 = 79.
    EXPECT_EQ(segments[1].rect.width(), 7 * 8 + 23);
    EXPECT_EQ(segments[2].type, SEG_DROPDOWN);
    EXPECT_EQ(segments[2].rect.left(), 300 - 17);
    // The leading menu then holds only the desktop.
    const auto entries = BuildMenuEntries(SplitComponents("", env), COMPONENT_LEAD, 1,
                                          "/home/a/Desktop", {}, "", env);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].strName, "Desktop");
}

TEST(PathBarLayoutTest, AWideBarShowsEveryComponent)
{
    const PathBarEnv env = FakeEnv();
    const QStringList components = SplitComponents("/home/anna", env);
    const auto segments = LayoutSegments(components, 600, false, env);
    ASSERT_EQ(segments.size(), 6u);
    EXPECT_EQ(segments[0].type, SEG_LEAD_ARROW);
    int x = 15;
    // Left edges follow from the running sum: 15, 94, 215 and 266, with the last segment ending
    // before 302. A name without an arrow zone takes its text plus only 8.
    const int widths[] = {7 * 8 + 23, 7 * 14 + 23, 7 * 4 + 23, 7 * 4 + 8};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(segments[i + 1].rect.left(), x) << i;
        EXPECT_EQ(segments[i + 1].rect.width(), widths[i]) << i;
        x += widths[i];
    }
    // The last folder has no sub-folders: no arrow zone.
    EXPECT_EQ(segments[4].type, SEG_FOLDER_NOARROW);
    EXPECT_EQ(segments[3].type, SEG_FOLDER);
}

TEST(PathBarLayoutTest, ADeepPathShowsTheChevronAndTheHiddenAncestorsNearestFirst)
{
    const PathBarEnv env = FakeEnv();
    const QStringList components = SplitComponents("/home/anna/Pictures/2012", env);
    // Room for "Pictures" and "2012" with their arrow zones, not for "anna".
    const auto segments = LayoutSegments(components, 62 + 7 * 8 + 23 + 7 * 4 + 23 + 10, true, env);
    // The width is 62 + 79 + 51 + 10 = 202. Showing "anna" as well needs another 51 pixels and
    // only 10 are spare, so the chevron stands for it and everything above it.
    ASSERT_EQ(segments.size(), 4u);
    EXPECT_EQ(segments[0].type, SEG_LEAD_CHEVRON);
    EXPECT_EQ(segments[1].name, "Pictures");
    EXPECT_EQ(segments[2].name, "2012");
    const auto entries =
        BuildMenuEntries(components, COMPONENT_LEAD, 2, "/home/anna/Desktop", {}, "", env);
    QStringList names;
    for (const auto& entry : entries)
        names.append(entry.strName);
    EXPECT_EQ(names, (QStringList{"anna", "home", "Local Disk (/)", "Computer", "Desktop"}));
    EXPECT_EQ(entries[0].strPath, "/home/anna");
    // The computer keeps its empty path in the menu, the same value SplitComponents uses for
    // component 0.
    EXPECT_TRUE(entries[3].strPath.isEmpty());
}

TEST(PathBarLayoutTest, ANarrowBarSqueezesTheLastTwo)
{
    const PathBarEnv env = FakeEnv();
    const QStringList components = SplitComponents("/home/AVeryLongFolderName/Holidays", env);
    const int nWidth = 200;
    const auto segments = LayoutSegments(components, nWidth, true, env);
    ASSERT_EQ(segments.size(), 4u);
    EXPECT_EQ(segments[0].type, SEG_LEAD_CHEVRON);
    // The next-to-last: natural width above 80, so W - w2 - 62, but not under 80.
    const int w2 = 7 * 8 + 23;
    // With w2 = 79 the formula gives 200 - 79 - 62 = 59, so the minimum of 80 applies.
    EXPECT_EQ(segments[1].rect.width(), qMax(80, nWidth - w2 - 62));
    EXPECT_EQ(segments[1].rect.width(), 80);
    // The last component gets what is left: 200 - 80 - 62 = 58, less than its natural 79.
    EXPECT_EQ(segments[2].rect.width(), qMin(w2, nWidth - 80 - 62));
    EXPECT_EQ(segments[2].rect.left(), 15 + 80);
    EXPECT_EQ(segments[1].type, SEG_FOLDER);
    EXPECT_EQ(segments[2].type, SEG_FOLDER);
}

TEST(PathBarLayoutTest, HitTestStopsAtTheLastComponent)
{
    const PathBarEnv env = FakeEnv();
    const auto segments = LayoutSegments(SplitComponents("/home", env), 400, true, env);
    EXPECT_EQ(HitTestComponent(segments, QPoint(5, 5)), COMPONENT_LEAD);
    EXPECT_EQ(HitTestComponent(segments, QPoint(20, 5)), 0);
    // The drop-down button is the last segment, so the last component sits one before it. Here it
    // covers x 215 to 265: 265 still hits component 2, and 266 is free space.
    const QRect rcLast = segments[segments.size() - 2].rect;
    EXPECT_EQ(HitTestComponent(segments, QPoint(rcLast.left() + rcLast.width() - 1, 5)), 2);
    EXPECT_EQ(HitTestComponent(segments, QPoint(rcLast.left() + rcLast.width(), 5)),
              COMPONENT_NONE);
    EXPECT_EQ(HitTestComponent({}, QPoint(0, 0)), COMPONENT_NONE);
}

TEST(PathBarLayoutTest, LiesInsideComparesWholeComponents)
{
    EXPECT_TRUE(LiesInside("", ""));
    EXPECT_TRUE(LiesInside("/home/anna", "/home/anna/"));
    EXPECT_TRUE(LiesInside("/home/anna/x", "/home/anna"));
    // A bare prefix test would accept this pair; the match has to end at a slash or at the end of
    // the path.
    EXPECT_FALSE(LiesInside("/home/annabel", "/home/anna"));
    // The root ends in its own slash, so it must not get a second one before the comparison.
    EXPECT_TRUE(LiesInside("/home", "/"));
    EXPECT_FALSE(LiesInside("/home", ""));
}

TEST(PathBarLayoutTest, MenusListVisibleSubFoldersAndCheckTheWayDown)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"2010", "2011", ".hidden"})
        ASSERT_TRUE(QDir(dir.path()).mkpath(name));
    PathBarEnv env = FakeEnv();
    const QString strCurrent = dir.path() + "/2011";
    const QStringList components = SplitComponents(strCurrent, env);
    // The parent of the current folder. For "/tmp/x/2011" there are 5 components, so this is 3,
    // the component "x", whose menu lists the folders made above.
    const int nFolder = static_cast<int>(components.size()) - 2;
    auto entries = BuildMenuEntries(components, nFolder, 2, {}, {}, strCurrent, env);
    ASSERT_EQ(entries.size(), 2u);
    for (const auto& entry : entries)
        EXPECT_EQ(entry.bChecked, entry.strName == "2011") << entry.strName.toStdString();
    EXPECT_TRUE(HasSubFolders(dir.path()));
    EXPECT_FALSE(HasSubFolders(dir.path() + "/2010"));
    // A folder holding nothing but a hidden folder must still count as having no sub-folders, in
    // line with the menu, which leaves ".hidden" out.
    QDir(dir.path()).mkpath("2010/.only-hidden");
    EXPECT_FALSE(HasSubFolders(dir.path() + "/2010"));

    // Computer's menu: the drives, the current path's one checked.
    entries = BuildMenuEntries(components, 0, 2, {}, {"/", "/media/stick"}, strCurrent, env);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].bChecked, 1);
    EXPECT_EQ(entries[1].bChecked, 0);
    EXPECT_EQ(entries[1].strName, "STICK (/media/stick)");
}

} // namespace
