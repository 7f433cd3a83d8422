// The shadow window following its parent, with the compositing query answering yes.

#include "CSkinDialog.h"
#include "WidgetPixels.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace
{

bool FakeCompositor()
{
    return true;
}

class ShadowFollow : public testing::Test
{
protected:
    // Runs once before the suite's first test, so the fake answer is in place before any dialog is
    // created.
    static void SetUpTestSuite() { CSoftShadow::Initialize(&FakeCompositor); }

    // The shadow is a child of the dialog in the object tree yet a top-level window, so isWindow()
    // tells it from ordinary child controls. Returns null when there is no such child.
    static QWidget* ShadowWindow(const QWidget* pParent)
    {
        for (QWidget* pChild : pParent->findChildren<QWidget*>())
            if (pChild->isWindow())
                return pChild;
        return nullptr;
    }

    static int Alpha(const QImage& img, int x, int y) { return qAlpha(img.pixel(x, y)); }
};

class CPaintCounter : public QObject
{
public:
    explicit CPaintCounter(int* pCount) : m_pCount(pCount) {}
    // Returning false passes the event on, so the watched dialog still paints normally.
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Paint)
            ++*m_pCount;
        return false;
    }

private:
    int* m_pCount;
};

class CTestDialog : public CSkinDialog
{
public:
    CTestDialog() : CSkinDialog(500, nullptr) { resize(300, 200); }
    using CSkinDialog::m_shadow;
};

TEST_F(ShadowFollow, InitializeRefusesASecondCall)
{
    EXPECT_FALSE(CSoftShadow::Initialize(&FakeCompositor));
}

TEST_F(ShadowFollow, DialogShadowIsTenPixelsLargerCentredAndCutOutUnderTheDialog)
{
    CTestDialog dlg;
    dlg.show();
    QWidget* pShadow = ShadowWindow(&dlg);
    ASSERT_NE(pShadow, nullptr);
    EXPECT_TRUE(pShadow->isVisible());
    EXPECT_EQ(dlg.m_shadow.GetStatus(), CSoftShadow::SHADOW_ENABLED | CSoftShadow::SHADOW_VISIBLE |
                                            CSoftShadow::SHADOW_PARENT_VISIBLE);
    EXPECT_EQ(pShadow->geometry(), dlg.frameGeometry().adjusted(-5, -5, 5, 5));

    const QImage img = pixels::Grab(pShadow, QImage::Format_ARGB32);
    // The 300 x 200 dialog gains 5 pixels on each side, giving 310 x 210; the dialog's own pixel
    // (0, 0) is therefore (5, 5) in this image.
    ASSERT_EQ(img.size(), QSize(310, 210));
    EXPECT_EQ(Alpha(img, 155, 105), 0);
    EXPECT_EQ(Alpha(img, 5 + 3, 5), 0); // the dialog's first pixel of its top row
    EXPECT_GT(Alpha(img, 5, 5), 0);     // its cut corner lets the shadow through
    EXPECT_GT(Alpha(img, 2, 105), 0);
    EXPECT_LE(Alpha(img, 2, 105), 45);
}

TEST_F(ShadowFollow, FollowsMovesMaximiseRestoreAndHide)
{
    CTestDialog dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QWidget* pShadow = ShadowWindow(&dlg);
    ASSERT_NE(pShadow, nullptr);
    // Reads both geometries afresh on each call, so qWaitFor can poll it while window events
    // arrive.
    auto followed = [&]
    { return pShadow->geometry() == dlg.frameGeometry().adjusted(-5, -5, 5, 5); };

    dlg.move(dlg.pos() + QPoint(40, 30));
    EXPECT_TRUE(QTest::qWaitFor(followed));

    dlg.showMaximized();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pShadow->isVisible(); }));
    // Repainting the maximised dialog keeps its shadow hidden.
    int nPaints = 0;
    CPaintCounter counter(&nPaints);
    dlg.installEventFilter(&counter);
    dlg.repaint();
    // Without this check the next two would also pass if no paint had happened at all. repaint()
    // paints at once, so no event loop is needed.
    EXPECT_GT(nPaints, 0);
    EXPECT_FALSE(pShadow->isVisible());
    EXPECT_FALSE(dlg.m_shadow.GetStatus() & CSoftShadow::SHADOW_VISIBLE);

    dlg.showNormal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return pShadow->isVisible() && followed(); }));

    // Hiding and showing must reach the shadow before the call returns, so these checks don't
    // wait, unlike those after moving or maximising.
    dlg.hide();
    EXPECT_FALSE(pShadow->isVisible());
    EXPECT_EQ(dlg.m_shadow.GetStatus() &
                  (CSoftShadow::SHADOW_VISIBLE | CSoftShadow::SHADOW_PARENT_VISIBLE),
              0);
    dlg.show();
    EXPECT_TRUE(pShadow->isVisible());
}

TEST_F(ShadowFollow, ShownDialogCanBeDestroyed)
{
    auto pDialog = std::make_unique<CTestDialog>();
    pDialog->show();
    // QPointer turns null when its widget is destroyed, so the later check never touches freed
    // memory.
    QPointer<QWidget> pShadow = ShadowWindow(pDialog.get());
    ASSERT_TRUE(pShadow);
    pDialog.reset(); // its shadow member dies first, then the window hides
    EXPECT_TRUE(pShadow.isNull());
    // A second dialog must still get a shadow after the first one took its own down.
    CTestDialog next;
    next.show();
    EXPECT_NE(ShadowWindow(&next), nullptr);
}

} // namespace
