// The disc controller on emulated writers, with no window: the disc read into the compilation,
// another writer chosen, media changes (at once, or held while a check has the disc), the
// marking run on the keys taken when it starts, and a burn answered by a scripted handler.

#include "CBurnJob.h"
#include "CDiscController.h"
#include "DiscRestore.h"
#include "CDiscJobHandler.h"
#include "engine/EngineTestSupport.h"
#include "framework/AppMessages.h"
#include "framework/WindowMessages.h"
#include "media/CompilationTree.h"
#include "media/ContentKeyCache.h"
#include "media/MediaItem.h"
#include "os/DeviceEvents.h"
#include "support/EventWait.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <gtest/gtest.h>

using namespace enginetest;

namespace
{

// What the controller reported, in order, with the status as it was at each report.
struct Reports
{
    explicit Reports(CDiscController& disc)
    {
        QObject::connect(&disc, &CDiscController::writerControlsEnabled,
                         [this](bool bEnable) { controls.push_back(bEnable); });
        QObject::connect(&disc, &CDiscController::treeChanged, [this] { ++nTreeChanges; });
        QObject::connect(&disc, &CDiscController::writerChanged,
                         [this, &disc]
                         {
                             events << QStringLiteral("writer");
                             bLoadedAtChange = disc.GetStatus().m_bDiscLoaded;
                         });
        QObject::connect(&disc, &CDiscController::discChanged,
                         [this, &disc]
                         {
                             events << QStringLiteral("disc");
                             bLoadedAtChange = disc.GetStatus().m_bDiscLoaded;
                             strLabelAtChange = disc.GetStatus().m_strDiscLabel;
                         });
        QObject::connect(&disc, &CDiscController::discRead,
                         [this](const DISC_LOAD_OUTCOME& outcome)
                         {
                             events << QStringLiteral("read");
                             reads.push_back(outcome);
                         });
        QObject::connect(&disc, &CDiscController::readingChanged,
                         [this](bool bReading) {
                             events << (bReading ? QStringLiteral("held") : QStringLiteral("free"));
                         });
        QObject::connect(&disc, &CDiscController::marksChanged,
                         [this](const std::vector<MARK_ITEM>& items)
                         { marks.insert(marks.end(), items.begin(), items.end()); });
    }

    QStringList events;
    std::vector<bool> controls;
    std::vector<DISC_LOAD_OUTCOME> reads;
    std::vector<MARK_ITEM> marks;
    int nTreeChanges = 0;
    bool bLoadedAtChange = true;
    QString strLabelAtChange;
};

// Says yes to everything, names the disc "Summer" and watches the job in a loop of its own;
// keeps whether the controller counted as busy while the job ran.
class CYesHandler : public CDiscJobHandler
{
public:
    explicit CYesHandler(const CDiscController& disc) : m_disc(disc) {}

    bool CheckSources(CFileNode*) override { return true; }
    void InsertDisc(BX_DEVICE_TYPE, InsertDiscMode) override { ++m_nInserts; }
    bool ConfirmEraseFirst() override { return true; }
    bool EraseDisc(BX_DEVICE_TYPE) override
    {
        if (m_fnWatching)
            m_fnWatching();
        return false;
    }
    bool AskDiscName(QString& strName) override
    {
        strName = QStringLiteral("Summer");
        return true;
    }
    bool ConfirmCancel(UINT) override { return false; }
    RestoreConflict AskRestoreConflict(const QString&, const QString&, bool*) override
    {
        return RestoreConflict::Skip;
    }
    void WatchJob(CDiscJob& job) override
    {
        if (m_fnWatching)
            m_fnWatching();
        QEventLoop loop;
        QObject::connect(&job, &CDiscJob::finished, &loop, &QEventLoop::quit);
        if (job.Start())
        {
            m_bBusyWhileRunning = m_disc.IsBusy();
            loop.exec();
        }
        m_outcomes.push_back(job.GetResult().nOutcome);
    }
    void ShowBurnOutcome(BX_DEVICE_TYPE, int nOutcome, const QString&) override
    {
        m_notes.push_back(nOutcome);
    }

