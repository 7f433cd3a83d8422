// The list control driven with the mouse, the keyboard and drops, as the user works with it.
#include "controls/CEditEx.h"
#include "controls/CListCtrlEx1.h"
#include "controls/ListGeometry.h"
#include "controls/ListMessages.h"
#include "controls/ProgramFolder.h"
#include "media/MediaCache.h"
#include "support/JpegFixture.h"
#include "WidgetPixels.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QUrl>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The main window's stand-in: records what the list posts and sends.
class ParentWindow : public QWidget, public CMessageTarget
{
public:
    ParentWindow() { AttachMessages(this); }
    ~ParentWindow() override { DetachMessages(); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Logged as raw numbers: a pointer in wParam or lParam may be dead once this call returns,
        // so what a test needs from it is copied out here and the log's pointers must not be
        // followed later.
        m_messages.push_back({message, wParam, lParam});
        if (message == WM_DROP_FILES)
            m_dropped = *reinterpret_cast<const QStringList*>(wParam);
        if (message == WM_RENAME_DONE)
            m_strRenamed = *reinterpret_cast<const QString*>(wParam);
        if (message == WM_NOTIFY)
            m_nOpened = reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem;
        return 0;
    }
    int Count(UINT message) const
    {
        // A posted message is counted once the event loop has delivered it, so tests wrap this in
        // qWaitFor instead of reading it straight after a click.
        return static_cast<int>(std::count_if(m_messages.begin(), m_messages.end(),
                                              [message](const auto& m)
                                              { return m.message == message; }));
    }

    struct Message
    {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Message> m_messages;
    QStringList m_dropped;
    QString m_strRenamed;
    // -1 means nothing was opened, since 0 is a real item.
    int m_nOpened = -1;
};

class ListCtrlTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { SetProgramFolder(QStringLiteral(LUMARCH_PROGRAM_DIR)); }

    ListCtrlTest()
    {
        // The parent widget owns the list and deletes it, so the fixture has no delete of its own.
        m_pList = new CListCtrlEx1(0, &m_parent);
        m_pList->SetDlgCtrlID(1008);
        // At this width a row holds three tiles; the tests that move by rows or click below the
        // last one rely on it.
        m_pList->setGeometry(0, 0, 420, 600);
        m_parent.resize(420, 600);
    }

    // Photos (solid colours) in the temporary folder, one list item each.
    void AddPhotos(const QStringList& names, const QColor& clr = Qt::red)
    {
        for (const QString& strName : names)
        {
            // A failed ASSERT in this helper leaves the helper alone, not the test that called it.
            const QString strPath = m_dir.path() + "/" + strName;
            QImage image(400, 300, QImage::Format_RGB32);
            image.fill(clr);
            ASSERT_TRUE(image.save(strPath, "JPEG"));
            // -1 appends, so an item's index is its place in the names given.
            m_pList->InsertEntry(-1, strPath, GetOrCreate(strPath, MEDIA_PHOTO));
        }
        Show();
    }
    void Show()
    {
        m_parent.show();
        // Key events and the name editor need an active window, hence the wait below as well.
        m_parent.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_parent));
    }

    // The middle of a tile is clear of its check box and caption, so a click there selects without
    // ticking or renaming.
    QPoint TileCentre(int i) const { return m_pList->GetTileRect(i).center(); }
    void Click(const QPoint& pt, Qt::KeyboardModifiers mods = {})
    {
        // Sent to the viewport, because the list's rectangles are in its coordinates.
        QTest::mouseClick(m_pList->viewport(), Qt::LeftButton, mods, pt);
    }

    // Declared before the window so that it is destroyed after it: the photos stay on disk as long
    // as the list exists.
    QTemporaryDir m_dir;
    ParentWindow m_parent;
    CListCtrlEx1* m_pList;
};

