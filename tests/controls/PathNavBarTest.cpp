// The path bar driven with the mouse: what it posts to its parent.
#include "controls/CPathNavBar.h"
#include "CMenuEx.h"
#include "framework/CMessageTarget.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace
{

// Records the number of each message it receives, in order of arrival, so that a test can compare
// the whole sequence and not just the last message.
class ParentWindow : public QWidget, public CMessageTarget
{
public:
    ParentWindow() { AttachMessages(this); }
    ~ParentWindow() override { DetachMessages(); }
    LRESULT WindowProc(UINT message, WPARAM, LPARAM) override
    {
        m_messages.push_back(message);
        return 0;
    }
    std::vector<UINT> m_messages;
};

class PathNavBarTest : public ::testing::Test
{
protected:
    PathNavBarTest()
    {
        // The parent widget owns the bar and deletes it, so m_pBar is never deleted here.
        m_pBar = new CPathNavBar(&m_parent);
        PathBarEnv env;
        env.measure = [](const QString& s) { return 7 * static_cast<int>(s.size()); };
        env.driveRootOf = [](const QString&) { return QString("/"); };
        env.driveName = [](const QString& s) { return "Local Disk (" + s + ")"; };
        // Only "/home/anna" has no sub-folders, which is why its segment is laid out without an
        // arrow zone.
        env.hasSubFolders = [](const QString& s) { return s != "/home/anna"; };
        env.strComputer = "Computer";
        env.strMyComputer = "My Computer";
        m_pBar->SetEnv(env);
        m_pBar->setGeometry(0, 0, 500, 24);
        m_parent.resize(500, 24);
        m_parent.show();
        m_parent.activateWindow();
        // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&m_parent));
        m_pBar->SetPath("/home/anna");
    }
    void Click(const QPoint& pt) { QTest::mouseClick(m_pBar, Qt::LeftButton, {}, pt); }

    ParentWindow m_parent;
    CPathNavBar* m_pBar;
};

TEST_F(PathNavBarTest, ClickingANameChoosesItsPath)
{
    const auto& segments = m_pBar->GetSegments();
    ASSERT_EQ(segments.size(), 6u);
    EXPECT_EQ(segments[4].type, SEG_FOLDER_NOARROW);
    // Five pixels from the left edge is on the text; the arrow zone lies at the right end of a
    // segment.
    Click(segments[2].rect.topLeft() + QPoint(5, 10)); // the drive's name
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return m_parent.m_messages == std::vector<UINT>{WM_PATHBAR_CHOSEN}; }));
    EXPECT_EQ(g_strPathBarChoice(), "/");
    // The list is emptied between clicks, so the next wait cannot be met by the message of the
    // first click.
    m_parent.m_messages.clear();
    Click(segments[3].rect.topLeft() + QPoint(5, 10));
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_parent.m_messages.size() == 1u; }));
    EXPECT_EQ(g_strPathBarChoice(), "/home");
}

TEST_F(PathNavBarTest, FreeSpaceShowsTheComboAndTheButtonOpensIt)
{
    // The segments end before x 302 and the drop-down button begins at 500 - 17 = 483, so 400 is
    // free space and 492 below is on the button.
    Click(QPoint(400, 10));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return m_parent.m_messages == std::vector<UINT>{WM_PATHBAR_SHOW}; }));
    m_parent.m_messages.clear();
    Click(QPoint(492, 10));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return m_parent.m_messages == std::vector<UINT>{WM_PATHBAR_SHOW, WM_PATHBAR_DROPDOWN};
        }));
}

TEST_F(PathNavBarTest, ComputerByNameShowsTheTopLevel)
{
    // The name is matched without regard to case and stands for the empty path, while the segment
    // shows strComputer.
    m_pBar->SetPath("my computer");
    EXPECT_TRUE(m_pBar->GetPath().isEmpty());
    ASSERT_EQ(m_pBar->GetSegments().size(), 3u);
    EXPECT_EQ(m_pBar->GetSegments()[1].name, "Computer");
}

TEST_F(PathNavBarTest, MovingToAnotherSegmentSlidesToItsMenu)
{
    // Open the drive's menu (component 1), then move onto "usr" while it is open.
    m_pBar->SetPath("/usr/share");
    // A copy, so the rectangles stay valid whatever the bar does to its own list while menus open
    // and close. For this path segment 3, held in rcHome, is "usr".
    const auto segments = m_pBar->GetSegments();
    const QRect rcDrive = segments[2].rect;
    const QRect rcHome = segments[3].rect;
    std::vector<int> opened;
    // Queued before the press, because the press does not return until the menu has closed; the
    // callback runs while that menu is open.
    QTimer::singleShot(
        0,
        [&]
        {
            EXPECT_TRUE(QTest::qWaitFor([&] { return m_pBar->GetOpenMenu() != nullptr; }));
            opened.push_back(m_pBar->GetMenuComponent());
            // The open menu receives the mouse, so the point on the bar is converted to screen
            // coordinates and then to the menu's own.
            QTest::mouseMove(m_pBar->GetOpenMenu(),
                             m_pBar->GetOpenMenu()->mapFromGlobal(
                                 m_pBar->mapToGlobal(rcHome.topLeft() + QPoint(5, 10))));
        });
    // The drive's segment covers x 94 to 214 and its arrow zone is the last 15 pixels, so 209
    // opens the menu and does not choose the drive.
    QTest::mousePress(m_pBar, Qt::LeftButton, {}, QPoint(rcDrive.right() - 5, 10));
    // The first menu closed on the move; the next move over the bar opens home's.
    EXPECT_EQ(opened, std::vector<int>{1});
    QTimer::singleShot(0,
                       [&]
                       {
                           EXPECT_TRUE(
                               QTest::qWaitFor([&] { return m_pBar->GetOpenMenu() != nullptr; }));
                           opened.push_back(m_pBar->GetMenuComponent());
                           // Closing the menu lets the mouseMove below return; without it the test
                           // would wait there.
                           m_pBar->GetOpenMenu()->close();
                       });
    QTest::mouseMove(m_pBar, rcHome.topLeft() + QPoint(6, 10));
    EXPECT_EQ(opened, (std::vector<int>{1, 2}));
}

} // namespace
