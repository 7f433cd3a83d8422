// The main window's menus under a real window manager: each opens just under the button it
// belongs to. A window manager that places a frameless window may leave the toolkit believing
// the window sits at the screen's origin; offscreen that can never show.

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

namespace
{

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
    // the menu it opens showed.
    std::optional<QRect> MenuOf(const QRect& rcButton, QRect* pButtonOnScreen)
    {
        const std::optional<QRect> rcWindow = xdesktop::ServerGeometry(m_pDlg.get());
        if (!rcWindow)
            return std::nullopt;
        *pButtonOnScreen = rcButton.translated(rcWindow->topLeft());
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
    const struct
    {
        const char* pszName;
        QRect rcButton;
    } cases[] = {
        {"tick", ItemRect(IDC_SOURCE_EDIT)},
        {"view", ItemRect(IDC_SOURCE_VIEW)},
        {"compilation's tick", ItemRect(IDC_DEST_EDIT)},
        {"help", m_pDlg->GetCaptionButton(CLumarchDlg::CAPTION_HELP).GetRect().ToQRect()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        QRect rcButton;
        const std::optional<QRect> rcMenu = MenuOf(c.rcButton, &rcButton);
        ASSERT_TRUE(rcMenu.has_value()) << "no menu opened";
        // Its left edge at the button's, its top at the button's foot (a pixel's leeway for the
        // caption button, whose rectangle's bottom is exclusive).
        EXPECT_NEAR(rcMenu->left(), rcButton.left(), 1);
        EXPECT_NEAR(rcMenu->top(), rcButton.bottom() + 1, 1);
    }
}

} // namespace