// The clicks switch six tiles in all: 1 on, 3 on, 1 off, then 3 off and 4 on together, and at last
// 4 off. That is the number of redraw messages awaited at the end.
TEST_F(ListCtrlTest, PlainCtrlAndEmptySpaceClicksSetTheSelection)
{
    AddPhotos({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"});
    Click(TileCentre(1));
    EXPECT_EQ(m_pList->GetSelection(), std::vector<int>{1});
    Click(TileCentre(3), Qt::ControlModifier);
    EXPECT_EQ(m_pList->GetSelection(), (std::vector<int>{1, 3}));
    Click(TileCentre(1), Qt::ControlModifier);
    EXPECT_EQ(m_pList->GetSelection(), std::vector<int>{3});
    Click(TileCentre(4));
    EXPECT_EQ(m_pList->GetSelection(), std::vector<int>{4});
    // Below the last row: empty space clears.
    Click(QPoint(200, 2 * listgeo::kCellHeight + 60));
    EXPECT_TRUE(m_pList->GetSelection().empty());
    // Every change was reported for the tiles to be drawn again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_parent.Count(WM_REDRAW_TILE) >= 6; }));
}

TEST_F(ListCtrlTest, TilesShowThePicturesMadeOffTheWindowThread)
{
    AddPhotos({"red.jpg"}, Qt::red);
    // The picture is made on another thread, so the paint below is worth checking only after the
    // tile has arrived.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_pList->HasTile(0); }, 10000));
    m_pList->viewport()->repaint();
    const QImage shot = pixels::Grab(m_pList->viewport());
    // Cut in from the tile's edges, more at the bottom, to leave out frame and caption. The wide
    // colour tolerance and the half-area limit allow for JPEG and scaling.
    const QRect rcWindow = m_pList->GetTileRect(0).adjusted(20, 20, -20, -30);
    EXPECT_GT(pixels::CountPixels(shot, rcWindow, pixels::NearTo(Qt::red, 40)),
              rcWindow.width() * rcWindow.height() / 2);
}

TEST_F(ListCtrlTest, ACaptionClickOnTheSelectedTileRenamesIt)
{
    AddPhotos({"a.jpg", "photo.jpg"});
    // The tile has to be selected first; this click must not open the editor by itself.
    Click(TileCentre(1));
    ASSERT_FALSE(GetNameEditor()->IsEditing());
    const QRect rcCaption = m_pList->GetCaptionRect(1);
    Click(rcCaption.topLeft() + QPoint(5, 5));
    ASSERT_TRUE(GetNameEditor()->IsEditing());
    QPlainTextEdit* pEditor = GetNameEditor()->GetWindow();
    // The extension is left out of the selection, so typing replaces "photo" and the result is
    // still a .jpg.
    EXPECT_EQ(pEditor->textCursor().selectedText(), "photo");
    QTest::keyClicks(pEditor, "holiday");
    QTest::keyClick(pEditor, Qt::Key_Return);
    EXPECT_FALSE(GetNameEditor()->IsEditing());
    EXPECT_EQ(m_parent.m_strRenamed, "holiday.jpg");
}

TEST_F(ListCtrlTest, EditorRefusesOrDropsBadEdits)
{
    AddPhotos({"photo.jpg"});
    int nRefused = 0;
    GetNameEditor()->SetRefusalHandler([&nRefused](QWidget*) { ++nRefused; });
    struct Edit
    {
        QString strTyped;
        Qt::Key nEndKey;
        // A running total over the edits, not a count for this one: 0, 1, 1, 2.
        int nRefusals;
    };
    // Cleared: the old name comes back silently; " .hidden" trims to a leading dot: refused;
    // Escape after a good name sends nothing; Escape after a bad one still refuses.
    for (const Edit& edit : {Edit{"", Qt::Key_Return, 0}, Edit{" .hidden", Qt::Key_Return, 1},
                             Edit{"good.jpg", Qt::Key_Escape, 1}, Edit{"lpt1", Qt::Key_Escape, 2}})
    {
        m_pList->StartRename(0);
        QPlainTextEdit* pEditor = GetNameEditor()->GetWindow();
        ASSERT_NE(pEditor, nullptr);
        // The editor opens with the old name in it, which has to go before typing. For the first
        // edit nothing is typed, so the name stays empty.
        pEditor->selectAll();
        QTest::keyClick(pEditor, Qt::Key_Delete);
        QTest::keyClicks(pEditor, edit.strTyped);
        QTest::keyClick(pEditor, edit.nEndKey);
        EXPECT_EQ(nRefused, edit.nRefusals) << edit.strTyped.toStdString();
        EXPECT_TRUE(m_parent.m_strRenamed.isEmpty()) << edit.strTyped.toStdString();
    }
    // The editor is shared and outlives this test, while the handler refers to the local counter.
    GetNameEditor()->SetRefusalHandler({});
}

TEST_F(ListCtrlTest, TickingOneOfFiveSelectedTicksAllFive)
{
    AddPhotos({"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg", "6.jpg"});
    Click(TileCentre(0));
    for (int i = 1; i < 5; ++i)
        Click(TileCentre(i), Qt::ControlModifier);
    ASSERT_EQ(m_pList->GetSelection().size(), 5u);
    // Tile 2 belongs to the selection, so its box acts for all five tiles and the selection stays
    // as it was.
    Click(m_pList->GetCheckBoxRect(2).center());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(m_pList->GetEntry(i)->m_nCheck, CHECK_FULL) << i;
    EXPECT_EQ(m_pList->GetEntry(5)->m_nCheck, CHECK_NONE);
    EXPECT_EQ(m_pList->GetSelection().size(), 5u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_parent.Count(WM_SELECTION_CHANGED) >= 5; }));
    // A plain click on an unselected box that unticks selects nothing.
    Click(m_pList->GetCheckBoxRect(5).center());
    EXPECT_EQ(m_pList->GetEntry(5)->m_nCheck, CHECK_FULL);
    // Ticking a tile outside the selection ticks it alone and makes it the new selection in place
    // of the five.
    EXPECT_EQ(m_pList->GetSelection(), std::vector<int>{5});
    Click(m_pList->GetCheckBoxRect(5).center());
    EXPECT_EQ(m_pList->GetEntry(5)->m_nCheck, CHECK_NONE);
    EXPECT_EQ(m_pList->GetSelection(), std::vector<int>{5}); // a click on the selection's box
}

