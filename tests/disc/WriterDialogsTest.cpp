// The dialogs of writers and adding, driven offscreen through their own controls: the conflict
// dialog's answers and Apply to all, the insert-disc dialog's modes and its poll on an emulated
// writer, also while the drive is slow to answer, and the capacity bar's fill as painted.

#include "CCheckBoxEx.h"
#include "CDiscCapBar.h"
#include "CFileConflictDlg.h"
#include "CInsertDisc.h"
#include "brenix/CDriveSession.h"
#include "controls/CPngButtonWord.h"
#include "controls/ProgramFolder.h"
#include "controls/ProgramValues.h"
#include "engine/EngineTestSupport.h"
#include "support/EnglishResources.h"
#include "framework/CResourceModule.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"
#include "support/EventWait.h"
#include "support/WidgetPixels.h"

#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace enginetest;

namespace
{

// Fixture for tests that work modal dialogs through their real controls. It gives them the English
// string table, one emulated writer named dvd, and two entries both called a.jpg, which form the
// pair a name conflict needs. A modal dialog blocks its caller, so each test queues its clicks on
// a timer first and the dialog's own event loop then runs them. A queued action has to close the
// dialog, or the test would hang unless the dialog ends by itself.
class WriterDialogsTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        // The wrapper ends SetUp at once when the resources fail to load, and the test body is
        // then not run. The strings come before everything else because the dialogs take their
        // texts from them.
        ASSERT_NO_FATAL_FAILURE(LoadEnglishResources(m_module));
        StartEngine({Writer{QStringLiteral("dvd")}});
        m_pRoot = MakeRoot();
        WriteFile(SourcePath(QStringLiteral("new/a.jpg")), Noise(3000, 1));
        WriteFile(SourcePath(QStringLiteral("old/a.jpg")), Noise(5000, 2));
        m_pNew = AddLocal(m_pRoot.get(), SourcePath(QStringLiteral("new/a.jpg")));
        m_pOld = AddLocal(m_pRoot.get(), SourcePath(QStringLiteral("old/a.jpg")));
    }
    void TearDown() override
    {
        // The engine goes down while the string table is still in place; the strings are unloaded
        // last, in the reverse order of SetUp.
        EngineFixture::TearDown();
        UnloadEnglishResources();
    }

    // Runs the dialog and lets pAct work its controls once it shows.
    static CONFLICT_ANSWER AskWith(CFileConflictDlg& dlg,
                                   const std::function<void(CFileConflictDlg&)>& act)
    {
        // A zero timer fires on the first turn of the event loop, which is the one Ask() starts.
        // Both captures are references, which holds because this function does not return before
        // Ask() does. If act leaves the dialog open, Ask() does not return.
        QTimer::singleShot(0, &dlg, [&] { act(dlg); });
        return dlg.Ask();
    }

    // Keeps the English table for the whole test, so a test that swaps in a changed table can put
    // this one back.
    CResourceModule m_module;
    std::unique_ptr<CFileNode> m_pRoot;
    // Both entries are added to the tree under m_pRoot; the fixture itself does not delete them.
    CFileNode* m_pNew = nullptr;
    CFileNode* m_pOld = nullptr;
};

