/*
 * Shows skinned dialogs of a fixed 300 x 200 size and checks them from outside: the window mask,
 * grabbed pixels, hit-test codes and the close button's state. Mouse input is made up of events
 * sent straight to the dialog, and a table of such sequences drives the close button tests.
 * Several expected colours are read from the same resource images that the dialog is compared
 * with, the others are written out as constants. Each dialog is shown before it is grabbed or
 * receives input.
 */
#include "CSkinDialog.h"
#include "GlazeryTestSupport.h"
#include "WidgetPixels.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

using pixels::Grab;
using pixels::Near;

namespace
{

// The pixel positions in the tests are worked out for this size, so changing it means checking
// them again.
constexpr int s_nWidth = 300;
constexpr int s_nHeight = 200;
// For a width of 300 the button covers x 279 to 294 and y 6 to 21, which puts its centre at (287,
// 14).
const QPoint s_ptButton(s_nWidth - 13, 14); // centre of the close button (W - 21, 6, W - 5, 22)
const QPoint s_ptCaption(150, 15);
const QPoint s_ptClient(150, 100);

class CTestDialog : public CSkinDialog
{
public:
    // Without a system menu the flags are changed before the first show, so the dialog comes up
    // with no close button at all.
    explicit CTestDialog(bool bSystemMenu = true) : CSkinDialog(500, nullptr)
    {
        resize(s_nWidth, s_nHeight);
        if (!bSystemMenu)
            setWindowFlags(windowFlags() & ~(Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint));
    }
    using CSkinDialog::m_shadow;
    using CSkinDialog::OnNcHitTest;
};

// Delivery is synchronous, so the event can live on the stack and its effects can be checked right
// after the call. The buttons argument is the state after the event: a press passes the left
// button as held, a release passes none.
void SendMouse(QWidget* pWidget, QEvent::Type type, QPoint pt, Qt::MouseButtons buttons)
{
    // A move isn't caused by a button, so Qt expects NoButton there even while one is held down.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(pt), QPointF(pWidget->mapToGlobal(pt)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(pWidget, &event);
}

// The band has the same colour all along a row, so column 0 of its image stands for every x
// between the corners.
QColor CaptionColor(int y)
{
    return QImage(QStringLiteral(":/glazery/BITMAP/1007")).pixelColor(0, y);
}

// What the close button's centre pixel looks like with image nId over the caption band.
QColor CrossCentre(int nId)
{
    const QImage cross(QStringLiteral(":/glazery/PNG/%1").arg(nId));
    QImage pixel(1, 1, QImage::Format_RGB32);
    // The cross is blended over the caption's colour because its image may be partly transparent.
    // Pixel (8, 8) of the image falls on the button's centre, as 279 + 8 = 287 and 6 + 8 = 14.
    pixel.fill(CaptionColor(s_ptButton.y()));
    QPainter painter(&pixel);
    painter.drawImage(QPoint(0, 0), cross, QRect(8, 8, 1, 1));
    painter.end();
    return pixel.pixelColor(0, 0);
}

TEST(SkinDialog, CornersAreCutInAThreeStepStaircase)
{
    CTestDialog dlg;
    dlg.show();
    const QRegion mask = dlg.mask();
    ASSERT_FALSE(mask.isEmpty());
    for (const bool bRight : {false, true})
    {
        for (const bool bBottom : {false, true})
        {
            // dx and dy count inwards from whichever corner is being tested, so one rule fits all
            // four: a pixel is kept from dx + dy = 3 on. Row 0 loses three pixels, row 1 two, row
            // 2 one and row 3 none.
            for (int dy = 0; dy < 4; ++dy)
            {
                for (int dx = 0; dx < 4; ++dx)
                {
                    const QPoint pt(bRight ? s_nWidth - 1 - dx : dx,
                                    bBottom ? s_nHeight - 1 - dy : dy);
                    SCOPED_TRACE(testing::Message() << "pixel " << pt.x() << "," << pt.y());
                    EXPECT_EQ(mask.contains(pt), dx + dy >= 3);
                }
            }
        }
    }
    EXPECT_TRUE(mask.contains(QPoint(s_nWidth / 2, s_nHeight / 2)));
}

TEST(SkinDialog, CaptionBandBorderAndBackgroundColours)
{
    CTestDialog dlg;
    dlg.show();
    const QImage img = Grab(&dlg);
    // The rows are the first three and the last three of the 30-pixel caption band, read at x =
    // 100, where an untitled dialog shows the bare band.
    const std::vector<std::pair<int, QColor>> captionRows = {
        {0, QColor(115, 115, 115)}, {1, QColor(132, 132, 132)}, {2, QColor(66, 66, 66)},
        {27, QColor(45, 45, 45)},   {28, QColor(56, 56, 56)},   {29, QColor(20, 20, 20)},
    };
    for (const auto& [y, clr] : captionRows)
    {
        SCOPED_TRACE(y);
        EXPECT_EQ(img.pixelColor(100, y), clr);
    }
    EXPECT_EQ(img.pixelColor(0, 20), QColor(115, 115, 115)); // caption corner's outer border
    const QColor clrLine(154, 154, 154);
    EXPECT_EQ(img.pixelColor(0, 100), clrLine);
    EXPECT_EQ(img.pixelColor(s_nWidth - 1, 100), clrLine);
    EXPECT_EQ(img.pixelColor(100, s_nHeight - 1), clrLine);
    // Six rows above the bottom edge the left side already belongs to the corner image, so the
    // colour differs from the plain border line.
    EXPECT_EQ(img.pixelColor(0, s_nHeight - 6), QColor(170, 170, 170)); // bottom corner bitmap
    EXPECT_EQ(img.pixelColor(s_nWidth / 2, s_nHeight / 2), QColor(240, 240, 240));
}

TEST(SkinDialog, EmblemStandsAt8And5AndTitleStartsAt37)
{
    CTestDialog dlg;
    dlg.setWindowTitle(QStringLiteral("Erase disc"));
    dlg.show();
    const QImage img = Grab(&dlg);

    const QImage emblem(QStringLiteral(":/glazery/PNG/1022"));
    ASSERT_EQ(emblem.size(), QSize(21, 19));
    int nOpaque = 0;
    // Only fully opaque emblem pixels can be compared exactly; the others are mixed with the band
    // behind them.
    for (int y = 0; y < emblem.height(); ++y)
        for (int x = 0; x < emblem.width(); ++x)
            if (qAlpha(emblem.pixel(x, y)) == 255)
            {
                ++nOpaque;
                EXPECT_EQ(img.pixelColor(8 + x, 5 + y), QColor(Qt::white)) << x << "," << y;
            }
    // Guards against an emblem without opaque pixels, for which the loop would pass without
    // comparing anything.
    EXPECT_GT(nOpaque, 20);

    // Searches column by column for the first bright pixel. The emblem covers x 8 to 28, so the
    // search starts at 29, and it stops at 270, short of the close button at 279.
    int nFirstTitleX = -1;
    for (int x = 29; x < s_nWidth - 30 && nFirstTitleX < 0; ++x)
        for (int y = 6; y < 26; ++y)
            if (img.pixelColor(x, y).red() > 160)
            {
                nFirstTitleX = x;
                break;
            }
    // The first lit column may lie up to two pixels past the text origin, since a glyph can have
    // blank space on its left. If no title was found, the -1 fails here.
    EXPECT_GE(nFirstTitleX, 37);
    EXPECT_LE(nFirstTitleX, 39);
}

TEST(SkinDialog, EmptyTitleShowsTheEmblemOnly)
{
    CTestDialog dlg;
    dlg.show();
    const QImage img = Grab(&dlg);
    // Covers everything between the emblem and the close button over the full height of the band.
    for (int x = 29; x < s_nWidth - 30; ++x)
        for (int y = 0; y < 30; ++y)
            ASSERT_EQ(img.pixelColor(x, y), CaptionColor(y)) << x << "," << y;
}

TEST(SkinDialog, ChildrenMoveBelowTheCaptionBand)
{
    CTestDialog dlg;
    auto* pLabel = new QLabel(QStringLiteral("Quick erase"), &dlg);
    pLabel->move(10, 10);
    dlg.show();
    // The position set before showing is shifted by 3 to the right and 24 down.
    EXPECT_EQ(pLabel->pos(), QPoint(13, 34));
}

struct Step
{
    QEvent::Type type;
    QPoint pt;
    Qt::MouseButtons buttons;
};

// One mouse sequence with its expected outcome. finalState is the button's state after the last
// step, and it is checked for closing sequences too.
struct CloseCase
{
    const char* pszName;
    bool bDisabled;
    std::vector<Step> steps;
    BUTTON_STATE finalState;
    bool bCloses;
};

class CloseButton : public testing::TestWithParam<CloseCase>
{
};

TEST_P(CloseButton, FollowsTheMouse)
{
    const CloseCase& c = GetParam();
    CTestDialog dlg;
    dlg.show();
    // Closing is observed through the dialog's rejected signal, which must fire exactly once or
    // not at all.
    QSignalSpy spyRejected(&dlg, &QDialog::rejected);
    if (c.bDisabled)
        dlg.DisabledCloseBt(true);
    for (const Step& step : c.steps)
        SendMouse(&dlg, step.type, step.pt, step.buttons);
    // Lets work queued by the mouse events finish before the outcome is read.
    QCoreApplication::processEvents();

    ASSERT_NE(dlg.GetCloseButton(), nullptr);
    EXPECT_EQ(dlg.GetCloseButton()->GetButtonState(), c.finalState);
    EXPECT_EQ(spyRejected.count(), c.bCloses ? 1 : 0);
    EXPECT_EQ(dlg.isVisible(), !c.bCloses);
    // A closed dialog is no longer on screen, so the button's look is compared only for sequences
    // that leave it open.
    if (c.bCloses)
        return;
    // The state's numeric value is the index, so this order has to match the enum's.
    const int nImage[] = {1008, 1009, 1023, 1006}; // by BUTTON_STATE
    EXPECT_TRUE(Near(Grab(&dlg).pixelColor(s_ptButton), CrossCentre(nImage[c.finalState])));
}

const QEvent::Type Move = QEvent::MouseMove;
const QEvent::Type Press = QEvent::MouseButtonPress;
const QEvent::Type Release = QEvent::MouseButtonRelease;
// Up and Down name the buttons held after an event, not a direction of movement.
const Qt::MouseButtons Up = Qt::NoButton;
const Qt::MouseButtons Down = Qt::LeftButton;

// The release decides: letting go over the button closes the dialog even if the press began in the
// client area, while a press dragged off and released elsewhere does nothing. A disabled button
// keeps its state through every sequence. The names become part of the test names, so they must be
// unique and contain only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    SkinDialog, CloseButton,
    testing::Values(
        CloseCase{"Untouched", false, {}, BUTTON_NORMAL, false},
        CloseCase{"Hover", false, {{Move, s_ptButton, Up}}, BUTTON_HOVER, false},
        CloseCase{"HoverThenCaption",
                  false,
                  {{Move, s_ptButton, Up}, {Move, s_ptCaption, Up}},
                  BUTTON_NORMAL,
                  false},
        CloseCase{"HoverThenClient",
                  false,
                  {{Move, s_ptButton, Up}, {Move, s_ptClient, Up}},
                  BUTTON_NORMAL,
                  false},
        CloseCase{"PressHeld",
                  false,
                  {{Move, s_ptButton, Up}, {Press, s_ptButton, Down}},
                  BUTTON_PRESSED,
                  false},
        CloseCase{"Click",
                  false,
                  {{Move, s_ptButton, Up}, {Press, s_ptButton, Down}, {Release, s_ptButton, Up}},
                  BUTTON_PRESSED,
                  true},
        CloseCase{"PressMoveOffReleaseElsewhere",
                  false,
                  {{Move, s_ptButton, Up},
                   {Press, s_ptButton, Down},
                   {Move, s_ptClient, Down},
                   {Release, s_ptClient, Up}},
                  BUTTON_NORMAL,
                  false},
        CloseCase{"PressMoveOffReleaseOnCaption",
                  false,
                  {{Move, s_ptButton, Up},
                   {Press, s_ptButton, Down},
                   {Move, s_ptCaption, Down},
                   {Release, s_ptCaption, Up}},
                  BUTTON_NORMAL,
                  false},
        CloseCase{"PressElsewhereReleaseOnButton",
                  false,
                  {{Press, s_ptClient, Down}, {Move, s_ptButton, Down}, {Release, s_ptButton, Up}},
                  BUTTON_HOVER,
                  true},
        CloseCase{"DisabledIgnoresHover", true, {{Move, s_ptButton, Up}}, BUTTON_DISABLED, false},
        CloseCase{"DisabledIgnoresClick",
                  true,
                  {{Move, s_ptButton, Up}, {Press, s_ptButton, Down}, {Release, s_ptButton, Up}},
                  BUTTON_DISABLED,
                  false},
        CloseCase{
            "DisabledStaysOverCaption", true, {{Move, s_ptCaption, Up}}, BUTTON_DISABLED, false}),
    [](const testing::TestParamInfo<CloseCase>& info) { return info.param.pszName; });