TEST_F(ListCtrlTest, ASecondCaptionLineBelowTheTileCounts)
{
    AddPhotos({"a.jpg", "a rather long holiday photo name.jpg"});
    const QRect rcBounds = m_pList->GetItemBounds(1);
    const int nBelow = rcBounds.top() + rcBounds.height() + 6;
    // Holds because the long name wraps to a second line that hangs below the tile. Were the name
    // to fit on one line, the click below would test nothing.
    ASSERT_TRUE(m_pList->GetCaptionRect(1).contains(QPoint(rcBounds.left() + 40, nBelow)));
    Click(QPoint(rcBounds.left() + 40, nBelow));
    EXPECT_EQ(m_pList->GetSelection(), std::vector<int>{1});
    // Beside the caption at the same height: empty space.
    Click(QPoint(rcBounds.left() + 3, nBelow));
    // Shows something only because the click before had selected tile 1.
    EXPECT_TRUE(m_pList->GetSelection().empty());
}

TEST_F(ListCtrlTest, DrivesHaveNoCheckBoxAndTopLevelClicksAreIgnored)
{
    m_pList->InsertEntry(-1, "/", GetOrCreateLight("/", MEDIA_DRIVE));
    Show();
    EXPECT_FALSE(m_pList->HasCheckBox(*m_pList->GetEntry(0)));
    m_pList->SetTopLevel(true);
    Click(TileCentre(0));
    EXPECT_TRUE(m_pList->GetSelection().empty());
    m_pList->SetTopLevel(false);
    // The box's rectangle can still be asked for, but on a drive a click there counts as a click
    // on the tile: it selects and ticks nothing.
    Click(m_pList->GetCheckBoxRect(0).center());
    EXPECT_EQ(m_pList->GetEntry(0)->m_nCheck, CHECK_NONE);
    EXPECT_EQ(m_pList->GetSelection(), std::vector<int>{0});
}