TEST_F(WriterDialogsTest, ConflictButtonsGiveTheirModesAnswers)
{
    struct Case
    {
        int nMode;
        UINT nButton;
        int nAnswer;
    };
    // The same button gives a different answer in each mode: IDC_CONFLICT_SKIP means
    // CONFLICT_SKIP_BURNED in burned mode but CONFLICT_SKIP in name mode, and IDCANCEL splits the
    // same way. A caller can therefore tell the mode from the answer.
    const Case cases[] = {
        {CONFLICT_MODE_BURNED, IDC_CONFLICT_IMPORT, CONFLICT_IMPORT},
        {CONFLICT_MODE_BURNED, IDC_CONFLICT_SKIP, CONFLICT_SKIP_BURNED},
        {CONFLICT_MODE_BURNED, IDCANCEL, CONFLICT_CANCEL_BURNED},
        {CONFLICT_MODE_NAME, IDC_CONFLICT_REPLACE, CONFLICT_REPLACE},
        {CONFLICT_MODE_NAME, IDC_CONFLICT_DUPLICATE, CONFLICT_DUPLICATE},
        {CONFLICT_MODE_NAME, IDC_CONFLICT_SKIP, CONFLICT_SKIP},
        {CONFLICT_MODE_NAME, IDCANCEL, CONFLICT_CANCEL},
    };
    for (const Case& c : cases)
    {
        // Only a name conflict has an old entry to show; burned mode gets null. A fresh dialog is
        // built for each row, so no state carries over from the last answer.
        CFileConflictDlg dlg(nullptr, m_pNew, c.nMode == CONFLICT_MODE_NAME ? m_pOld : nullptr,
                             c.nMode, true, QStringLiteral("dvd"));
        bool bShown = false;
        const CONFLICT_ANSWER answer = AskWith(dlg,
                                               [&](CFileConflictDlg& d)
                                               {
                                                   CPngButtonWord* pButton = d.GetButton(c.nButton);
                                                   // Visibility has to be read before the click,
                                                   // because the click closes the dialog and hides the
                                                   // button with it.
                                                   bShown = pButton->isVisible();
                                                   QTest::mouseClick(pButton, Qt::LeftButton);
                                               });
        EXPECT_TRUE(bShown) << c.nButton;
        EXPECT_EQ(answer.nAnswer, c.nAnswer) << c.nButton;
        // The Apply to all box was offered but not ticked, so the answer covers this one file
        // only.
        EXPECT_FALSE(answer.bForAll);
    }
}

TEST_F(WriterDialogsTest, ConflictModesShowTheirButtonsAndEscapeCancels)
{
    // The false argument goes with the hidden Apply to all box checked below; the other conflict
    // tests pass true and the box can be clicked there.
    CFileConflictDlg burned(nullptr, m_pNew, nullptr, CONFLICT_MODE_BURNED, false,
                            QStringLiteral("dvd"));
    const CONFLICT_ANSWER answer =
        AskWith(burned,
                [](CFileConflictDlg& d)
                {
                    EXPECT_FALSE(d.GetButton(IDC_CONFLICT_REPLACE)->isVisible());
                    EXPECT_FALSE(d.GetButton(IDC_CONFLICT_DUPLICATE)->isVisible());
                    EXPECT_FALSE(d.GetApplyToAll()->isVisible());
                    EXPECT_FALSE(d.GetText(IDC_CONFLICT_OLD_NAME)->isVisible());
                    EXPECT_EQ(d.GetText(IDC_CONFLICT_NEW_NAME)->text(), QStringLiteral("a.jpg"));
                    // Escape takes the same way out as the Cancel button, so burned mode gives its
                    // own cancel code and not CONFLICT_CANCEL.
                    QTest::keyClick(&d, Qt::Key_Escape);
                });
    EXPECT_EQ(answer.nAnswer, CONFLICT_CANCEL_BURNED);

    // An entry already on the disc is never replaced.
    m_pOld->SetOnDisc(true, false);
    // Same mode as the rows of the table test that found Replace visible; the only difference is
    // the on-disc mark on the old entry, so the mark alone takes the button away.
    CFileConflictDlg name(nullptr, m_pNew, m_pOld, CONFLICT_MODE_NAME, true, QStringLiteral("dvd"));
    AskWith(name,
            [](CFileConflictDlg& d)
            {
                EXPECT_FALSE(d.GetButton(IDC_CONFLICT_IMPORT)->isVisible());
                EXPECT_FALSE(d.GetButton(IDC_CONFLICT_REPLACE)->isVisible());
                EXPECT_TRUE(d.GetButton(IDC_CONFLICT_DUPLICATE)->isVisible());
                // The old file has 5000 bytes. 5000 / 1024 is 4.88, so the size is cut down to
                // whole kilobytes and not rounded to 5.
                EXPECT_EQ(d.GetText(IDC_CONFLICT_OLD_SIZE)->text(), QStringLiteral("4 KB"));
                // This click only ends the dialog; its answer is not looked at here.
                QTest::mouseClick(d.GetButton(IDC_CONFLICT_SKIP), Qt::LeftButton);
            });
}