// The press comes without a preceding move, so closing must not depend on the button having been
// hovered first.
TEST(SkinDialog, ReenabledCloseButtonClosesAgain)
{
    CTestDialog dlg;
    dlg.show();
    QSignalSpy spyRejected(&dlg, &QDialog::rejected);
    dlg.DisabledCloseBt(true);
    dlg.DisabledCloseBt(false);
    EXPECT_EQ(dlg.GetCloseButton()->GetButtonState(), BUTTON_NORMAL);
    SendMouse(&dlg, Press, s_ptButton, Down);
    SendMouse(&dlg, Release, s_ptButton, Up);
    QCoreApplication::processEvents();
    EXPECT_EQ(spyRejected.count(), 1);
}

TEST(SkinDialog, CaptionBandDragsOnlyWithACloseButton)
{
    CTestDialog dlg;
    dlg.show();
    // The hit test takes screen coordinates, hence the mapping. HTCAPTION marks a spot for
    // dragging the window, while the button has to answer HTCLIENT although it lies within the
    // band, so that clicks on it count as ordinary mouse input.
    EXPECT_EQ(
        dlg.OnNcHitTest(CPoint(dlg.mapToGlobal(s_ptCaption).x(), dlg.mapToGlobal(s_ptCaption).y())),
        HTCAPTION);
    const QPoint ptButton = dlg.mapToGlobal(s_ptButton);
    EXPECT_EQ(dlg.OnNcHitTest(CPoint(ptButton.x(), ptButton.y())), HTCLIENT);
    const QPoint ptClient = dlg.mapToGlobal(s_ptClient);
    EXPECT_EQ(dlg.OnNcHitTest(CPoint(ptClient.x(), ptClient.y())), HTCLIENT);

    // The same caption point is ordinary client area when the dialog has no close button.
    CTestDialog plain(false);
    plain.show();
    EXPECT_EQ(plain.GetCloseButton(), nullptr);
    const QPoint ptPlainCaption = plain.mapToGlobal(s_ptCaption);
    EXPECT_EQ(plain.OnNcHitTest(CPoint(ptPlainCaption.x(), ptPlainCaption.y())), HTCLIENT);
    // No cross is drawn.
    EXPECT_EQ(Grab(&plain).pixelColor(s_ptButton), CaptionColor(s_ptButton.y()));
}