TEST_F(ListCtrlTest, ReportCheckColumnTogglesOnlyTheClickedRow)
{
    AddPhotos({"a.jpg", "b.jpg", "c.jpg"});
    // The widths add up to 372, within the list's 420, so the cells clicked below are in view.
    m_pList->GetHeaderCtrl()->SetColumns({"", "", "Type", "", "Name", "Date"},
                                         {0, 24, 24, 24, 200, 100});
    m_pList->SetView(CListCtrlEx1::VIEW_REPORT);
    const QRect rcName0 = m_pList->GetReportCellRect(0, CListCtrlEx1::COL_NAME);
    Click(rcName0.center());
    Click(m_pList->GetReportCellRect(2, CListCtrlEx1::COL_NAME).center(), Qt::ShiftModifier);
    ASSERT_EQ(m_pList->GetReportSelection().size(), 3u);
    // Unlike a tile's check box, this column does not spread the tick: rows 0 and 2 are selected
    // too and stay unticked.
    Click(m_pList->GetReportCellRect(1, CListCtrlEx1::COL_CHECK).center());
    EXPECT_EQ(m_pList->GetEntry(0)->m_nCheck, CHECK_NONE);
    EXPECT_EQ(m_pList->GetEntry(1)->m_nCheck, CHECK_FULL);
    EXPECT_EQ(m_pList->GetEntry(2)->m_nCheck, CHECK_NONE);
    // A click on the name of a row that was not selected selects it; on a selected one it renames.
    Click(m_pList->GetReportCellRect(0, CListCtrlEx1::COL_NAME).center());
    EXPECT_FALSE(GetNameEditor()->IsEditing());
    EXPECT_EQ(m_pList->GetReportSelection(), std::vector<int>{0});
    Click(m_pList->GetReportCellRect(0, CListCtrlEx1::COL_NAME).center());
    EXPECT_TRUE(GetNameEditor()->IsEditing());
    // Closes the shared editor, so that it is not left open for the next test.
    QTest::keyClick(GetNameEditor()->GetWindow(), Qt::Key_Escape);
    EXPECT_FALSE(GetNameEditor()->IsEditing());
}

// What the window shows, not a fresh paint: a mark the list never repaints stays unseen.
QImage OnScreen(QWidget* pWidget, const QRect& rc)
{
    const QPoint pt = pWidget->mapTo(pWidget->window(), rc.topLeft());
    return QGuiApplication::primaryScreen()
        ->grabWindow(pWidget->window()->winId(), pt.x(), pt.y(), rc.width(), rc.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// A file marked as burned while the report view is shown: its row shows the on-disc image at
// once, and loses it again when the mark goes.
TEST_F(ListCtrlTest, AMarkSetWhileTheReportViewIsShownAppearsInItsColumn)
{
    AddPhotos({"a.jpg", "b.jpg"});
    m_pList->GetHeaderCtrl()->SetColumns({"", "", "Type", "", "Name", "Date"},
                                         {0, 34, 56, 36, 174, 121});
    m_pList->SetView(CListCtrlEx1::VIEW_REPORT);
    const QRect rcMark = m_pList->GetReportCellRect(0, CListCtrlEx1::COL_ONDISC);
    QCoreApplication::processEvents();
    const QImage unmarked = OnScreen(m_pList->viewport(), rcMark);
    ASSERT_FALSE(unmarked.isNull());
    // The other row's cell, as it is: the focused list rings its first row, not this one.
    const QRect rcOther = m_pList->GetReportCellRect(1, CListCtrlEx1::COL_ONDISC);
    const QImage other = OnScreen(m_pList->viewport(), rcOther);

    ListEntry* pEntry = m_pList->GetEntry(0);
    pEntry->m_nFlags |= LISTENTRY_ON_DISC;
    m_pList->RedrawTile(0);
    // A paint of the whole list draws the mark; the window must come to show the same.
    const QImage marked = pixels::Grab(m_pList->viewport()).copy(rcMark);
    ASSERT_FALSE(pixels::SameImage(marked, unmarked, 8));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return pixels::SameImage(OnScreen(m_pList->viewport(), rcMark), marked, 8); }));
    EXPECT_TRUE(pixels::SameImage(OnScreen(m_pList->viewport(), rcOther), other, 8));

    pEntry->m_nFlags &= ~LISTENTRY_ON_DISC;
    m_pList->RedrawTile(0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return pixels::SameImage(OnScreen(m_pList->viewport(), rcMark), unmarked, 8); }));
}

