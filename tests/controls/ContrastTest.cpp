// Contrast of the skin's texts and focus marks, computed the WCAG 2.1 way from the pixels the
// real widgets draw: text at least 4.5:1 against what stands behind it, focus rings and the
// selection's outline at least 3:1 against what they stand on.

#include "controls/CListCtrlEx1.h"
#include "controls/CPngButton.h"
#include "controls/CPngButtonSwitch.h"
#include "controls/ListEntry.h"
#include "controls/ProgramFolder.h"
#include "controls/SkinCatalog.h"
#include "framework/CMessageTarget.h"
#include "media/MediaCache.h"
#include "WidgetPixels.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{

QString Skin(const QString& strName)
{
    return QStringLiteral(LUMARCH_SKIN_DIR "/") + strName;
}

// A widget's pixels once they stopped changing (the list's tiles are made again a moment after
// the selection changes).
QImage SteadyGrab(QWidget* pWidget)
{
    QImage last;
    for (int i = 0; i < 40; ++i)
    {
        QTest::qWait(25);
        QImage grab = pixels::Grab(pWidget);
        if (grab == last)
            break;
        last = std::move(grab);
    }
    return last;
}

// A text's contrast from two grabs of the same widget, without the text and with it: the ink is
// what the text changed, its colour the ink pixel that stands out most, and the result the worst
// contrast of that colour against the face behind each word (a run of inked columns; the face
// between the words, a column's separator, is behind no text). 0 when no text is drawn.
double TextContrast(const QImage& face, const QImage& text)
{
    if (face.size() != text.size())
        return 0;
    std::vector<QRect> words;
    QColor clrInk;
    double dBest = 0;
    for (int x = 0; x < text.width(); ++x)
        for (int y = 0; y < text.height(); ++y)
            if (text.pixel(x, y) != face.pixel(x, y))
            {
                // Letters stand a pixel or two apart, words more.
                if (words.empty() || x > words.back().right() + 3)
                    words.emplace_back(x, y, 1, 1);
                else
                    words.back() |= QRect(x, y, 1, 1);
                const double d = pixels::Contrast(text.pixelColor(x, y), face.pixelColor(x, y));
                if (d > dBest)
                {
                    dBest = d;
                    clrInk = text.pixelColor(x, y);
                }
            }
    double dWorst = words.empty() ? 0 : 1e9;
    for (const QRect& rcWord : words)
        for (int y = rcWord.top(); y <= rcWord.bottom(); ++y)
            for (int x = rcWord.left(); x <= rcWord.right(); ++x)
                dWorst = std::min(dWorst, pixels::Contrast(clrInk, face.pixelColor(x, y)));
    return dWorst;
}

// A ring's contrast from two grabs, without the ring and with it: on each of the box's four sides
// of changed pixels, at its middle, the strongest of the three outermost pixels against what they
// cover (one solid line is enough to be seen), and the weakest side is the result.
double RingContrast(const QImage& before, const QImage& after)
{
    if (before.size() != after.size())
        return 0;
    QRect rcRing;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (after.pixel(x, y) != before.pixel(x, y))
                rcRing |= QRect(x, y, 1, 1);
    if (rcRing.width() < 6 || rcRing.height() < 6)
        return 0;
    const QPoint ptMid = rcRing.center();
    const auto at = [&](int x, int y)
    { return pixels::Contrast(after.pixelColor(x, y), before.pixelColor(x, y)); };
    double dTop = 1, dBottom = 1, dLeft = 1, dRight = 1;
    for (int i = 0; i < 3; ++i)
    {
        dTop = std::max(dTop, at(ptMid.x(), rcRing.top() + i));
        dBottom = std::max(dBottom, at(ptMid.x(), rcRing.bottom() - i));
        dLeft = std::max(dLeft, at(rcRing.left() + i, ptMid.y()));
        dRight = std::max(dRight, at(rcRing.right() - i, ptMid.y()));
    }
    return std::min({dTop, dBottom, dLeft, dRight});
}

class ParentWindow : public QWidget, public CMessageTarget
{
public:
    ParentWindow() { AttachMessages(this); }
    ~ParentWindow() override { DetachMessages(); }
    LRESULT WindowProc(UINT, WPARAM, LPARAM) override { return 0; }
};

