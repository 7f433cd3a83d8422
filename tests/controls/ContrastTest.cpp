// Contrast of the skin's texts and focus marks, computed the WCAG 2.1 way from drawn pixels:
// text at least 4.5:1 against what stands behind it, focus marks and the selection's outline at
// least 3:1 against what they stand on.

#include "controls/CPngButton.h"

#include <QPainter>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{

QString Skin(const char* pszName)
{
    return QStringLiteral(LUMARCH_SKIN_DIR "/") + QLatin1String(pszName);
}

double Luminance(const QColor& clr)
{
    const auto channel = [](int n)
    {
        const double d = n / 255.0;
        return d <= 0.03928 ? d / 12.92 : std::pow((d + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(clr.red()) + 0.7152 * channel(clr.green()) +
           0.0722 * channel(clr.blue());
}

double Contrast(const QColor& a, const QColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// An image over white, as the window's background shows through its transparent parts.
QImage OnWhite(const QImage& img)
{
    QImage out(img.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter(&out).drawImage(0, 0, img);
    return out;
}

// The worst contrast of a text colour against the face behind it in rcBand.
double WorstAgainst(const QColor& clrText, const QImage& face, const QRect& rcBand)
{
    double dWorst = 1e9;
    for (int y = rcBand.top(); y <= rcBand.bottom(); ++y)
        for (int x = rcBand.left(); x <= rcBand.right(); ++x)
            dWorst = std::min(dWorst, Contrast(clrText, face.pixelColor(x, y)));
    return dWorst;
}

TEST(ContrastTest, BurnsCaptionStandsOutOfItsFaceInEveryEnabledState)
{
    QWidget parent;
    parent.resize(200, 60);
    auto* pBurn = new CPngButton(&parent);
    pBurn->SetImages(Skin("btn_burn_n.png"), Skin("btn_burn_m.png"), Skin("btn_burn_p.png"),
                     Skin("btn_burn_d.png"), Skin("btn_burn_f.png"));
    pBurn->SetTextFont(QStringLiteral("Segoe UI"), 11);
    pBurn->m_rcTextMargin = CRect(26, 0, 0, 0);
    pBurn->setGeometry(10, 10, 113, 33);
    parent.show();
    // The caption's pixels are those the text changes; the face is the grab without it.
    pBurn->setText(QString());
    const QImage face = pBurn->grab().toImage();
    pBurn->setText(QStringLiteral("Burn"));
    const QImage text = pBurn->grab().toImage();
    ASSERT_EQ(face.size(), text.size());
    QRect rcInk;
    QColor clrInk(Qt::black);
    for (int y = 0; y < text.height(); ++y)
        for (int x = 0; x < text.width(); ++x)
            if (text.pixel(x, y) != face.pixel(x, y))
            {
                rcInk |= QRect(x, y, 1, 1);
                if (qGray(text.pixel(x, y)) > qGray(clrInk.rgb()))
                    clrInk = text.pixelColor(x, y);
            }
    ASSERT_FALSE(rcInk.isEmpty()) << "no caption drawn";
    EXPECT_GE(WorstAgainst(clrInk, face, rcInk), 4.5);
    // Hover and keyboard focus keep it readable too.
    for (const char* pszState : {"btn_burn_m.png", "btn_burn_f.png", "btn_burn_p.png"})
    {
        const QImage state = OnWhite(QImage(Skin(pszState)));
        const QRect rcBand = rcInk.intersected(state.rect());
        EXPECT_GE(WorstAgainst(clrInk, state, rcBand), 4.5) << pszState;
    }
}

TEST(ContrastTest, WhiteTextOnTheSelectedRowAndTheListHeader)
{
    // The report view writes white names on the selected row and white titles on the header.
    for (const char* pszName : {"list_item_bg_sel.png", "list_head_bg.png"})
    {
        const QImage img = OnWhite(QImage(Skin(pszName)));
        ASSERT_FALSE(img.isNull()) << pszName;
        // The header's outer lines are separators, not behind any text.
        const QRect rcBehind = QString::fromLatin1(pszName).contains(QLatin1String("head"))
                                   ? img.rect().adjusted(0, 1, 0, -1)
                                   : img.rect();
        EXPECT_GE(WorstAgainst(Qt::white, img, rcBehind), 4.5) << pszName;
    }
}

// The strongest contrast of a focus image against the normal image over the top rows, where
// the ring runs; one solid ring line is enough to be seen.
double RingContrast(const char* pszNormal, const char* pszFocus)
{
    const QImage normal = OnWhite(QImage(Skin(pszNormal)));
    const QImage focus = OnWhite(QImage(Skin(pszFocus)));
    if (normal.isNull() || normal.size() != focus.size())
        return 0;
    double dBest = 1;
    const int x = normal.width() / 2;
    for (int y = 0; y < 3; ++y)
        dBest = std::max(dBest, Contrast(focus.pixelColor(x, y), normal.pixelColor(x, y)));
    return dBest;
}

TEST(ContrastTest, FocusRingsAndTheSelectedTilesOutlineAreSeen)
{
    const std::pair<const char*, const char*> rings[] = {
        {"Btn_normal.png", "Btn_focus.png"},
        {"btn_tool_menu_n.png", "btn_tool_menu_f.png"},
        {"btn_tool_view_thumb_off_n.png", "btn_tool_view_thumb_off_f.png"},
        {"btn_tool_view_thumb_on_n.png", "btn_tool_view_thumb_on_f.png"},
        {"btn_burn_n.png", "btn_burn_f.png"},
    };
    for (const auto& [pszNormal, pszFocus] : rings)
        EXPECT_GE(RingContrast(pszNormal, pszFocus), 3.0) << pszFocus;
    // A view switch that is on is not taken for one that has the focus: the on face's edge is
    // grey, the focus ring green.
    const QImage on = OnWhite(QImage(Skin("btn_tool_view_thumb_on_n.png")));
    const QImage focus = OnWhite(QImage(Skin("btn_tool_view_thumb_off_f.png")));
    ASSERT_EQ(on.size(), focus.size());
    const QColor clrOnEdge = on.pixelColor(on.width() / 2, 0);
    const QColor clrFocusEdge = focus.pixelColor(focus.width() / 2, 0);
    EXPECT_LT(clrOnEdge.hsvSaturation(), 40);
    EXPECT_GT(clrFocusEdge.hsvSaturation(), 120);
    // The selected tile's outline against the list's white: its darkest ring pixel.
    const QImage sel = OnWhite(QImage(Skin("list_thumb_sel.png")));
    ASSERT_FALSE(sel.isNull());
    double dOutline = 1;
    for (int y = 0; y < sel.height(); ++y)
        for (int x = 0; x < sel.width(); ++x)
            if (sel.pixelColor(x, y).hsvSaturation() > 120)
                dOutline = std::max(dOutline, Contrast(sel.pixelColor(x, y), Qt::white));
    EXPECT_GE(dOutline, 3.0);
}

} // namespace
