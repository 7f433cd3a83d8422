// The message box: button sets and their answers, the close button, icons, and the message
// centred on the icon's line.

#include "controls/CMsgDlg.h"
#include "controls/CPngButtonWord.h"
#include "controls/DialogTemplate.h"
#include "controls/SkinCatalog.h"
#include "SmallWindowsTestSupport.h"
#include "WidgetPixels.h"

#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <functional>

namespace
{

// Drives the message box as a user would and checks its answers, then compares what it paints. For
// the answers a callback is queued before the modal loop starts; it clicks or types once the box
// is exposed, and DoModal returns the result. The painting tests show the box without a loop and
// examine grabbed pixels: the icon against the skin file laid over the same grey, and the message
// by the extent of its dark ink.
class MsgDlgTest : public EnglishProgram
{
protected:
    // Runs the box modally; pfnAnswer acts once it is shown. The box's answer.
    static int Answer(CMsgDlg& dlg, const std::function<void()>& pfnAnswer)
    {
        // Queued before DoModal, because that call blocks until the box closes; the timer fires
        // inside its loop. Capturing by reference works since this function is still waiting
        // there.
        QTimer::singleShot(0, &dlg,
                           [&]
                           {
                               if (QTest::qWaitForWindowExposed(&dlg))
                                   pfnAnswer();
                               else
                                   dlg.done(-1);
                           });
        return dlg.DoModal();
    }
    static QPoint Centre(const QWidget* pWidget) { return pWidget->rect().center(); }
    static QPoint CloseButtonCentre(const CMsgDlg& dlg)
    {
        // The close button is located by its rectangle within the dialog, so the tests send the
        // mouse events to the dialog itself at this point.
        return dlg.GetCloseButton()->GetRect().ToQRect().center();
    }
};

TEST_F(MsgDlgTest, SetZeroHasOneOkButtonAtTheCancelPlace)
{
    CMsgDlg dlg(QStringLiteral("Disc full."), CMsgDlg::BUTTONS_OK, CMsgDlg::ICON_WARNING);
    const int nResult = Answer(
        dlg,
        [&]
        {
            EXPECT_FALSE(dlg.GetButton(IDCANCEL)->isVisible());
            CPngButtonWord* pOk = dlg.GetButton(IDOK);
            EXPECT_EQ(pOk->text(), QStringLiteral("OK"));
            // The template's Cancel place, moved by the skin's frame.
            EXPECT_EQ(pOk->pos(), TemplateRect(CRect(212, 94, 288, 109)).topLeft() + QPoint(3, 24));
            EXPECT_EQ(pOk->width(), 114);
            QTest::mouseClick(pOk, Qt::LeftButton, {}, Centre(pOk));
        });
    EXPECT_EQ(nResult, IDOK);
}

TEST_F(MsgDlgTest, SetFourAnswersYesOrNoAndTheCloseButtonNo)
{
    struct Row
    {
        const char* pszCase;
        int nExpected;
        std::function<void(CMsgDlg&)> answer;
    } rows[] = {
        {"yes", IDYES,
         [](CMsgDlg& dlg)
         {
             EXPECT_EQ(dlg.GetButton(IDOK)->text(), QStringLiteral("Yes"));
             QTest::mouseClick(dlg.GetButton(IDOK), Qt::LeftButton, {},
                               Centre(dlg.GetButton(IDOK)));
         }},
        {"no", IDNO,
         [](CMsgDlg& dlg)
         {
             EXPECT_EQ(dlg.GetButton(IDCANCEL)->text(), QStringLiteral("No"));
             QTest::mouseClick(dlg.GetButton(IDCANCEL), Qt::LeftButton, {},
                               Centre(dlg.GetButton(IDCANCEL)));
         }},
        {"close button", IDNO,
         [](CMsgDlg& dlg)
         {
             QTest::mouseMove(&dlg, CloseButtonCentre(dlg));
             QTest::mousePress(&dlg, Qt::LeftButton, {}, CloseButtonCentre(dlg));
             QTest::mouseRelease(&dlg, Qt::LeftButton, {}, CloseButtonCentre(dlg));
         }},
        {"enter on the focused Yes", IDYES,
         [](CMsgDlg& dlg) { QTest::keyClick(dlg.GetButton(IDOK), Qt::Key_Return); }},
        {"escape", IDNO, [](CMsgDlg& dlg) { QTest::keyClick(&dlg, Qt::Key_Escape); }},
    };
    for (const Row& row : rows)
    {
        CMsgDlg dlg(QStringLiteral("Remove the items?"), CMsgDlg::BUTTONS_YES_NO,
                    CMsgDlg::ICON_QUESTION);
        EXPECT_EQ(Answer(dlg, [&] { row.answer(dlg); }), row.nExpected) << row.pszCase;
    }
}

TEST_F(MsgDlgTest, OtherSetsKeepTheTemplatesOkAndCancel)
{
    CMsgDlg dlg(QStringLiteral("Erase the disc?"), CMsgDlg::BUTTONS_OK_CANCEL, CMsgDlg::ICON_INFO);
    const int nResult =
        Answer(dlg,
               [&]
               {
                   EXPECT_EQ(dlg.GetButton(IDOK)->text(), QStringLiteral("OK"));
                   EXPECT_EQ(dlg.GetButton(IDCANCEL)->text(), QStringLiteral("Cancel"));
                   QTest::mouseClick(dlg.GetButton(IDCANCEL), Qt::LeftButton, {},
                                     Centre(dlg.GetButton(IDCANCEL)));
               });
    EXPECT_EQ(nResult, IDCANCEL);
}

// The icon as the box paints it: over the dialog's grey, at the icon place moved 3 pixels right.
QImage PaintedIcon(CMsgDlg& dlg, QSize sz)
{
    const QLabel* pPlace = dlg.GetIconPlace();
    return pixels::Grab(&dlg).copy(QRect(pPlace->pos() + QPoint(3, 0), sz));
}

// Flattens the skin icon the way the dialog shows it. The grey has to be filled in first, so that
// transparent parts of the icon let it through. A file that cannot be loaded gives a null image,
// which the caller checks for.
QImage OverGrey(const QString& strSkin)
{
    const QImage icon(SkinPath(strSkin));
    QImage img(icon.size(), QImage::Format_RGB32);
    img.fill(QColor(240, 240, 240));
    QPainter(&img).drawImage(0, 0, icon);
    return img;
}

TEST_F(MsgDlgTest, EachKindItsIconAndAnyOtherTheWarning)
{
    struct Row
    {
        int nKind;
        const char* pszFile;
    } rows[] = {{0, "icon_warring.png"}, {1, "icon_info.png"},  {2, "icon_question.png"},
                {3, "icon_check.png"},   {4, "icon_error.png"}, {5, "icon_warring.png"},
                {-1, "icon_warring.png"}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.nKind);
        EXPECT_EQ(CMsgDlg::IconFileName(row.nKind), QLatin1String(row.pszFile));
        CMsgDlg dlg(QStringLiteral("Text"), CMsgDlg::BUTTONS_OK,
                    static_cast<CMsgDlg::IconKind>(row.nKind));
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        const QImage expected = OverGrey(QLatin1String(row.pszFile));
        ASSERT_FALSE(expected.isNull());
        EXPECT_TRUE(pixels::SameImage(PaintedIcon(dlg, expected.size()), expected, 1));
    }
}