TEST_F(WriterDialogsTest, ApplyToAllIsTheTickedCheckBox)
{
    CFileConflictDlg dlg(nullptr, m_pNew, m_pOld, CONFLICT_MODE_NAME, true, QStringLiteral("dvd"));
    const CONFLICT_ANSWER answer =
        AskWith(dlg,
                [](CFileConflictDlg& d)
                {
                    // The box has to be ticked before the answer button is clicked, since that
                    // second click ends the dialog and fixes the answer.
                    QTest::mouseClick(d.GetApplyToAll(), Qt::LeftButton);
                    QTest::mouseClick(d.GetButton(IDC_CONFLICT_DUPLICATE), Qt::LeftButton);
                });
    EXPECT_EQ(answer.nAnswer, CONFLICT_DUPLICATE);
    EXPECT_TRUE(answer.bForAll);
}

TEST_F(WriterDialogsTest, InsertDiscModesAndThePollEndingWhenADiscArrives)
{
    const auto dev = Device(QStringLiteral("dvd"));
    {
        CInsertDisc dlg(dev, CInsertDisc::MODE_NO_SPACE);
        QTimer::singleShot(0, &dlg,
                           [&]
                           {
                               EXPECT_FALSE(dlg.GetButton(1115)->isVisible());
                               EXPECT_EQ(dlg.GetButton(IDOK)->text(), os::LoadResString(IDS_OK));
                               EXPECT_EQ(dlg.GetMessageLabel()->text(),
                                         os::LoadResString(IDS_NOT_ENOUGH_SPACE));
                               QTest::mouseClick(dlg.GetButton(IDOK), Qt::LeftButton);
                           });
        EXPECT_EQ(dlg.DoModal(), IDOK);
    }
    {
        // A message longer than the template's place keeps its lines clear of the button: the
        // dialog grows downwards and the button moves with its bottom edge.
        os::CStringTable::Table table = m_module.GetStringTable();
        const QString strLong = table.at(IDS_NOT_ENOUGH_SPACE).repeated(3);
        table[IDS_NOT_ENOUGH_SPACE] = strLong;
        os::CStringTable::Set(table);
        CInsertDisc dlg(dev, CInsertDisc::MODE_NO_SPACE);
        QTimer::singleShot(0, &dlg,
                           [&]
                           {
                               const QLabel* pMessage = dlg.GetMessageLabel();
                               const QWidget* pOK = dlg.GetButton(IDOK);
                               EXPECT_EQ(pMessage->text(), strLong);
                               const int nTextHeight =
                                   pMessage->fontMetrics()
                                       .boundingRect(QRect(0, 0, pMessage->width(), 10000),
                                                     Qt::TextWordWrap, strLong)
                                       .height();
                               EXPECT_GE(pMessage->height(), nTextHeight);
                               EXPECT_LT(pMessage->y() + nTextHeight, pOK->y());
                               EXPECT_LE(pOK->geometry().bottom(), dlg.height());
                               QTest::keyClick(&dlg, Qt::Key_Escape);
                           });
        dlg.DoModal();
        os::CStringTable::Set(m_module.GetStringTable());
    }
    {
        // Mode 0x1007 closes the tray at start: the poll finds the disc and ends the dialog.
        ASSERT_EQ(OpenTray(dev, true), BX_OK);
        CInsertDisc dlg(dev, CInsertDisc::MODE_BLANK);
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_TRUE(IsDiscPresent(dev));
    }
    {
        // Mode 0x1015 waits while the drive is empty and ends once a disc is put in.
        ASSERT_EQ(OpenTray(dev, true), BX_OK);
        CInsertDisc dlg(dev, CInsertDisc::MODE_NO_DISC);
        bool bWaited = false;
        QTimer::singleShot(700, &dlg,
                           [&]
                           {
                               bWaited = dlg.isVisible();
                               OpenTray(dev, false);
                           });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &dlg, [&] { dlg.done(-7); });
        guard.start(kEventWaitMs);
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_TRUE(bWaited);
    }
    {
        // "Insert Disc" opens the tray and keeps the dialog; Escape ends it with IDCANCEL.
        CInsertDisc dlg(dev, CInsertDisc::MODE_NO_DISC);
        QTimer::singleShot(0, &dlg,
                           [&]
                           {
                               QTest::mouseClick(dlg.GetButton(1115), Qt::LeftButton);
                               EXPECT_EVENTUALLY(!IsDiscPresent(dev));
                               EXPECT_TRUE(dlg.isVisible());
                               QTest::keyClick(&dlg, Qt::Key_Escape);
                           });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
}