TEST_F(ListCtrlTest, KeysMoveTheSelectionAndEnterOpens)
{
    AddPhotos({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"});
    m_pList->setFocus();
    // With nothing selected yet, Down counts from the first tile: one row of three further is item
    // 3.
    QTest::keyClick(m_pList, Qt::Key_Down);
    EXPECT_EQ(m_pList->GetSelection(), std::vector<int>{3});
    QTest::keyClick(m_pList, Qt::Key_Right);
    EXPECT_EQ(m_pList->GetSelection(), std::vector<int>{4});
    QTest::keyClick(m_pList, Qt::Key_Right); // past the end: nothing
    EXPECT_EQ(m_pList->GetSelection(), std::vector<int>{4});
    QTest::keyClick(m_pList, Qt::Key_Home);
    EXPECT_EQ(m_pList->GetSelection(), std::vector<int>{0});
    // The result is read without waiting, as the notification reaches the parent during the key
    // press.
    QTest::keyClick(m_pList, Qt::Key_Return);
    EXPECT_EQ(m_parent.m_nOpened, 0);
    QTest::keyClick(m_pList, Qt::Key_F2);
    EXPECT_TRUE(GetNameEditor()->IsEditing());
    QTest::keyClick(GetNameEditor()->GetWindow(), Qt::Key_Escape);
}

TEST_F(ListCtrlTest, TilesReflowToTheListsWidthAndTheSelectionStaysInView)
{
    QStringList names;
    for (int i = 0; i < 24; ++i)
        names << QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
    AddPhotos(names);
    const int nLeft = m_pList->GetTileRect(0).left();
    EXPECT_EQ(m_pList->GetTileRect(3).topLeft(),
              m_pList->GetTileRect(0).topLeft() + QPoint(0, listgeo::kCellHeight));

    // Wider: five tiles a row, drawn there, and the keys and clicks follow.
    m_pList->resize(680, 600);
    EXPECT_EQ(m_pList->GetTileRect(4).topLeft(),
              m_pList->GetTileRect(0).topLeft() + QPoint(4 * listgeo::kCellWidth, 0));
    EXPECT_EQ(m_pList->GetTileRect(5).topLeft(),
              m_pList->GetTileRect(0).topLeft() + QPoint(0, listgeo::kCellHeight));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_pList->HasTile(4); }, 10000));
    m_pList->viewport()->repaint();
    const QRect rcTile = m_pList->GetTileRect(4).adjusted(20, 20, -20, -30);
    EXPECT_GT(
        pixels::CountPixels(pixels::Grab(m_pList->viewport()), rcTile, pixels::NearTo(Qt::red, 40)),
        rcTile.width() * rcTile.height() / 2);
    Click(TileCentre(7));
    EXPECT_EQ(m_pList->GetSelection(), std::vector<int>{7});
    m_pList->setFocus();
    QTest::keyClick(m_pList, Qt::Key_Down);
    EXPECT_EQ(m_pList->GetSelection(), std::vector<int>{12});
    QTest::keyClick(m_pList, Qt::Key_Up);
    EXPECT_EQ(m_pList->GetSelection(), std::vector<int>{7});

    // Narrower than a cell: one column, and the last item, selected at the bottom, is still
    // shown.
    QTest::keyClick(m_pList, Qt::Key_End);
    ASSERT_EQ(m_pList->GetSelection(), std::vector<int>{23});
    m_pList->resize(120, 600);
    const QRect rcLast = m_pList->GetTileRect(23);
    EXPECT_EQ(rcLast.left(), nLeft);
    EXPECT_TRUE(rcLast.intersects(m_pList->viewport()->rect()));
    EXPECT_EQ(m_pList->HitTest(rcLast.center()), 23);
    QTest::keyClick(m_pList, Qt::Key_Up);
    EXPECT_EQ(m_pList->GetSelection(), std::vector<int>{22});
}

