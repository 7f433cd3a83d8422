// Adding to the compilation without a window: content that is already a new entry, folders
// that receive nothing, and groups of files that are no folder on disk (timeline years and
// months).

#include "CCompilationAdder.h"
#include "SourceMarking.h"
#include "engine/EngineTestSupport.h"
#include "media/CompilationSave.h"
#include "media/CompilationTree.h"
#include "media/ContentKeyCache.h"
#include "media/MediaItem.h"

#include <QTemporaryDir>

using namespace enginetest;

namespace
{

struct QUESTION
{
    int nMode;
    QString strNew;
    QString strExisting; // the entry asked about beside it; empty when none
};

// Answers from a queue (Cancel once it is empty) and keeps every question.
struct Answers
{
    std::vector<CONFLICT_ANSWER> queue;
    std::vector<QUESTION> asked;
    CCompilationAdder::Asker Asker()
    {
        return [this](const CONFLICT_QUESTION& q)
        {
            asked.push_back(
                QUESTION{q.nMode, q.pNew->GetName(), q.pExisting ? q.pExisting->GetName() : ""});
            if (queue.empty())
                return CONFLICT_ANSWER{q.nMode == CONFLICT_MODE_BURNED ? CONFLICT_CANCEL_BURNED
                                                                       : CONFLICT_CANCEL,
                                       false};
            const CONFLICT_ANSWER a = queue.front();
            queue.erase(queue.begin());
            return a;
        };
    }
    std::vector<int> Modes() const
    {
        std::vector<int> modes;
        for (const QUESTION& q : asked)
            modes.push_back(q.nMode);
        return modes;
    }
};

// The tree below pFolder as "name" and "folder/name" lines, in list order.
QStringList Tree(CFileNode* pFolder, const QString& strPrefix = QString())
{
    QStringList lines;
    FolderContents* pContents = pFolder->GetFolder(false);
    POSITION pos = pContents ? pContents->m_children.GetHeadPosition() : nullptr;
    while (pos)
    {
        CFileNode* pChild = pContents->m_children.GetNext(pos);
        lines << strPrefix + pChild->GetName();
        if (pChild->IsDirectory())
            lines << Tree(pChild, strPrefix + pChild->GetName() + QLatin1Char('/'));
    }
    return lines;
}

class CompilationAdderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_pRoot = MakeRoot();
    }
    QString Path(const QString& strRel) const { return m_dir.filePath(strRel); }
    void Write(const QString& strRel, quint32 nSeed, qsizetype nBytes = 3000)
    {
        WriteFile(Path(strRel), Noise(nBytes, nSeed));
    }
    int Add(CCompilationAdder& adder, const QString& strRel, CFileNode* pTarget = nullptr)
    {
        return adder.AddPath(Path(strRel), pTarget ? pTarget : m_pRoot.get(), false, nullptr,
                             nullptr);
    }
    // Puts the local folder into the compilation as if a disc held it.
    CFileNode* OnDisc(const QString& strRel)
    {
        CFileNode* pNode = AddLocal(m_pRoot.get(), Path(strRel));
        pNode->SetOnDisc(true, true);
        return pNode;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CFileNode> m_pRoot;
    CONFLICT_MEMORY m_memory;
    Answers m_answers;
};

// A photo added on its own and then again inside its folder (once more under another name, the
// same bytes): asked about with the entry that holds the content, as content burned before is.
struct SAME_CONTENT_CASE
{
    const char* pszName;
    std::vector<CONFLICT_ANSWER> answers;
    int nFolderResult;
    QStringList tripTree; // what the folder Trip holds afterwards; empty: it was not added
};

class SameContentTest : public CompilationAdderTest,
                        public ::testing::WithParamInterface<SAME_CONTENT_CASE>
{
};

