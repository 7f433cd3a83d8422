#include "CCheckBoxEx.h"
#include "WidgetPixels.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace
{

class CheckBox : public testing::Test
{
protected:
    void SetUp() override
    {
        m_parent.resize(200, 60);
        QPalette pal = m_parent.palette();
        // Has to be the same grey that Expected fills with, or no picture with transparent parts
        // would match.
        pal.setColor(QPalette::Window, QColor(240, 240, 240));
        m_parent.setPalette(pal);
        m_parent.setAutoFillBackground(true);
        // Lets the parent take the focus, which the box hands over when the pointer leaves.
        m_parent.setFocusPolicy(Qt::StrongFocus);
        m_pBox = new CCheckBoxEx(&m_parent);
        m_pBox->setGeometry(10, 10, 150, 16);
        m_pBox->setText(QStringLiteral("Apply to all."));
        m_pBox->LoadImageW();
        m_parent.show();
    }

    void Hover()
    {
        // Goes straight to the box without moving the real pointer. The second point is the same
        // spot in the parent, whose child sits at (10, 10): 5 + 10 = 15.
        QEnterEvent event(QPointF(5, 5), QPointF(15, 15), m_pBox->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(m_pBox, &event);
    }

    // The control's pixels as its owner-draw handler paints them.
    QImage Draw(UINT nItemState)
    {
        QImage img(m_pBox->size(), QImage::Format_ARGB32_Premultiplied);
        // A pixel left unpainted turns black in the final RGB32 image, so a match with Expected
        // also shows that the box paints its background.
        img.fill(Qt::transparent);
        QPainter painter(&img);
        DRAWITEMSTRUCT dis;
        dis.CtlType = ODT_BUTTON;
        dis.itemState = nItemState;
        dis.hDC = &painter;
        dis.rcItem = CRect::FromQRect(m_pBox->rect());
        m_pBox->DrawItem(&dis);
        painter.end();
        return img.convertToFormat(QImage::Format_RGB32);
    }

    static QImage Expected(int nId)
    {
        QImage img(14, 14, QImage::Format_RGB32);
        img.fill(QColor(240, 240, 240));
        QPainter painter(&img);
        painter.drawImage(0, 0, QImage(QStringLiteral(":/glazery/PNG/%1").arg(nId)));
        return img;
    }

    QWidget m_parent;
    CCheckBoxEx* m_pBox = nullptr;
};

struct ImageCase
{
    const char* pszName;
    int nState;
    bool bHover;
    bool bFocus;
    bool bEnabled;
    int nImage;
};

class CheckBoxImage : public CheckBox, public testing::WithParamInterface<ImageCase>
{
};

TEST_P(CheckBoxImage, ShowsTheImageOfItsState)
{
    const ImageCase& c = GetParam();
    m_pBox->SetState(c.nState);
    EXPECT_EQ(m_pBox->GetSate(), c.nState);
    if (c.bHover)
        Hover();
    // Disabling comes after hovering, so those cases show that the disabled picture wins: 1010,
    // not the hover picture 1011.
    m_pBox->setEnabled(c.bEnabled);
    // The focus is passed as an item state, so the box need not really hold it.
    const QImage img = Draw(c.bFocus ? ODS_FOCUS : 0);
    EXPECT_EQ(img.copy(0, 0, 14, 14), Expected(c.nImage));
    // The caption starts right of the box.
    bool bInk = false;
    // Starts at column 14, just past the picture, and stops at the first pixel darker than 120.
    // The background is 240, so only caption text can count.
    for (int y = 0; y < 16 && !bInk; ++y)
        for (int x = 14; x < 80 && !bInk; ++x)
            bInk = qGray(img.pixel(x, y)) < 120;
    EXPECT_TRUE(bInk);
}

// Hover and focus share one picture: 1011 when checked and 1019 when not.
INSTANTIATE_TEST_SUITE_P(
    CheckBox, CheckBoxImage,
    testing::Values(ImageCase{"CheckedNormal", 1, false, false, true, 1012},
                    ImageCase{"CheckedHover", 1, true, false, true, 1011},
                    ImageCase{"CheckedFocus", 1, false, true, true, 1011},
                    ImageCase{"CheckedDisabledWhileHovered", 1, true, false, false, 1010},
                    ImageCase{"UncheckedNormal", 0, false, false, true, 1020},
                    ImageCase{"UncheckedHover", 0, true, false, true, 1019},
                    ImageCase{"UncheckedFocus", 0, false, true, true, 1019},
                    ImageCase{"UncheckedDisabledWhileHovered", 0, true, false, false, 1018}),
    [](const testing::TestParamInfo<ImageCase>& info) { return info.param.pszName; });

TEST_F(CheckBox, PaintShowsTheStateSet)
{
    m_pBox->SetState(1);
    // Goes through the widget's own painting rather than a hand-filled DRAWITEMSTRUCT.
    const QImage img = pixels::Grab(m_pBox);
    EXPECT_EQ(img.copy(0, 0, 14, 14), Expected(1012));
}

// The rows of a capital written beside the box: its height in pixels.
int CapitalHeight(const QImage& img)
{
    int nTop = -1;
    int nBottom = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 16; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 160)
            {
                nTop = nTop < 0 ? y : nTop;
                nBottom = y;
            }
    return nTop < 0 ? 0 : nBottom - nTop + 1;
}

TEST_F(CheckBox, TextReadsAtTheDesktopFontsSizeAtLeast)
{
    // Designed at 11 pixels, which reads too small: the capital of a 12-pixel font.
    m_pBox->setText(QStringLiteral("HHH"));
    const int nDefault = CapitalHeight(Draw(0));
    QFont twelve(QStringLiteral("Liberation Sans"));
    twelve.setPixelSize(12);
    EXPECT_GE(nDefault, QFontMetrics(twelve).capHeight() - 0.5);
    // A desktop font twice the toolkit's doubles it.
    const QFont saved = QApplication::font();
    QFont large = saved;
    large.setPointSizeF(18);
    QApplication::setFont(large);
    CCheckBoxEx box(&m_parent);
    box.setGeometry(10, 30, 150, 40);
    box.setText(QStringLiteral("HHH"));
    box.LoadImageW();
    QImage img(box.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    {
        QPainter painter(&img);
        DRAWITEMSTRUCT dis;
        dis.CtlType = ODT_BUTTON;
        dis.itemState = 0;
        dis.hDC = &painter;
        dis.rcItem = CRect::FromQRect(box.rect());
        box.DrawItem(&dis);
    }
    QApplication::setFont(saved);
    EXPECT_GE(CapitalHeight(img.convertToFormat(QImage::Format_RGB32)), 2 * nDefault - 2);
}

TEST_F(CheckBox, ButtonReleaseAndEnterToggleSpaceDoesNot)
{
    QTest::mouseClick(m_pBox, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(m_pBox->GetSate(), 1);
    QTest::keyClick(m_pBox, Qt::Key_Return);
    EXPECT_EQ(m_pBox->GetSate(), 0);
    QTest::keyClick(m_pBox, Qt::Key_Enter);
    EXPECT_EQ(m_pBox->GetSate(), 1);
    QTest::keyClick(m_pBox, Qt::Key_Space);
    EXPECT_EQ(m_pBox->GetSate(), 1);
}

TEST_F(CheckBox, LeavingGivesTheFocusToTheParent)
{
    m_pBox->setFocus();
    // Asks the parent rather than the application, so the answer does not depend on the window
    // being active.
    ASSERT_EQ(m_parent.focusWidget(), m_pBox);
    Hover();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(m_pBox, &leave);
    EXPECT_EQ(m_parent.focusWidget(), &m_parent);
    m_pBox->SetState(0);
    // Draw(0) passes no focus flag, so the picture 1019 could only come from a hover that was
    // still remembered.
    EXPECT_EQ(Draw(0).copy(0, 0, 14, 14), Expected(1020)); // no longer hovered
}

} // namespace
