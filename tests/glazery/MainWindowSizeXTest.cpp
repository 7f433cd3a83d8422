// The main window's size under a real window manager on a small screen (1024 x 600): moved by its
// caption band, resized by dragging its edge, maximised and restored by a double click on its
// caption, and fitted to the screen with every control on it when the screen is smaller than the
// designed size.

#include "CLumarchDlg.h"
#include "EventWait.h"
#include "MainWindowProgram.h"
#include "XDesktop.h"
#include "res/ResourceIds.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace
{

const bool s_bSmallScreen = []
{
    xdesktop::UseScreenSize(QSize(1024, 600));
    return true;
}();

class MainWindowSizeXTest : public MainWindowProgram
{
protected:
    void SetUp() override
    {
        if (const QString strReason = xdesktop::SkipReason(); !strReason.isEmpty())
            GTEST_SKIP() << strReason.toStdString();
        MainWindowProgram::SetUp();
    }
    void TearDown() override
    {
        m_pDlg.reset();
        g_dScaleX = g_dScaleY = 1.0;
        MainWindowProgram::TearDown();
    }
    void Open()
    {
        m_pDlg = std::make_unique<CLumarchDlg>(&m_images);
        m_pDlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pDlg.get()));
        ASSERT_EVENTUALLY(!m_pDlg->IsSourceFilling() && !m_pDlg->IsDestFilling());
        QTest::qWait(200); // the manager has placed the window
    }
    // Where the X server shows the window, once it shows it so.
    QRect ServerRect(const QRect& rcExpected = {}) const
    {
        std::optional<QRect> rc;
        static_cast<void>(QTest::qWaitFor(
            [&]
            {
                rc = xdesktop::ServerGeometry(m_pDlg.get());
                return rc && (rcExpected.isNull() || *rc == rcExpected);
            },
            kEventWaitMs));
        return rc.value_or(QRect());
    }
    QRect Control(UINT nId) const { return m_pDlg->GetDlgItem(nId)->geometry(); }

    std::unique_ptr<CLumarchDlg> m_pDlg;
};

TEST_F(MainWindowSizeXTest, DraggedWiderAndMaximisedByItsCaption)
{
    Open();
    // Taken by its caption band, it moves.
    const QRect rcOpened = ServerRect();
    ASSERT_EQ(rcOpened.size(), QSize(900, 590));
    const QPoint ptCaption = rcOpened.topLeft() + QPoint(300, 18);
    ASSERT_TRUE(xdesktop::Drag(ptCaption, ptCaption - QPoint(40, 0)));
    QTest::qWait(200);
    // It follows from where the pointer was once it had moved far enough to count as a drag.
    const QRect rcStart = ServerRect();
    EXPECT_LT(rcStart.left(), rcOpened.left() - 10);
    EXPECT_GE(rcStart.left(), rcOpened.left() - 40);
    EXPECT_EQ(rcStart.top(), rcOpened.top());
    const QRect rcBurn = Control(IDC_BURN);
    const QRect rcSourceList = Control(IDC_SOURCE_LIST);

    // The right edge taken 50 pixels further.
    const QPoint ptEdge(rcStart.right() - 1, rcStart.top() + 300);
    ASSERT_TRUE(xdesktop::Drag(ptEdge, ptEdge + QPoint(50, 0)));
    ASSERT_EVENTUALLY(m_pDlg->width() >= 940);
    const int dx = m_pDlg->width() - 900;
    EXPECT_EQ(ServerRect().width(), m_pDlg->width());
    EXPECT_EQ(Control(IDC_BURN), rcBurn.translated(dx, 0));
    EXPECT_EQ(Control(IDC_SOURCE_LIST).width(), rcSourceList.width() + dx / 2);

    // A double click on the caption band fills the screen; another gives the size back.
    const QRect rcBefore = ServerRect();
    ASSERT_TRUE(xdesktop::DoubleClick(rcBefore.topLeft() + QPoint(rcBefore.width() / 2, 18)));
    EXPECT_EQ(ServerRect(QRect(0, 0, 1024, 600)), QRect(0, 0, 1024, 600));
    ASSERT_EVENTUALLY(m_pDlg->isMaximized() && m_pDlg->size() == QSize(1024, 600));
    EXPECT_EQ(Control(IDC_BURN), rcBurn.translated(1024 - 900, 600 - 590));
    ASSERT_TRUE(xdesktop::DoubleClick(QPoint(512, 18)));
    EXPECT_EQ(ServerRect(rcBefore), rcBefore);
    ASSERT_EVENTUALLY(!m_pDlg->isMaximized());
}

TEST_F(MainWindowSizeXTest, AScreenSmallerThanTheWindowHoldsItWhole)
{
    // The designed 1125 x 738 of a 120 dpi screen is larger than 1024 x 600.
    g_dScaleX = g_dScaleY = 1.25;
    Open();
    const QRect rcScreen(0, 0, 1024, 600);
    const QRect rcWindow = ServerRect();
    EXPECT_TRUE(rcScreen.contains(rcWindow)) << rcWindow.width() << " x " << rcWindow.height();
    EXPECT_EQ(rcWindow.height(), 600);
    for (const UINT nId :
         {IDC_SOURCE_LIST, IDC_DEST_LIST, IDC_SOURCE_VIEW, IDC_SOURCE_EDIT, IDC_SOURCE_REPORT,
          IDC_SOURCE_BACK, IDC_ADD_TO_ALBUM, IDC_DEST_EDIT, IDC_NEW_ALBUM, IDC_DEST_REPORT,
          IDC_WRITER_LIST, IDC_EJECT, IDC_CAPACITY_BAR, IDC_BURN})
    {
        SCOPED_TRACE(nId);
        const QRect rc = Control(nId);
        EXPECT_FALSE(rc.isEmpty());
        EXPECT_TRUE(m_pDlg->rect().contains(rc));
    }
    // Burn, at the foot, is there to be clicked.
    const QRect rcBurn = Control(IDC_BURN);
    EXPECT_TRUE(rcScreen.contains(rcBurn.translated(rcWindow.topLeft())));
}

} // namespace
