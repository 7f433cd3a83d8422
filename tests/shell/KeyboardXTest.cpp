// The main window from the keyboard under a real window manager, with key events the X server
// delivers to the window that has its focus: a path typed into the clicked path bar and Enter,
// Enter on a selected folder tile, and the conflict question answered for all without the mouse.
// Keys sent straight to a widget offscreen cannot show what the manager's focus handling does to
// them.

#include "CLumarchDlg.h"
#include "EventWait.h"
#include "MainWindowProgram.h"
#include "XDesktop.h"
#include "controls/CListCtrlEx1.h"
#include "controls/CPathNavBar.h"
#include "controls/CPngButtonWord.h"
#include "controls/ListEntry.h"
#include "disc/CFileConflictDlg.h"
#include "res/ResourceIds.h"

#include "CCheckBoxEx.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace
{

// The photos of the conflict journey, each its own picture.
const char* const kPhotos[] = {"a.jpg", "b.jpg", "c.jpg", "d.jpg"};

class KeyboardXTest : public MainWindowProgram
{
protected:
    void SetUp() override
    {
        if (const QString strReason = xdesktop::SkipReason(); !strReason.isEmpty())
            GTEST_SKIP() << strReason.toStdString();
        QImage photo(64, 48, QImage::Format_RGB32);
        // Folders are listed when they hold media.
        for (const char* pszFolder : {"A", "B", "C"})
        {
            ASSERT_TRUE(QDir(m_home.path()).mkpath(QStringLiteral("Pictures/") + pszFolder));
            photo.fill(QColor::fromHsv(pszFolder[0] * 11 % 360, 180, 200));
            ASSERT_TRUE(photo.save(Pictures("/") + pszFolder + QStringLiteral("/p.jpg"), "JPEG"));
        }
        for (const char* pszName : kPhotos)
        {
            photo.fill(QColor::fromHsv(pszName[0] * 37 % 360, 200, 160));
            ASSERT_TRUE(photo.save(Pictures("/") + pszName, "JPEG"));
        }
        MainWindowProgram::SetUp();
        m_pDlg = std::make_unique<CLumarchDlg>(&m_images);
        m_pDlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pDlg.get()));
        ASSERT_EVENTUALLY(Idle() && Source()->GetItemCount() == 3 + std::size(kPhotos));
        QTest::qWait(200); // the manager has placed the window
    }
    void TearDown() override
    {
        m_pDlg.reset();
        MainWindowProgram::TearDown();
    }

    QString Pictures(const char* pszBelow = "") const
    {
        return Home("/Pictures") + QLatin1String(pszBelow);
    }
    bool Idle() const
    {
        return !m_pDlg->IsCheckingPlace() && !m_pDlg->IsSourceFilling() && !m_pDlg->IsDestFilling();
    }
    CListCtrlEx1* Source() const { return m_pDlg->GetSourceList(); }
    CListCtrlEx1* Dest() const { return m_pDlg->GetDestList(); }
    int IndexOf(const CListCtrlEx1* pList, const QString& strName) const
    {
        for (int i = 0; i < pList->GetItemCount(); ++i)
            if (pList->GetEntry(i)->m_strName == strName)
                return i;
        return -1;
    }
    // Clicks a point of a widget of the window where the X server shows it.
    bool ClickAt(const QWidget* pWidget, const QPoint& pt)
    {
        const std::optional<QRect> rcWindow = xdesktop::ServerGeometry(m_pDlg.get());
        return rcWindow && xdesktop::Click(rcWindow->topLeft() + pWidget->mapTo(m_pDlg.get(), pt));
    }
    // The source pane shows that folder, filled.
    void ExpectSourceAt(const QString& strPath)
    {
        QCoreApplication::processEvents();
        EXPECT_EVENTUALLY(m_pDlg->GetSourcePath() == strPath && Idle());
        EXPECT_EQ(m_pDlg->GetSourcePath().toStdString(), strPath.toStdString());
        EXPECT_EQ(m_pDlg->GetPathBar()->GetPath().toStdString(), strPath.toStdString());
    }

    std::unique_ptr<CLumarchDlg> m_pDlg;
};

TEST_F(KeyboardXTest, APathTypedIntoTheClickedPathBarOpensOnReturn)
{
    CPathNavBar* pBar = m_pDlg->GetPathBar();
    for (const char* pszFolder : {"/A", "/B", ""})
    {
        SCOPED_TRACE(pszFolder);
        // A click into the bar's free space, past the last folder's button.
        const QPoint ptFree(pBar->width() - 30, pBar->height() / 2);
        ASSERT_EQ(pBar->HitTestComponent(ptFree), -2);
        ASSERT_TRUE(ClickAt(pBar, ptFree));
        QComboBox* pCombo = m_pDlg->GetPathCombo();
        ASSERT_EVENTUALLY(pCombo->isVisible() && QApplication::activeWindow() == m_pDlg.get() &&
                          (QApplication::focusWidget() == pCombo ||
                           QApplication::focusWidget() == pCombo->lineEdit()));
        ASSERT_TRUE(xdesktop::Type(Pictures(pszFolder)));
        ASSERT_TRUE(xdesktop::Key(QStringLiteral("Return")));
        ExpectSourceAt(Pictures(pszFolder));
    }
}