TEST_P(SameContentTest, ContentAlreadyNewIsAskedAbout)
{
    const SAME_CONTENT_CASE& c = GetParam();
    Write(QStringLiteral("Trip/beach.jpg"), 1);
    Write(QStringLiteral("Trip/dunes.jpg"), 2);
    WriteFile(Path("Trip/beach copy.jpg"), ReadAll(Path("Trip/beach.jpg")));
    m_answers.queue = c.answers;
    CCompilationAdder adder(m_pRoot.get(), m_memory, m_answers.Asker());
    ASSERT_EQ(Add(adder, "Trip/beach.jpg"), ADD_OK);
    EXPECT_TRUE(m_answers.asked.empty());

    EXPECT_EQ(Add(adder, "Trip"), c.nFolderResult);
    EXPECT_EQ(m_answers.asked.size(), c.answers.size());
    for (const QUESTION& q : m_answers.asked)
    {
        EXPECT_EQ(q.nMode, CONFLICT_MODE_BURNED);
        EXPECT_EQ(q.strExisting, QStringLiteral("beach.jpg"));
    }
    CFileNode* pTrip = m_pRoot->GetFolder(false)->FindChildByName(QStringLiteral("Trip"));
    EXPECT_EQ(pTrip ? Tree(pTrip) : QStringList{}, c.tripTree);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SameContentTest,
    ::testing::Values(
        SAME_CONTENT_CASE{"Skip",
                          {{CONFLICT_SKIP_BURNED, false}, {CONFLICT_SKIP_BURNED, false}},
                          ADD_OK,
                          {"dunes.jpg"}},
        // Apply to all answers the second file without a question.
        SAME_CONTENT_CASE{"ImportForAll",
                          {{CONFLICT_IMPORT, true}},
                          ADD_OK,
                          {"beach copy.jpg", "beach.jpg", "dunes.jpg"}},
        SAME_CONTENT_CASE{"SkipForAll", {{CONFLICT_SKIP_BURNED, true}}, ADD_OK, {"dunes.jpg"}}),
    [](const ::testing::TestParamInfo<SAME_CONTENT_CASE>& info) { return info.param.pszName; });

TEST_F(CompilationAdderTest, TheSameFileAgainInItsFolderIsOnlyANameQuestion)
{
    Write(QStringLiteral("p.jpg"), 1);
    m_answers.queue = {{CONFLICT_DUPLICATE, false}};
    CCompilationAdder adder(m_pRoot.get(), m_memory, m_answers.Asker());
    ASSERT_EQ(Add(adder, "p.jpg"), ADD_OK);
    EXPECT_EQ(Add(adder, "p.jpg"), ADD_OK);
    EXPECT_EQ(m_answers.Modes(), std::vector<int>{CONFLICT_MODE_NAME});
    EXPECT_EQ(Tree(m_pRoot.get()), (QStringList{"p(1).jpg", "p.jpg"}));
}

TEST_F(CompilationAdderTest, AReplacedEntrysOldContentIsNoLongerAskedAbout)
{
    Write(QStringLiteral("old/c.jpg"), 1);
    Write(QStringLiteral("new/c.jpg"), 2);
    WriteFile(Path("copy/c2.jpg"), ReadAll(Path("old/c.jpg")));
    m_answers.queue = {{CONFLICT_REPLACE, false}};
    CCompilationAdder adder(m_pRoot.get(), m_memory, m_answers.Asker());
    ASSERT_EQ(Add(adder, "old/c.jpg"), ADD_OK);
    ASSERT_EQ(Add(adder, "new/c.jpg"), ADD_NOTHING_NEW);
    // old/c.jpg's content left the compilation with the replace.
    EXPECT_EQ(Add(adder, "copy/c2.jpg"), ADD_OK);
    EXPECT_EQ(m_answers.Modes(), std::vector<int>{CONFLICT_MODE_NAME});
}

