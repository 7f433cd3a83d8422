// The PNG state buttons: which image each state shows, how the images are placed, captions,
// keyboard and radio groups, on the pixels the buttons paint.

#include "controls/ButtonDraw.h"
#include "controls/CPngButton.h"
#include "controls/CPngButtonIconOnly.h"
#include "controls/CPngButtonSwitch.h"
#include "controls/CPngButtonWord.h"
#include "controls/CRadioButton.h"
#include "controls/ProgramFolder.h"
#include "WidgetPixels.h"
#include "EventWait.h"

#include <QAccessible>
#include <QApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace
{

// Five clearly different opaque colours, one for each state, so a single pixel tells which image a
// button is painting.
const QColor s_clrNormal(200, 40, 40);
const QColor s_clrHover(40, 200, 40);
const QColor s_clrPressed(40, 40, 200);
const QColor s_clrDisabled(128, 128, 128);
const QColor s_clrFocus(220, 220, 40);

// A parent window with image files of one plain colour per state.
class ButtonTest : public ::testing::Test
{
protected:
    // The program folder is set before a test creates its buttons, so images that a button loads
    // by itself, as the radio buttons do, can be found.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        SetProgramFolder(QStringLiteral(LUMARCH_PROGRAM_DIR));
        m_window.resize(400, 200);
        m_window.setStyleSheet(QStringLiteral("background: white"));
    }

    // Writes a one-colour PNG into the temporary folder and returns its path. PNG loses nothing,
    // so tests can compare colours exactly. A second call with the same name overwrites the file.
    QString Plain(const QString& strName, const QColor& clr, QSize size = QSize(60, 24))
    {
        QImage img(size, QImage::Format_ARGB32);
        img.fill(clr);
        const QString strPath = m_dir.filePath(strName);
        EXPECT_TRUE(img.save(strPath));
        return strPath;
    }

    // Shows the window with the focus on itself, so that no button has it until a test says.
    void Show()
    {
        m_window.setFocusPolicy(Qt::StrongFocus);
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        m_window.setFocus();
        EXPECT_EVENTUALLY(m_window.hasFocus());
    }

    // The colour at the middle of a button's left half (away from any caption).
    static QColor Shows(QWidget* pButton)
    {
        // The sample is at x 4, so a button must be at least 5 pixels wide. Stretching a
        // one-colour image does not change what is read here.
        return pixels::Grab(pButton).pixelColor(4, pButton->height() / 2);
    }

    // Members are destroyed in reverse order: the window and its buttons go first, then the folder
    // with their image files.
    QTemporaryDir m_dir;
    QWidget m_window;
};

TEST(ButtonImageChoice, FollowsEachClassRule)
{
    using enum ButtonImage;
    // Each row gives one rule a set of flags and the image it must choose. Flags are combined on
    // purpose, since the order in which a rule looks at them decides the result: a disabled
    // Picture button shows Disabled although it is also pressed, under the cursor and focused.
    struct Row
    {
        const char* pszCase;
        ButtonRule nRule;
        ButtonLook look; // disabled, pressed, inside, focused
        // Without a focus image a focused button falls back to Normal. The Radio rule ignores the
        // focus even when this is true.
        bool bHasFocusImage;
        ButtonImage nExpected;
    } rows[] = {
        {"picture focused outside shows focus",
         ButtonRule::Picture,
         {false, false, false, true},
         true,
         Focus},
        {"picture focused inside shows hover",
         ButtonRule::Picture,
         {false, false, true, true},
         true,
         Hover},
        {"picture without focus image",
         ButtonRule::Picture,
         {false, false, false, true},
         false,
         Normal},
        {"picture disabled beats pressed",
         ButtonRule::Picture,
         {true, true, true, true},
         true,
         Disabled},
        {"word hover beats focus", ButtonRule::HoverFirst, {false, false, true, true}, true, Hover},
        {"word focus outside", ButtonRule::HoverFirst, {false, false, false, true}, true, Focus},
        {"word pressed", ButtonRule::HoverFirst, {false, true, true, true}, true, Pressed},
        {"switch has no disabled look",
         ButtonRule::Switch,
         {true, false, false, false},
         true,
         Normal},
        {"switch focus needs a focus image",
         ButtonRule::Switch,
         {false, false, false, true},
         false,
         Normal},
        {"radio has no focus look", ButtonRule::Radio, {false, false, false, true}, true, Normal},
        {"radio disabled", ButtonRule::Radio, {true, false, true, false}, true, Disabled},
        {"radio hover", ButtonRule::Radio, {false, false, true, false}, true, Hover},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ChooseButtonImage(row.nRule, row.look, row.bHasFocusImage), row.nExpected)
            << row.pszCase;
}

