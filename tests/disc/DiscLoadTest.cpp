// The disc-load worker, the marking worker and adding to the compilation, on emulated writers:
// discs are burned with the engine directly, then read into a compilation as the main window
// does it.

#include "CCompilationAdder.h"
#include "CDiscLoad.h"
#include "SourceMarking.h"
#include "engine/EngineTestSupport.h"
#include "media/CompilationTree.h"
#include "media/ContentKey.h"
#include "media/ContentKeyCache.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace enginetest;

namespace
{

// A host that records what the worker asked of the window and answers conflicts from a queue.
class RecordingHost : public IDiscLoadHost
{
public:
    void EnableWriterControls(bool bEnable) override { enabling.push_back(bEnable); }
    void ShowLoading(bool bShow) override { loading.push_back(bShow); }
    // Keeps the latest figures only; tests compare the end state and not the number of reports.
    void KeyProgress(ULONGLONG nDone, ULONGLONG nTotal) override
    {
        nLastDone = nDone;
        nLastTotal = nTotal;
    }
    // Records the mode and answers CONFLICT_SKIP for this one conflict, without applying it to
    // later ones. Tests that expect no question check that the list stayed empty.
    CONFLICT_ANSWER AskConflict(const CONFLICT_QUESTION& question) override
    {
        questions.push_back(question.nMode);
        return CONFLICT_ANSWER{CONFLICT_SKIP, false};
    }
    // The change is run at once, before the call returns, so the worker finds the tree already
    // changed when it goes on. The count shows whether the worker went through the host.
    void ChangeCompilation(const std::function<void()>& fnChange) override
    {
        ++nTreeChanges;
        fnChange();
    }

    // Kept as a sequence, because the order of switching off and on again matters and not just the
    // last state.
    std::vector<bool> enabling;
    std::vector<bool> loading;
    std::vector<int> questions;
    int nTreeChanges = 0;
    ULONGLONG nLastDone = 0;
    ULONGLONG nLastTotal = 0;
};

// An asker that gives the queued answers and counts the questions by mode.
struct Answers
{
    // The front answer is used next. Tests assign a new queue between steps, while modes and names
    // keep growing.
    std::vector<CONFLICT_ANSWER> queue;
    std::vector<int> modes;
    std::vector<QString> names;
    // The returned function holds a pointer to this object, so the Answers must stay in place for
    // as long as the adder may ask.
    CCompilationAdder::Asker Asker()
    {
        return [this](const CONFLICT_QUESTION& q)
        {
            modes.push_back(q.nMode);
            names.push_back(q.pNew->GetName());
            // A question no test planned for is answered with cancel, so it stops the add and
            // shows up in the result instead of being skipped silently.
            if (queue.empty())
                return CONFLICT_ANSWER{CONFLICT_CANCEL, false};
            // Copied before the erase, which invalidates a reference to the front element.
            const CONFLICT_ANSWER a = queue.front();
            queue.erase(queue.begin());
            return a;
        };
    }
};

// Returns the names in the order the tree stores them, so comparisons also check sorting. A node
// without folder contents gives an empty list.
QStringList ChildNames(CFileNode* pFolder)
{
    QStringList names;
    FolderContents* pContents = pFolder->GetFolder(false);
    POSITION pos = pContents ? pContents->m_children.GetHeadPosition() : nullptr;
    // GetNext returns the entry at pos and moves pos on; pos becomes null after the last entry.
    while (pos)
        names << pContents->m_children.GetNext(pos)->GetName();
    return names;
}

class DiscLoadTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        StartEngine({Writer{QStringLiteral("dvd1")}});
        m_status.m_writer = Device(QStringLiteral("dvd1"));
        m_pCompilation = MakeRoot();
    }

    DISC_LOAD_OUTCOME Load()
    {
        CDiscLoad load(m_status, m_pCompilation.get(), m_memory, m_host);
        load.SetKeyCache(&m_keys);
        const std::atomic_bool bCancel{false};
        return load.Run(bCancel);
    }

    // Burns the local files (relative to the source folder) to dvd1 as a session of their own.
    void BurnEarlier(const QStringList& files)
    {
        // A tree of its own keeps m_pCompilation untouched, so entries marked on-disc there later
        // can only come from the load.
        auto pRoot = MakeRoot();
        for (const QString& strRel : files)
            AddLocal(pRoot.get(), SourcePath(strRel));
        ASSERT_EQ(Burn(m_status.m_writer, pRoot.get(), QStringLiteral("EARLIER")), BX_OK);
    }

    DISC_STATUS m_status;
    std::unique_ptr<CFileNode> m_pCompilation;
    // Shared by the loader and the adder, so a remembered answer would carry over from one to the
    // other; a test clears it between steps.
    CONFLICT_MEMORY m_memory;
    RecordingHost m_host;
    ContentKeyCache m_keys;
};