    const CDiscController& m_disc;
    // Called as the erase or a job begins.
    std::function<void()> m_fnWatching;
    bool m_bBusyWhileRunning = false;
    std::vector<DiscJobOutcome> m_outcomes;
    int m_nInserts = 0;
    std::vector<int> m_notes;
};

class DiscControllerTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        StartEngine({Writer{QStringLiteral("dvd1")}, Writer{QStringLiteral("dvd2")}});
        WriteFile(SourcePath(QStringLiteral("a.jpg")), Noise(6000, 1));
        WriteFile(SourcePath(QStringLiteral("b.jpg")), Noise(7000, 2));
        auto pBurned = MakeRoot();
        AddLocal(pBurned.get(), SourcePath(QStringLiteral("a.jpg")));
        ASSERT_EQ(Burn(Device(QStringLiteral("dvd1")), pBurned.get(), QStringLiteral("EARLIER")),
                  BX_OK);
        m_pCompilation = MakeRoot();
        m_pDisc = std::make_unique<CDiscController>(m_pCompilation.get(), m_keys);
        m_pReports = std::make_unique<Reports>(*m_pDisc);
        ASSERT_EQ(m_pDisc->EnumerateWriters().size(), 2u);
    }
    void TearDown() override
    {
        m_pDisc.reset();
        EngineFixture::TearDown();
    }

    // Reads the chosen writer's disc and waits for the read's report.
    void Load()
    {
        const size_t nReads = m_pReports->reads.size();
        m_pDisc->StartDiscLoad();
        ASSERT_EVENTUALLY(m_pReports->reads.size() > nReads && !m_pDisc->IsLoading());
    }

    void SendMediaEvent(const QString& strDrive, bool bArrival)
    {
        SendMessage(m_pDisc.get(), WM_DEVICECHANGE,
                    bArrival ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE,
                    reinterpret_cast<LPARAM>(os::VolumeRecord(strDrive)));
    }

    std::unique_ptr<CFileNode> m_pCompilation;
    ContentKeyCache m_keys;
    std::unique_ptr<CDiscController> m_pDisc;
    std::unique_ptr<Reports> m_pReports;
};

TEST_F(DiscControllerTest, ReadsTheWritersDiscIntoTheCompilation)
{
    EXPECT_EQ(m_pDisc->GetWriterItem(), 0);
    EXPECT_EQ(m_pDisc->GetWriterDrive(), QStringLiteral("dvd1:"));
    EXPECT_EQ(m_pDisc->GetCapacity(), kDefaultDiscCapacity);
    Load();
    const DISC_STATUS& disc = m_pDisc->GetStatus();
    EXPECT_TRUE(disc.m_bDiscLoaded);
    EXPECT_EQ(disc.m_strDiscLabel, QStringLiteral("EARLIER"));
    EXPECT_GT(disc.m_dwUsed, 0u);
    EXPECT_EQ(m_pDisc->GetCapacity(), disc.m_dwCapacity);
    EXPECT_EQ(m_pReports->reads.back().marking, MarkMode::Marking);
    // The merge was made through the controller's message, then told.
    EXPECT_GE(m_pReports->nTreeChanges, 1);
    std::map<QString, CFileNode*> files;
    CollectFiles(m_pCompilation.get(), QString(), files, false);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(files.begin()->second->IsOnDisc());
    // Eject and the writer list were off while the disc was read, and are on again.
    EXPECT_EVENTUALLY(m_pReports->controls == (std::vector<bool>{false, true}));
    EXPECT_FALSE(m_pDisc->IsBusy());
}

// The window going while the disc is read: nothing more is reported or made of the tree, and the
// worker waiting for the window thread is let go.
TEST_F(DiscControllerTest, ShutdownWhileTheDiscIsReadReportsNothingMore)
{
    m_pDisc->StartDiscLoad();
    m_pDisc->Shutdown();
    EXPECT_FALSE(m_pDisc->IsLoading());
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_pReports->events.isEmpty());
    EXPECT_EQ(m_pReports->nTreeChanges, 0);
    FolderContents* pContents = m_pCompilation->GetFolder(false);
    EXPECT_TRUE(!pContents || pContents->m_children.IsEmpty()) << "no merge after the end";
}