// The vertical extent of the message's ink.
QRect MessageInk(CMsgDlg& dlg)
{
    const QLabel* pLabel = dlg.GetMessageLabel();
    const QImage img = pixels::Grab(&dlg);
    // From below the top 30 pixels down to the OK button, and only as wide as the label, so that
    // the icon and the button captions are not taken for message ink.
    const QRect rcArea(pLabel->x(), 30, pLabel->width(), dlg.GetButton(IDOK)->y() - 30);
    // The box is found within the cut-out, so it is moved back into dialog coordinates to be
    // comparable with the icon's line.
    return pixels::PixelBox(img.copy(rcArea), pixels::DarkerThan(140)).translated(rcArea.topLeft());
}

TEST_F(MsgDlgTest, MessageStandsOnTheIconsLineAndALongOneGrowsBothWays)
{
    CMsgDlg shortBox(QStringLiteral("The disc is full."), CMsgDlg::BUTTONS_OK,
                     CMsgDlg::ICON_WARNING);
    CMsgDlg longBox(QStringLiteral("Burn process failed! The files you recorded may not be usable. "
                                   "There is not enough space on the disc for all the files you "
                                   "chose, so remove some of them and try again."),
                    CMsgDlg::BUTTONS_OK, CMsgDlg::ICON_WARNING);
    for (CMsgDlg* pDlg : {&shortBox, &longBox})
    {
        pDlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pDlg));
    }
    const QLabel* pPlace = shortBox.GetIconPlace();
    const int nLine =
        pPlace->y() + QImage(SkinPath(QStringLiteral("icon_warring.png"))).height() / 2 - 2;
    const QRect rcShort = MessageInk(shortBox);
    const QRect rcLong = MessageInk(longBox);
    ASSERT_FALSE(rcShort.isNull());
    ASSERT_FALSE(rcLong.isNull());
    EXPECT_GT(rcLong.height(), 2 * rcShort.height()); // several lines
    EXPECT_LT(rcLong.top(), rcShort.top());
    EXPECT_GT(rcLong.bottom(), rcShort.bottom());
    // Both text blocks are centred on the line (ink sits a little below a line box's middle).
    EXPECT_NEAR((rcShort.top() + rcShort.bottom()) / 2.0, nLine, 4);
    EXPECT_NEAR((rcLong.top() + rcLong.bottom()) / 2.0, nLine, 4);
}

TEST(MsgDlgPlacement, MessageTopCentresTheBlockTwoPixelsAboveTheIconsMiddle)
{
    EXPECT_EQ(CMsgDlg::MessageTop(77, 32, 20), 77 + 16 - 2 - 10);
    // The odd height tells the roundings apart: halving 21 to 10 first would give 81.
    EXPECT_EQ(CMsgDlg::MessageTop(77, 32, 21), 80); // 91 - 10.5, truncated
    // 10 + 16 - 2 - 40 = -16: a block too tall for its place gets a negative top, which is not
    // raised to 0.
    EXPECT_EQ(CMsgDlg::MessageTop(10, 32, 80), -16);
}

} // namespace