TEST_F(ListCtrlTest, HoveringAFolderPreviewsItsPhotosUntilAClick)
{
    QDir(m_dir.path()).mkpath("album");
    for (const char* name : {"album/1.jpg", "album/2.jpg"})
    {
        // Tall: fitted into the preview it leaves the dark ground beside it.
        QImage image(100, 300, QImage::Format_RGB32);
        // Blue, so that no pixel of a photo can pass for the grey ground counted below.
        image.fill(Qt::blue);
        ASSERT_TRUE(image.save(m_dir.path() + "/" + name, "JPEG"));
    }
    const QString strAlbum = m_dir.path() + "/album";
    m_pList->InsertEntry(-1, strAlbum, GetOrCreate(strAlbum, MEDIA_FOLDER));
    Show();
    // Starts away from the tile, so that the second move really enters it.
    QTest::mouseMove(m_pList->viewport(), QPoint(300, 300));
    QTest::mouseMove(m_pList->viewport(), TileCentre(0));
    // The preview does not start at once, so it is waited for; -1 from the same call means no
    // preview.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_pList->GetPreviewItem() == 0; }, 3000));
    // The preview paints the folder's photos on its dark ground into the tile (the tile itself
    // shows the first photo covering its window).
    EXPECT_TRUE(QTest::qWaitFor(
        [&]
        {
            return pixels::CountPixels(pixels::Grab(m_pList->viewport()),
                                       m_pList->GetTileRect(0).adjusted(20, 10, -20, -30),
                                       pixels::NearTo(QColor(70, 70, 70), 12)) > 1000;
        },
        3000));
    Click(TileCentre(0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_pList->GetPreviewItem() == -1; }));
}