TEST(SkinDialog, StuffPiecesReplaceEqualDestinationsAndSurviveLaterCalls)
{
    CTestDialog dlg;
    dlg.show();
    // The left half is red and the right half blue, so the colour found later tells which source
    // rectangle was drawn.
    QImage source(100, 20, QImage::Format_RGB32);
    source.fill(QColor(200, 30, 30));
    for (int y = 0; y < 20; ++y)
        for (int x = 50; x < 100; ++x)
            source.setPixelColor(x, y, QColor(30, 30, 200));
    const QColor clrRed(200, 30, 30), clrBlue(30, 30, 200);

    dlg.SetStuff(source, {{CRect(20, 40, 30, 50), CRect(0, 0, 10, 10)}});
    // The destination equals that of the first call, so this piece replaces the earlier one and
    // the count stays at 1.
    dlg.SetStuff(source, {{CRect(20, 40, 30, 50), CRect(60, 0, 70, 10)}});
    ASSERT_EQ(dlg.GetStuff().size(), 1u);
    // Destinations are stored 3 pixels further right than given, with y unchanged: 20 to 30
    // becomes 23 to 33.
    EXPECT_EQ(dlg.GetStuff().begin()->first, CRect(23, 40, 33, 50));
    EXPECT_EQ(Grab(&dlg).pixelColor(25, 45), clrBlue);

    // A new destination is added beside the earlier piece instead of clearing it.
    dlg.SetStuff(source, {{CRect(100, 40, 110, 50), CRect(0, 0, 10, 10)}});
    EXPECT_EQ(dlg.GetStuff().size(), 2u);
    const QImage img = Grab(&dlg);
    EXPECT_EQ(img.pixelColor(25, 45), clrBlue); // the earlier piece keeps its pixels
    EXPECT_EQ(img.pixelColor(105, 45), clrRed);
    EXPECT_EQ(img.pixelColor(103, 45), clrRed); // moved 3 px right
    EXPECT_EQ(img.pixelColor(102, 45), QColor(240, 240, 240));
}

