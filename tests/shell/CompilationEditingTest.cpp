#include "CDeleteFileDlg.h"
#include "CLumarchDlg.h"
#include "CMenuEx.h"
#include "CSkinImageSet.h"
#include "brenix/Brenix.h"
#include "brenix/EmulatedWriters.h"
#include "controls/CEditEx.h"
#include "controls/CListCtrlEx1.h"
#include "controls/ListMessages.h"
#include "controls/CMsgDlg.h"
#include "controls/CPngButtonWord.h"
#include "controls/ProgramFolder.h"
#include "controls/ProgramValues.h"
#include "controls/SkinCatalog.h"
#include "disc/CFileConflictDlg.h"
#include "engine/EngineTestSupport.h"
#include "framework/CResourceModule.h"
#include "framework/GdiFont.h"
#include "framework/WindowMessages.h"
#include "media/CFileNode.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"
#include "EventWait.h"
#include "MenuChoice.h"
#include "TempHome.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

namespace
{

// Answers the removal questions by clicking the buttons of a script, in turn.
class DeleteAnswers
{
public:
    explicit DeleteAnswers(std::deque<int> answers) : m_answers(std::move(answers))
    {
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this]
                         {
                             auto* pDlg =
                                 qobject_cast<CDeleteFileDlg*>(QApplication::activeModalWidget());
                             if (!pDlg || !pDlg->isVisible() || m_answers.empty())
                                 return;
                             ++m_nAsked;
                             const int nAnswer = m_answers.front();
                             m_answers.pop_front();
                             CPngButtonWord* pButton = nAnswer == CDeleteFileDlg::ANSWER_YES_TO_ALL
                                                           ? pDlg->GetYesToAllButton()
                                                       : nAnswer == CDeleteFileDlg::ANSWER_YES
                                                           ? pDlg->GetYesButton()
                                                           : pDlg->GetCancelButton();
                             m_texts << pButton->text();
                             QTest::mouseClick(pButton, Qt::LeftButton);
                         });
        m_timer.start(20);
    }
    int m_nAsked = 0;
    QStringList m_texts;

private:
    std::deque<int> m_answers;
    QTimer m_timer;
};

// Clicks OK on message boxes and keeps their texts.
class MessageAnswers
{
public:
    explicit MessageAnswers(int nAnswer) : m_nAnswer(nAnswer)
    {
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this]
                         {
                             auto* pBox = qobject_cast<CMsgDlg*>(QApplication::activeModalWidget());
                             if (!pBox || !pBox->isVisible())
                                 return;
                             m_texts << pBox->GetMessageLabel()->text();
                             pBox->done(m_nAnswer);
                         });
        m_timer.start(20);
    }
    QStringList m_texts;

private:
    int m_nAnswer;
    QTimer m_timer;
};

// Answers the conflict questions with one button and keeps the messages they showed.
class ConflictAnswers
{
public:
    explicit ConflictAnswers(UINT nButton) : m_nButton(nButton)
    {
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this]
                         {
                             auto* pDlg =
                                 qobject_cast<CFileConflictDlg*>(QApplication::activeModalWidget());
                             if (!pDlg || !pDlg->isVisible())
                                 return;
                             m_texts << pDlg->GetText(IDC_CONFLICT_MESSAGE)->text();
                             QTest::mouseClick(pDlg->GetButton(m_nButton), Qt::LeftButton);
                         });
        m_timer.start(20);
    }
    QStringList m_texts;

private:
    UINT m_nButton;
    QTimer m_timer;
};

class CompilationEditingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(QDir(m_home.path()).mkpath(QStringLiteral("Pictures")));
        SetProgramFolder(QStringLiteral(LUMARCH_PROGRAM_DIR));
        ASSERT_TRUE(m_module.Load(ProgramFilePath(QStringLiteral("resENU.so"))));
        CResourceModule::SetCurrent(&m_module);
        os::CStringTable::Set(m_module.GetStringTable());
        ASSERT_EQ(m_images.Load(SkinFolder()), CSkinImageSet::COUNT);
        g_dScaleX = g_dScaleY = 1.0;
        m_pathFont = CreatePixelFont(QStringLiteral("Segoe UI"), 14);
        g_pPathFont = &m_pathFont;
        Open();
    }
    void TearDown() override
    {
        m_pDlg.reset();
        CResourceModule::SetCurrent(nullptr);
        os::CStringTable::Set({});
        SetProgramFolder({});
        g_pPathFont = nullptr;
    }
    void Open()
    {
        m_pDlg = std::make_unique<CLumarchDlg>(&m_images);
        m_pDlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pDlg.get()));
        EXPECT_EVENTUALLY(!m_pDlg->IsSourceFilling());
    }
    CListCtrlEx1* Dest() const { return m_pDlg->GetDestList(); }
    void NewAlbums(int nCount)
    {
        for (int i = 0; i < nCount; ++i)
        {
            const int nBefore = Dest()->GetItemCount();
            QTest::mouseClick(m_pDlg->GetDlgItem(IDC_NEW_ALBUM), Qt::LeftButton);
            EXPECT_EVENTUALLY_EQ(Dest()->GetItemCount(), nBefore + 1);
        }
        EXPECT_EVENTUALLY(!m_pDlg->IsDestFilling());
    }
    void CheckAll()
    {
        for (int i = 0; i < Dest()->GetItemCount(); ++i)
            QTest::mouseClick(Dest()->viewport(), Qt::LeftButton, {},
                              Dest()->GetCheckBoxRect(i).center());
        for (int i = 0; i < Dest()->GetItemCount(); ++i)
            ASSERT_EQ(Dest()->GetEntry(i)->m_nCheck, CHECK_FULL) << i;
    }
    // Chooses a command of the destination's Edit menu (button 1014); false when it is not
    // offered or greyed.
    bool DestEditMenu(UINT nCommand)
    {
        MenuChoice choice(nCommand);
        QTest::mouseClick(m_pDlg->GetDlgItem(IDC_DEST_EDIT), Qt::LeftButton);
        return QTest::qWaitFor([&] { return choice.m_bChosen; }, 1000);
    }
    // Types a name into the open name editor and ends the edit with Enter.
    void TypeName(const QString& strName)
    {
        ASSERT_TRUE(GetNameEditor()->IsEditing());
        QPlainTextEdit* pEdit = GetNameEditor()->GetWindow();
        pEdit->selectAll();
        QTest::keyClicks(pEdit, strName);
        QTest::keyClick(pEdit, Qt::Key_Return);
        EXPECT_EVENTUALLY(!GetNameEditor()->IsEditing());
    }
    QStringList Names() const
    {
        QStringList names;
        for (int i = 0; i < Dest()->GetItemCount(); ++i)
            names << Dest()->GetEntry(i)->m_strName;
        return names;
    }

    TempHome m_home;
    CResourceModule m_module;
    CSkinImageSet m_images;
    QFont m_pathFont;
    std::unique_ptr<CLumarchDlg> m_pDlg;
};

TEST_F(CompilationEditingTest, TheThirdAlbumIsNewAlbum2AndBurnFollowsTheNewEntries)
{
    EXPECT_EQ(m_pDlg->GetCompilationSize(), 544u);
    EXPECT_FALSE(m_pDlg->GetDlgItem(IDC_DEST_EDIT)->isEnabled());
    NewAlbums(3);
    EXPECT_EQ(Names(), (QStringList{"New Album", "New Album1", "New Album2"}));
    EXPECT_TRUE(m_pDlg->GetDlgItem(IDC_DEST_EDIT)->isEnabled());
    EXPECT_GT(m_pDlg->GetCompilationSize(), 544u);
    // Saved as soon as it changed.
    EXPECT_TRUE(QFile::exists(CLumarchDlg::CompilationSavePath()));
}

TEST_F(CompilationEditingTest, SelectAndDeselectAllCheckEveryEntry)
{
    NewAlbums(3);
    // Nothing checked yet: Remove is greyed.
    EXPECT_FALSE(DestEditMenu(ID_EDIT_REMOVE));
    ASSERT_TRUE(DestEditMenu(ID_EDIT_SELECT_ALL));
    for (int i = 0; i < 3; ++i)
        EXPECT_EVENTUALLY_EQ(Dest()->GetEntry(i)->m_nCheck, CHECK_FULL);
    ASSERT_TRUE(DestEditMenu(ID_EDIT_DESELECT_ALL));
    for (int i = 0; i < 3; ++i)
        EXPECT_EVENTUALLY_EQ(Dest()->GetEntry(i)->m_nCheck, CHECK_NONE);
    // With nothing checked, Deselect all is greyed again.
    EXPECT_FALSE(DestEditMenu(ID_EDIT_DESELECT_ALL));
}

