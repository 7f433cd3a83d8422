#include "controls/CDlgLoadFilesDes.h"
#include "controls/CDlgLoadFilesSrc.h"
#include "WidgetPixels.h"

#include <QFontMetrics>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace
{

bool Grey(QRgb c, int nLevel, int nTolerance = 2)
{
    return pixels::Near(c, QColor(nLevel, nLevel, nLevel), nTolerance);
}

// The bounding box of the white (text) pixels.
QRect WhiteBox(const QImage& image)
{
    return pixels::PixelBox(image, [](const QColor& c)
                            { return c.red() > 240 && c.green() > 240 && c.blue() > 240; });
}

// A window with a container holding the pane's list, as the main window holds its panes.
struct PaneWindow
{
    PaneWindow()
    {
        window.resize(600, 400);
        container.setParent(&window);
        container.setGeometry(50, 40, 400, 300);
        pane.setParent(&container);
        pane.setGeometry(10, 20, 200, 150);
    }
    QRect PaneInWindow() const { return QRect(pane.mapTo(&window, QPoint(0, 0)), pane.size()); }

    QWidget window;
    QWidget container;
    QWidget pane;
};

using MakeLoading = std::function<std::unique_ptr<CDlgLoadFiles>(QWidget*, QWidget*)>;

struct WindowKind
{
    friend void PrintTo(const WindowKind& kind, std::ostream* pOut) { *pOut << kind.name; }
    const char* name;
    MakeLoading make;
};

class LoadingWindowTest : public ::testing::TestWithParam<WindowKind>
{
protected:
    QImage Grab(QWidget& widget) { return pixels::Grab(&widget); }
};

TEST_P(LoadingWindowTest, StaysOnThePanesRectangle)
{
    PaneWindow w;
    const auto pLoading = GetParam().make(&w.pane, &w.window);
    w.window.show();
    pLoading->show();
    EXPECT_EQ(pLoading->parentWidget(), &w.window);
    EXPECT_EQ(pLoading->geometry(), QRect(60, 60, 200, 150));

    w.pane.setGeometry(30, 5, 250, 120); // the list moves and grows inside its container
    EXPECT_EQ(pLoading->geometry(), w.PaneInWindow());
    w.container.move(100, 70); // the container moves within the window
    EXPECT_EQ(pLoading->geometry(), QRect(130, 75, 250, 120));
    w.window.resize(700, 500); // the window itself: still where the list is
    EXPECT_EQ(pLoading->geometry(), w.PaneInWindow());
}

TEST_P(LoadingWindowTest, DefaultsToTheParentOfThePane)
{
    PaneWindow w;
    const auto pLoading = GetParam().make(&w.pane, nullptr);
    EXPECT_EQ(pLoading->parentWidget(), &w.container);
    EXPECT_EQ(pLoading->geometry(), w.pane.geometry());
    EXPECT_EQ(pLoading->GetWindowText(), "Loading files...");
}

TEST_P(LoadingWindowTest, PaintsTheGradientAndCentredWhiteText)
{
    QWidget parent;
    QWidget pane(&parent);
    pane.setGeometry(0, 0, 300, 100);
    const auto pLoading = GetParam().make(&pane, &parent);
    pLoading->SetWindowText(QStringLiteral("Loading disc..."));
    const QImage image = Grab(*pLoading);
    ASSERT_EQ(image.size(), QSize(300, 100));

    // Top to bottom from 156 to 130 grey, away from the text.
    EXPECT_TRUE(Grey(image.pixel(5, 0), 156)) << std::hex << image.pixel(5, 0);
    EXPECT_TRUE(Grey(image.pixel(5, 99), 130)) << std::hex << image.pixel(5, 99);
    EXPECT_TRUE(Grey(image.pixel(5, 50), 143, 3)) << std::hex << image.pixel(5, 50);
    for (int y = 1; y < 100; ++y)
        ASSERT_LE(qRed(image.pixel(295, y)), qRed(image.pixel(295, y - 1))) << y;

    // The text is white and centred both ways.
    const QRect box = WhiteBox(image);
    ASSERT_FALSE(box.isEmpty());
    EXPECT_NEAR(box.center().x(), 150, 3);
    EXPECT_NEAR(box.center().y(), 50, 4);
    const int nTextWidth = QFontMetrics(pLoading->font()).horizontalAdvance("Loading disc...");
    // All of it inside its centred line, and most of that line drawn.
    EXPECT_GE(box.left(), (300 - nTextWidth) / 2 - 1);
    EXPECT_LE(box.right(), (300 + nTextWidth) / 2 + 1);
    EXPECT_GT(box.width(), nTextWidth * 3 / 4);
}

TEST_P(LoadingWindowTest, LongTextEndsInAnEllipsis)
{
    QWidget parent;
    QWidget pane(&parent);
    pane.setGeometry(0, 0, 60, 40);
    const auto pLoading = GetParam().make(&pane, &parent);
    pLoading->SetWindowText(QStringLiteral("Loading files from a very slow drive..."));
    const QFontMetrics metrics(pLoading->font());
    const QString strFitted = pLoading->FittedText(60);
    EXPECT_TRUE(strFitted.endsWith(QChar(0x2026))) << strFitted.toStdString();
    EXPECT_TRUE(strFitted.startsWith(QStringLiteral("Lo")));
    EXPECT_LE(metrics.horizontalAdvance(strFitted), 60);
    // "&" is shown as it is, no mnemonic.
    pLoading->SetWindowText(QStringLiteral("A&B"));
    EXPECT_EQ(pLoading->FittedText(60), "A&B");
    // Drawn on one line: the text's pixels stay in one band of the font's height.
    pLoading->SetWindowText(QStringLiteral("Loading files from a very slow drive..."));
    const QRect box = WhiteBox(Grab(*pLoading));
    ASSERT_FALSE(box.isEmpty());
    EXPECT_LE(box.height(), metrics.height());
    EXPECT_GE(box.left(), 0);
    EXPECT_LE(box.right(), 59);
}

INSTANTIATE_TEST_SUITE_P(
    Panes, LoadingWindowTest,
    ::testing::Values(WindowKind{"Source", [](QWidget* pPane, QWidget* pParent)
                                 { return std::make_unique<CDlgLoadFilesSrc>(pPane, pParent); }},
                      WindowKind{"Destination", [](QWidget* pPane, QWidget* pParent)
                                 { return std::make_unique<CDlgLoadFilesDes>(pPane, pParent); }}),
    [](const ::testing::TestParamInfo<WindowKind>& info) { return info.param.name; });

} // namespace