TEST_F(DiscLoadTest, BlankDiscGivesTheEngineCapacityAndNoOnDiscEntries)
{
    WriteFile(SourcePath(QStringLiteral("new.jpg")), Noise(5000, 1));
    AddLocal(m_pCompilation.get(), SourcePath(QStringLiteral("new.jpg")));

    const DISC_LOAD_OUTCOME outcome = Load();
    EXPECT_TRUE(outcome.bRan);
    EXPECT_TRUE(m_status.m_bDiscLoaded);
    EXPECT_EQ(m_status.m_dwCapacity, 64u * 1024 * 1024 / 2048);
    EXPECT_EQ(m_status.m_dwUsed, 0u);
    EXPECT_EQ(ChildNames(m_pCompilation.get()), QStringList{QStringLiteral("new.jpg")});
    EXPECT_TRUE(HasNewEntries(m_pCompilation.get()));
    EXPECT_EQ(outcome.marking, MarkMode::Marking);
    EXPECT_EQ(CompilationSize(m_pCompilation.get(), m_status.m_fileSystem, m_status.m_dwUsed),
              CompilationSize(m_pCompilation.get(), 5, 0));
    // The writer controls off while reading, on again at the end; the loading window likewise.
    EXPECT_EQ(m_host.enabling, (std::vector<bool>{false, true}));
    EXPECT_EQ(m_host.loading, (std::vector<bool>{true, false}));
    // Loaded once: the next run does nothing.
    EXPECT_FALSE(Load().bRan);
}

TEST_F(DiscLoadTest, BurnedDiscMergesItsFilesMarkedOnDiscWithTheirKeys)
{
    WriteFile(SourcePath(QStringLiteral("Trip/a.jpg")), Noise(70000, 2));
    WriteFile(SourcePath(QStringLiteral("b.jpg")), Noise(3000, 3));
    BurnEarlier({QStringLiteral("Trip"), QStringLiteral("b.jpg")});
    // The compilation already holds a new album of the same name and a new file.
    WriteFile(SourcePath(QStringLiteral("new/Trip/c.jpg")), Noise(4000, 4));
    AddLocal(m_pCompilation.get(), SourcePath(QStringLiteral("new/Trip")));

    const DISC_LOAD_OUTCOME outcome = Load();
    ASSERT_EQ(outcome.nReadResult, BX_OK);
    EXPECT_TRUE(m_status.m_bDiscLoaded);
    // The merge is handed to the host, which makes it where the tree is read.
    EXPECT_EQ(m_host.nTreeChanges, 1);
    EXPECT_EQ(m_status.m_strDiscLabel, QStringLiteral("EARLIER"));
    EXPECT_GT(m_status.m_dwUsed, 0u);
    EXPECT_EQ(ChildNames(m_pCompilation.get()), (QStringList{"b.jpg", "Trip"}));

    std::map<QString, CFileNode*> files;
    CollectFiles(m_pCompilation.get(), QString(), files);
    ASSERT_EQ(files.size(), 3u);
    EXPECT_TRUE(files["b.jpg"]->IsOnDisc());
    EXPECT_TRUE(files["Trip/a.jpg"]->IsOnDisc());
    EXPECT_FALSE(files["Trip/c.jpg"]->IsOnDisc());
    EXPECT_EQ(files["Trip/a.jpg"]->GetOriginKey(),
              FileMd5(SourcePath(QStringLiteral("Trip/a.jpg"))));
    EXPECT_EQ(files["b.jpg"]->GetSourcePath(), QStringLiteral("dvd1:/b.jpg"));
    // The merged album holds new content, so it is not on the disc as a whole.
    EXPECT_FALSE(files["Trip/a.jpg"]->GetParent()->IsOnDisc());
    EXPECT_TRUE(m_host.questions.empty());
    // With the status the run leaves, only the new file counts beside what the disc uses.
    EXPECT_EQ(CompilationSize(m_pCompilation.get(), m_status.m_fileSystem, m_status.m_dwUsed),
              CompilationSize(m_pCompilation.get(), 5, 0) + m_status.m_dwUsed);
}