// Skip for all on a folder whose files were all on the disc: nothing new, so no folder and
// nothing to burn, whether the folder would be new or is the disc's own.
TEST_F(CompilationAdderTest, AFolderThatReceivesNothingIsNotAdded)
{
    Write(QStringLiteral("burned/Trip/a.jpg"), 1);
    Write(QStringLiteral("burned/Trip/b.jpg"), 2);
    Write(QStringLiteral("burned/Trip/Day/c.jpg"), 3);
    for (const char* pszName : {"a.jpg", "b.jpg", "Day/c.jpg"})
        WriteFile(Path("Trip/") + pszName, ReadAll(Path("burned/Trip/") + pszName));
    Write(QStringLiteral("Trip2/Trip/d.jpg"), 4);
    WriteFile(Path("Trip2/Trip/Day/c.jpg"), ReadAll(Path("burned/Trip/Day/c.jpg")));
    WriteFile(Path("Trip2/Trip/Night/a.jpg"), ReadAll(Path("burned/Trip/a.jpg")));
    // On the disc as "Burned": another name than the folder added.
    CFileNode* pDisc = OnDisc("burned");
    m_answers.queue = {{CONFLICT_SKIP_BURNED, true}};
    CCompilationAdder adder(m_pRoot.get(), m_memory, m_answers.Asker());
    adder.SetDisc(true, 5, 0);
    const DWORD dwBefore = adder.GetCompilationSize();

    CFileNode* pEntry = nullptr;
    EXPECT_EQ(adder.AddPath(Path("Trip"), m_pRoot.get(), false, nullptr, &pEntry), ADD_NOTHING_NEW);
    EXPECT_EQ(pEntry, nullptr);
    EXPECT_EQ(m_pRoot->GetFolder(false)->FindChildByName(QStringLiteral("Trip")), nullptr);
    EXPECT_FALSE(HasNewEntries(m_pRoot.get()));
    EXPECT_EQ(adder.GetCompilationSize(), dwBefore);

    // Into the disc's own folder of that name: it stays on the disc.
    EXPECT_EQ(adder.AddPath(Path("Trip"), pDisc, false, nullptr, nullptr), ADD_NOTHING_NEW);
    EXPECT_TRUE(pDisc->IsOnDisc());
    EXPECT_TRUE(pDisc->GetFolder(false)->FindChildByName("Trip")->IsOnDisc());
    EXPECT_FALSE(HasNewEntries(m_pRoot.get()));
    EXPECT_EQ(m_answers.asked.size(), 1u);

    // A folder with one new file keeps it; its new subfolder that got nothing is left out, and
    // the disc's own subfolder that got nothing stays on the disc.
    EXPECT_EQ(adder.AddPath(Path("Trip2/Trip"), pDisc, false, nullptr, nullptr), ADD_OK);
    CFileNode* pTrip = pDisc->GetFolder(false)->FindChildByName("Trip");
    EXPECT_EQ(Tree(pTrip), (QStringList{"Day", "Day/c.jpg", "a.jpg", "b.jpg", "d.jpg"}));
    EXPECT_TRUE(pTrip->GetFolder(false)->FindChildByName("Day")->IsOnDisc());
    EXPECT_FALSE(pTrip->IsOnDisc());
    EXPECT_FALSE(pDisc->IsOnDisc());
    EXPECT_TRUE(HasNewEntries(m_pRoot.get()));
}

