// The main window's menus under a real window manager: each opens just under the button it
// belongs to. A window manager that places a frameless window may leave the toolkit believing
// the window sits at the screen's origin; offscreen that can never show. The program runs once
// as it is and once more with QT_SCALE_FACTOR=2 (see CMakeLists.txt), on a screen large enough
// for the doubled window; the X server speaks device pixels, the widgets logical ones.

#include "CLumarchDlg.h"
#include "EventWait.h"
#include "MainWindowProgram.h"
#include "XDesktop.h"
#include "controls/CListCtrlEx1.h"
#include "res/ResourceIds.h"

#include "CMenuEx.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace
{

// The scale the program was started at, before the desktop makes the application.
const double s_dScale = []
{
    const double dScale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                              ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                              : 1.0;
    if (dScale > 1.0)
        xdesktop::UseScreenSize(QSize(2560, 1600));
    return dScale;
}();

// A rectangle of logical pixels in device pixels.
QRect DevicePixels(const QRect& rc, double dRatio)
{
    return QRect(QPoint(qRound(rc.left() * dRatio), qRound(rc.top() * dRatio)),
                 QSize(qRound(rc.width() * dRatio), qRound(rc.height() * dRatio)));
}

// Where a menu opened on the screen, read from the X server while it is open; then closed.
class OpenedMenu
{
public:
    OpenedMenu()
    {
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this]
                         {
                             auto* pMenu =
                                 qobject_cast<CMenuEx*>(QApplication::activePopupWidget());
                             if (!pMenu || !pMenu->isVisible())
                                 return;
                             m_timer.stop();
                             m_rcScreen = xdesktop::ServerGeometry(pMenu);
                             m_bSeen = true;
                             pMenu->close();
                         });
        m_timer.start(20);
    }
    bool m_bSeen = false;
    std::optional<QRect> m_rcScreen;

private:
    QTimer m_timer;
};

class MenuPlacementXTest : public MainWindowProgram
{
protected:
    void SetUp() override
    {
        if (const QString strReason = xdesktop::SkipReason(); !strReason.isEmpty())
            GTEST_SKIP() << strReason.toStdString();
        ASSERT_TRUE(QDir(m_home.path()).mkpath(QStringLiteral("Pictures")));
        QImage photo(64, 48, QImage::Format_RGB32);
        photo.fill(QColor(90, 140, 200));
        ASSERT_TRUE(photo.save(Home("/Pictures/p.jpg"), "JPEG"));
        MainWindowProgram::SetUp();
        m_pDlg = std::make_unique<CLumarchDlg>(&m_images);
        m_pDlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pDlg.get()));
        ASSERT_EVENTUALLY(!m_pDlg->IsSourceFilling() &&
                          m_pDlg->GetSourceList()->GetItemCount() == 1);
        // An album in the compilation, so that its menu button is enabled.
        QTest::mouseClick(m_pDlg->GetDlgItem(IDC_NEW_ALBUM), Qt::LeftButton);
        ASSERT_EVENTUALLY(m_pDlg->GetDestList()->GetItemCount() == 1 && !m_pDlg->IsDestFilling());
        QTest::qWait(200); // the manager has placed the window
    }
    void TearDown() override
    {
        m_pDlg.reset();
        MainWindowProgram::TearDown();
    }

    // Clicks the window's rectangle rcButton (window coordinates) on the screen and returns where
    // the menu it opens showed; both on the screen, in device pixels.
    std::optional<QRect> MenuOf(const QRect& rcButton, QRect* pButtonOnScreen)
    {
        const std::optional<QRect> rcWindow = xdesktop::ServerGeometry(m_pDlg.get());
        if (!rcWindow)
            return std::nullopt;
        *pButtonOnScreen =
            DevicePixels(rcButton, m_pDlg->devicePixelRatioF()).translated(rcWindow->topLeft());
        OpenedMenu menu;
        if (!xdesktop::Click(pButtonOnScreen->center()))
            return std::nullopt;
        if (!QTest::qWaitFor([&] { return menu.m_bSeen; }, kEventWaitMs))
            return std::nullopt;
        return menu.m_rcScreen;
    }
    QRect ItemRect(UINT nId) const
    {
        const QWidget* pItem = m_pDlg->GetDlgItem(nId);
        return QRect(pItem->mapTo(m_pDlg.get(), QPoint(0, 0)), pItem->size());
    }

    std::unique_ptr<CLumarchDlg> m_pDlg;
};

TEST_F(MenuPlacementXTest, EachMenuOpensJustBelowItsButton)
{
    // Run at the scale asked for, not silently at 1.
    ASSERT_DOUBLE_EQ(m_pDlg->devicePixelRatioF(), s_dScale);
    const struct
    {
        const char* pszName;
        QRect rcButton;
    } cases[] = {
        {"tick", ItemRect(IDC_SOURCE_EDIT)},
        {"view", ItemRect(IDC_SOURCE_VIEW)},
        {"compilation's tick", ItemRect(IDC_DEST_EDIT)},
        {"disc", ItemRect(IDC_DISC_MENU)},
        {"help", m_pDlg->GetCaptionButton(CLumarchDlg::CAPTION_HELP).GetRect().ToQRect()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        QRect rcButton;
        const std::optional<QRect> rcMenu = MenuOf(c.rcButton, &rcButton);
        ASSERT_TRUE(rcMenu.has_value()) << "no menu opened";
        // Its left edge at the button's, its top at the button's foot (a logical pixel's leeway
        // for the caption button, whose rectangle's bottom is exclusive).
        const int nLeeway = qRound(s_dScale);
        EXPECT_NEAR(rcMenu->left(), rcButton.left(), nLeeway);
        EXPECT_NEAR(rcMenu->top(), rcButton.bottom() + 1, nLeeway);
    }
}

} // namespace