TEST_F(DiscLoadTest, SourcePhotoEqualToABurnedOneIsMarkedAndAsksUnderAnotherName)
{
    const QByteArray photo = Noise(20000, 5);
    WriteFile(SourcePath(QStringLiteral("a.jpg")), photo);
    BurnEarlier({QStringLiteral("a.jpg")});
    WriteFile(SourcePath(QStringLiteral("camera/IMG_0001.jpg")), photo);
    WriteFile(SourcePath(QStringLiteral("camera/IMG_0002.jpg")), Noise(20000, 6));
    ASSERT_EQ(Load().marking, MarkMode::Marking);

    std::vector<MARK_ITEM> items = {
        {0, SourcePath(QStringLiteral("camera/IMG_0001.jpg")), 1, false},
        {1, SourcePath(QStringLiteral("camera/IMG_0002.jpg")), 1, false},
        {2, SourcePath(QStringLiteral("camera")), 4, true}};
    std::vector<MARK_ITEM> changed;
    const std::atomic_bool bCancel{false};
    MarkSourceItems(items, CompilationKeys(m_pCompilation.get()), MarkMode::Marking, m_keys,
                    bCancel, [&](const MARK_ITEM& item) { changed.push_back(item); });
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(changed[0].nIndex, 0);
    EXPECT_TRUE(changed[0].bMarked);
    EXPECT_EQ(changed[1].nIndex, 2); // a folder has no key of its own
    EXPECT_FALSE(changed[1].bMarked);
    EXPECT_EQ(m_keys.GetComputedCount(), 2);

    // Adding it asks the already-burned question although its name differs.
    Answers answers;
    answers.queue = {CONFLICT_ANSWER{CONFLICT_SKIP_BURNED, false}};
    CCompilationAdder adder(m_pCompilation.get(), m_memory, answers.Asker());
    adder.SetDisc(true, 5, m_status.m_dwUsed);
    adder.SetKeyCache(&m_keys);
    const QString strKey = m_keys.Get(items[0].strPath);
    EXPECT_EQ(adder.AddPath(items[0].strPath, m_pCompilation.get(), true, &strKey, nullptr),
              ADD_NOTHING_NEW);
    EXPECT_EQ(answers.modes, std::vector<int>{CONFLICT_MODE_BURNED});
    EXPECT_EQ(ChildNames(m_pCompilation.get()), QStringList{QStringLiteral("a.jpg")});
    EXPECT_EQ(m_keys.GetComputedCount(), 2); // each item's key computed once

    // A folder dropped from outside finds the burned photo itself.
    m_memory.Clear();
    answers.queue = {CONFLICT_ANSWER{CONFLICT_IMPORT, false}};
    EXPECT_EQ(adder.AddPath(SourcePath(QStringLiteral("camera")), m_pCompilation.get(), false,
                            nullptr, nullptr),
              ADD_OK);
    EXPECT_EQ(answers.modes, (std::vector<int>{CONFLICT_MODE_BURNED, CONFLICT_MODE_BURNED}));
    EXPECT_EQ(answers.names.back(), QStringLiteral("IMG_0001.jpg"));
    EXPECT_EQ(ChildNames(m_pCompilation->GetFolder(false)->FindChildByName("camera")),
              (QStringList{"IMG_0001.jpg", "IMG_0002.jpg"}));

    // Clearing (the disc went): the known key no longer matches anything on the compilation.
    m_pCompilation = MakeRoot();
    changed.clear();
    items[0].bMarked = true;
    MarkSourceItems(items, CompilationKeys(m_pCompilation.get()), MarkMode::Clearing, m_keys,
                    bCancel, [&](const MARK_ITEM& item) { changed.push_back(item); });
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_FALSE(changed[0].bMarked);
}