// Removing the checked albums through the Edit menu, answering each question in turn.
struct REMOVAL_CASE
{
    const char* pszName;
    int nAlbums;
    std::vector<int> answers;
    QStringList buttons; // the captions of the buttons clicked
    QStringList kept;
};

class CompilationRemovalTest : public CompilationEditingTest,
                               public ::testing::WithParamInterface<REMOVAL_CASE>
{
};

TEST_P(CompilationRemovalTest, RemovesFromTheLastCheckedUntilAnAnswerStops)
{
    const REMOVAL_CASE& c = GetParam();
    NewAlbums(c.nAlbums);
    CheckAll();
    DeleteAnswers answers({c.answers.begin(), c.answers.end()});
    ASSERT_TRUE(DestEditMenu(ID_EDIT_REMOVE));
    EXPECT_EVENTUALLY_EQ(answers.m_nAsked, static_cast<int>(c.answers.size()));
    EXPECT_EVENTUALLY(!m_pDlg->IsDestFilling());
    EXPECT_EVENTUALLY_EQ(Names(), c.kept);
    EXPECT_EQ(answers.m_texts, c.buttons);
    // No further question came.
    QTest::qWait(100);
    EXPECT_EQ(answers.m_nAsked, static_cast<int>(c.answers.size()));
    // With the last new entry gone: the bare 544 sectors, no Edit menu, no Burn, no save.
    const bool bEmpty = c.kept.isEmpty();
    EXPECT_EQ(m_pDlg->GetCompilationSize() == 544u, bEmpty);
    EXPECT_EQ(m_pDlg->GetDlgItem(IDC_DEST_EDIT)->isEnabled(), !bEmpty);
    if (bEmpty)
    {
        EXPECT_FALSE(m_pDlg->GetDlgItem(IDC_BURN)->isEnabled());
    }
    EXPECT_EQ(QFile::exists(CLumarchDlg::CompilationSavePath()), !bEmpty);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CompilationRemovalTest,
    ::testing::Values(
        REMOVAL_CASE{"YesToAll", 3, {CDeleteFileDlg::ANSWER_YES_TO_ALL}, {"Yes to all"}, {}},
        // The cancel button of the several-items question reads "No".
        REMOVAL_CASE{
            "CancelOnTheThird",
            4,
            {CDeleteFileDlg::ANSWER_YES, CDeleteFileDlg::ANSWER_YES, CDeleteFileDlg::ANSWER_CANCEL},
            {"Yes", "Yes", "No"},
            {"New Album", "New Album1"}},
        REMOVAL_CASE{"YesThenYesToAll",
                     3,
                     {CDeleteFileDlg::ANSWER_YES, CDeleteFileDlg::ANSWER_YES_TO_ALL},
                     {"Yes", "Yes to all"},
                     {}},
        // One item: "OK" and "Cancel".
        REMOVAL_CASE{"SingleOk", 1, {CDeleteFileDlg::ANSWER_YES}, {"OK"}, {}},
        REMOVAL_CASE{
            "SingleCancel", 1, {CDeleteFileDlg::ANSWER_CANCEL}, {"Cancel"}, {"New Album"}}),
    [](const ::testing::TestParamInfo<REMOVAL_CASE>& info) { return info.param.pszName; });

TEST_F(CompilationEditingTest, RenameRefusesATakenNameWithString135)
{
    NewAlbums(2);
    // The second album's name editor is still open from its creation.
    MessageAnswers boxes(IDOK);
    TypeName(QStringLiteral("new album"));
    // Names are compared without case on the disc.
    EXPECT_EVENTUALLY_EQ(
        boxes.m_texts,
        QStringList{"Cannot rename new album: The specified file name already exists."});
    EXPECT_EQ(Names(), (QStringList{"New Album", "New Album1"}));

    boxes.m_texts.clear();
    // The message box took the activation; the editor's focus needs the window back.
    m_pDlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_pDlg.get()));
    QTest::mouseClick(Dest()->viewport(), Qt::LeftButton, {},
                      Dest()->GetCheckBoxRect(1).center() + QPoint(20, -30));
    EXPECT_EVENTUALLY_EQ(Dest()->GetSelection(), std::vector<int>{1});
    QTest::keyClick(Dest(), Qt::Key_F2);
    TypeName(QStringLiteral("Trips"));
    EXPECT_EVENTUALLY_EQ(Names(), (QStringList{"New Album", "Trips"}));
    EXPECT_TRUE(boxes.m_texts.isEmpty());
    // The saved compilation has the new name: it comes back after a crash.
    m_pDlg.reset();
    MessageAnswers restore(IDOK);
    Open();
    EXPECT_EVENTUALLY_EQ(Names(), (QStringList{"New Album", "Trips"}));
}