TEST_F(CompilationAdderTest, AGroupBecomesAFolderOfItsNameAndMergesWithOne)
{
    Write(QStringLiteral("cam/1.jpg"), 1);
    Write(QStringLiteral("cam/2.jpg"), 2);
    Write(QStringLiteral("cam/3.mp4"), 3);
    Write(QStringLiteral("other/1.jpg"), 4);
    const ADD_GROUP year{
        QStringLiteral("2022"),
        {},
        {ADD_GROUP{QStringLiteral("March"), {Path("cam/1.jpg")}, {}},
         ADD_GROUP{QStringLiteral("July"), {Path("cam/2.jpg"), Path("cam/3.mp4")}, {}},
         ADD_GROUP{QStringLiteral("May"), {}, {}}}};
    m_answers.queue = {{CONFLICT_DUPLICATE, false}};
    CCompilationAdder adder(m_pRoot.get(), m_memory, m_answers.Asker());
    CFileNode* pEntry = nullptr;
    ASSERT_EQ(adder.AddGroup(year, m_pRoot.get(), &pEntry), ADD_OK);
    ASSERT_NE(pEntry, nullptr);
    EXPECT_TRUE(pEntry->IsDirectory());
    EXPECT_FALSE(pEntry->IsOnDisc());
    EXPECT_EQ(Tree(m_pRoot.get()),
              (QStringList{"2022", "2022/July", "2022/July/2.jpg", "2022/July/3.mp4", "2022/March",
                           "2022/March/1.jpg"}));
    EXPECT_EQ(adder.GetCompilationSize(), CompilationSize(m_pRoot.get(), 5, 0));

    // The same month again, with another photo of the same name: merged into 2022/March, the
    // clash asked as usual.
    const ADD_GROUP again{QStringLiteral("2022"),
                          {},
                          {ADD_GROUP{QStringLiteral("March"), {Path("other/1.jpg")}, {}}}};
    EXPECT_EQ(adder.AddGroup(again, m_pRoot.get(), nullptr), ADD_OK);
    EXPECT_EQ(m_answers.Modes(), std::vector<int>{CONFLICT_MODE_NAME});
    EXPECT_EQ(
        Tree(m_pRoot->GetFolder(false)->FindChildByName("2022")->GetFolder(false)->FindChildByName(
            "March")),
        (QStringList{"1(1).jpg", "1.jpg"}));

    // A group without files adds nothing.
    EXPECT_EQ(adder.AddGroup(ADD_GROUP{QStringLiteral("2023"), {}, {}}, m_pRoot.get(), nullptr),
              ADD_NOTHING_NEW);
    EXPECT_EQ(m_pRoot->GetFolder(false)->FindChildByName("2023"), nullptr);
}

// Size first: a file no other file of the compilation or the disc matches in size is added and
// marked without its bytes being read; on a size collision both sides are keyed, each once.
TEST_F(CompilationAdderTest, FilesOfSizesNobodyHasAreAddedAndMarkedWithoutAHash)
{
    Write(QStringLiteral("burned/old.jpg"), 1, 5000);
    OnDisc("burned");
    for (int i = 0; i < 6; ++i)
        Write(QStringLiteral("cam/%1.jpg").arg(i), 10 + i, 1000 + i);
    ContentKeyCache keys;
    CCompilationAdder adder(m_pRoot.get(), m_memory, m_answers.Asker());
    adder.SetDisc(true, 5, 0);
    adder.SetKeyCache(&keys);
    ASSERT_EQ(Add(adder, "cam"), ADD_OK);
    CFileNode* pCam = m_pRoot->GetFolder(false)->FindChildByName(QStringLiteral("cam"));
    ASSERT_NE(pCam, nullptr);
    EXPECT_EQ(Tree(pCam).size(), 6);
    EXPECT_EQ(keys.GetComputedCount(), 0);

    std::vector<MARK_ITEM> items;
    for (int i = 0; i < 6; ++i)
        items.push_back({i, Path(QStringLiteral("cam/%1.jpg").arg(i)), MEDIA_PHOTO, false});
    std::vector<MARK_ITEM> changed;
    const std::atomic_bool bCancel{false};
    const auto fnChanged = [&](const MARK_ITEM& item) { changed.push_back(item); };
    MarkSourceItems(items, CompilationKeys(m_pRoot.get()), MarkMode::Marking, keys, bCancel,
                    fnChanged);
    MarkSourceItems(items, CompilationKeys(m_pRoot.get()), MarkMode::Clearing, keys, bCancel,
                    fnChanged);
    EXPECT_TRUE(changed.empty());
    EXPECT_EQ(keys.GetComputedCount(), 0);

    // Same size as cam/0.jpg, other bytes: both keyed, nothing asked. Same bytes as cam/1.jpg:
    // asked with it beside, its key made once (kept in the key cache).
    Write(QStringLiteral("more/twin.jpg"), 99, 1000);
    WriteFile(Path("more/copy.jpg"), ReadAll(Path("cam/1.jpg")));
    m_answers.queue = {{CONFLICT_IMPORT, false}};
    ASSERT_EQ(Add(adder, "more/twin.jpg"), ADD_OK);
    EXPECT_TRUE(m_answers.asked.empty());
    EXPECT_EQ(keys.GetComputedCount(), 2);
    ASSERT_EQ(Add(adder, "more/copy.jpg"), ADD_OK);
    ASSERT_EQ(m_answers.asked.size(), 1u);
    EXPECT_EQ(m_answers.asked[0].nMode, CONFLICT_MODE_BURNED);
    EXPECT_EQ(m_answers.asked[0].strExisting, QStringLiteral("1.jpg"));
    EXPECT_EQ(keys.Peek(Path("cam/1.jpg")), FileMd5(Path("cam/1.jpg")));
    EXPECT_EQ(keys.GetComputedCount(), 4);
    WriteFile(Path("more/copy2.jpg"), ReadAll(Path("cam/1.jpg")));
    m_answers.queue = {{CONFLICT_SKIP_BURNED, false}};
    ASSERT_EQ(Add(adder, "more/copy2.jpg"), ADD_NOTHING_NEW);
    EXPECT_EQ(m_answers.asked.size(), 2u);
    EXPECT_EQ(keys.GetComputedCount(), 5); // only copy2.jpg's

    // The marking finds a source file of the disc's size and content; the others stay unread.
    WriteFile(Path("cam/again.jpg"), ReadAll(Path("burned/old.jpg")));
    items.push_back({6, Path("cam/again.jpg"), MEDIA_PHOTO, false});
    changed.clear();
    MarkSourceItems(items, CompilationKeys(m_pRoot.get()), MarkMode::Marking, keys, bCancel,
                    fnChanged);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].nIndex, 6);
    EXPECT_TRUE(changed[0].bMarked);
    EXPECT_EQ(keys.GetComputedCount(), 6);
}