TEST_F(DiscLoadTest, JustBurnedEntriesLeaveWithTheEjectedDisc)
{
    // A folder of the disc read before the burn, with a new photo put into it, and a new album.
    WriteFile(SourcePath(QStringLiteral("Trip/a.jpg")), Noise(6000, 8));
    WriteFile(SourcePath(QStringLiteral("Trip/b.jpg")), Noise(7000, 9));
    WriteFile(SourcePath(QStringLiteral("Album/c.jpg")), Noise(9000, 7));
    CFileNode* pTrip = AddLocal(m_pCompilation.get(), SourcePath(QStringLiteral("Trip")));
    pTrip->SetOnDisc(true, true);
    pTrip->GetFolder(false)->FindChildByName("b.jpg")->SetOnDisc(false, false);
    AddLocal(m_pCompilation.get(), SourcePath(QStringLiteral("Album")));
    ASSERT_EQ(OpenTray(m_status.m_writer, true), BX_OK);
    m_status.m_dwCapacity = 1000;
    m_status.m_nBurnState = 2;

    const DISC_LOAD_OUTCOME outcome = Load();
    EXPECT_TRUE(outcome.bJustBurned);
    EXPECT_EQ(m_status.m_nBurnState, 0);
    // The drive is empty and shows as such: nothing of the burned disc is left, the capacity is
    // the default one and the source marks are cleared.
    EXPECT_EQ(m_host.nTreeChanges, 1);
    EXPECT_EQ(ChildNames(m_pCompilation.get()), QStringList());
    EXPECT_FALSE(m_status.m_bDiscLoaded);
    EXPECT_EQ(m_status.m_dwCapacity, kDefaultDiscCapacity);
    EXPECT_EQ(m_status.m_dwUsed, 0u);
    EXPECT_EQ(outcome.marking, MarkMode::Clearing);
    EXPECT_TRUE(outcome.bRefill);
    EXPECT_EQ(m_host.enabling, (std::vector<bool>{false, true}));
    // The tray is unlocked again: the next use puts the medium back.
    EXPECT_EQ(OpenTray(m_status.m_writer, false), BX_OK);

    // Without a burn behind it an empty drive clears the marks at the default capacity.
    m_status.m_dwCapacity = 0;
    ASSERT_EQ(OpenTray(m_status.m_writer, true), BX_OK);
    const DISC_LOAD_OUTCOME empty = Load();
    EXPECT_FALSE(empty.bJustBurned);
    EXPECT_EQ(empty.marking, MarkMode::Clearing);
    EXPECT_EQ(m_status.m_dwCapacity, kDefaultDiscCapacity);
}

TEST_F(DiscLoadTest, BurnedDiscBackInTheDriveIsReadAsThatDisc)
{
    WriteFile(SourcePath(QStringLiteral("a.jpg")), Noise(6000, 10));
    WriteFile(SourcePath(QStringLiteral("Album/b.jpg")), Noise(7000, 11));
    AddLocal(m_pCompilation.get(), SourcePath(QStringLiteral("a.jpg")));
    AddLocal(m_pCompilation.get(), SourcePath(QStringLiteral("Album")));
    ASSERT_EQ(Burn(m_status.m_writer, m_pCompilation.get(), QStringLiteral("JUST")), BX_OK);
    // Still in the drive (or put back) when the run comes: no question about the burned names.
    m_status.m_nBurnState = 2;

    const DISC_LOAD_OUTCOME outcome = Load();
    ASSERT_EQ(outcome.nReadResult, BX_OK);
    EXPECT_TRUE(outcome.bJustBurned);
    EXPECT_EQ(m_status.m_nBurnState, 0);
    EXPECT_TRUE(m_host.questions.empty());
    EXPECT_TRUE(m_status.m_bDiscLoaded);
    EXPECT_EQ(m_status.m_strDiscLabel, QStringLiteral("JUST"));
    EXPECT_FALSE(HasNewEntries(m_pCompilation.get()));
    std::map<QString, CFileNode*> files;
    CollectFiles(m_pCompilation.get(), QString(), files);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files["a.jpg"]->GetSourcePath(), QStringLiteral("dvd1:/a.jpg"));
    EXPECT_TRUE(files["Album/b.jpg"]->IsOnDisc());
    EXPECT_EQ(outcome.marking, MarkMode::Marking);
}

