/*
 * Checks where FolderContents::InsertSorted places a node for a given sort kind and name mode,
 * what it does when a name is already taken, and that two threads can insert into one list. An
 * Album builds nodes from NodeSpec values and holds the folder whose child list is tested. The
 * placement cases are table rows run by one parameterised test: the starting nodes are appended as
 * listed, one more is inserted, and the names are read back in list order. A node stays in its
 * unique_ptr until InsertSorted returns 0; only then is it released, because the list now owns it.
 */
#include "media/CFileNode.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <thread>
#include <vector>

namespace
{

std::unique_ptr<CFileNode> MakeFolder(const QString& strName = QStringLiteral("\\"))
{
    auto pFolder = std::make_unique<CFileNode>();
    pFolder->m_strName = strName;
    pFolder->m_dwAttributes = FILE_ATTRIBUTE_DIRECTORY;
    // Album::Folder() dereferences GetFolder(false) without a check, so the contents are requested
    // here with true before anyone uses the folder.
    pFolder->GetFolder(true);
    return pFolder;
}

// What a node differs in; the rest stays at the default constructor's values.
struct NodeSpec
{
    // Stays the first member: Named() and the concurrent test initialise a NodeSpec by position
    // with the name alone.
    QString strName;
    ULONGLONG nSize = 0;
    INT nId = 0;
    BYTE byGroup = 2;
    INT nLocation = 0;
    DWORD nWriteTime = 0;
    bool bOtherParent = false; // kinds 15 and 16: a child of another folder
    // Takes precedence over bOtherParent: Make() then leaves m_pParent as the constructor set it.
    bool bNoParent = false;
};

NodeSpec Named(const char* pszName)
{
    return NodeSpec{QString::fromUtf8(pszName)};
}

// Two folders for one test: nodes are listed in the root, while the second folder only serves as a
// foreign parent for the kinds that compare parents.
class Album
{
public:
    Album() : m_pRoot(MakeFolder()), m_pOther(MakeFolder(QStringLiteral("Other"))) {}