TEST(SkinDialog, DividersLeaveOutTheirEndPoint)
{
    CTestDialog dlg;
    dlg.show();
    // The line is one pixel high and covers x 20 to 119. Unlike the pieces set with SetStuff, its
    // points aren't shifted by 3, as the pixel at x = 20 shows.
    dlg.SetLinePoint(CPoint(20, 150), CPoint(120, 150));
    const QImage img = Grab(&dlg);
    EXPECT_EQ(img.pixelColor(20, 150), QColor(154, 154, 154));
    EXPECT_EQ(img.pixelColor(119, 150), QColor(154, 154, 154));
    EXPECT_EQ(img.pixelColor(120, 150), QColor(240, 240, 240));
    EXPECT_EQ(img.pixelColor(60, 149), QColor(240, 240, 240));
}

// Relies on no compositing query that answers yes having been installed in this process.
TEST(SkinDialog, ShadowStaysDisabledWithoutACompositor)
{
    CTestDialog dlg;
    dlg.show();
    EXPECT_EQ(dlg.m_shadow.GetStatus() & CSoftShadow::SHADOW_ENABLED, 0);
    // The shadow would be a child that is a window of its own, so finding none shows that it
    // wasn't created.
    for (const QWidget* pChild : dlg.findChildren<QWidget*>())
        EXPECT_FALSE(pChild->isWindow());
}

} // namespace