TEST(ButtonSlices, NarrowIconButtonCutsTheMiddleWithoutScaling)
{
    // A 20 x 30 target from a 40 x 26 image with caps of 6. The middle has 20 - 2 * 6 = 8 columns
    // and takes source columns 6 to 13 one to one; only the height is stretched, from 26 to 30.
    const std::vector<ImagePiece> pieces = ThreeSlices(20, 30, 40, 26, 6, false);
    // The source rectangle comes first in each piece, then the target. The right cap is taken from
    // the image's own right edge, 40 - 6 = 34.
    const std::vector<ImagePiece> expected = {{QRect(0, 0, 6, 26), QRect(0, 0, 6, 30)},
                                              {QRect(6, 0, 8, 26), QRect(6, 0, 8, 30)},
                                              {QRect(34, 0, 6, 26), QRect(14, 0, 6, 30)}};
    EXPECT_EQ(pieces, expected);
}

TEST(ButtonSlices, WordButtonTilesTheMiddleAndNeverACap)
{
    // As wide as its image: one middle piece, the image's own middle.
    std::vector<ImagePiece> pieces = ThreeSlices(114, 24, 114, 24, 8, true);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[1], (ImagePiece{QRect(8, 0, 98, 24), QRect(8, 0, 98, 24)}));
    // Wider: copies of the middle from left to right, the last one cut.
    pieces = ThreeSlices(250, 24, 114, 24, 8, true);
    // The middle is 250 - 2 * 8 = 234 pixels wide and one copy is 98, so it takes 98 + 98 + 38:
    // three pieces between the two caps.
    ASSERT_EQ(pieces.size(), 5u);
    int x = 8;
    // Skips the first and last piece, which are the caps. The copies must start at 8, 106 and 204,
    // without a gap or an overlap.
    for (size_t i = 1; i + 1 < pieces.size(); ++i)
    {
        EXPECT_EQ(pieces[i].rcSource.left(), 8);
        // QRect::right() is the last column inside the rectangle, so the middle of the image ends
        // at 105; column 106 belongs to the right cap.
        EXPECT_LE(pieces[i].rcSource.right(), 114 - 8 - 1);
        EXPECT_EQ(pieces[i].rcTarget.left(), x);
        x += pieces[i].rcTarget.width();
    }
    EXPECT_EQ(x, 250 - 8);
    EXPECT_EQ(pieces.back(), (ImagePiece{QRect(106, 0, 8, 24), QRect(242, 0, 8, 24)}));
}

TEST(ButtonCaption, LayoutByAlignmentAndMargins)
{
    struct Row
    {
        const char* pszCase;
        Qt::Alignment nFormat;
        // Each margin is added to its edge of the 99 x 29 area, so a negative right margin moves
        // that edge inwards. In the last row the right edge is 99 - 4 = 95, giving a width of 95 -
        // 2 = 93, and the bottom is 29 + 5 = 34, giving a height of 34 - 3 = 31.
        CRect rcMargin;
        QRect rcExpected;
    } rows[] = {
        {"centred", Qt::AlignCenter, CRect(), QRect(0, 0, 99, 29)},
        {"near without margin", Qt::AlignLeft | Qt::AlignVCenter, CRect(), QRect(8, 0, 91, 29)},
        {"near with a left margin", Qt::AlignLeft | Qt::AlignVCenter, CRect(28, 0, 0, 0),
         QRect(28, 0, 71, 29)},
        {"far without margin", Qt::AlignRight | Qt::AlignVCenter, CRect(), QRect(0, 0, 91, 29)},
        {"every margin", Qt::AlignCenter, CRect(2, 3, -4, 5), QRect(2, 3, 93, 31)},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CPngButton::CaptionLayout(100, 30, row.nFormat, row.rcMargin), row.rcExpected)
            << row.pszCase;
}