// The save keeps no keys: restored entries are keyed from their source files when a file of
// their size comes, so that their content is still asked about.
TEST_F(CompilationAdderTest, ARestoredSaveWithoutKeysStillFindsItsContent)
{
    Write(QStringLiteral("p.jpg"), 1, 4000);
    Write(QStringLiteral("q.jpg"), 2, 4100);
    {
        CCompilationAdder adder(m_pRoot.get(), m_memory, m_answers.Asker());
        ASSERT_EQ(Add(adder, "p.jpg"), ADD_OK);
        ASSERT_EQ(Add(adder, "q.jpg"), ADD_OK);
    }
    const QString strSave = Path("compilation.dat");
    ASSERT_TRUE(SaveCompilation(m_pRoot.get(), strSave));
    std::unique_ptr<CFileNode> pRestored;
    ASSERT_EQ(LoadCompilation(strSave, &pRestored), CompilationLoad::RESTORED);
    ASSERT_EQ(Tree(pRestored.get()), (QStringList{"p.jpg", "q.jpg"}));
    CFileNode* pP = pRestored->GetFolder(false)->FindChildByName("p.jpg");
    EXPECT_TRUE(pP->GetOriginKey().isEmpty());

    WriteFile(Path("Trip/p again.jpg"), ReadAll(Path("p.jpg")));
    Write(QStringLiteral("Trip/r.jpg"), 3, 4200);
    ContentKeyCache keys;
    m_answers.queue = {{CONFLICT_SKIP_BURNED, false}};
    CCompilationAdder adder(pRestored.get(), m_memory, m_answers.Asker());
    adder.SetKeyCache(&keys);
    ASSERT_EQ(adder.AddPath(Path("Trip"), pRestored.get(), false, nullptr, nullptr), ADD_OK);
    ASSERT_EQ(m_answers.asked.size(), 1u);
    EXPECT_EQ(m_answers.asked[0].strNew, QStringLiteral("p again.jpg"));
    EXPECT_EQ(m_answers.asked[0].strExisting, QStringLiteral("p.jpg"));
    EXPECT_EQ(Tree(pRestored.get()), (QStringList{"p.jpg", "q.jpg", "Trip", "Trip/r.jpg"}));
    EXPECT_EQ(keys.Peek(Path("p.jpg")), FileMd5(Path("p.jpg")));
    EXPECT_EQ(keys.GetComputedCount(), 2); // p again.jpg and p.jpg; q.jpg and r.jpg unread
}

} // namespace