// The burn's MD5 of each new file is its source's key: nothing reads those bytes again.
TEST_F(DiscLoadTest, BurnedSourcesGetTheirKeysFromTheDiscReadBack)
{
    WriteFile(SourcePath(QStringLiteral("a.jpg")), Noise(6000, 12));
    WriteFile(SourcePath(QStringLiteral("Album/b.jpg")), Noise(7000, 13));
    WriteFile(SourcePath(QStringLiteral("Album/c.jpg")), Noise(8000, 14));
    AddLocal(m_pCompilation.get(), SourcePath(QStringLiteral("a.jpg")));
    AddLocal(m_pCompilation.get(), SourcePath(QStringLiteral("Album")));
    ASSERT_EQ(Burn(m_status.m_writer, m_pCompilation.get(), QStringLiteral("JUST")), BX_OK);
    // Changed since it was added: the disc's MD5 is not the key of its present bytes.
    const QByteArray changed = Noise(8000, 15);
    WriteFile(SourcePath(QStringLiteral("Album/c.jpg")), changed);
    {
        QFile file(SourcePath(QStringLiteral("Album/c.jpg")));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                     QFileDevice::FileModificationTime));
    }
    m_status.m_nBurnState = 2;
    ASSERT_EQ(Load().nReadResult, BX_OK);

    EXPECT_EQ(m_keys.Peek(SourcePath(QStringLiteral("a.jpg"))),
              FileMd5(SourcePath(QStringLiteral("a.jpg"))));
    EXPECT_EQ(m_keys.Peek(SourcePath(QStringLiteral("Album/b.jpg"))),
              FileMd5(SourcePath(QStringLiteral("Album/b.jpg"))));
    EXPECT_TRUE(m_keys.Peek(SourcePath(QStringLiteral("Album/c.jpg"))).isEmpty());
    EXPECT_EQ(m_keys.GetComputedCount(), 0);

    // The marks of the burned photos come without reading them; the changed one is read.
    const std::vector<MARK_ITEM> items = {{0, SourcePath(QStringLiteral("a.jpg")), 1, false},
                                          {1, SourcePath(QStringLiteral("Album/b.jpg")), 1, false},
                                          {2, SourcePath(QStringLiteral("Album/c.jpg")), 1, false}};
    std::vector<int> marked;
    const std::atomic_bool bCancel{false};
    MarkSourceItems(items, CompilationKeys(m_pCompilation.get()), MarkMode::Marking, m_keys,
                    bCancel, [&](const MARK_ITEM& item) { marked.push_back(item.nIndex); });
    EXPECT_EQ(marked, (std::vector<int>{0, 1}));
    EXPECT_EQ(m_keys.GetComputedCount(), 1);
}

TEST_F(DiscLoadTest, FilesWithoutRecordedMd5GetTheirKeysReadBackOnce)
{
    // Another program's disc: Rock Ridge, no MD5s.
    const QByteArray photo = Noise(1500000, 56);
    WriteFile(SourcePath(QStringLiteral("old/photos/x.jpg")), photo);
    // The medium is out of the drive while xorriso writes the image file, and goes back in before
    // the load.
    ASSERT_EQ(OpenTray(m_status.m_writer, true), BX_OK);
    // Mapping the folder old to the root puts the photo at photos/x.jpg on the disc. Switching MD5
    // off leaves the loader no recorded checksum to take over.
    const ToolRun run = RunXorriso(
        {QStringLiteral("-md5"), QStringLiteral("off"), QStringLiteral("-outdev"),
         QStringLiteral("stdio:") + ImagePath(QStringLiteral("dvd1")), QStringLiteral("-map"),
         SourcePath(QStringLiteral("old")), QStringLiteral("/")});
    // The tool's error output is shown, since without a written disc the rest of the test means
    // nothing.
    ASSERT_EQ(run.nExit, 0) << run.err.toStdString();
    ASSERT_EQ(OpenTray(m_status.m_writer, false), BX_OK);

    const DISC_LOAD_OUTCOME outcome = Load();
    ASSERT_EQ(outcome.nReadResult, BX_OK);
    std::map<QString, CFileNode*> files;
    CollectFiles(m_pCompilation.get(), QString(), files);
    // Asserted before the lookup below, where operator[] would insert a null pointer for a missing
    // path.
    ASSERT_EQ(files.count(QStringLiteral("photos/x.jpg")), 1u);
    // With no checksum on the disc, this key can only come from reading the file's content back.
    EXPECT_EQ(files[QStringLiteral("photos/x.jpg")]->GetOriginKey(), Md5Hex(photo));
    // The total is the size of the one file that needs its key, 1500000 bytes, and not the used
    // space of the disc.
    EXPECT_EQ(m_host.nLastTotal, static_cast<ULONGLONG>(photo.size()));
    EXPECT_EQ(m_host.nLastDone, m_host.nLastTotal);
    EXPECT_FALSE(m_status.m_bDiscDamaged);
}