// Sends the tooltip event itself, without the hover delay, and returns an empty string when no tip
// is visible.
QString TipAt(CListCtrlEx1* pList, const QPoint& pt)
{
    QHelpEvent help(QEvent::ToolTip, pt, pList->viewport()->mapToGlobal(pt));
    QApplication::sendEvent(pList->viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

TEST_F(ListCtrlTest, InfoTipsShowCutNamesAndThePhotosCaptionAndKeywords)
{
    AddPhotos({"a.jpg", "a very long name of a holiday photo that no caption can hold.jpg", "c.jpg",
               "d.jpg"});
    EXPECT_TRUE(TipAt(m_pList, TileCentre(0)).isEmpty());
    EXPECT_EQ(TipAt(m_pList, TileCentre(1)), m_pList->GetEntry(1)->m_strName);
    // The texts come from the file when the tip is asked for, read off the window thread: the
    // tip comes again with them once they are read, and at once the next time.
    ASSERT_TRUE(fixture::JpegFile()
                    .Iptc({{2, 120, "Sunset over the bay"}, {2, 25, "sea"}, {2, 25, "evening"}})
                    .Frame(400, 300)
                    .Scan()
                    .Save(m_dir.path() + "/c.jpg"));
    const QString strFull = "c.jpg\nSunset over the bay\nsea, evening";
    EXPECT_NE(TipAt(m_pList, TileCentre(2)), strFull);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return QToolTip::isVisible() && QToolTip::text() == strFull; }, 5000));
    QToolTip::hideText();
    EXPECT_EQ(TipAt(m_pList, TileCentre(2)), strFull);
    // A photo whose file does not answer (a FIFO stands for a sleeping or network disc): the
    // window goes on at once, and once the pointer moved on the late texts pop up no tip.
    const QString strSlow = m_dir.path() + "/d.jpg";
    ASSERT_TRUE(QFile::remove(strSlow));
    ASSERT_EQ(::mkfifo(QFile::encodeName(strSlow).constData(), 0600), 0);
    QToolTip::hideText();
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 3000));
    TipAt(m_pList, TileCentre(3));
    QTest::mouseMove(m_pList->viewport(), TileCentre(1));
    // The reader waits in its open of the FIFO: the other end is opened once it is there.
    int fd = -1;
    for (int i = 0; i < 200 && fd < 0; ++i)
    {
        fd = ::open(QFile::encodeName(strSlow).constData(), O_WRONLY | O_NONBLOCK);
        if (fd < 0)
            QTest::qWait(10);
    }
    ASSERT_GE(fd, 0);
    const QByteArray bytes =
        fixture::JpegFile().Iptc({{2, 120, "Harbour"}}).Frame(400, 300).Scan().Bytes();
    EXPECT_EQ(::write(fd, bytes.constData(), bytes.size()), bytes.size());
    ::close(fd);
    QTest::qWait(300);
    EXPECT_FALSE(QToolTip::isVisible() && QToolTip::text().contains("Harbour"));
}

// Drops arrive as a file manager sends them: text/uri-list.
bool Drop(CListCtrlEx1* pList, const QStringList& paths)
{
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& strPath : paths)
        urls.append(QUrl::fromLocalFile(strPath));
    mime.setUrls(urls);
    const QPoint pt(50, 50);
    // The events follow the order of a real drag: enter, moves, drop. A refusal at any stage ends
    // it with false.
    QDragEnterEvent enter(pt, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pList->viewport(), &enter);
    if (!enter.isAccepted())
        return false;
    bool bAccepted = false;
    // A new event each time, as the accepted flag belongs to the event and would carry over.
    auto moveAccepted = [&]
    {
        QDragMoveEvent move(pt, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pList->viewport(), &move);
        return move.isAccepted();
    };
    // Folders are checked off the window thread; wait for the verdict.
    QDeadlineTimer deadline(5000);
    // Moves are repeated until one is accepted or five seconds are up. qWait keeps the event loop
    // running, so the folder check's answer can come in meanwhile.
    while (!(bAccepted = moveAccepted()) && !deadline.hasExpired())
        QTest::qWait(10);
    if (!bAccepted)
        return false;
    QDropEvent drop(pt, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pList->viewport(), &drop);
    return drop.isAccepted();
}

TEST_F(ListCtrlTest, FilesDroppedFromOutsideReachTheParent)
{
    AddPhotos({"a.jpg"});
    QDir(m_dir.path()).mkpath("album/2012");
    // The photo lies two levels down, so the album is accepted only if the check looks into
    // subfolders.
    QImage(10, 10, QImage::Format_RGB32).save(m_dir.path() + "/album/2012/x.jpg", "JPEG");
    QFile text(m_dir.path() + "/notes.txt");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("x");
    text.close();

    EXPECT_FALSE(Drop(m_pList, {m_dir.path() + "/notes.txt"}));
    EXPECT_TRUE(m_parent.m_dropped.isEmpty());

    // One acceptable path is enough: the text file refused alone above now reaches the parent
    // together with the folder, in the order dropped.
    const QStringList paths{m_dir.path() + "/notes.txt", m_dir.path() + "/album"};
    EXPECT_TRUE(Drop(m_pList, paths));
    EXPECT_EQ(m_parent.m_dropped, paths);
}

} // namespace