// A window with something else to hold the keyboard focus, shown and active.
class ContrastTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { SetProgramFolder(QStringLiteral(LUMARCH_PROGRAM_DIR)); }
    void SetUp() override
    {
        m_pOther = new QLineEdit(&m_parent);
        m_pOther->setGeometry(0, 0, 100, 24);
        m_parent.resize(440, 560);
    }
    void Show()
    {
        m_parent.show();
        m_parent.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_parent));
        m_pOther->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_pOther->hasFocus(); }));
    }
    // A list of four photos whose pictures are not there, with a folder's report columns.
    CListCtrlEx1* MakeList(int nView)
    {
        auto* pList = new CListCtrlEx1(0, &m_parent);
        pList->setGeometry(0, 40, 420, 500);
        for (const char* pszName : {"Beach.jpg", "Harbour.jpg", "Snow.jpg", "Trees.jpg"})
        {
            const QString strKey = QStringLiteral("/nowhere/") + QLatin1String(pszName);
            const int nIndex =
                pList->InsertEntry(-1, strKey, GetOrCreateLight(strKey, MEDIA_PHOTO));
            pList->GetEntry(nIndex)->m_strName = QLatin1String(pszName);
        }
        pList->GetHeaderCtrl()->SetColumns(Titles(true), {0, 34, 56, 36, 174, 121});
        pList->SetView(nView);
        pList->EntriesChanged();
        return pList;
    }
    static QStringList Titles(bool bShown)
    {
        const QString strNone;
        return {strNone,
                strNone,
                bShown ? QStringLiteral("Type") : strNone,
                strNone,
                bShown ? QStringLiteral("Name") : strNone,
                bShown ? QStringLiteral("Date") : strNone};
    }

    ParentWindow m_parent;
    QLineEdit* m_pOther = nullptr;
};

TEST_F(ContrastTest, BurnsCaptionStandsOutOfItsFaceInEveryEnabledState)
{
    auto* pBurn = new CPngButton(&m_parent);
    const SkinStateSet set = SkinStateNames(QStringLiteral("btn_burn"));
    pBurn->SetImages(Skin(set.m_strNormal), Skin(set.m_strHover), Skin(set.m_strPressed),
                     Skin(set.m_strDisabled), Skin(set.m_strFocus));
    pBurn->SetTextFont(QStringLiteral("Segoe UI"), 11);
    pBurn->m_rcTextMargin = CRect(26, 0, 0, 0);
    pBurn->setGeometry(10, 40, 113, 33);
    Show();
    const auto caption = [&]
    {
        pBurn->setText(QString());
        const QImage face = SteadyGrab(pBurn);
        pBurn->setText(QStringLiteral("Burn"));
        return TextContrast(face, SteadyGrab(pBurn));
    };
    EXPECT_GE(caption(), 4.5) << "normal";
    // Hover, keyboard focus and the press keep it readable too.
    QTest::mouseMove(pBurn, pBurn->rect().center());
    EXPECT_GE(caption(), 4.5) << "hover";
    QTest::mouseMove(&m_parent, QPoint(300, 5));
    pBurn->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pBurn->hasFocus(); }));
    EXPECT_GE(caption(), 4.5) << "focus";
    QTest::mousePress(pBurn, Qt::LeftButton, {}, pBurn->rect().center());
    EXPECT_GE(caption(), 4.5) << "pressed";
    QTest::mouseRelease(pBurn, Qt::LeftButton, {}, pBurn->rect().center());
}

TEST_F(ContrastTest, TheSelectedRowsNamesAndTheHeadersTitlesAreReadable)
{
    CListCtrlEx1* pList = MakeList(CListCtrlEx1::VIEW_REPORT);
    Show();
    const QRect rcName = pList->GetReportCellRect(1, CListCtrlEx1::COL_NAME);
    QTest::mouseClick(pList->viewport(), Qt::LeftButton, {}, rcName.center());
    ASSERT_TRUE(pList->IsItemSelected(1));
    m_pOther->setFocus(); // the focus ring is another test's
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_pOther->hasFocus(); }));

    // The selected row's name, white on the row's dark face.
    const QImage withName = SteadyGrab(pList->viewport());
    pList->GetEntry(1)->m_strName.clear();
    pList->viewport()->update();
    const QImage withoutName = SteadyGrab(pList->viewport());
    EXPECT_GE(TextContrast(withoutName, withName), 4.5) << "selected row";

    // The header's titles on its face.
    QWidget* pHeader = pList->GetHeaderCtrl();
    const QImage withTitles = SteadyGrab(pHeader);
    pList->GetHeaderCtrl()->SetColumns(Titles(false), {0, 34, 56, 36, 174, 121});
    const QImage withoutTitles = SteadyGrab(pHeader);
    EXPECT_GE(TextContrast(withoutTitles, withTitles), 4.5) << "header";
}