TEST_F(ButtonTest, HoverShowsOverFocusAndFocusReturnsWhenTheCursorLeaves)
{
    auto* pButton = new CPngButton(&m_window);
    pButton->move(20, 20);
    // The fourth image is the disabled one and stays empty here; the fifth is the focus image.
    pButton->SetImages(Plain("n.png", s_clrNormal), Plain("m.png", s_clrHover),
                       Plain("p.png", s_clrPressed), QString(), Plain("f.png", s_clrFocus));
    auto* pPlain = new CPngButton(&m_window); // no focus image
    pPlain->move(20, 80);
    pPlain->SetImages(Plain("n.png", s_clrNormal), Plain("m.png", s_clrHover),
                      Plain("p.png", s_clrPressed));
    Show();
    EXPECT_EQ(pButton->size(), QSize(60, 24)); // the normal image's size
    EXPECT_EQ(Shows(pButton), s_clrNormal);

    pButton->setFocus();
    EXPECT_EVENTUALLY(pButton->hasFocus());
    EXPECT_EQ(Shows(pButton), s_clrFocus);
    // The hover look depends on mouse events that may arrive late, so the checks after a move wait
    // for the colour and do not read it once.
    QTest::mouseMove(pButton, QPoint(30, 12));
    EXPECT_EVENTUALLY_EQ(Shows(pButton), s_clrHover);
    // This point is on the window but outside both buttons, so the first button loses the cursor
    // and keeps the focus.
    QTest::mouseMove(&m_window, QPoint(300, 150));
    EXPECT_EVENTUALLY_EQ(Shows(pButton), s_clrFocus);

    pPlain->setFocus();
    EXPECT_EVENTUALLY(pPlain->hasFocus());
    EXPECT_EQ(Shows(pPlain), s_clrNormal);
    // The disabled image is the normal one when none was given.
    pPlain->setEnabled(false);
    EXPECT_EQ(Shows(pPlain), s_clrNormal);
}

TEST_F(ButtonTest, PressedWhileHeldInsideAndNotAfterDraggingOff)
{
    // FALSE as the last argument keeps the width of the image, 60 pixels, so x 200 below is well
    // outside the button.
    auto* pButton = new CPngButtonWord(&m_window);
    pButton->move(20, 20);
    pButton->SetImages(Plain("n.png", s_clrNormal), Plain("m.png", s_clrHover),
                       Plain("p.png", s_clrPressed), Plain("d.png", s_clrDisabled),
                       Plain("f.png", s_clrFocus), FALSE);
    Show();
    QSignalSpy clicked(pButton, &QAbstractButton::clicked);
    // The cursor is moved in before the press, because the pressed look is checked together with
    // the cursor being inside.
    QTest::mouseMove(pButton, QPoint(30, 12));
    QTest::mousePress(pButton, Qt::LeftButton, {}, QPoint(30, 12));
    EXPECT_EQ(Shows(pButton), s_clrPressed);
    // Held and dragged off: no longer pressed; focused and outside shows the focus image.
    QTest::mouseMove(pButton, QPoint(200, 12));
    EXPECT_EVENTUALLY_EQ(Shows(pButton), s_clrFocus);
    // Releasing outside the button must not click; the button keeps only its focus.
    QTest::mouseRelease(pButton, Qt::LeftButton, {}, QPoint(200, 12));
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(Shows(pButton), s_clrFocus);

    QTest::mouseClick(pButton, Qt::LeftButton, {}, QPoint(30, 12));
    EXPECT_EQ(clicked.count(), 1);
    pButton->setEnabled(false);
    EXPECT_EQ(Shows(pButton), s_clrDisabled);
}

TEST_F(ButtonTest, FixedWidthWordButtonIs114PixelsWhateverTheImage)
{
    auto* pFixed = new CPngButtonWord(&m_window);
    pFixed->SetImages(Plain("long_n.png", s_clrNormal, QSize(160, 26)), QString(), QString(),
                      QString(), QString(), TRUE);
    auto* pFree = new CPngButtonWord(&m_window);
    pFree->SetImages(Plain("long_n.png", s_clrNormal, QSize(160, 26)), QString(), QString(),
                     QString(), QString(), FALSE);
    // Only the width is fixed. The height is the image's own 26 pixels in both cases.
    EXPECT_EQ(pFixed->size(), QSize(114, 26));
    EXPECT_EQ(pFree->size(), QSize(160, 26));
    Show();
    const QImage img = pixels::Grab(pFixed);
    // One sample near the left edge, one in the middle and one near the right edge: a piece left
    // unpainted would show another colour.
    EXPECT_EQ(img.pixelColor(1, 13), s_clrNormal);
    EXPECT_EQ(img.pixelColor(57, 13), s_clrNormal);
    EXPECT_EQ(img.pixelColor(112, 13), s_clrNormal);
}