TEST_F(KeyboardXTest, ReturnOnASelectedFolderTileOpensIt)
{
    // A click selects A, the right arrow moves the selection on to B, and Return opens it.
    const int nA = IndexOf(Source(), QStringLiteral("A"));
    const int nB = IndexOf(Source(), QStringLiteral("B"));
    ASSERT_GE(nA, 0);
    ASSERT_EQ(nB, nA + 1);
    ASSERT_TRUE(ClickAt(Source()->viewport(), Source()->GetTileRect(nA).center()));
    ASSERT_EVENTUALLY(Source()->GetSelection() == std::vector<int>{nA} && Source()->hasFocus() &&
                      QApplication::activeWindow() == m_pDlg.get());
    ASSERT_TRUE(xdesktop::Key(QStringLiteral("Right")));
    ASSERT_EVENTUALLY(Source()->GetSelection() == std::vector<int>{nB});
    ASSERT_TRUE(xdesktop::Key(QStringLiteral("Return")));
    ExpectSourceAt(Pictures("/B"));
}

// Answers the first conflict question with the keyboard alone: Tab until "Apply to all." has the
// focus, Space to tick it, Tab on to Skip and Space. Every further question is counted and skipped
// with the mouse, so that a box left unticked shows as more questions instead of a hang.
class KeyboardConflictAnswer
{
public:
    KeyboardConflictAnswer()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_timer.start(50);
    }
    int m_nAsked = 0;
    bool m_bReached = false; // Tab gave "Apply to all." the focus
    int m_nTicked = -1;      // its state after Space
    bool m_bAnswered = false;

private:
    void Tick()
    {
        auto* pDlg = qobject_cast<CFileConflictDlg*>(QApplication::activeModalWidget());
        // Each question once; the next one may be a new dialog at the same address.
        if (m_bBusy || !pDlg || !pDlg->isVisible() || pDlg->property(kszSeen).toBool())
            return;
        pDlg->setProperty(kszSeen, true);
        ++m_nAsked;
        if (m_nAsked > 1)
        {
            QTest::mouseClick(pDlg->GetButton(IDC_CONFLICT_SKIP), Qt::LeftButton);
            return;
        }
        m_bBusy = true;
        Answer(pDlg);
        m_bBusy = false;
        // A failed step leaves the question open: end it.
        if (pDlg->isVisible() && !m_bAnswered)
            QTest::mouseClick(pDlg->GetButton(IDC_CONFLICT_SKIP), Qt::LeftButton);
    }
    // Tabs until pTarget has the focus, at most a round through the dialog's controls.
    static bool TabTo(const QWidget* pTarget)
    {
        for (int i = 0; i < 10 && QApplication::focusWidget() != pTarget; ++i)
            if (!xdesktop::Key(QStringLiteral("Tab")))
                return false;
        return QApplication::focusWidget() == pTarget;
    }
    void Answer(CFileConflictDlg* pDlg)
    {
        // The manager gives the question the X focus, where the keys go.
        if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == pDlg; }, kEventWaitMs))
            return;
        CCheckBoxEx* pBox = pDlg->GetApplyToAll();
        m_bReached = TabTo(pBox);
        if (!m_bReached || !xdesktop::Key(QStringLiteral("space")))
            return;
        m_nTicked = pBox->GetSate();
        CPngButtonWord* pSkip = pDlg->GetButton(IDC_CONFLICT_SKIP);
        if (!TabTo(pSkip))
            return;
        m_bAnswered = xdesktop::Key(QStringLiteral("space"));
    }

    QTimer m_timer;
    bool m_bBusy = false;
    static constexpr const char* kszSeen = "lumarchTestSeen";
};

TEST_F(KeyboardXTest, ApplyToAllIsTickedFromTheKeyboardAndHoldsForEveryConflict)
{
    // The photos added with the arrow, then again into the same folder of the compilation.
    for (const char* pszName : kPhotos)
    {
        const int nItem = IndexOf(Source(), QLatin1String(pszName));
        ASSERT_GE(nItem, 0) << pszName;
        QTest::mouseClick(Source()->viewport(), Qt::LeftButton, {},
                          Source()->GetCheckBoxRect(nItem).center());
        ASSERT_EQ(Source()->GetEntry(nItem)->m_nCheck, CHECK_FULL) << pszName;
    }
    QWidget* pArrow = m_pDlg->GetDlgItem(IDC_ADD_TO_ALBUM);
    ASSERT_EVENTUALLY(pArrow->isEnabled());
    ASSERT_TRUE(ClickAt(pArrow, pArrow->rect().center()));
    ASSERT_EVENTUALLY(Dest()->GetItemCount() == int(std::size(kPhotos)) && Idle());

    KeyboardConflictAnswer answer;
    for (const char* pszName : kPhotos)
        ASSERT_EQ(Source()->GetEntry(IndexOf(Source(), QLatin1String(pszName)))->m_nCheck,
                  CHECK_FULL)
            << pszName;
    ASSERT_TRUE(ClickAt(pArrow, pArrow->rect().center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.m_nAsked > 0 && Idle(); }, 30000));
    QTest::qWait(300); // a further question would show by now
    EXPECT_TRUE(answer.m_bReached);
    EXPECT_EQ(answer.m_nTicked, 1);
    EXPECT_TRUE(answer.m_bAnswered);
    // One question, skipped for all: the compilation holds each photo once.
    EXPECT_EQ(answer.m_nAsked, 1);
    EXPECT_EVENTUALLY_EQ(Dest()->GetItemCount(), int(std::size(kPhotos)));
}

} // namespace