TEST_F(DiscLoadTest, AnotherProgramsDataIsUnreadableAndTakesNoRoomFromTheErasedDisc)
{
    WriteFile(SourcePath(QStringLiteral("new.jpg")), Noise(5000, 57));
    AddLocal(m_pCompilation.get(), SourcePath(QStringLiteral("new.jpg")));
    ASSERT_EQ(OpenTray(m_status.m_writer, true), BX_OK);
    WriteFile(ImagePath(QStringLiteral("dvd1")), Noise(1 << 20, 58));
    ASSERT_EQ(OpenTray(m_status.m_writer, false), BX_OK);

    CDiscLoad load(m_status, m_pCompilation.get(), m_memory, m_host);
    const std::atomic_bool bCancel{false};
    const DISC_LOAD_OUTCOME outcome = load.Run(bCancel);
    EXPECT_EQ(outcome.nReadResult, BX_ERR_MEDIUM);
    // The figures read, the tree not.
    using S = DiscLoadStep;
    EXPECT_EQ(load.GetTrace(),
              (std::vector<S>{S::Begin, S::Lock, S::Probe, S::ReadInfo, S::Explore, S::Unreadable,
                              S::CloseRead, S::FixCapacity, S::Unlock, S::Finish}));
    EXPECT_TRUE(m_status.m_bDiscUnreadable);
    EXPECT_FALSE(m_status.m_bDiscLoaded);
    EXPECT_EQ(m_status.m_dwCapacity, 64u * 1024 * 1024 / 2048);
    EXPECT_LE(m_status.m_dwUsed, 32u);
    EXPECT_EQ(ChildNames(m_pCompilation.get()), QStringList{QStringLiteral("new.jpg")});
    EXPECT_TRUE(HasNewEntries(m_pCompilation.get()));
    EXPECT_FALSE(outcome.marking);
    // Not read again until the medium changes.
    EXPECT_FALSE(Load().bRan);
}

// Adding without a disc: the conflict rules.
class AdderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without a valid temporary folder the paths below would point somewhere else.
        ASSERT_TRUE(m_dir.isValid());
        m_pRoot = MakeRoot();
    }
    QString Path(const QString& strRel) const { return m_dir.filePath(strRel); }
    // Equal size and seed give equal content, so tests vary the seed to get files that differ
    // under the same name.
    void Write(const QString& strRel, qsizetype nBytes, quint32 nSeed)
    {
        WriteFile(Path(strRel), Noise(nBytes, nSeed));
    }

    // Removes the test's files when the fixture is destroyed.
    QTemporaryDir m_dir;
    std::unique_ptr<CFileNode> m_pRoot;
    CONFLICT_MEMORY m_memory;
    Answers m_answers;
};

TEST_F(AdderTest, DuplicateNumbersTheNames)
{
    Write(QStringLiteral("1/a.jpg"), 100, 1);
    Write(QStringLiteral("2/a.jpg"), 200, 2);
    Write(QStringLiteral("3/a.jpg"), 300, 3);
    Write(QStringLiteral("1/readme"), 10, 4);
    Write(QStringLiteral("2/readme"), 20, 5);
    // Five files but three answers: the first a.jpg and the first readme meet no conflict.
    m_answers.queue = {
        {CONFLICT_DUPLICATE, false}, {CONFLICT_DUPLICATE, false}, {CONFLICT_DUPLICATE, false}};
    CCompilationAdder adder(m_pRoot.get(), m_memory, m_answers.Asker());
    for (const char* psz : {"1/a.jpg", "2/a.jpg", "3/a.jpg", "1/readme", "2/readme"})
        EXPECT_EQ(adder.AddPath(Path(psz), m_pRoot.get(), false, nullptr, nullptr), ADD_OK) << psz;
    // The number goes before the extension, or at the end of a name without one. The third a.jpg
    // finds a(1).jpg taken and gets a(2).jpg. The bracket sorts before the dot, which puts the
    // numbered names first.
    EXPECT_EQ(ChildNames(m_pRoot.get()),
              (QStringList{"a(1).jpg", "a(2).jpg", "a.jpg", "readme", "readme(1)"}));
    EXPECT_EQ(m_answers.modes.size(), 3u);
    // The size kept while adding must equal one counted afresh over the whole tree.
    EXPECT_EQ(adder.GetCompilationSize(), CompilationSize(m_pRoot.get(), 5, 0));
}