TEST_F(DiscControllerTest, AnotherWriterDropsTheDiscAndReadsItsOwn)
{
    Load();
    EXPECT_FALSE(m_pDisc->ChooseWriter(0));
    EXPECT_FALSE(m_pDisc->ChooseWriter(2));
    EXPECT_TRUE(m_pReports->events == QStringList{QStringLiteral("read")});

    ASSERT_TRUE(m_pDisc->ChooseWriter(1));
    // The window drops the old disc's entries while the status already says: not read.
    EXPECT_FALSE(m_pReports->bLoadedAtChange);
    EXPECT_EQ(m_pDisc->GetWriterDrive(), QStringLiteral("dvd2:"));
    EXPECT_EQ(m_pDisc->GetWriter(), Device(QStringLiteral("dvd2")));
    ASSERT_EVENTUALLY(m_pReports->reads.size() == 2 && !m_pDisc->IsLoading());
    EXPECT_EQ(m_pReports->events, (QStringList{QStringLiteral("read"), QStringLiteral("writer"),
                                               QStringLiteral("read")}));
    EXPECT_TRUE(m_pDisc->GetStatus().m_strDiscLabel.isEmpty());
    EXPECT_EQ(m_pDisc->GetStatus().m_dwUsed, 0u);
}

TEST_F(DiscControllerTest, TheTraysRemovalDropsTheDiscAndReadsTheEmptyDrive)
{
    Load();
    m_pDisc->StartMediaEvents();
    ASSERT_EQ(OpenTray(m_pDisc->GetWriter(), true), BX_OK);
    ASSERT_EVENTUALLY(m_pReports->reads.size() == 2 && !m_pDisc->IsLoading());
    EXPECT_EQ(m_pReports->events, (QStringList{QStringLiteral("read"), QStringLiteral("disc"),
                                               QStringLiteral("read")}));
    EXPECT_FALSE(m_pReports->bLoadedAtChange);
    EXPECT_TRUE(m_pReports->strLabelAtChange.isEmpty());
    EXPECT_FALSE(m_pDisc->GetStatus().m_bDiscLoaded);
    // An empty drive clears the marks of the last disc.
    EXPECT_EQ(m_pReports->reads.back().marking, MarkMode::Clearing);
    EXPECT_EQ(m_pDisc->GetCapacity(), kDefaultDiscCapacity);
}

TEST_F(DiscControllerTest, MediaChangesWaitWhileACheckHasTheDisc)
{
    Load();
    CYesHandler handler(*m_pDisc);
    QStringList during;
    bool bLoadedDuring = false;
    handler.m_fnWatching = [&]
    {
        // Another drive's event and one of the writer: neither acts now.
        SendMediaEvent(QStringLiteral("dvd2"), false);
        SendMediaEvent(QStringLiteral("dvd1"), false);
        during = m_pReports->events;
        bLoadedDuring = m_pDisc->GetStatus().m_bDiscLoaded;
    };
    m_pDisc->Check(handler);
    EXPECT_TRUE(handler.m_bBusyWhileRunning);
    EXPECT_EQ(handler.m_outcomes, std::vector<DiscJobOutcome>{DiscJobOutcome::Succeeded});
    EXPECT_EQ(during, (QStringList{QStringLiteral("read"), QStringLiteral("held")}));
    EXPECT_TRUE(bLoadedDuring);
    // The change is taken up once the disc is free again: the disc is read anew.
    EXPECT_EQ(m_pReports->events, (QStringList{QStringLiteral("read"), QStringLiteral("held"),
                                               QStringLiteral("free"), QStringLiteral("disc")}));
    ASSERT_EVENTUALLY(m_pReports->reads.size() == 2 && !m_pDisc->IsLoading());
    EXPECT_TRUE(m_pDisc->GetStatus().m_bDiscLoaded);
    EXPECT_FALSE(m_pDisc->IsBusy());

    // A check without a change reads nothing again.
    handler.m_fnWatching = {};
    m_pReports->events.clear();
    m_pDisc->Check(handler);
    EXPECT_EQ(m_pReports->events, (QStringList{QStringLiteral("held"), QStringLiteral("free")}));
    EXPECT_FALSE(m_pDisc->IsLoading());
}

TEST_F(DiscControllerTest, AnEraseCountsAsAChangeOfTheMediumEvenWhenItFails)
{
    Load();
    CYesHandler handler(*m_pDisc);
    bool bReadingDuring = false;
    handler.m_fnWatching = [&] { bReadingDuring = m_pDisc->IsReading(); };
    EXPECT_FALSE(m_pDisc->Erase(handler));
    EXPECT_TRUE(bReadingDuring);
    EXPECT_EQ(m_pReports->events, (QStringList{QStringLiteral("read"), QStringLiteral("held"),
                                               QStringLiteral("free"), QStringLiteral("disc")}));
    ASSERT_EVENTUALLY(m_pReports->reads.size() == 2 && !m_pDisc->IsLoading());
}

