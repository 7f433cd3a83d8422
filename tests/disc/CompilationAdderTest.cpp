// Adding to the compilation without a window: content that is already a new entry, folders
// that receive nothing, and groups of files that are no folder on disk (timeline years and
// months).

#include "CCompilationAdder.h"
#include "engine/EngineTestSupport.h"
#include "media/CompilationTree.h"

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

} // namespace