    // The node gets a parent pointer but is not put into that parent's list, so the caller owns it
    // and decides how it enters the list.
    std::unique_ptr<CFileNode> Make(const NodeSpec& entry)
    {
        auto pNode = std::make_unique<CFileNode>(1);
        pNode->m_strName = entry.strName;
        pNode->m_nSize = entry.nSize;
        pNode->m_nId = entry.nId;
        pNode->m_byGroup = entry.byGroup;
        pNode->m_nLocation = entry.nLocation;
        // The number fills the low half of the file time and the high half is 0, so a larger
        // nWriteTime is a later time.
        pNode->m_ftLastWrite = {entry.nWriteTime, 0};
        if (!entry.bNoParent)
            pNode->m_pParent = entry.bOtherParent ? m_pOther.get() : m_pRoot.get();
        return pNode;
    }
    // Adds at the tail without sorting, so a test must append nodes in the order its sort kind
    // expects. The list takes ownership; the returned pointer is only for looking at the node.
    CFileNode* Append(const NodeSpec& entry)
    {
        CFileNode* pNode = Make(entry).release();
        Folder().m_children.AddTail(pNode);
        return pNode;
    }
    FolderContents& Folder() { return *m_pRoot->GetFolder(false); }
    QStringList Names()
    {
        QStringList out;
        // GetNext returns the node at pos and moves pos on; pos becomes null after the last node,
        // and is null from the start for an empty list.
        POSITION pos = Folder().m_children.GetHeadPosition();
        while (pos)
            out << Folder().m_children.GetNext(pos)->m_strName;
        return out;
    }

private:
    std::unique_ptr<CFileNode> m_pRoot;
    std::unique_ptr<CFileNode> m_pOther;
};

// One row of the placement table. The name becomes part of the test's name, so it must be unique
// and hold only letters and digits.
struct InsertCase
{
    const char* name;
    int nKind;
    int nNameMode;
    // Must already be in the order that nKind and nNameMode define, since these nodes are appended
    // unsorted.
    std::vector<NodeSpec> existing;
    NodeSpec node;
    QStringList expected;
};

// GoogleTest finds this by argument lookup and prints the row's name in messages instead of the
// raw bytes of the struct.
void PrintTo(const InsertCase& c, std::ostream* pOut)
{
    *pOut << c.name;
}

class InsertSortedKindTest : public ::testing::TestWithParam<InsertCase>
{
};

TEST_P(InsertSortedKindTest, PutsTheNodeInItsPlace)
{
    const InsertCase& c = GetParam();
    Album album;
    for (const NodeSpec& entry : c.existing)
        album.Append(entry);
    auto pNode = album.Make(c.node);
    CFileNode* pExisting = nullptr;
    // ASSERT_EQ leaves the test on failure, while the unique_ptr still owns the node and frees it.
    // Releasing before this check would leak a node that was not inserted.
    ASSERT_EQ(album.Folder().InsertSorted(pNode.get(), &pExisting, c.nKind, c.nNameMode), 0);
    CFileNode* pInserted = pNode.release();
    EXPECT_EQ(pExisting, nullptr);
    EXPECT_EQ(album.Names(), c.expected);
    EXPECT_EQ(pInserted->m_nListCount, 1);
}

NodeSpec Sized(const char* pszName, ULONGLONG nSize, bool bOther = false)
{
    NodeSpec entry = Named(pszName);
    entry.nSize = nSize;
    entry.bOtherParent = bOther;
    return entry;
}

// The default group equals NodeSpec's, so rows that give no group differ by id alone.
NodeSpec WithId(const char* pszName, INT nId, BYTE byGroup = 2)
{
    NodeSpec entry = Named(pszName);
    entry.nId = nId;
    entry.byGroup = byGroup;
    return entry;
}

NodeSpec AtLocation(const char* pszName, INT nLocation)
{
    NodeSpec entry = Named(pszName);
    entry.nLocation = nLocation;
    return entry;
}

NodeSpec WrittenAt(const char* pszName, DWORD nTime)
{
    NodeSpec entry = Named(pszName);
    entry.nWriteTime = nTime;
    return entry;
}

NodeSpec Orphan(const char* pszName, ULONGLONG nSize)
{
    NodeSpec entry = Sized(pszName, nSize);
    entry.bNoParent = true;
    return entry;
}

// Some rows traced: in Kind3 g1 has id 9 but comes first because group 1 precedes group 2, and g2b
// with id 2 falls between ids 1 and 3. In Kind9 the id -1 reads as 4294967295 unsigned, so it
// follows 0x7FFFFFFF, whereas Kind8 keeps -5 before 0. In Kind15 size 200 lands between 300 and
// 100 under the same parent, but after both under another one. Kind16 compares exact characters,
// so capital B ends up below a.
INSTANTIATE_TEST_SUITE_P(
    Kinds, InsertSortedKindTest,
    ::testing::Values(
        InsertCase{"EmptyFolder", 4, 3, {}, Named("a.jpg"), {"a.jpg"}},
        InsertCase{"Kind1LongNamesWithoutCase",
                   1,
                   3,
                   {Named("A.JPG"), Named("c.jpg")},
                   Named("b.jpg"),
                   {"A.JPG", "b.jpg", "c.jpg"}},
        // Name modes 0 to 2 order by the exact short names (the upper-case long names here).
        InsertCase{"Kind1ShortNamesExactly",
                   1,
                   0,
                   {Named("a.jpg"), Named("c.jpg")},
                   Named("B.JPG"),
                   {"a.jpg", "B.JPG", "c.jpg"}},
        InsertCase{
            "Kind2SameParentByPath", 2, 3, {Named("a"), Named("b")}, Named("z"), {"a", "b", "z"}},
        InsertCase{"Kind3GroupThenId",
                   3,
                   3,
                   {WithId("g1", 9, 1), WithId("g2a", 1), WithId("g2c", 3), WithId("g3", 0, 3)},
                   WithId("g2b", 2),
                   {"g1", "g2a", "g2b", "g2c", "g3"}},
        // Disc names compare in upper case: "_" sorts after the letters.
        InsertCase{
            "Kind4UnderscoreAfterLetters", 4, 3, {Named("aab")}, Named("a_b"), {"aab", "a_b"}},
        InsertCase{"Kind4EqualKeyGoesFirst",
                   4,
                   3,
                   {Named("a"), Named("b"), Named("c")},
                   Named("B"),
                   {"a", "B", "b", "c"}},
        InsertCase{"Kind5ExtensionThenName",
                   5,
                   3,
                   {Named("readme"), Named("b.GIF"), Named("a.jpg")},
                   Named("c.gif"),
                   {"readme", "b.GIF", "c.gif", "a.jpg"}},
        InsertCase{"Kind6LargestFirst",
                   6,
                   3,
                   {Sized("big", 300), Sized("small", 100)},
                   Sized("mid", 200),
                   {"big", "mid", "small"}},
        InsertCase{"Kind7NewestFirst",
                   7,
                   3,
                   {WrittenAt("new", 30), WrittenAt("old", 10)},
                   WrittenAt("mid", 20),
                   {"new", "mid", "old"}},
        InsertCase{"Kind8LocationSigned",
                   8,
                   3,
                   {AtLocation("m5", -5), AtLocation("p3", 3)},
                   AtLocation("zero", 0),
                   {"m5", "zero", "p3"}},
        InsertCase{"Kind9IdUnsigned",
                   9,
                   3,
                   {WithId("one", 1), WithId("big", 0x7FFFFFFF)},
                   WithId("minus1", -1),
                   {"one", "big", "minus1"}},
        InsertCase{"Kind10AtTheHead", 10, 3, {Named("a"), Named("b")}, Named("z"), {"z", "a", "b"}},
        InsertCase{"Kind13AtTheHead", 13, 3, {Named("a"), Named("b")}, Named("z"), {"z", "a", "b"}},
        InsertCase{
            "Kind14AtTheHeadAtOnce", 14, 3, {Named("a"), Named("b")}, Named("z"), {"z", "a", "b"}},
        InsertCase{"Kind15SameParentLargestFirst",
                   15,
                   3,
                   {Sized("big", 300), Sized("small", 100)},
                   Sized("mid", 200),
                   {"big", "mid", "small"}},
        InsertCase{"Kind15OtherParentRightAfterTheTail",
                   15,
                   3,
                   {Sized("big", 300), Sized("small", 100)},
                   Sized("other", 200, true),
                   {"big", "small", "other"}},
        InsertCase{"Kind15WithoutParentAtTheHead",
                   15,
                   3,
                   {Sized("big", 300), Sized("small", 100)},
                   Orphan("orphan", 200),
                   {"orphan", "big", "small"}},
        InsertCase{"Kind16NamesDescendingExactly",
                   16,
                   3,
                   {Named("c"), Named("a"), Named("B")},
                   Named("b"),
                   {"c", "b", "a", "B"}},
        InsertCase{"Kind17SameBaseByExtension",
                   17,
                   3,
                   {Named("a.jpg"), Named("b.gif")},
                   Named("A.gif"),
                   {"A.gif", "a.jpg", "b.gif"}},
        InsertCase{"Kind17OtherBaseByWholeName",
                   17,
                   3,
                   {Named("a.jpg"), Named("c.gif")},
                   Named("b.png"),
                   {"a.jpg", "b.png", "c.gif"}},
        // Without a dot the whole name is the extension: "gif" goes before ".jpg", though the
        // whole names order the other way.
        InsertCase{"Kind17DotlessNameIsAllExtension",
                   17,
                   3,
                   {Named("gif")},
                   Named(".jpg"),
                   {"gif", ".jpg"}}),
    [](const ::testing::TestParamInfo<InsertCase>& info) { return info.param.name; });

// Kind 1 in name mode 3 ignores case, so C.JPG meets c.jpg. Kind 4 in the table differs: there an
// equal name is inserted in front.
TEST(InsertSortedTest, DuplicateNameIsReportedNotInserted)
{
    Album album;
    album.Append(Named("A.JPG"));
    album.Append(Named("c.jpg"));
    auto pNode = album.Make(Named("C.JPG"));
    CFileNode* pExisting = nullptr;
    EXPECT_EQ(album.Folder().InsertSorted(pNode.get(), &pExisting, 1, 3),
              FolderContents::kInsertDuplicate);
    ASSERT_NE(pExisting, nullptr);
    EXPECT_EQ(pExisting->m_strName, "c.jpg");
    // The list did not take the node, so pNode keeps it and frees it at the end of the test.
    EXPECT_EQ(pNode->m_nListCount, 0);
    EXPECT_EQ(album.Names(), QStringList({"A.JPG", "c.jpg"}));
}

TEST(InsertSortedTest, SameShortNameGetsAUniqueOne)
{
    // Both long names shorten to HOLIDA~1.JPE; in name mode 0 the new node is renamed among the
    // folder's children and then sorts by its new short name.
    Album album;
    CFileNode* pFirst = album.Append(Named("holiday photo.jpeg"));
    // Make() assigns m_strName directly; the next line confirms that after SetName the short name
    // is the one the new node will collide with.
    pFirst->SetName(pFirst->m_strName);
    ASSERT_EQ(pFirst->GetShortName(false), "HOLIDA~1.JPE");
    auto pNode = album.Make(Named("holiday photos.jpeg"));
    // Cleared so that the later parent check shows InsertSorted setting it, not Make().
    pNode->m_pParent = nullptr;
    pNode->m_strShortName = "HOLIDA~1.JPE";

    CFileNode* pExisting = nullptr;
    ASSERT_EQ(album.Folder().InsertSorted(pNode.get(), &pExisting, 1, 0), 0);
    CFileNode* pInserted = pNode.release();
    EXPECT_EQ(pInserted->GetShortName(false), "HOLIDA~2.JPE");
    EXPECT_EQ(pInserted->m_pParent, pFirst->m_pParent);
    EXPECT_EQ(album.Names(), QStringList({"holiday photo.jpeg", "holiday photos.jpeg"}));
}

TEST(InsertSortedTest, DepthOrderOfACollectedList)
{
    // A flat list of nodes from a tree, as the burn list holds them: shallower first, then by
    // path within a parent; across parents the parent listed first decides.
    Album album;
    // Named with a single backslash by default, which is why the expected paths start with one. It
    // is the parent of the three folders, separate from the album's own root.
    auto pRoot = MakeFolder();
    const auto makeFolder = [&](const QString& strName)
    {
        auto pFolder = MakeFolder(strName);
        pFolder->m_pParent = pRoot.get();
        return pFolder;
    };
    // X is listed first and gets no files, so A is found at position 1 and B at position 2,
    // counting from 0.
    auto pX = makeFolder("X");
    auto pA = makeFolder("A");
    auto pB = makeFolder("B");
    const auto makeFile = [](CFileNode& parent, const QString& strName)
    {
        auto pFile = std::make_unique<CFileNode>(1);
        pFile->m_strName = strName;
        pFile->m_pParent = &parent;
        return pFile;
    };
    FolderContents& list = album.Folder();
    // The folders are held by the test; the list only counts them.
    for (CFileNode* pFolder : {pX.get(), pA.get(), pB.get()})
        list.m_children.AddTail(pFolder);
    std::vector<CFileNode*> files;
    for (auto [pParent, strName] :
         {std::pair{pA.get(), "x"}, std::pair{pB.get(), "z"}, std::pair{pA.get(), "w"}})
    {
        auto pFile = makeFile(*pParent, strName);
        ASSERT_EQ(list.InsertSorted(pFile.get(), nullptr, 2, 0), 0);
        files.push_back(pFile.release());
    }
    // z (parent B) goes after x (parent A, found first at position 1); w sorts before x by
    // path within A.
    QStringList paths;
    POSITION pos = list.m_children.GetHeadPosition();
    while (pos)
        paths << list.m_children.GetNext(pos)->GetPath(0);
    EXPECT_EQ(paths, QStringList({"\\X", "\\A", "\\B", "\\A\\w", "\\A\\x", "\\B\\z"}));
    // Give the folders back before they go: the list must not delete them.
    for (CFileNode* pFolder : {pX.get(), pA.get(), pB.get()})
        list.m_children.Remove(pFolder);
}

// Both threads insert into the same list; a lost or misplaced node shows up in the final count or
// order.
TEST(InsertSortedTest, ConcurrentInsertionsStaySorted)
{
    Album album;
    constexpr int kPerThread = 200;
    std::vector<std::unique_ptr<CFileNode>> nodes[2];
    for (int t = 0; t < 2; ++t)
    {
        // Thread 0 gets the even numbers 0 to 398 and thread 1 the odd ones 1 to 399, so their
        // insertions interleave throughout the list. Padding to five digits makes text order match
        // number order; unpadded, 10 would sort before 9.
        for (int i = 0; i < kPerThread; ++i)
            nodes[t].push_back(
                album.Make({QStringLiteral("%1").arg(i * 2 + t, 5, 10, QChar(u'0'))}));
    }
    const auto insertAll = [&](int t)
    {
        for (auto& pNode : nodes[t])
        {
            CFileNode* pExisting = nullptr;
            // A node that is refused stays in its unique_ptr, so it is freed later and missing
            // from the count below.
            if (album.Folder().InsertSorted(pNode.get(), &pExisting, 1, 3) == 0)
                pNode.release();
        }
    };
    std::thread other(insertAll, 1);
    insertAll(0);
    // Names() walks the list directly, so both threads must have finished first.
    other.join();
    const QStringList names = album.Names();
    // With the size confirmed, position i must hold number i, which proves order and completeness
    // together.
    ASSERT_EQ(names.size(), 2 * kPerThread);
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(names[i], QStringLiteral("%1").arg(i, 5, 10, QChar(u'0')));
}

} // namespace