// Another use of the drive holds it, so the poll's question waits for it: meanwhile the dialog's
// thread goes on handling its events, and it is one of them that lets the drive go.
TEST_F(WriterDialogsTest, InsertDiscStaysResponsiveWhileTheDriveIsSlowToAnswer)
{
    const auto dev = Device(QStringLiteral("dvd"));
    std::mutex mutex;
    std::condition_variable cv;
    bool bHeld = false;
    bool bRelease = false;
    bool bHeldToTheEnd = false;
    std::thread holder(
        [&]
        {
            const CDriveSession session(dev, CDriveSession::Mode::Read);
            std::unique_lock lock(mutex);
            bHeld = session.Result() == BX_OK;
            cv.notify_all();
            bHeldToTheEnd = !cv.wait_for(lock, std::chrono::milliseconds(kEventWaitMs),
                                         [&] { return bRelease; });
        });
    {
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return bHeld || bHeldToTheEnd; });
    }
    ASSERT_TRUE(bHeld);

    CInsertDisc dlg(dev, CInsertDisc::MODE_NO_DISC);
    // Three poll periods of ticks: the first question is out and waiting by then.
    constexpr int kTicksBeforeRelease = 30;
    int nTicks = 0;
    int nTicksAtClose = -1;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, &dlg,
                     [&]
                     {
                         if (++nTicks != kTicksBeforeRelease)
                             return;
                         const std::lock_guard lock(mutex);
                         bRelease = true;
                         cv.notify_all();
                     });
    QObject::connect(&dlg, &QDialog::finished, [&] { nTicksAtClose = nTicks; });
    ticker.start(50);
    // The disc is in the drive: the dialog ends once the drive can say so.
    EXPECT_EQ(dlg.DoModal(), IDOK);
    holder.join();
    EXPECT_FALSE(bHeldToTheEnd) << "the window stood still while the drive was asked";
    EXPECT_GE(nTicksAtClose, kTicksBeforeRelease);
}

// The fill is measured by comparing pixels with a picture of the empty bar, so the test does not
// depend on the colours the bar is painted in.
TEST_F(WriterDialogsTest, CapacityBarFillsByTheOccupiedShareAndSetsTheText)
{
    QWidget owner;
    owner.resize(400, 40);
    auto* pBar = new CDiscCapBar(&owner);
    pBar->setGeometry(0, 0, 300, 16);
    auto* pText = new QLabel(&owner);
    pText->setGeometry(310, 0, 90, 16);
    pBar->SetTextControl(pText);
    owner.show();

    // This reference has to be taken before the first SetFigures; afterwards it would already
    // contain the fill.
    const QImage empty = pixels::Grab(pBar);
    // Counts the columns along the middle row that differ from the empty bar. The tolerance of 8
    // keeps slight colour differences from counting as fill.
    auto filledColumns = [&](const QImage& image)
    {
        int nColumns = 0;
        for (int x = 0; x < image.width(); ++x)
            nColumns += pixels::Near(image.pixelColor(x, image.height() / 2),
                                     empty.pixelColor(x, image.height() / 2), 8)
                            ? 0
                            : 1;
        return nColumns;
    };
    CAPACITY_MB mb;
    mb.nTotal = 1000;
    // Used and new data both count as occupied: 250 + 250 of 1000 MB is one half, or 150 of the
    // bar's 300 columns. The text shows what is left, 500 MB, with a space where a minus sign
    // would stand.
    mb.nUsed = 250;
    mb.nNew = 250;
    pBar->SetFigures(mb);
    const int nHalf = filledColumns(pixels::Grab(pBar));
    EXPECT_EQ(pText->text(), QStringLiteral(" 500 MB"));
    // Now 250 + 2000 = 2250 MB are wanted, 1250 more than the disc holds. The text turns negative
    // and changes unit: 1250 / 1024 is 1.22 GB. The fill stops at the full width.
    mb.nNew = 2000;
    pBar->SetFigures(mb);
    const int nOver = filledColumns(pixels::Grab(pBar));
    EXPECT_EQ(pText->text(), QStringLiteral("-1.22 GB"));
    // Half the figures fill about half the bar; over the capacity the whole bar.
    EXPECT_GT(nHalf, 300 / 2 - 40);
    // The margin of 40 columns allows 111 to 189 around the ideal 150, which leaves room for the
    // bar's edges.
    EXPECT_LT(nHalf, 300 / 2 + 40);
    EXPECT_GT(nOver, 300 - 20);
}

} // namespace