TEST_F(ButtonTest, NarrowIconButtonShowsTheImagesEdgesAndItsCentredIcon)
{
    // Every column of the background has its own colour.
    QImage bg(40, 24, QImage::Format_ARGB32);
    // The colour depends on x alone, so any row of the button tells which source column was
    // painted there, even after the height is stretched. The largest value, 39 * 6 = 234, still
    // fits a colour channel.
    for (int x = 0; x < bg.width(); ++x)
        for (int y = 0; y < bg.height(); ++y)
            bg.setPixelColor(x, y, QColor(x * 6, 100, 255 - x * 6));
    const QString strBg = m_dir.filePath(QStringLiteral("bg.png"));
    ASSERT_TRUE(bg.save(strBg));
    auto* pButton = new CPngButtonIconOnly(&m_window);
    pButton->setGeometry(20, 20, 20, 30);
    // The icon comes first, then the same background for all five states, then the disabled icon.
    // With one background, disabling the button can change nothing but the icon.
    pButton->SetImages(Plain("icon.png", Qt::black, QSize(4, 4)), strBg, strBg, strBg, strBg, strBg,
                       Plain("icon_d.png", Qt::white, QSize(4, 4)));
    Show();
    QImage img = pixels::Grab(pButton);
    for (int x = 0; x < 20; ++x)
    {
        // The middle is cut and not squeezed, so the right cap jumps by 40 - 20 = 20 columns: x 14
        // shows source column 34.
        const int nSource = x < 14 ? x : x + 20; // 0-5 left cap, 6-13 middle, 34-39 right cap
        // Row 2 lies above the icon, which starts at y 13.
        EXPECT_EQ(img.pixelColor(x, 2), bg.pixelColor(nSource, 0)) << "column " << x;
    }
    // The 4 x 4 icon at ((20 - 4) / 2, (30 - 4) / 2).
    EXPECT_EQ(pixels::PixelBox(img, pixels::NearTo(Qt::black, 0)), QRect(8, 13, 4, 4));
    pButton->setEnabled(false);
    img = pixels::Grab(pButton);
    EXPECT_EQ(pixels::PixelBox(img, pixels::NearTo(Qt::white, 0)), QRect(8, 13, 4, 4));
}

TEST_F(ButtonTest, EnterAndSpaceClickAndNamesComeFromCaptionOrTooltip)
{
    auto* pIcon = new CPngButtonIconOnly(&m_window);
    pIcon->setGeometry(20, 20, 30, 26);
    pIcon->setToolTip(QStringLiteral("Refresh"));
    auto* pWord = new CPngButtonWord(&m_window);
    pWord->move(100, 20);
    pWord->setText(QStringLiteral("Cancel"));
    Show();
    // Both pointers are cast to the common base, because the elements of a braced list need one
    // type.
    for (CPngButtonBase* pButton :
         {static_cast<CPngButtonBase*>(pIcon), static_cast<CPngButtonBase*>(pWord)})
    {
        // Created anew for each button, so the count of 3 belongs to that button alone: Return,
        // the keypad's Enter and Space.
        QSignalSpy clicked(pButton, &QAbstractButton::clicked);
        pButton->setFocus();
        EXPECT_EVENTUALLY(pButton->hasFocus());
        QTest::keyClick(pButton, Qt::Key_Return);
        QTest::keyClick(pButton, Qt::Key_Enter);
        QTest::keyClick(pButton, Qt::Key_Space);
        EXPECT_EQ(clicked.count(), 3);
    }
    // The icon button has no text, so its accessible name must come from the tooltip.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(pIcon)->text(QAccessible::Name),
              QStringLiteral("Refresh"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(pWord)->text(QAccessible::Name),
              QStringLiteral("Cancel"));
}