TEST_F(DiscControllerTest, RestoreGivesTheRunsCodeAndEachFilesFate)
{
    Load();
    CYesHandler handler(*m_pDisc);
    const QString strTarget = m_dir.filePath(QStringLiteral("restored"));
    ASSERT_TRUE(QDir().mkpath(strTarget));
    std::vector<RESTORE_FILE_RESULT> results;
    EXPECT_EQ(m_pDisc->Restore({RESTORE_ITEM{QStringLiteral("/a.jpg"), false}}, strTarget, handler,
                               results),
              BX_OK);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].nOutcome, RESTORE_FILE_RESULT::Outcome::Restored);
    EXPECT_EQ(ReadAll(strTarget + QStringLiteral("/a.jpg")),
              ReadAll(SourcePath(QStringLiteral("a.jpg"))));
    EXPECT_EQ(m_pReports->events, (QStringList{QStringLiteral("read"), QStringLiteral("held"),
                                               QStringLiteral("free")}));
}

TEST_F(DiscControllerTest, MarkingWorksOnTheKeysTakenWhenItStarts)
{
    Load();
    const std::vector<MARK_ITEM> items = {
        {0, SourcePath(QStringLiteral("a.jpg")), MEDIA_PHOTO, false},
        {1, SourcePath(QStringLiteral("b.jpg")), MEDIA_PHOTO, true},
    };
    m_pDisc->StartMarking(items, MarkMode::Marking);
    // The window frees the tree's nodes while the worker runs (Remove, a media change).
    if (FolderContents* pContents = m_pCompilation->GetFolder(false))
        pContents->RemoveNodes(true);
    ASSERT_EVENTUALLY(!m_pDisc->IsMarking() && m_pReports->marks.size() == 2);
    std::map<QString, bool> marked;
    for (const MARK_ITEM& item : m_pReports->marks)
        marked[item.strPath] = item.bMarked;
    EXPECT_TRUE(marked[SourcePath(QStringLiteral("a.jpg"))]);
    EXPECT_FALSE(marked[SourcePath(QStringLiteral("b.jpg"))]);
}

// The burn's outcome, not the eject, says the disc was burned: the removal that follows takes the
// burned entries out with the disc, and the disc put back is read in as that disc, its name the
// one given.
TEST_F(DiscControllerTest, ABurnsOutcomeHandsTheBurnedDiscToTheNextRead)
{
    Load();
    AddLocal(m_pCompilation.get(), SourcePath(QStringLiteral("b.jpg")));
    m_pDisc->StartMediaEvents();
    CYesHandler handler(*m_pDisc);
    int nBurned = 0;
    BURN_COMMAND_EVENTS events;
    events.burned = [&] { ++nBurned; };

    EXPECT_EQ(m_pDisc->Burn(true, handler, events), CBurnJob::OUTCOME_SUCCESS);
    EXPECT_TRUE(handler.m_bBusyWhileRunning);
    EXPECT_EQ(handler.m_notes, std::vector<int>{CBurnJob::OUTCOME_SUCCESS});
    EXPECT_EQ(nBurned, 1);
    EXPECT_EQ(m_pDisc->GetStatus().m_nBurnState, BURN_BURNED);
    EXPECT_EQ(m_pDisc->GetStatus().m_strDiscLabel, QStringLiteral("Summer"));
    EXPECT_FALSE(IsDiscPresent(m_pDisc->GetWriter())) << "ejected";

    ASSERT_EVENTUALLY(m_pReports->reads.size() == 2 && !m_pDisc->IsLoading());
    EXPECT_TRUE(m_pReports->reads.back().bJustBurned);
    EXPECT_EQ(m_pDisc->GetStatus().m_nBurnState, BURN_IDLE);
    std::map<QString, CFileNode*> files;
    CollectFiles(m_pCompilation.get(), QString(), files, false);
    EXPECT_TRUE(files.empty()) << "the burned entries went with the disc";

    ASSERT_EQ(OpenTray(m_pDisc->GetWriter(), false), BX_OK);
    ASSERT_EVENTUALLY(m_pReports->reads.size() == 3 && !m_pDisc->IsLoading());
    EXPECT_EQ(m_pDisc->GetStatus().m_strDiscLabel, QStringLiteral("Summer"));
    CollectFiles(m_pCompilation.get(), QString(), files, false);
    ASSERT_EQ(files.size(), 2u);
    for (const auto& [strPath, pNode] : files)
        EXPECT_TRUE(pNode->IsOnDisc()) << strPath.toStdString();
    EXPECT_FALSE(m_pDisc->IsBusy());
}

} // namespace
