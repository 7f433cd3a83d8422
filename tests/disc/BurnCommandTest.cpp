// The Burn command as the main window runs it, on emulated writers, every dialog answered
// through its own buttons: nothing new does nothing; a burn ends with the disc ejected, burn
// state 2 and the note; an unreadable rewritable disc is offered for erasing.

#include "CBurnCommand.h"
#include "CBurnNote.h"
#include "CDiscLabel.h"
#include "controls/CMsgDlg.h"
#include "controls/CPngButtonWord.h"
#include "controls/ProgramFolder.h"
#include "controls/ProgramValues.h"
#include "engine/EngineTestSupport.h"
#include "support/EnglishResources.h"
#include "framework/CResourceModule.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

using namespace enginetest;

namespace
{

// Presses OK (or Yes) in every question, name dialog and note that opens; keeps their texts.
class Answerer
{
public:
    // The test is blocked inside CBurnCommand::Run while a dialog is open, so the clicks have to
    // come from a timer that the dialog's own event loop serves. An Answerer must therefore exist
    // before Run is called.
    Answerer()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this]
                         {
                             QWidget* pModal = QApplication::activeModalWidget();
                             // With no modal window, or one not yet shown, the next tick 20 ms
                             // later tries again.
                             if (!pModal || !pModal->isVisible())
                                 return;
                             // The dialog types are tried in turn. A modal window of another type
                             // is left open, and Run would go on waiting for it.
                             if (auto* pBox = qobject_cast<CMsgDlg*>(pModal))
                             {
                                 // The text is taken before the click, since the click may close
                                 // the dialog.
                                 m_texts << pBox->GetMessageLabel()->text();
                                 pBox->GetButton(IDOK)->click();
                             }
                             else if (auto* pLabel = qobject_cast<CDiscLabel*>(pModal))
                             {
                                 // A fixed word is kept for the name dialog, so that its place
                                 // among the other texts can be checked.
                                 m_texts << QStringLiteral("label");
                                 pLabel->GetOK()->click();
                             }
                             else if (auto* pNote = qobject_cast<CBurnNote*>(pModal))
                             {
                                 m_texts << pNote->GetMessageLabel()->text();
                                 pNote->GetOK()->click();
                             }
                         });
        m_timer.start();
    }
    // Texts in the order the dialogs were answered; an empty list means that none was.
    QStringList m_texts;

private:
    // Declared after m_texts and so destroyed before it: no tick can reach a list that is gone.
    QTimer m_timer;
};

class BurnCommandTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        // A fatal failure inside the loader would leave only the loader; the macro makes SetUp
        // stop too, before the engine is started.
        ASSERT_NO_FATAL_FAILURE(LoadEnglishResources(m_module));
        StartEngine({Writer{QStringLiteral("dvd")}});
        AddBurnGroup(0);
    }
    void TearDown() override
    {
        EngineFixture::TearDown();
        UnloadEnglishResources();
    }

    // The callbacks write into the fixture's members, where the tests look for their effects. The
    // test keeps owning pRoot, which has to outlive the run.
    BURN_COMMAND_STATE State(CFileNode* pRoot)
    {
        BURN_COMMAND_STATE state;
        state.writer = Device(QStringLiteral("dvd"));
        state.pCompilation = pRoot;
        state.insertDisc = [this](int nMode) { m_modes.push_back(nMode); };
        state.enableBurn = [this](bool bEnable) { m_bBurnEnabled = bEnable; };
        state.burned = [this] { ++m_nBurned; };
        return state;
    }

    CResourceModule m_module;
    std::vector<int> m_modes;
    bool m_bBurnEnabled = true;
    int m_nBurned = 0;
};

TEST_F(BurnCommandTest, OnDiscEntriesOnlyDoNothing)
{
    WriteFile(SourcePath(QStringLiteral("a.jpg")), Noise(1000, 1));
    auto pRoot = MakeRoot();
    AddLocal(pRoot.get(), SourcePath(QStringLiteral("a.jpg")));
    // Marks the file as already on the disc, which leaves nothing new to burn: Run answers -1
    // before a dialog opens.
    pRoot->SetOnDisc(true, true);
    Answerer answers;
    BURN_COMMAND_STATE state = State(pRoot.get());
    EXPECT_EQ(CBurnCommand::Run(state), -1);
    EXPECT_TRUE(answers.m_texts.isEmpty());
    EXPECT_EQ(state.nBurnState, 0);
    EXPECT_EQ(m_nBurned, 0);
    // A missing file also has size 0 here, so this holds whether the image was never created or is
    // empty.
    EXPECT_FALSE(QFileInfo(ImagePath(QStringLiteral("dvd"))).size() > 0);
}