TEST_F(ButtonTest, WordCaptionIsDarkAndBoldOnRequest)
{
    auto* pButton = new CPngButtonWord(&m_window);
    pButton->move(20, 20);
    pButton->SetImages(Plain("n.png", Qt::white, QSize(114, 24)), QString(), QString(),
                       Plain("d.png", Qt::white, QSize(114, 24)), QString(), TRUE);
    pButton->setText(QStringLiteral("OK"));
    Show();
    // Counts the dark pixels in a fresh grab on every call. The image is white, so what is counted
    // is the caption.
    const auto ink = [&]
    { return pixels::CountPixels(pixels::Grab(pButton), {}, pixels::DarkerThan(128)); };
    const int nRegular = ink();
    // A caption that was not painted would make the later comparisons meaningless, so some ink is
    // required first.
    EXPECT_GT(nRegular, 10);
    const QRect rcInk = pixels::PixelBox(pixels::Grab(pButton), pixels::DarkerThan(128));
    // The button is 114 x 24, so its middle is at 57, 12. Two pixels of tolerance allow for the
    // shapes of the letters.
    EXPECT_NEAR(rcInk.center().x(), 57, 2); // centred
    EXPECT_NEAR(rcInk.center().y(), 12, 2);
    // The flag is a plain member that repaints nothing when set, so update() is called after it.
    pButton->m_bBold = TRUE;
    pButton->update();
    EXPECT_GT(ink(), nRegular);
    pButton->setEnabled(false); // the disabled caption is light grey: no dark ink
    EXPECT_EQ(ink(), 0);
}

TEST_F(ButtonTest, SwitchShowsTheSetOfItsPosition)
{
    auto* pSwitch = new CPngButtonSwitch(FALSE, &m_window);
    pSwitch->move(20, 20);
    // The first four images are the off set and the last four the on set, each in the order
    // normal, hover, pressed, focus. Only the first has a width of 28; the size check below shows
    // that the button takes its size from that image.
    pSwitch->SetImages(Plain("off_n.png", s_clrNormal, QSize(28, 24)),
                       Plain("off_m.png", s_clrHover), Plain("off_p.png", s_clrPressed),
                       Plain("off_f.png", s_clrFocus), Plain("on_n.png", Qt::black),
                       Plain("on_m.png", Qt::darkGreen), Plain("on_p.png", Qt::darkBlue),
                       Plain("on_f.png", Qt::darkYellow));
    Show();
    EXPECT_EQ(pSwitch->size(), QSize(28, 24));
    EXPECT_EQ(Shows(pSwitch), s_clrNormal);
    // Changing the position swaps the whole set, so the focus look further down must also come
    // from the on images.
    pSwitch->m_bOn = TRUE;
    pSwitch->update();
    EXPECT_EQ(Shows(pSwitch), QColor(Qt::black));
    pSwitch->setFocus();
    EXPECT_EVENTUALLY_EQ(Shows(pSwitch), QColor(Qt::darkYellow));
}

TEST_F(ButtonTest, RadioGroupsStayExclusiveEachOnItsOwn)
{
    CRadioButton* pRadio[5];
    for (int i = 0; i < 5; ++i)
    {
        pRadio[i] = new CRadioButton(&m_window);
        pRadio[i]->setGeometry(20, 10 + 30 * i, 200, 20);
        pRadio[i]->setText(QStringLiteral("Choice %1").arg(i));
        pRadio[i]->LoadImages();
    }
    // Group A: 0, 1, 2; group B: 3, 4.
    pRadio[0]->SetGroupStart(true);
    pRadio[3]->SetGroupStart(true);
    Show();
    pRadio[0]->SetCheck(1);
    pRadio[3]->SetCheck(1);
    // Lets the work posted by the two SetCheck calls finish, so it cannot arrive later and disturb
    // the result of the first click.
    QApplication::processEvents();

    QTest::mouseClick(pRadio[1], Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_EQ(pRadio[1]->GetCheck(), 1);
    EXPECT_EVENTUALLY_EQ(pRadio[0]->GetCheck(), 0); // posted, as the system does
    EXPECT_EQ(pRadio[2]->GetCheck(), 0);
    EXPECT_EQ(pRadio[3]->GetCheck(), 1); // the other group keeps its choice

    QTest::mouseClick(pRadio[4], Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_EVENTUALLY_EQ(pRadio[3]->GetCheck(), 0);
    EXPECT_EQ(pRadio[1]->GetCheck(), 1);

    // Clicking the checked one changes nothing.
    QTest::mouseClick(pRadio[4], Qt::LeftButton, {}, QPoint(5, 10));
    // Unchecking is posted, so a wrong uncheck would appear only after the events have run;
    // checking at once would miss it.
    QApplication::processEvents();
    EXPECT_EQ(pRadio[4]->GetCheck(), 1);
}

} // namespace