// A drag from the source list dropped on the destination: the dragged list's own format, as
// the source list's drag carries it, delivered to the destination's viewport.
void DropFromSourceList(CListCtrlEx1* pDest, const QPoint& pt, const QString& strPath)
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(strPath)});
    mime.setData(QLatin1String(kszListDragFormat), QByteArray::number(0));
    QDragEnterEvent enter(pt, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(pDest->viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDragMoveEvent move(pt, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(pDest->viewport(), &move);
    QDropEvent drop(QPointF(pt), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(pDest->viewport(), &drop);
}

TEST_F(CompilationEditingTest, SourceItemsDroppedOnAnAlbumGoIntoIt)
{
    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    const QString strPhoto = m_home.path() + QStringLiteral("/Pictures/p.jpg");
    ASSERT_TRUE(photo.save(strPhoto, "JPEG"));
    m_pDlg.reset();
    Open();
    CListCtrlEx1* pSource = m_pDlg->GetSourceList();
    ASSERT_EVENTUALLY(pSource->GetItemCount() == 1);
    QTest::mouseClick(pSource->viewport(), Qt::LeftButton, {},
                      pSource->GetCheckBoxRect(0).center());
    ASSERT_EQ(pSource->GetEntry(0)->m_nCheck, CHECK_FULL);
    NewAlbums(1);
    const DWORD nEmpty = m_pDlg->GetCompilationSize();

    // On the album: the photo goes in, the root still shows just the album.
    DropFromSourceList(Dest(), Dest()->GetItemBounds(0).center(), strPhoto);
    EXPECT_EVENTUALLY(m_pDlg->GetCompilationSize() > nEmpty);
    EXPECT_EVENTUALLY(!m_pDlg->IsDestFilling());
    EXPECT_EQ(Names(), QStringList{"New Album"});
    EXPECT_TRUE(Dest()->hasFocus());

    // On the empty area: into the open folder, the root. The photo is in the album already, so
    // the user is asked first, as for a photo burned before.
    ConflictAnswers conflicts(IDC_CONFLICT_IMPORT);
    DropFromSourceList(Dest(),
                       QPoint(Dest()->viewport()->width() - 5, Dest()->viewport()->height() - 5),
                       strPhoto);
    EXPECT_EVENTUALLY_EQ(Names(), (QStringList{"New Album", "p.jpg"}));
    EXPECT_EQ(conflicts.m_texts, QStringList{os::LoadResString(IDS_FILE_BURNED_BEFORE)});
}

TEST_F(CompilationEditingTest, AfterACrashTheSameEntriesComeBack)
{
    NewAlbums(2);
    ASSERT_TRUE(QFile::exists(CLumarchDlg::CompilationSavePath()));
    // The window goes without a confirmed exit, as in a crash.
    m_pDlg.reset();
    MessageAnswers boxes(IDOK);
    Open();
    EXPECT_EVENTUALLY_EQ(boxes.m_texts, QStringList{os::LoadResString(IDS_RESTORE_COMPILATION)});
    EXPECT_EVENTUALLY_EQ(Names(), (QStringList{"New Album", "New Album1"}));

    // A damaged save is set aside with a message.
    m_pDlg.reset();
    QFile file(CLumarchDlg::CompilationSavePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("garbage");
    file.close();
    boxes.m_texts.clear();
    Open();
    EXPECT_EVENTUALLY_EQ(boxes.m_texts,
                         QStringList{os::LoadResString(IDS_COMPILATION_SAVE_DAMAGED)});
    EXPECT_EQ(Dest()->GetItemCount(), 0);
    EXPECT_TRUE(QFile::exists(CLumarchDlg::CompilationSavePath() + ".damaged"));
}

// A disc with data in the writer: an emulated DVD+RW holding 2024/Trip with two photos, written
// by xorriso before the window opens, so the compilation starts with those entries on the disc.
class CompilationOnDiscTest : public CompilationEditingTest,
                              public ::testing::WithParamInterface<const char*>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        const QString strBurned = m_home.path() + QStringLiteral("/burned");
        ASSERT_TRUE(QDir().mkpath(strBurned + QStringLiteral("/2024/Trip")));
        ASSERT_TRUE(QDir().mkpath(m_home.path() + QStringLiteral("/Pictures")));
        QImage photo(64, 48, QImage::Format_RGB32);
        for (const char* pszName : {"a.jpg", "b.jpg"})
        {
            photo.fill(QColor::fromHsv(pszName[0] * 7 % 360, 200, 200));
            ASSERT_TRUE(photo.save(strBurned + QStringLiteral("/2024/Trip/") + pszName, "JPEG"));
        }
        // The new photo is megabytes of noise, so that the capacity text shows it.
        QImage noise(1600, 1200, QImage::Format_RGB32);
        QRandomGenerator random(3);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, random.generate());
        ASSERT_TRUE(noise.save(m_home.path() + QStringLiteral("/Pictures/new.jpg"), "JPEG", 95));
        const QString strImage = m_home.path() + QStringLiteral("/disc.img");
        const enginetest::ToolRun made = enginetest::RunXorriso(
            {QStringLiteral("-md5"), QStringLiteral("on"), QStringLiteral("-outdev"),
             QStringLiteral("stdio:") + strImage, QStringLiteral("-map"), strBurned,
             QStringLiteral("/"), QStringLiteral("-commit")});
        ASSERT_EQ(made.nExit, 0) << made.err.toStdString();
        qputenv(brenix::kEmulatedWritersVariable,
                QStringLiteral("disc=%1,profile=0x1A,capacity=134217728").arg(strImage).toUtf8());
        ASSERT_EQ(brenix::Init(brenix::BX_INIT_EMULATED_ONLY, nullptr), brenix::BX_OK);
        m_bEngine = true;
        CompilationEditingTest::SetUp();
        // The disc is read, then the destination refilled with what is on it.
        ASSERT_EVENTUALLY(m_pDlg->GetDiscStatus().m_bDiscLoaded && Idle() &&
                          IndexOf(Dest(), QStringLiteral("2024")) >= 0);
    }
    void TearDown() override
    {
        CompilationEditingTest::TearDown();
        if (m_bEngine)
            brenix::Deinit();
        qunsetenv(brenix::kEmulatedWritersVariable);
    }
    bool Idle() const
    {
        return !m_pDlg->IsSourceFilling() && !m_pDlg->IsDestFilling() && !m_pDlg->IsDiscLoading() &&
               !m_pDlg->IsMarking();
    }
    int IndexOf(const CListCtrlEx1* pList, const QString& strName) const
    {
        for (int i = 0; i < pList->GetItemCount(); ++i)
            if (pList->GetEntry(i)->m_strName == strName)
                return i;
        return -1;
    }
    // Opens the destination folder of that name with a double click on its tile.
    void OpenDestFolder(const QString& strName)
    {
        const int nItem = IndexOf(Dest(), strName);
        ASSERT_GE(nItem, 0) << strName.toStdString();
        QTest::mouseDClick(Dest()->viewport(), Qt::LeftButton, {},
                           Dest()->GetTileRect(nItem).center());
        ASSERT_EVENTUALLY(m_pDlg->GetDestFolder()->GetName() == strName && Idle());
    }
    void ClickButton(UINT nId)
    {
        QWidget* pButton = m_pDlg->GetDlgItem(nId);
        ASSERT_EVENTUALLY(pButton->isEnabled()) << nId;
        QTest::mouseClick(pButton, Qt::LeftButton, {}, pButton->rect().center());
    }
    // What the user sees of a destination entry: on the disc it has no check box, and its tile
    // is not washed out.
    bool ShownOnDisc(const QString& strName) const
    {
        const int nItem = IndexOf(Dest(), strName);
        return nItem >= 0 && Dest()->GetEntry(nItem)->IsOnDisc() &&
               !Dest()->HasCheckBox(*Dest()->GetEntry(nItem));
    }
    QString CapacityText() const
    {
        return static_cast<QLabel*>(m_pDlg->GetDlgItem(IDC_CAPACITY_TEXT))->text();
    }

    bool m_bEngine = false;
};

// A new photo added to a folder that is on the disc, then removed again: the walk up from the
// folder marks it and its parent as on the disc once more, and nothing is left to burn.
TEST_P(CompilationOnDiscTest, RemovingTheNewPhotoMarksTheFolderAndItsParentOnDiscAgain)
{
    const std::string strHow = GetParam();
    EXPECT_TRUE(ShownOnDisc(QStringLiteral("2024")));
    const QString strNothingNew = CapacityText();
    const DWORD nNothingNew = m_pDlg->GetCompilationSize();
    ASSERT_NO_FATAL_FAILURE(OpenDestFolder(QStringLiteral("2024")));
    ASSERT_NO_FATAL_FAILURE(OpenDestFolder(QStringLiteral("Trip")));
    EXPECT_EQ(Names(), (QStringList{"a.jpg", "b.jpg"}));

    CListCtrlEx1* pSource = m_pDlg->GetSourceList();
    const int nNew = IndexOf(pSource, QStringLiteral("new.jpg"));
    ASSERT_GE(nNew, 0);
    QTest::mouseClick(pSource->viewport(), Qt::LeftButton, {},
                      pSource->GetCheckBoxRect(nNew).center());
    ASSERT_NO_FATAL_FAILURE(ClickButton(IDC_ADD_TO_ALBUM));
    ASSERT_EVENTUALLY(Dest()->GetItemCount() == 3 && Idle());
    EXPECT_FALSE(m_pDlg->GetDestFolder()->IsOnDisc()) << "the folder has a new entry";
    EXPECT_EVENTUALLY(m_pDlg->GetDlgItem(IDC_BURN)->isEnabled());
    EXPECT_TRUE(m_pDlg->GetDlgItem(IDC_DEST_EDIT)->isEnabled());
    EXPECT_GT(m_pDlg->GetCompilationSize(), nNothingNew);
    EXPECT_NE(CapacityText(), strNothingNew);

    const int nItem = IndexOf(Dest(), QStringLiteral("new.jpg"));
    ASSERT_GE(nItem, 0);
    DeleteAnswers answers({CDeleteFileDlg::ANSWER_YES});
    if (strHow == "EditMenu")
    {
        QTest::mouseClick(Dest()->viewport(), Qt::LeftButton, {},
                          Dest()->GetCheckBoxRect(nItem).center());
        ASSERT_EQ(Dest()->GetEntry(nItem)->m_nCheck, CHECK_FULL);
        ASSERT_TRUE(DestEditMenu(ID_EDIT_REMOVE));
    }
    else
    {
        QTest::mouseClick(Dest()->viewport(), Qt::LeftButton, {},
                          Dest()->GetTileRect(nItem).center());
        ASSERT_EVENTUALLY(Dest()->GetSelection() == std::vector<int>{nItem});
        QTest::keyClick(Dest(), Qt::Key_Delete);
    }
    EXPECT_EVENTUALLY_EQ(answers.m_nAsked, 1);
    EXPECT_EQ(answers.m_texts, QStringList{"OK"});
    ASSERT_EVENTUALLY(Dest()->GetItemCount() == 2 && Idle());
    EXPECT_EQ(Names(), (QStringList{"a.jpg", "b.jpg"}));
    EXPECT_TRUE(m_pDlg->GetDestFolder()->IsOnDisc());
    EXPECT_FALSE(m_pDlg->GetDlgItem(IDC_BURN)->isEnabled());
    EXPECT_EQ(m_pDlg->GetCompilationSize(), nNothingNew);
    EXPECT_EQ(CapacityText(), strNothingNew);
    // Nothing is left to remove: the Edit menu (1014) offers no Remove, if it opens at all.
    EXPECT_FALSE(DestEditMenu(ID_EDIT_REMOVE));

    // Up in 2024 the folder shows as on the disc again, and so does 2024 at the top.
    ASSERT_NO_FATAL_FAILURE(ClickButton(IDC_DEST_UP));
    ASSERT_EVENTUALLY(m_pDlg->GetDestFolder()->GetName() == "2024" && Idle());
    EXPECT_TRUE(ShownOnDisc(QStringLiteral("Trip")));
    ASSERT_NO_FATAL_FAILURE(ClickButton(IDC_DEST_UP));
    ASSERT_EVENTUALLY(!m_pDlg->GetDestFolder()->GetParent() && Idle());
    EXPECT_TRUE(ShownOnDisc(QStringLiteral("2024")));
    EXPECT_FALSE(m_pDlg->GetDlgItem(IDC_BURN)->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Removal, CompilationOnDiscTest, ::testing::Values("EditMenu", "DeleteKey"),
                         [](const ::testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param); });

} // namespace