TEST_F(BurnCommandTest, BurnEjectsAndLeavesStateTwo)
{
    WriteFile(SourcePath(QStringLiteral("album/a.jpg")), Noise(100000, 2));
    auto pRoot = MakeRoot();
    AddLocal(pRoot.get(), SourcePath(QStringLiteral("album")));
    Answerer answers;
    BURN_COMMAND_STATE state = State(pRoot.get());
    EXPECT_EQ(CBurnCommand::Run(state), 0);
    EXPECT_EQ(state.nBurnState, 2);
    EXPECT_EQ(m_nBurned, 1) << "the kept compilation is given up";
    EXPECT_FALSE(state.strDiscLabel.isEmpty()) << "the name offered from the clock";
    // The whole list is compared, so an additional question, such as the one about erasing, would
    // fail the test as well.
    EXPECT_EQ(answers.m_texts,
              (QStringList{QStringLiteral("label"), os::LoadResString(IDS_BURN_SUCCEEDED)}));
    // The tray opened: the medium is out until it is put back.
    EXPECT_FALSE(IsDiscPresent(state.writer));
    EXPECT_TRUE(m_bBurnEnabled) << "the entries are new until the disc has left";
    // The tray is closed again first, because Explore needs the medium back in the drive.
    ASSERT_EQ(OpenTray(state.writer, false), BX_OK);
    const DiscRead read = Explore(state.writer);
    EXPECT_EQ(read.files.count(QStringLiteral("album/a.jpg")), 1u);
}

TEST_F(BurnCommandTest, UnreadDataOnRewritableDiscIsOfferedForErasing)
{
    WriteFile(SourcePath(QStringLiteral("old/x.jpg")), Noise(5000, 3));
    auto pOld = MakeRoot();
    AddLocal(pOld.get(), SourcePath(QStringLiteral("old")));
    // The old session is burned by the fixture's helper instead of the command, so no dialog is
    // involved and the state built later knows nothing of it.
    ASSERT_EQ(Burn(Device(QStringLiteral("dvd")), pOld.get(), QStringLiteral("old")), BX_OK);

    // The disc was not read in (m_bDiscLoaded clear): erase first, then burn.
    WriteFile(SourcePath(QStringLiteral("new/y.jpg")), Noise(5000, 4));
    auto pRoot = MakeRoot();
    AddLocal(pRoot.get(), SourcePath(QStringLiteral("new")));
    Answerer answers;
    BURN_COMMAND_STATE state = State(pRoot.get());
    EXPECT_EQ(CBurnCommand::Run(state), 0);
    // Guards first(), which must not be called on an empty list.
    ASSERT_GE(answers.m_texts.size(), 1);
    EXPECT_EQ(answers.m_texts.first(), os::LoadResString(IDS_CONFIRM_ERASE));
    ASSERT_EQ(OpenTray(state.writer, false), BX_OK);
    const DiscRead read = Explore(state.writer);
    // One session is left: the old one was erased. Appending to it would have given 2.
    EXPECT_EQ(read.nValue2, 1);
    EXPECT_EQ(read.files.count(QStringLiteral("old/x.jpg")), 0u);
    EXPECT_EQ(read.files.count(QStringLiteral("new/y.jpg")), 1u);
}

TEST_F(BurnCommandTest, NoteDetail)
{
    // Result 0 has no detail, even when a path and the flag are passed.
    EXPECT_TRUE(CBurnCommand::NoteDetail(0, QStringLiteral("\\a.jpg"), true).isEmpty());
    EXPECT_EQ(CBurnCommand::NoteDetail(3, QStringLiteral("\\a.jpg"), false),
              QStringLiteral("The file \"\\a.jpg\" on the disc does not match its source."));
    // Without a path there is no file to name, so the same result 3 gives the general text for
    // write-once discs.
    EXPECT_EQ(CBurnCommand::NoteDetail(3, QString(), true),
              os::LoadResString(IDS_VERIFY_WRITE_ONCE));
}

} // namespace