TEST_F(AdderTest, ReplaceKeepsThePlaceAndCountsTheDifference)
{
    Write(QStringLiteral("old/b.jpg"), 10 * 2048, 1);
    Write(QStringLiteral("old/c.jpg"), 2048, 2);
    Write(QStringLiteral("new/c.jpg"), 30 * 2048, 3);
    m_answers.queue = {{CONFLICT_REPLACE, false}};
    CCompilationAdder adder(m_pRoot.get(), m_memory, m_answers.Asker());
    ASSERT_EQ(adder.AddPath(Path("old/b.jpg"), m_pRoot.get(), false, nullptr, nullptr), ADD_OK);
    CFileNode* pOld = nullptr;
    ASSERT_EQ(adder.AddPath(Path("old/c.jpg"), m_pRoot.get(), false, nullptr, &pOld), ADD_OK);
    const DWORD dwBefore = adder.GetCompilationSize();
    CFileNode* pEntry = nullptr;
    EXPECT_EQ(adder.AddPath(Path("new/c.jpg"), m_pRoot.get(), false, nullptr, &pEntry),
              ADD_NOTHING_NEW);
    EXPECT_EQ(pEntry, pOld);
    EXPECT_EQ(pEntry->GetSourcePath(), Path("new/c.jpg"));
    // No other entry has its size: its bytes were never read for a key.
    EXPECT_TRUE(pEntry->GetOriginKey().isEmpty());
    EXPECT_EQ(ChildNames(m_pRoot.get()), (QStringList{"b.jpg", "c.jpg"}));
    EXPECT_EQ(adder.GetCompilationSize(), dwBefore + 29);
}

TEST_F(AdderTest, ApplyToAllAnswersTheFollowingConflicts)
{
    // The two folders get equal names but different seeds, so each file of the second is a real
    // conflict.
    for (int i = 0; i < 3; ++i)
    {
        Write(QStringLiteral("1/p%1.jpg").arg(i), 100, i);
        Write(QStringLiteral("2/p%1.jpg").arg(i), 100, 10 + i);
    }
    CCompilationAdder adder(m_pRoot.get(), m_memory, m_answers.Asker());
    for (int i = 0; i < 3; ++i)
        adder.AddPath(Path(QStringLiteral("1/p%1.jpg").arg(i)), m_pRoot.get(), false, nullptr,
                      nullptr);
    // One answer, marked as applying to all, for three conflicts. Were it not remembered, the
    // second question would find the queue empty and cancel.
    m_answers.queue = {{CONFLICT_SKIP, true}};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(adder.AddPath(Path(QStringLiteral("2/p%1.jpg").arg(i)), m_pRoot.get(), false,
                                nullptr, nullptr),
                  ADD_NOTHING_NEW);
    EXPECT_EQ(m_answers.modes.size(), 1u);
    EXPECT_EQ(ChildNames(m_pRoot.get()).size(), 3);

    // Cancel stops the run; entries added so far stay.
    m_memory.Clear();
    // The memory was cleared and the queue is used up, so the asker answers with cancel.
    EXPECT_EQ(adder.AddPath(Path("2/p0.jpg"), m_pRoot.get(), false, nullptr, nullptr),
              ADD_CANCELLED);
    EXPECT_EQ(ChildNames(m_pRoot.get()).size(), 3);
}

TEST_F(AdderTest, DroppedFolderMergesIntoTheFolderOfItsName)
{
    Write(QStringLiteral("a/Trip/1.jpg"), 100, 1);
    Write(QStringLiteral("a/Trip/notes.txt"), 100, 2);
    Write(QStringLiteral("b/Trip/2.jpg"), 100, 3);
    Write(QStringLiteral("b/Trip/Day/3.mp4"), 100, 4);
    // A folder holding nothing but a text file: neither is expected in the compilation.
    Write(QStringLiteral("b/Trip/Empty/notes.txt"), 100, 5);
    CCompilationAdder adder(m_pRoot.get(), m_memory, m_answers.Asker());
    EXPECT_EQ(adder.AddPath(Path("a/Trip"), m_pRoot.get(), false, nullptr, nullptr), ADD_OK);
    EXPECT_EQ(adder.AddPath(Path("b/Trip"), m_pRoot.get(), false, nullptr, nullptr), ADD_OK);
    // Merging folders is no conflict, and no two files here share a path.
    EXPECT_TRUE(m_answers.modes.empty());
    ASSERT_EQ(ChildNames(m_pRoot.get()), QStringList{"Trip"});
    CFileNode* pTrip = m_pRoot->GetFolder(false)->FindChildByName("Trip");
    // The text files are left out, and Empty does not appear because nothing in it was taken. Day
    // keeps its place for the video inside it.
    EXPECT_EQ(ChildNames(pTrip), (QStringList{"1.jpg", "2.jpg", "Day"}));
}