TEST_F(ContrastTest, AFocusedButtonsRingIsSeenAndUnlikeASwitchThatIsOn)
{
    // The dialog buttons, the panes' tool menus and Burn: each is tabbed to from the edit.
    for (const char* pszStem : {"Btn", "btn_tool_menu", "btn_burn"})
    {
        auto* pButton = new CPngButton(&m_parent);
        const SkinStateSet set = SkinStateNames(QLatin1String(pszStem));
        pButton->SetImages(Skin(set.m_strNormal), Skin(set.m_strHover), Skin(set.m_strPressed),
                           Skin(set.m_strDisabled), Skin(set.m_strFocus));
        pButton->move(120, 40);
        pButton->show();
        Show();
        const QImage unfocused = SteadyGrab(pButton);
        QTest::keyClick(m_pOther, Qt::Key_Tab);
        ASSERT_TRUE(QTest::qWaitFor([&] { return pButton->hasFocus(); })) << pszStem;
        EXPECT_GE(RingContrast(unfocused, SteadyGrab(pButton)), 3.0) << pszStem;
        delete pButton;
    }

    // The view switch, off and on: the ring shows on both, and an unfocused switch that is on
    // has a grey edge where the focused one has the green ring.
    auto* pSwitch = new CPngButtonSwitch(FALSE, &m_parent);
    const SkinStateSet off = SkinStateNames(QStringLiteral("btn_tool_view_thumb_off"));
    const SkinStateSet on = SkinStateNames(QStringLiteral("btn_tool_view_thumb_on"));
    pSwitch->SetImages(Skin(off.m_strNormal), Skin(off.m_strHover), Skin(off.m_strPressed),
                       Skin(off.m_strFocus), Skin(on.m_strNormal), Skin(on.m_strHover),
                       Skin(on.m_strPressed), Skin(on.m_strFocus));
    pSwitch->move(120, 40);
    pSwitch->show();
    Show();
    QImage grabs[2][2]; // [on][focused]
    for (const BOOL bOn : {FALSE, TRUE})
    {
        pSwitch->m_bOn = bOn;
        pSwitch->update();
        m_pOther->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_pOther->hasFocus(); }));
        grabs[bOn][0] = SteadyGrab(pSwitch);
        QTest::keyClick(m_pOther, Qt::Key_Tab);
        ASSERT_TRUE(QTest::qWaitFor([&] { return pSwitch->hasFocus(); }));
        grabs[bOn][1] = SteadyGrab(pSwitch);
        EXPECT_GE(RingContrast(grabs[bOn][0], grabs[bOn][1]), 3.0) << "switch on " << bOn;
    }
    const int x = grabs[0][0].width() / 2;
    EXPECT_LT(grabs[1][0].pixelColor(x, 0).hsvSaturation(), 40) << "the on face's edge";
    EXPECT_GT(grabs[0][1].pixelColor(x, 0).hsvSaturation(), 120) << "the focus ring";
}

TEST_F(ContrastTest, TheSelectedTilesOutlineStandsOutOfTheList)
{
    CListCtrlEx1* pList = MakeList(CListCtrlEx1::VIEW_THUMBNAIL);
    Show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pList->HasTile(1) && !pList->IsPreparing(); }));
    const QImage unselected = SteadyGrab(pList->viewport());
    const QRect rcTile = pList->GetItemBounds(1);
    QTest::mouseClick(pList->viewport(), Qt::LeftButton, {}, rcTile.center());
    ASSERT_TRUE(pList->IsItemSelected(1));
    m_pOther->setFocus(); // the focus mark is another test's
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_pOther->hasFocus(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pList->IsPreparing(); }));
    const QImage selected = SteadyGrab(pList->viewport());
    // Only around the clicked tile.
    const QImage tileBefore = unselected.copy(rcTile.adjusted(-2, -2, 2, 2));
    const QImage tileAfter = selected.copy(rcTile.adjusted(-2, -2, 2, 2));
    EXPECT_GE(RingContrast(tileBefore, tileAfter), 3.0);
}

} // namespace