TEST_F(AdderTest, UnreadableFileIsReportedAndLeftOut)
{
    // Root can read a file whatever its mode, so the failure could not be produced.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    Write(QStringLiteral("f/ok.jpg"), 100, 1);
    Write(QStringLiteral("f/locked.jpg"), 100, 2);
    // The file can still be removed with the temporary folder, since deleting needs rights on the
    // folder and not on the file.
    ASSERT_EQ(::chmod(Path("f/locked.jpg").toLocal8Bit().constData(), 0), 0);
    CCompilationAdder adder(m_pRoot.get(), m_memory, m_answers.Asker());
    // One unreadable file does not fail the whole folder; the caller has to ask GetUnreadable to
    // learn of it.
    EXPECT_EQ(adder.AddPath(Path("f"), m_pRoot.get(), false, nullptr, nullptr), ADD_OK);
    EXPECT_EQ(ChildNames(m_pRoot->GetFolder(false)->FindChildByName("f")), QStringList{"ok.jpg"});
    EXPECT_EQ(adder.GetUnreadable(), QStringList{Path("f/locked.jpg")});
    // Added on its own, the same file is an error, as there is nothing else to add and its key
    // cannot be computed without reading it.
    EXPECT_EQ(adder.AddPath(Path("f/locked.jpg"), m_pRoot.get(), false, nullptr, nullptr),
              ADD_KEY_FAILED);
}

TEST(ContentKeyTest, EqualsMd5AndStopsOnCancel)
{
    QTemporaryDir dir;
    const QString strPath = dir.filePath(QStringLiteral("big.bin"));
    // The odd 17 bytes make the last read a short one, so the end of the file is tested away from
    // a block boundary.
    const QByteArray data = Noise(3 * 1024 * 1024 + 17, 9);
    WriteFile(strPath, data);
    std::vector<ULONGLONG> progress;
    EXPECT_EQ(ContentKey(strPath, nullptr,
                         [&](ULONGLONG nDone, ULONGLONG) { progress.push_back(nDone); }),
              Md5Hex(data));
    // Four reports fit reading in pieces of 1 MiB: three full ones and the remaining 17 bytes.
    EXPECT_EQ(progress.size(), 4u);
    EXPECT_EQ(progress.back(), static_cast<ULONGLONG>(data.size()));
    // The file does not exist yet, and a missing file has no key.
    EXPECT_EQ(ContentKey(dir.filePath(QStringLiteral("empty"))), QString());
    WriteFile(dir.filePath(QStringLiteral("empty")), QByteArray());
    // An empty file does have a key, unlike a missing one, so an empty string can stand for
    // failure.
    EXPECT_EQ(ContentKey(dir.filePath(QStringLiteral("empty"))),
              QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    // Set before the call, so no partial key may come back even for a file that is readable.
    const std::atomic_bool bCancel{true};
    EXPECT_TRUE(ContentKey(strPath, &bCancel).isEmpty());
    EXPECT_TRUE(ContentKey(dir.path()).isEmpty()); // a folder has no key

    // The cache computes a file's key again only when the file changed.
    ContentKeyCache keys;
    EXPECT_EQ(keys.Get(strPath), Md5Hex(data));
    EXPECT_EQ(keys.Get(strPath), Md5Hex(data));
    // The second Get was answered from the cache.
    EXPECT_EQ(keys.GetComputedCount(), 1);
    // The new content also has another length, so the change can be seen from the file's size.
    WriteFile(strPath, QByteArray("changed"));
    // Peek gives no key for a file that changed since its key was stored, so callers do not get an
    // outdated one.
    EXPECT_EQ(keys.Peek(strPath), QString());
    EXPECT_EQ(keys.Get(strPath), Md5Hex("changed"));
    // Forgetting a folder also drops the keys of the files inside it.
    keys.Forget(dir.path());
    EXPECT_EQ(keys.Peek(strPath), QString());
}

} // namespace
