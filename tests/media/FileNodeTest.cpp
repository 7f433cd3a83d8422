/*
 * Checks how CFileNode behaves as a tree of files and folders: construction, names and paths,
 * searches, ownership, copying and its archived form. Small builders make detached nodes, and Add
 * hands them to a parent, whose child list owns them from then on. Ownership is shared by
 * membership: m_nListCount counts the lists holding a node, and several tests count destructor
 * runs to prove that a node dies once, with its last list. The archive tests build the expected
 * bytes by hand from little-endian pieces, compare them with what Serialize stores, and then load
 * whole, cut-off and oversized records back.
 */
#include "media/CArchive.h"
#include "media/CFileNode.h"
#include "os/Drives.h"
#include "os/FileTime.h"
#include "support/VirtualSlot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{

// Splits the 64-bit size into the two 32-bit halves of the record: 0x100000001 becomes high 1 and
// low 1. The three times differ in both halves, so a constructor that mixes up two times, or the
// halves of one, fails a comparison.
os::FindData MakeFindData(const QString& strName, ULONGLONG nSize, DWORD dwAttributes)
{
    os::FindData fd;
    fd.cFileName = strName;
    fd.dwFileAttributes = dwAttributes;
    fd.nFileSizeHigh = static_cast<DWORD>(nSize >> 32);
    fd.nFileSizeLow = static_cast<DWORD>(nSize & 0xFFFFFFFFu);
    fd.ftCreationTime = {0x11111111, 0x01D00001};
    fd.ftLastAccessTime = {0x22222222, 0x01D00002};
    fd.ftLastWriteTime = {0x33333333, 0x01D00003};
    return fd;
}

// Makes a kind 1 node with location 0, group 2, no parent and an empty source path. The empty path
// matters for the flags: it makes the constructor set bit 0x40, so such a node starts with 0x40,
// or 0x41 when on disc.
std::unique_ptr<CFileNode> File(const QString& strName, ULONGLONG nSize = 0, bool bOnDisc = false)
{
    return std::make_unique<CFileNode>(1, MakeFindData(strName, nSize, FILE_ATTRIBUTE_ARCHIVE), 0,
                                       QString(), nullptr, 2, bOnDisc);
}

// Makes a kind 0 node whose directory attribute gives it folder contents at once, so tests may
// dereference GetFolder(false) on the result without asking for creation first.
std::unique_ptr<CFileNode> Dir(const QString& strName, bool bOnDisc = false)
{
    return std::make_unique<CFileNode>(0, MakeFindData(strName, 0, FILE_ATTRIBUTE_DIRECTORY), 0,
                                       QString(), nullptr, 2, bOnDisc);
}

// Appends a child the way the tree's builders do: parent set, membership in the children list.
CFileNode* Add(CFileNode& parent, std::unique_ptr<CFileNode> pChild)
{
    pChild->m_pParent = &parent;
    // The parent must carry the directory attribute, because GetFolder(true) returns null for a
    // node that is not a folder. For a folder that has no contents yet, it makes them here.
    parent.GetFolder(true)->m_children.AddTail(pChild.get());
    // The unique_ptr lets go only after the list has taken the node, so there is no moment without
    // an owner. The returned pointer is borrowed and lives as long as some list holds the node.
    return pChild.release();
}

// Takes a snapshot of the child pointers in list order without owning them. Asking with false
// avoids creating contents as a side effect, so a file, or a folder with no contents, yields an
// empty vector.
std::vector<CFileNode*> Children(CFileNode& folder)
{
    std::vector<CFileNode*> out;
    const FolderContents* pFolder = folder.GetFolder(false);
    if (!pFolder)
        return out;
    POSITION pos = pFolder->m_children.GetHeadPosition();
    // GetNext returns the element at pos and moves pos on; pos becomes null after the last
    // element, which ends the loop.
    while (pos)
        out.push_back(pFolder->m_children.GetNext(pos));
    return out;
}

std::vector<QString> Names(CFileNode& folder)
{
    std::vector<QString> out;
    for (CFileNode* p : Children(folder))
        out.push_back(p->m_strName);
    return out;
}

// Counts its own destruction in an int supplied by the test, which must outlive the node. The name
// and attributes are assigned after the default constructor has run, so a tracked folder gets its
// contents only when GetFolder(true) is called.
class TrackedNode : public CFileNode
{
public:
    TrackedNode(int* pDeaths, const QString& strName, DWORD dwAttributes = 0) : m_pDeaths(pDeaths)
    {
        m_strName = strName;
        m_dwAttributes = dwAttributes;
    }
    ~TrackedNode() override { ++*m_pDeaths; }

private:
    int* m_pDeaths;
};

QByteArray StoreNode(CFileNode& node)
{
    // Declared before the archive, which keeps its address, so that the archive is destroyed
    // first.
    QByteArray bytes;
    CArchive ar(&bytes, CArchive::store);
    node.Serialize(ar);
    return bytes;
}

// Takes the bytes by value because the archive wants a pointer to a modifiable array, while
// callers such as LoadFailure hold a const one.
void LoadNode(CFileNode& node, QByteArray bytes)
{
    CArchive ar(&bytes, CArchive::load);
    node.Serialize(ar);
}

// Turns the outcome of a load into a value that can be compared. A load that succeeds gives none,
// so a test expecting endOfFile also fails when nothing is thrown. The node keeps whatever was
// read before the failure and can be inspected afterwards.
CArchiveException::Cause LoadFailure(CFileNode& node, const QByteArray& bytes)
{
    try
    {
        LoadNode(node, bytes);
    }
    catch (const CArchiveException& e)
    {
        return e.m_cause;
    }
    return CArchiveException::none;
}

// ---- construction ----

TEST(FileNodeTest, DefaultConstructorStartsEmpty)
{
    CFileNode node(1);
    EXPECT_EQ(node.m_nKind, 1);
    EXPECT_EQ(node.m_dwFlags, 0x40u);
    EXPECT_EQ(node.m_nBlockSize, 2048);
    EXPECT_EQ(node.m_byGroup, 2);
    EXPECT_EQ(node.m_nListCount, 0);
    EXPECT_EQ(node.m_nSize, 0u);
    EXPECT_EQ(node.m_ftLastWrite.dwHighDateTime, 0u);
    EXPECT_TRUE(node.m_strName.isEmpty());
    // Has to come before GetViewLink(true) below, which creates the link and would make this check
    // fail.
    EXPECT_EQ(node.m_pViewLink, nullptr) << "made on request only";
    ASSERT_NE(node.GetViewLink(true), nullptr);
    EXPECT_EQ(node.GetViewLink(false)->m_nItemIndex, -1);
    EXPECT_EQ(node.GetViewLink(false)->m_nMediaKey, -1);
    // Passing true does not force a folder into being: the attributes are still 0, so the
    // directory bit is missing and the result is null.
    EXPECT_EQ(node.GetFolder(true), nullptr) << "not a folder";

    CFileNode root;
    EXPECT_EQ(root.m_nKind, 0);
    EXPECT_EQ(root.GetViewLink(true), nullptr) << "kind 0 has no view link";
}

// One size with its expected block count. The name becomes the suffix of the generated test name,
// so it has to be unique and made of characters googletest accepts there.
struct BlocksCase
{
    const char* name;
    ULONGLONG nSize;
    DWORD nBlocks;
};

class FileNodeBlocksTest : public ::testing::TestWithParam<BlocksCase>
{
};

// Blocks are 2048 bytes and a started block counts as a whole one, so 2048 bytes need 1 block and
// 2049 need 2.
TEST_P(FileNodeBlocksTest, BlocksCoverTheSize)
{
    const BlocksCase& c = GetParam();
    const auto pNode = File("x.jpg", c.nSize);
    EXPECT_EQ(pNode->m_nSize, c.nSize);
    EXPECT_EQ(pNode->m_nBlocks, c.nBlocks);
}

// HighWord is 4294967297 bytes, or 2097152 full blocks and one byte, hence 2097153; losing the
// high half of the size would give 1. Saturates needs 2^53 blocks, more than a DWORD can hold, so
// the count stops at 0xFFFFFFFF instead of wrapping.
INSTANTIATE_TEST_SUITE_P(Sizes, FileNodeBlocksTest,
                         ::testing::Values(BlocksCase{"Empty", 0, 0},
                                           BlocksCase{"OneBlock", 2048, 1},
                                           BlocksCase{"OneByteMore", 2049, 2},
                                           BlocksCase{"HighWord", 0x100000001ULL, 2097153},
                                           BlocksCase{"Saturates", ~0ULL, 0xFFFFFFFFu}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileNodeTest, FindDataConstructorTakesTheRecord)
{
    CFileNode parent;
    os::FindData fd = MakeFindData("Holiday.JPG", 5000, FILE_ATTRIBUTE_ARCHIVE);
    // Given in lower case on purpose: the constructor is expected to store the short name in upper
    // case.
    fd.cAlternateFileName = "holida~1.jpg";
    CFileNode node(1, fd, 17, QString(), &parent, 5, true);
    EXPECT_EQ(node.m_nKind, 1);
    EXPECT_EQ(node.m_strName, "Holiday.JPG");
    EXPECT_EQ(node.m_strShortName, "HOLIDA~1.JPG");
    EXPECT_EQ(node.m_dwAttributes, FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(node.m_ftCreation.dwLowDateTime, 0x11111111u);
    EXPECT_EQ(node.m_ftLastAccess.dwHighDateTime, 0x01D00002u);
    EXPECT_EQ(node.m_ftLastWrite.dwLowDateTime, 0x33333333u);
    EXPECT_EQ(node.m_nLocation, 17);
    EXPECT_EQ(node.m_byGroup, 5);
    EXPECT_EQ(node.m_pParent, &parent);
    EXPECT_EQ(node.m_nBlockSize, 2048);
    // Two independent bits add up here: 0x01 from the on-disc argument and 0x40 from the empty
    // source path.
    EXPECT_EQ(node.m_dwFlags, 0x41u) << "on disc, empty source path";
    EXPECT_EQ(node.GetFolder(false), nullptr);
    ASSERT_NE(node.m_pViewLink, nullptr) << "kind 1 gets its view link at once";
    EXPECT_EQ(node.m_pViewLink->m_nItemIndex, -1);

    const auto pDir = Dir("Album");
    EXPECT_NE(pDir->m_pFolder, nullptr) << "folders get their contents at once";
    EXPECT_EQ(pDir->m_pViewLink, nullptr);
    EXPECT_FALSE(pDir->IsOnDisc());
}

// Bit 0x40 is set when the source path is empty or lies on a fixed drive. The drive types depend
// on the machine running the test, so the loop takes its expectation from the same drive table;
// the relative path at the end has an answer that is the same everywhere.
TEST(FileNodeTest, FixedDriveBitFollowsTheSourcesDrive)
{
    const os::CDrives& drives = os::CDrives::System();
    const QString paths[] = {QString(),
                             "/",
                             QDir::tempPath() + "/x.jpg",
                             QDir::homePath(),
                             "/proc/self/status",
                             "relative/photo.jpg"};
    for (const QString& path : paths)
    {
        const CFileNode node(1, MakeFindData("x", 1, 0), 0, path, nullptr, 2, false);
        const bool bExpected = path.isEmpty() || drives.GetDriveType(path) == DRIVE_FIXED;
        EXPECT_EQ((node.m_dwFlags & 0x40) != 0, bExpected) << path.toStdString();
    }
    // No drive holds a path that is not absolute.
    const CFileNode relative(1, MakeFindData("x", 1, 0), 0, "relative/photo.jpg", nullptr, 2,
                             false);
    EXPECT_EQ(relative.m_dwFlags & 0x40, 0u);
}

// ---- names and paths ----

TEST(FileNodeTest, ShortNameIsFilledFromTheLongName)
{
    CFileNode node;
    node.m_strName = "Holiday.jpeg";
    // With true the alternative name is preferred and the short name is the fallback. The short
    // name is empty here, so the call first fills it with the upper-case long name.
    EXPECT_EQ(node.GetShortName(true), "HOLIDAY.JPEG") << "no alt name: the short name stands";
    EXPECT_EQ(node.m_strShortName, "HOLIDAY.JPEG") << "stored";
    // Writing the field directly leaves the stored short name alone. Renaming through SetName is
    // what drops or rebuilds it, so code that assigns m_strName itself can end up with a short
    // name from the old one.
    node.m_strName = "changed";
    EXPECT_EQ(node.GetShortName(false), "HOLIDAY.JPEG") << "kept once filled";
    node.m_strAltName = "HOLIDA_1.JPE";
    EXPECT_EQ(node.GetShortName(true), "HOLIDA_1.JPE");
    EXPECT_EQ(node.GetShortName(false), "HOLIDAY.JPEG");
}

TEST(FileNodeTest, SetNameMakesAShortNameUniqueAmongSiblings)
{
    auto pFolder = Dir("A");
    CFileNode* pSibling = Add(*pFolder, File("x"));
    // Occupies the first numbered candidate, so the last rename in this test has to move on to ~2.
    pSibling->m_strShortName = "HOLIDA~1.JPE";
    CFileNode* pNode = Add(*pFolder, File("old"));
    pNode->m_strAltName = "OLD_ALT";

    // Renaming clears the alternative name too, since it belonged to the old long name. ABC.TXT is
    // already a valid short name, so nothing is stored until GetShortName asks for it.
    pNode->SetName("ABC.TXT");
    EXPECT_EQ(pNode->m_strName, "ABC.TXT");
    EXPECT_TRUE(pNode->m_strShortName.isEmpty()) << "already a valid upper-case 8.3 name";
    EXPECT_TRUE(pNode->m_strAltName.isEmpty());
    EXPECT_EQ(pNode->GetShortName(false), "ABC.TXT");

    pNode->SetName("abc.txt");
    EXPECT_EQ(pNode->m_strShortName, "ABC.TXT");

    // The stem is cut to six characters and the extension to three, giving HOLIDA~1.JPE. The
    // sibling already has that name, so the number goes up to 2.
    pNode->SetName("holiday photo.jpeg");
    EXPECT_EQ(pNode->m_strShortName, "HOLIDA~2.JPE");
}

// The argument picks the name used for each part: 0 the long name, 1 the short name, 2 the
// alternative name, and 3 gives the long name again. In mode 2 the folder A has no alternative
// name and appears under its short one.
TEST(FileNodeTest, PathJoinsThePartsFromTheRoot)
{
    for (const QString& strRoot : {QString("\\"), QString("X")})
    {
        auto pRoot = Dir(strRoot);
        CFileNode* pA = Add(*pRoot, Dir("A"));
        CFileNode* pB = Add(*pA, File("b.jpg"));
        // A root named with a lone backslash already ends in the separator and must not get a
        // second one, while X needs one added: \A\b.jpg against X\A\b.jpg.
        const QString strPrefix = strRoot == "\\" ? "\\" : "X\\";
        EXPECT_EQ(pB->GetPath(0), strPrefix + "A\\b.jpg");
        EXPECT_EQ(pB->GetPath(1), strPrefix + "A\\B.JPG");
        pB->m_strAltName = "ALT.JPG";
        EXPECT_EQ(pB->GetPath(2), strPrefix + "A\\ALT.JPG");
        EXPECT_EQ(pB->GetPath(3), strPrefix + "A\\b.jpg");
        // The depth counts the node itself, so a root has depth 1 and a file inside one folder has
        // depth 3.
        EXPECT_EQ(pB->GetDepth(), 3);
        EXPECT_EQ(pRoot->GetPath(0), strRoot);
        EXPECT_EQ(pRoot->GetDepth(), 1);
    }
}

// Modes 0, 1 and 2 compare with the long, short and alternative name and ignore case. Mode 31
// compares with the source path exactly, because two local files may differ in case alone.
TEST(FileNodeTest, MatchesNameInEachMode)
{
    CFileNode node;
    node.m_strName = "Photo.jpg";
    node.m_strShortName = "PHOTO~1.JPG";
    node.m_strAltName = "PHOTO_1.JPG";
    node.m_strSourcePath = "/home/anna/Photo.jpg";
    EXPECT_TRUE(node.MatchesName("photo.JPG", 0));
    EXPECT_TRUE(node.MatchesName("photo.JPG", 3));
    EXPECT_TRUE(node.MatchesName("photo.jpg", 7)) << "unlisted modes use the long name";
    EXPECT_FALSE(node.MatchesName("PHOTO~1.JPG", 0));
    EXPECT_TRUE(node.MatchesName("photo~1.jpg", 1));
    EXPECT_TRUE(node.MatchesName("photo_1.jpg", 2));
    EXPECT_TRUE(node.MatchesName("/home/anna/Photo.jpg", 31));
    EXPECT_FALSE(node.MatchesName("/home/anna/photo.jpg", 31)) << "local paths are case-sensitive";
}

TEST(FileNodeTest, EffectivePathPrefersTheTemporaryCopy)
{
    CFileNode node;
    node.m_strSourcePath = "/src/a.jpg";
    // The order of preference is the copy path in the temporary record, then m_strTempPath, then
    // the source path; the steps below fill them from the weakest to the strongest.
    EXPECT_EQ(node.GetEffectivePath(), "/src/a.jpg");
    EXPECT_NE(node.m_pTempCopy, nullptr) << "the record is made by the call";
    node.m_strTempPath = "/tmp/a.tmp";
    EXPECT_EQ(node.GetEffectivePath(), "/tmp/a.tmp");
    // Asking with false is enough because the first GetEffectivePath call has already made the
    // record.
    node.GetTempCopy(false)->m_strCopyPath = "/tmp/a.copy";
    EXPECT_EQ(node.GetEffectivePath(), "/tmp/a.copy");
    // Cleared before the node goes out of scope, because its destructor deletes the files named by
    // these two paths and would otherwise reach for real names in /tmp.
    node.m_strTempPath.clear();
    node.GetTempCopy(false)->m_strCopyPath.clear();
}

// ---- ids and searches ----

TEST(FileNodeTest, AssignIdsNumbersPreOrderAndFindByIdLooksAtChildrenFirst)
{
    auto pRoot = Dir("\\");
    CFileNode* pA = Add(*pRoot, Dir("A"));
    CFileNode* pA1 = Add(*pA, File("a1"));
    CFileNode* pA2 = Add(*pA, File("a2"));
    CFileNode* pB = Add(*pRoot, File("b"));
    CFileNode* pC = Add(*pRoot, Dir("C"));
    pC->m_pFolder.reset(); // a folder without contents gets them while numbering
    // The return value is the next free id, not the number of nodes: six nodes numbered from 1 end
    // at 6, so 7 comes back. Passing it on is how one subtree continues where the last one
    // stopped.
    EXPECT_EQ(pRoot->AssignIds(1), 7);
    EXPECT_EQ(pRoot->m_nId, 1);
    EXPECT_EQ(pA->m_nId, 2);
    EXPECT_EQ(pA1->m_nId, 3);
    EXPECT_EQ(pA2->m_nId, 4);
    EXPECT_EQ(pB->m_nId, 5);
    EXPECT_EQ(pC->m_nId, 6);
    EXPECT_NE(pC->m_pFolder, nullptr);
    // SetId changes this one node and likewise returns the next id, 41. The 40 it leaves on b is
    // reused further down for the clash with a1.
    EXPECT_EQ(pB->SetId(40), 41);

    EXPECT_EQ(pRoot->FindById(1), pRoot.get());
    EXPECT_EQ(pRoot->FindById(4), pA2);
    EXPECT_EQ(pRoot->FindById(99), nullptr);
    // A grandchild and a later direct child share an id: the direct child wins.
    pA1->m_nId = 40;
    EXPECT_EQ(pRoot->FindById(40), pB);
    // The search covers only the subtree of the node it is called on, so b, outside A, cannot win
    // here.
    EXPECT_EQ(pA->FindById(40), pA1);
}

// A matching node is reported and its own children are skipped, which is why a1 is missing
// although it has the same key. The results come in tree order.
TEST(FileNodeTest, FindAllByOriginKeyStopsAtAMatchingNode)
{
    const QString strKey = "0123456789abcdef0123456789abcdef";
    auto pRoot = Dir("\\");
    CFileNode* pA = Add(*pRoot, Dir("A"));
    pA->m_strOriginKey = strKey;
    Add(*pA, File("a1"))->m_strOriginKey = strKey;
    CFileNode* pB = Add(*pRoot, Dir("B"));
    CFileNode* pB1 = Add(*pB, File("b1"));
    pB1->m_strOriginKey = strKey;
    // Keys are compared exactly, so the upper-case form does not count as a match and b2 stays out
    // of the result.
    Add(*pB, File("b2"))->m_strOriginKey = strKey.toUpper();
    CFileNode* pC = Add(*pRoot, File("c"));
    pC->m_strOriginKey = strKey;
    EXPECT_EQ(pRoot->FindAllByOriginKey(strKey), (std::vector<CFileNode*>{pA, pB1, pC}));
    EXPECT_TRUE(pRoot->FindAllByOriginKey("nothing").empty());
}

TEST(FileNodeTest, FolderContentsFindsChildren)
{
    auto pRoot = Dir("\\");
    CFileNode* pA = Add(*pRoot, File("Photo.jpg"));
    pA->m_strSourcePath = "/home/anna/Photo.jpg";
    pA->m_strShortName = "PHOTO.JPG";
    CFileNode* pB = Add(*pRoot, File("photo.JPG"));
    pB->m_strAltName = "PHOTO_1.JPG";
    FolderContents& folder = *pRoot->GetFolder(false);
    // Both children match when case is ignored, so the result depends on list order, and pA was
    // added first.
    EXPECT_EQ(folder.FindChildByName("PHOTO.JPG"), pA) << "the first match";
    EXPECT_EQ(folder.FindChildByName("other"), nullptr);
    // The flag switches what is compared: false means the name, ignoring case, and true the source
    // path, with case.
    EXPECT_EQ(folder.FindChild("photo.jpg", false), pA);
    EXPECT_EQ(folder.FindChild("/home/anna/Photo.jpg", true), pA);
    EXPECT_EQ(folder.FindChild("/home/anna/photo.jpg", true), nullptr);
    // The second argument is a node to leave out, so that a node being renamed does not clash with
    // itself; the third chooses alternative names instead of short ones.
    EXPECT_TRUE(folder.IsNameTaken("PHOTO.JPG", nullptr, false));
    // pB has no short name of its own: its upper-case long name stands for it.
    EXPECT_TRUE(folder.IsNameTaken("PHOTO.JPG", pA, false));
    EXPECT_FALSE(folder.IsNameTaken("PHOTO.JPG", pA, true)) << "pB's alt name differs";
    EXPECT_FALSE(folder.IsNameTaken("photo.jpg", nullptr, false)) << "compared exactly";
}

// ---- on-disc marks and removal ----

TEST(FileNodeTest, SetOnDiscRecursesOnlyWhenAsked)
{
    auto pRoot = Dir("\\");
    CFileNode* pA = Add(*pRoot, Dir("A"));
    CFileNode* pA1 = Add(*pA, File("a1"));
    pRoot->SetOnDisc(true, false);
    EXPECT_TRUE(pRoot->IsOnDisc());
    EXPECT_FALSE(pA->IsOnDisc());
    pRoot->SetOnDisc(true, true);
    EXPECT_TRUE(pA1->IsOnDisc());
    // Clearing recurses downwards in the same way as setting, but does not travel up: the root
    // keeps its mark.
    pA->SetOnDisc(false, true);
    EXPECT_FALSE(pA1->IsOnDisc());
    EXPECT_TRUE(pRoot->IsOnDisc());
    // Masks out bit 0, the on-disc mark, so that the comparison covers the remaining bits alone.
    EXPECT_EQ(pA1->m_dwFlags & ~1u, 0x40u) << "other bits untouched";
}

// Taking a child out lowers its list count, and the node is deleted only when the count reaches
// zero. Callers must therefore not use the pointer after RemoveChild unless they know that another
// list holds the node.
TEST(FileNodeTest, RemoveChildDeletesOnlyTheLastMembership)
{
    int nDeaths = 0;
    auto pRoot = Dir("\\");
    FolderContents& folder = *pRoot->GetFolder(false);
    auto* pAlone = std::make_unique<TrackedNode>(&nDeaths, "alone").release();
    auto* pShared = std::make_unique<TrackedNode>(&nDeaths, "shared").release();
    folder.m_children.AddTail(pAlone);
    folder.m_children.AddTail(pShared);
    auto pOther = std::make_unique<CFileNodeList>();
    // Raises the count of pShared to 2, one for the folder and one for this list; pAlone stays at
    // 1.
    pOther->AddTail(pShared);

    EXPECT_TRUE(folder.RemoveChild(pAlone));
    EXPECT_EQ(nDeaths, 1);

    // Held by another list: it survives, and that list's membership still counts.
    EXPECT_TRUE(folder.RemoveChild(pShared));
    EXPECT_EQ(nDeaths, 1);
    EXPECT_EQ(pShared->m_nListCount, 1);
    EXPECT_FALSE(folder.RemoveChild(pShared)) << "no longer a child";
    EXPECT_TRUE(folder.m_children.IsEmpty());

    // The other list is now its only owner and deletes it when it lets go.
    pOther.reset();
    EXPECT_EQ(nDeaths, 2);
}

// With true, files marked on disc go, and a folder goes only if it is marked itself and has
// nothing left inside. D1 stays because f2 remains, D2 goes once f3 is gone, and D4 stays although
// emptied, because it carries no mark.
TEST(FileNodeTest, RemoveNodesTakesWhatIsOnDiscAndFoldersLeftEmpty)
{
    auto pRoot = Dir("\\");
    CFileNode* pD1 = Add(*pRoot, Dir("D1", true));
    Add(*pD1, File("f1", 10, true));
    Add(*pD1, File("f2", 10, false));
    CFileNode* pD2 = Add(*pRoot, Dir("D2", true));
    Add(*pD2, File("f3", 10, true));
    Add(*pRoot, Dir("D3", false)); // new and empty: stays
    Add(*pRoot, File("f4", 10, true));
    Add(*pRoot, File("f5", 10, false));
    CFileNode* pD4 = Add(*pRoot, Dir("D4", false));
    CFileNode* pF6 = Add(*pD4, File("f6", 10, true));
    NodeList<CFileNode> other; // f6 is also held elsewhere: taken out, not deleted
    other.AddTail(pF6);

    // The five are f1, f3, D2, f4 and f6. f6 counts as removed although another list keeps it
    // alive.
    EXPECT_EQ(pRoot->GetFolder(false)->RemoveNodes(true), 5);
    EXPECT_EQ(Names(*pRoot), (std::vector<QString>{"D1", "D3", "f5", "D4"}));
    EXPECT_EQ(Names(*pD1), (std::vector<QString>{"f2"}));
    EXPECT_TRUE(Children(*pD4).empty());
    EXPECT_EQ(pF6->m_nListCount, 1);
    EXPECT_EQ(pRoot->GetFolder(false)->RemoveNodes(true), 0) << "nothing left on disc";

    // With false the on-disc mark no longer protects anything, so the folder is emptied
    // completely.
    EXPECT_GT(pRoot->GetFolder(false)->RemoveNodes(false), 0);
    EXPECT_TRUE(Children(*pRoot).empty());
    EXPECT_EQ(pRoot->GetFolder(false)->RemoveNodes(false), 0);

    // Remove ends the membership without deleting the node, so the test has to take it over. It
    // must come first: the unique_ptr is destroyed before the list, which would otherwise still
    // hold a pointer to a deleted node.
    other.Remove(pF6);
    const std::unique_ptr<CFileNode> pF6Owned(pF6);
}

// A folder owns nodes through two lists, its children and its linked list. When it goes, a node in
// both must be deleted once, and one that is only linked must not be forgotten.
TEST(FileNodeTest, LinkedNodesAreReleasedWithTheirFolder)
{
    int nDeaths = 0;
    {
        auto pRoot = Dir("\\");
        FolderContents& folder = *pRoot->GetFolder(false);
        auto* pBoth = std::make_unique<TrackedNode>(&nDeaths, "both").release();
        auto* pRemoved = std::make_unique<TrackedNode>(&nDeaths, "removed").release();
        auto* pLinkedOnly = std::make_unique<TrackedNode>(&nDeaths, "linked").release();
        // Sets up the three cases: pBoth ends in both lists, pRemoved starts in both and is then
        // taken out of the children, and pLinkedOnly is in the linked list alone.
        folder.m_children.AddTail(pBoth);
        folder.m_children.AddTail(pRemoved);
        folder.m_pLinked = std::make_unique<NodeList<CFileNode>>();
        for (CFileNode* p : {pBoth, pRemoved, pLinkedOnly})
            folder.m_pLinked->AddTail(p);

        EXPECT_TRUE(folder.RemoveChild(pRemoved));
        EXPECT_EQ(nDeaths, 0) << "the linked list still holds it";
        EXPECT_EQ(pRemoved->m_nListCount, 1);
        EXPECT_EQ(pBoth->m_nListCount, 2);
    }
    EXPECT_EQ(nDeaths, 3) << "each deleted once, none lost";
}

TEST(FileNodeTest, DeletingAVeryDeepTreeDoesNotNestPerLevel)
{
    // Deleted on a thread with a small stack: one destructor frame per level would overflow it.
    constexpr int kLevels = 50000;
    int nDeaths = 0;
    auto pRoot = Dir("\\");
    CFileNode* pLevel = pRoot.get();
    // Every level is a tracked folder inside the one before it. The root is a plain node, so the
    // expected number of deaths is exactly kLevels.
    for (int i = 0; i < kLevels; ++i)
        pLevel =
            Add(*pLevel, std::make_unique<TrackedNode>(&nDeaths, "d", FILE_ATTRIBUTE_DIRECTORY));
    std::unique_ptr<QThread> pThread(QThread::create([&] { pRoot.reset(); }));
    // 512 KiB spread over 50000 levels is about 10 bytes a level, far less than a stack frame
    // needs, so only a deletion that does not recurse per level can finish.
    pThread->setStackSize(512 * 1024);
    pThread->start();
    // Waiting for the thread makes its writes to nDeaths visible here and guarantees that the
    // deletion is over before the count is read.
    ASSERT_TRUE(pThread->wait());
    EXPECT_EQ(nDeaths, kLevels);
}

// ---- copying ----

TEST(FileNodeTest, CopyFromSharesChildrenAndRebuildsTheLinkedListById)
{
    int nDeaths = 0;
    auto pSource = Dir("Src");
    pSource->m_nKind = 1;
    // Bit 0x04 goes with an extent record in the archived form, 0x01 is the on-disc mark and 0x40
    // the drive bit; the copy is expected to carry the value over whole.
    pSource->m_dwFlags = 0x45;
    pSource->m_strShortName = "SRC";
    pSource->m_strAltName = "SRC_ALT";
    pSource->m_strSourcePath = "/src";
    pSource->m_strOriginKey = "key";
    pSource->m_strTempPath = "/not/copied";
    pSource->m_nExtra = 9;
    pSource->m_nLocation = 33;
    pSource->m_byGroup = 4;
    pSource->GetFolder(false)->m_nFolderValue1 = -5;
    pSource->GetFolder(false)->m_nFolderValue3 = 1ULL << 40;
    ExtentRecord* pExtents = pSource->GetExtents(true);
    pExtents->m_nValue1 = 11;
    pExtents->m_nValue7 = 77;
    // Makes two entries with default values. Only the second is filled, so the first shows below
    // that an untouched entry holds -1 and is copied as such.
    pExtents->SetEntryCount(2);
    pExtents->m_pEntries[1] = {5, 6, 7};
    pSource->m_pViewLink = std::make_unique<ViewLink>(ViewLink{3, 4});
    CFileNode* pC1 = Add(*pSource, File("c1"));
    CFileNode* pC2 = Add(*pSource, Dir("c2"));
    CFileNode* pC3 = Add(*pC2, File("c3"));
    // The copy finds its linked nodes again by id, so the ids have to be assigned and distinct
    // before CopyFrom runs: the source gets 10, c1 11, c2 12 and c3 13.
    pSource->AssignIds(10);
    auto& pLinked = pSource->GetFolder(false)->m_pLinked;
    pLinked = std::make_unique<NodeList<CFileNode>>();
    // c3 goes in first although c1 comes earlier in the tree, and it is a grandchild. A copy that
    // followed tree order, or looked only at direct children, would produce a different list.
    pLinked->AddTail(pC3);
    pLinked->AddTail(pC1);

    CFileNode parent;
    CFileNode target;
    target.m_dwAttributes = FILE_ATTRIBUTE_DIRECTORY;
    target.m_pParent = &parent;
    target.m_strTempPath = "/keep/me";
    target.GetTempCopy(true)->m_strCopyPath = "";
    // This child belongs to the target alone, so replacing the contents must delete it.
    target.GetFolder(true)->m_children.AddTail(
        std::make_unique<TrackedNode>(&nDeaths, "old").release());

    target.CopyFrom(*pSource);
    EXPECT_EQ(nDeaths, 1) << "the old children went with the old contents";
    EXPECT_EQ(target.m_nKind, 1);
    EXPECT_EQ(target.m_nId, 10);
    EXPECT_EQ(target.m_strName, "Src");
    EXPECT_EQ(target.m_strShortName, "SRC");
    EXPECT_EQ(target.m_strAltName, "SRC_ALT");
    EXPECT_EQ(target.m_strSourcePath, "/src");
    EXPECT_EQ(target.m_strOriginKey, "key");
    EXPECT_EQ(target.m_strTempPath, "/keep/me");
    EXPECT_EQ(target.m_dwFlags, 0x45u);
    EXPECT_EQ(target.m_nExtra, 9);
    EXPECT_EQ(target.m_nLocation, 33);
    EXPECT_EQ(target.m_byGroup, 4);
    EXPECT_EQ(target.m_ftLastWrite.dwLowDateTime, 0x33333333u);
    // The place in the tree belongs to the target, not to the data copied: its parent, its list
    // count and its temporary file details stay as they were.
    EXPECT_EQ(target.m_pParent, &parent);
    EXPECT_EQ(target.m_nListCount, 0);
    EXPECT_NE(target.m_pTempCopy, nullptr);

    ASSERT_NE(target.m_pExtents, nullptr);
    EXPECT_EQ(target.m_pExtents->m_nValue1, 0) << "the first value is the record's own";
    EXPECT_EQ(target.m_pExtents->m_nValue7, 77);
    ASSERT_EQ(target.m_pExtents->m_nEntryCount, 2u);
    // Entries are duplicated, not shared, so changing one record later does not show in the other.
    EXPECT_NE(target.m_pExtents->m_pEntries.get(), pExtents->m_pEntries.get());
    EXPECT_EQ(target.m_pExtents->m_pEntries[1].m_nValue3, 7);
    EXPECT_EQ(target.m_pExtents->m_pEntries[0].m_nValue1, -1);
    ASSERT_NE(target.m_pViewLink, nullptr);
    EXPECT_EQ(target.m_pViewLink->m_nItemIndex, 3);
    EXPECT_NE(target.m_pViewLink.get(), pSource->m_pViewLink.get());

    const FolderContents* pFolder = target.GetFolder(false);
    EXPECT_EQ(pFolder->m_nFolderValue1, -5);
    EXPECT_EQ(pFolder->m_nFolderValue3, 1ULL << 40);
    EXPECT_EQ(Children(target), (std::vector<CFileNode*>{pC1, pC2}));
    // The children are shared but have a single parent pointer, and it now names the copy. While
    // both folders exist, paths and depths of the shared children run through the target.
    EXPECT_EQ(pC1->m_pParent, &target);
    // One membership in the source's children and one in the target's; c2 is in neither linked
    // list.
    EXPECT_EQ(pC2->m_nListCount, 2);
    ASSERT_NE(pFolder->m_pLinked, nullptr);
    std::vector<CFileNode*> linked;
    POSITION pos = pFolder->m_pLinked->GetHeadPosition();
    while (pos)
        linked.push_back(pFolder->m_pLinked->GetNext(pos));
    EXPECT_EQ(linked, (std::vector<CFileNode*>{pC3, pC1}));
    EXPECT_EQ(pC3->m_nListCount, 3) << "c2's children, the source's and the copy's linked lists";

    // Dropping the source leaves the copy the only owner of the children.
    pSource.reset();
    EXPECT_EQ(pC2->m_nListCount, 1);
    EXPECT_EQ(pC3->GetPath(0), "\\Src\\c2\\c3") << "below the unnamed parent";
    // c2 is a child of target, so copying target into it would put c2 in its own child list. The
    // call throws instead and changes nothing that the checks below rely on.
    EXPECT_THROW(pC2->CopyFrom(target), CInvalidArgException) << "would hold itself";
    // Copying a node onto itself must leave it alone; releasing the old contents first would
    // destroy the children about to be shared.
    target.CopyFrom(target);
    EXPECT_EQ(Children(target).size(), 2u);
}

// ---- temporary files ----

TEST(FileNodeTest, DestructionDeletesTheTemporaryFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Creates a file that its owner may only read, so the destructor is tested against files
    // without write permission. The permission is dropped after closing, since the data could not
    // be written otherwise.
    const auto makeReadOnly = [&](const QString& strName)
    {
        const QString path = dir.filePath(strName);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("data");
        file.close();
        QFile::setPermissions(path, QFileDevice::ReadOwner);
        return path;
    };
    const QString strTemp = makeReadOnly("node.tmp");
    const QString strCopy = makeReadOnly("copy.tmp");
    const QString strTarget = makeReadOnly("target.jpg");
    const QString strLink = dir.filePath("link.tmp");
    ASSERT_TRUE(QFile::link(strTarget, strLink));
    {
        // The inner scope ends the node's life before the checks, as it is the destructor that
        // removes the files.
        CFileNode node;
        node.m_strTempPath = strTemp;
        node.GetTempCopy(true)->m_strCopyPath = strCopy;
    }
    EXPECT_FALSE(QFile::exists(strTemp));
    EXPECT_FALSE(QFile::exists(strCopy));
    {
        CFileNode node;
        node.m_strTempPath = strLink;
    }
    // isSymLink looks at the link itself, whereas QFile::exists would follow it and report on the
    // target.
    EXPECT_FALSE(QFileInfo(strLink).isSymLink()) << "the link goes";
    EXPECT_TRUE(QFile::exists(strTarget)) << "what it points at stays";
    // Changing permissions through a link would affect the target, so a write bit here would
    // reveal that the destructor had done so.
    EXPECT_EQ(QFile::permissions(strTarget) & QFileDevice::WriteOwner, 0) << "and is not touched";
    {
        CFileNode node; // a missing file is no error
        node.m_strTempPath = dir.filePath("missing.tmp");
        node.GetTempCopy(true)->m_strCopyPath = dir.filePath("missing.copy");
    }
}

// ---- archive ----

QByteArray LE(ULONGLONG v, int nBytes)
{
    QByteArray out;
    // Emits the lowest byte first: LE(0x0102, 2) gives 02 01. Negative numbers are passed as their
    // unsigned pattern, such as 0xFFFFFFFF for -1. nBytes may be at most 8, the width of the
    // value.
    for (int i = 0; i < nBytes; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

// Builds the form MFC uses for a wide string: the mark FF FE FF, a length, then UTF-16 units with
// the low byte first, so "a" becomes FF FE FF 01 61 00. The length is a single byte here, which is
// enough only for strings shorter than 255 units; an empty string still takes four bytes.
QByteArray WideString(const QString& s)
{
    QByteArray out = QByteArray("\xFF\xFE\xFF", 3) + static_cast<char>(s.size());
    for (QChar c : s)
        out += LE(c.unicode(), 2);
    return out;
}

// The record of a node with the given kind, id, flags, name and attributes, times 1..6,
// size, location -1, blocks 3, group 2.
QByteArray Header(DWORD dwFlags, const QString& strName, DWORD dwAttributes, BYTE byOnDisc)
{
    QByteArray out = LE(1, 4) + LE(7, 4) + LE(dwFlags, 4);
    // The four strings are the long, short and alternative names and the source path, in that
    // order.
    out += WideString(strName) + WideString("") + WideString("") + WideString("/s");
    out += LE(dwAttributes, 4);
    for (int i = 1; i <= 6; ++i)
        out += LE(i, 4);
    // The block count 3 does not fit this size, which would need 2097153 blocks. That shows the
    // field is stored as it stands and not worked out again.
    out += LE(0x100000001ULL, 8) + LE(0xFFFFFFFF, 4) + LE(3, 4);
    out += static_cast<char>(2);
    // The on-disc mark is a byte of its own, in addition to bit 0 of the flags, so a test can make
    // the two disagree.
    out += static_cast<char>(byOnDisc);
    return out;
}

// Gives a node the same values that Header writes as bytes. The two have to be changed together,
// or the layout test compares different records.
void FillHeader(CFileNode& node, DWORD dwFlags, const QString& strName, DWORD dwAttributes)
{
    node.m_nKind = 1;
    node.m_nId = 7;
    node.m_dwFlags = dwFlags;
    node.m_strName = strName;
    node.m_strSourcePath = "/s";
    node.m_dwAttributes = dwAttributes;
    node.m_ftCreation = {1, 2};
    node.m_ftLastAccess = {3, 4};
    node.m_ftLastWrite = {5, 6};
    node.m_nSize = 0x100000001ULL;
    node.m_nLocation = -1;
    node.m_nBlocks = 3;
    node.m_byGroup = 2;
}

TEST(FileNodeArchiveTest, RecordLayoutIsFixed)
{
    CFileNode file;
    FillHeader(file, 0x41, "a", FILE_ATTRIBUTE_ARCHIVE);
    // These three fields have no place in the record. They are filled so that writing any of them
    // would lengthen the output and break the comparison.
    file.m_strTempPath = "/never/archived";
    file.m_strOriginKey = "never archived";
    file.m_nExtra = 5;
    EXPECT_EQ(StoreNode(file), Header(0x41, "a", FILE_ATTRIBUTE_ARCHIVE, 1));

    // A folder with extents: folder values, child count, children, then the extent record.
    CFileNode folder;
    // Flag 0x04 is what makes the extent record part of the output; without it the bytes would end
    // after the children.
    FillHeader(folder, 0x44, "F", FILE_ATTRIBUTE_DIRECTORY);
    folder.GetFolder(true)->m_nFolderValue1 = -2;
    folder.GetFolder(true)->m_nFolderValue2 = 0x80000000u;
    folder.GetFolder(true)->m_nFolderValue3 = 0x0102030405060708ULL;
    CFileNode* pChild = Add(folder, std::make_unique<CFileNode>());
    FillHeader(*pChild, 0x40, "c", FILE_ATTRIBUTE_ARCHIVE);
    ExtentRecord* pExtents = folder.GetExtents(true);
    pExtents->m_nValue1 = 1;
    pExtents->m_nValue7 = 7;
    pExtents->SetEntryCount(1);
    pExtents->m_pEntries[0] = {8, 9, 10};
    QByteArray expected = Header(0x44, "F", FILE_ATTRIBUTE_DIRECTORY, 0);
    // After the three folder values of 4, 4 and 8 bytes comes the child count, which takes two
    // bytes when it is small.
    expected += LE(0xFFFFFFFE, 4) + LE(0x80000000u, 4) + LE(0x0102030405060708ULL, 8) + LE(1, 2);
    expected += Header(0x40, "c", FILE_ATTRIBUTE_ARCHIVE, 0);
    // Seven values come first. Only the first and the last were set, so the ones between pin down
    // the defaults 0, 0, -1, -1 and 0. The entry count and three values for each entry follow.
    expected += LE(1, 4) + LE(0, 4) + LE(0, 4) + LE(0xFFFFFFFF, 4) + LE(0xFFFFFFFF, 4) + LE(0, 4) +
                LE(7, 4);
    expected += LE(1, 4) + LE(8, 4) + LE(9, 4) + LE(10, 4);
    EXPECT_EQ(StoreNode(folder), expected);

    // Loading takes the on-disc byte over flag bit 0, whichever way they disagree.
    CFileNode loaded;
    // Flags 0x41 with an on-disc byte of 0 load as 0x40, and 0x100 with a byte of 1 as 0x101. The
    // same node is loaded twice, so the second result also shows that old flags are replaced, not
    // merged.
    LoadNode(loaded, Header(0x41, "a", FILE_ATTRIBUTE_ARCHIVE, 0));
    EXPECT_EQ(loaded.m_dwFlags, 0x40u);
    LoadNode(loaded, Header(0x100, "a", FILE_ATTRIBUTE_ARCHIVE, 1));
    EXPECT_EQ(loaded.m_dwFlags, 0x101u);
    EXPECT_EQ(loaded.m_nLocation, -1);
    EXPECT_EQ(loaded.m_ftLastWrite.dwHighDateTime, 6u);
}

// Compares the original a with the loaded b, field by field and then child by child. Parents
// cannot be compared between two trees, so the caller passes the one b should have, and the
// recursion passes b itself.
void ExpectSameTree(CFileNode& a, CFileNode& b, CFileNode* pExpectedParent)
{
    SCOPED_TRACE(a.GetPath(0).toStdString());
    EXPECT_EQ(b.m_nKind, a.m_nKind);
    EXPECT_EQ(b.m_nId, a.m_nId);
    EXPECT_EQ(b.m_dwFlags, a.m_dwFlags);
    EXPECT_EQ(b.m_strName, a.m_strName);
    EXPECT_EQ(b.m_strShortName, a.m_strShortName);
    EXPECT_EQ(b.m_strAltName, a.m_strAltName);
    EXPECT_EQ(b.m_strSourcePath, a.m_strSourcePath);
    EXPECT_EQ(b.m_dwAttributes, a.m_dwAttributes);
    EXPECT_EQ(os::FileTimeToQuad(b.m_ftCreation), os::FileTimeToQuad(a.m_ftCreation));
    EXPECT_EQ(os::FileTimeToQuad(b.m_ftLastAccess), os::FileTimeToQuad(a.m_ftLastAccess));
    EXPECT_EQ(os::FileTimeToQuad(b.m_ftLastWrite), os::FileTimeToQuad(a.m_ftLastWrite));
    EXPECT_EQ(b.m_nSize, a.m_nSize);
    EXPECT_EQ(b.m_nLocation, a.m_nLocation);
    EXPECT_EQ(b.m_nBlocks, a.m_nBlocks);
    // The block size is not part of the record, so a loaded node is expected to have the default.
    EXPECT_EQ(b.m_nBlockSize, 2048);
    EXPECT_EQ(b.m_byGroup, a.m_byGroup);
    EXPECT_EQ(b.m_pParent, pExpectedParent);
    // The original may have values in these fields, but they are not archived and must come back
    // empty or zero.
    EXPECT_TRUE(b.m_strTempPath.isEmpty());
    EXPECT_TRUE(b.m_strOriginKey.isEmpty());
    EXPECT_EQ(b.m_nExtra, 0);
    if (a.HasExtentRecord())
    {
        ASSERT_NE(b.m_pExtents, nullptr);
        EXPECT_EQ(b.m_pExtents->m_nValue1, a.m_pExtents->m_nValue1);
        EXPECT_EQ(b.m_pExtents->m_nValue4, a.m_pExtents->m_nValue4);
        ASSERT_EQ(b.m_pExtents->m_nEntryCount, a.m_pExtents->m_nEntryCount);
        for (DWORD i = 0; i < a.m_pExtents->m_nEntryCount; ++i)
            EXPECT_EQ(b.m_pExtents->m_pEntries[i].m_nValue2, a.m_pExtents->m_pEntries[i].m_nValue2);
    }
    if (a.IsDirectory())
    {
        ASSERT_NE(b.m_pFolder, nullptr);
        EXPECT_EQ(b.m_pFolder->m_nFolderValue2, a.m_pFolder->m_nFolderValue2);
        const auto childrenA = Children(a);
        const auto childrenB = Children(b);
        // A fatal assertion, because the loop below indexes both vectors by the size of the first.
        ASSERT_EQ(childrenA.size(), childrenB.size());
        for (size_t i = 0; i < childrenA.size(); ++i)
        {
            EXPECT_EQ(childrenB[i]->m_nListCount, 1);
            ExpectSameTree(*childrenA[i], *childrenB[i], &b);
        }
    }
}

// A tree with every kind of value: nested folders, long and non-Latin names, times, sizes
// beyond 4 GiB, flags, extents.
std::unique_ptr<CFileNode> SampleTree()
{
    auto pRoot = Dir("\\");
    pRoot->GetFolder(false)->m_nFolderValue2 = 12;
    CFileNode* pYear = Add(*pRoot, Dir(QString::fromUtf8("2024 \u65c5\u884c"), true));
    pYear->m_strShortName = "2024_~1";
    CFileNode* pMonth = Add(*pYear, Dir("Juli"));
    for (int i = 0; i < 3; ++i)
    {
        CFileNode* pFile = Add(*pMonth, File(QStringLiteral("IMG_%1.jpg").arg(i), 3000ULL * i));
        pFile->m_strSourcePath = QStringLiteral("/home/anna/IMG_%1.jpg").arg(i);
        pFile->m_strTempPath = "/tmp/not-archived";
        pFile->m_strOriginKey = "not archived";
    }
    // 300 characters do not fit the one-byte length, so this name goes through the longer string
    // form that WideString does not build. The size is 20 GiB and needs the high half.
    CFileNode* pBig = Add(*pYear, File(QString(300, u'v') + ".mp4", 5ULL << 32, true));
    pBig->m_strAltName = "VVVVVV_1.MP4";
    // Adds to the bits already there: 0x41 becomes 0x145. The 0x04 part is needed for the extents
    // below to be stored at all.
    pBig->m_dwFlags |= 0x104;
    ExtentRecord* pExtents = pBig->GetExtents(true);
    pExtents->m_nValue1 = 1234;
    pExtents->m_nValue4 = 77;
    pExtents->SetEntryCount(3);
    for (int i = 0; i < 3; ++i)
        pExtents->m_pEntries[i] = {i, 100 + i, -i};
    Add(*pRoot, Dir("empty"));
    Add(*pRoot, File("last.png", 1));
    // Numbered last, when the tree is complete, so that no node is left without an id.
    pRoot->AssignIds(1);
    return pRoot;
}

TEST(FileNodeArchiveTest, StoreThenLoadGivesTheSameTree)
{
    auto pTree = SampleTree();
    const QByteArray bytes = StoreNode(*pTree);
    CFileNode loaded;
    LoadNode(loaded, bytes);
    ExpectSameTree(*pTree, loaded, nullptr);
    // Comparing bytes also covers archived values that ExpectSameTree does not look at one by one.
    EXPECT_EQ(StoreNode(loaded), bytes) << "and stores the same bytes again";
}

TEST(FileNodeArchiveTest, LoadingAppendsToTheChildrenThere)
{
    auto pSmall = Dir("\\");
    Add(*pSmall, File("new"));
    CFileNode target;
    // Set by hand so that Add can give the target folder contents and a first child before
    // anything is loaded.
    target.m_dwAttributes = FILE_ATTRIBUTE_DIRECTORY;
    Add(target, File("old"));
    LoadNode(target, StoreNode(*pSmall));
    EXPECT_EQ(Names(target), (std::vector<QString>{"old", "new"}));
    for (CFileNode* p : Children(target))
        EXPECT_EQ(p->m_pParent, &target);
}

// Cuts the stored tree after every possible number of bytes, from none to all but one, so the data
// ends inside every kind of field. Each cut must be reported as endOfFile.
TEST(FileNodeArchiveTest, EveryTruncationFailsCleanlyAndKeepsWhatWasLoaded)
{
    auto pTree = SampleTree();
    const QByteArray bytes = StoreNode(*pTree);
    for (qsizetype n = 0; n < bytes.size(); ++n)
    {
        CFileNode loaded;
        ASSERT_EQ(LoadFailure(loaded, bytes.left(n)), CArchiveException::endOfFile) << n;
        // A std::function because the lambda has to call itself. It checks that the nodes read
        // before the cut are properly linked: the right parent, and one list holding them, so that
        // destroying the partial tree deletes them once.
        std::function<void(CFileNode&)> check = [&](CFileNode& node)
        {
            for (CFileNode* p : Children(node))
            {
                ASSERT_EQ(p->m_pParent, &node) << n;
                ASSERT_EQ(p->m_nListCount, 1) << n;
                check(*p);
            }
        };
        check(loaded);
    }
}

// A folder record with the given child count, as a disc library would write it.
QByteArray FolderRecord(DWORD nChildren)
{
    QByteArray out = Header(0, "d", FILE_ATTRIBUTE_DIRECTORY, 0);
    out += LE(0, 4) + LE(0, 4) + LE(0, 8);
    // Counts below 0xFFFF take two bytes. From there on the two bytes hold 0xFFFF as a marker and
    // four more carry the count, so 0xFFFF itself already needs the long form.
    out += nChildren < 0xFFFF ? LE(nChildren, 2) : LE(0xFFFF, 2) + LE(nChildren, 4);
    return out;
}

// A count read from a file may promise far more than follows. The loader has to run into the end
// of the data and say so, not fail in some other way because it believed the number.
TEST(FileNodeArchiveTest, HostileCountsEndAtTheEndOfTheData)
{
    CFileNode a;
    EXPECT_EQ(LoadFailure(a, FolderRecord(0xFFFFFFFF)), CArchiveException::endOfFile);

    QByteArray extents = Header(0x04, "e", FILE_ATTRIBUTE_ARCHIVE, 0);
    for (int i = 0; i < 7; ++i)
        extents += LE(0, 4);
    // Promises 4294967295 entries of 12 bytes, about 48 GiB, and supplies just one.
    extents += LE(0xFFFFFFFF, 4) + LE(1, 4) + LE(2, 4) + LE(3, 4);
    CFileNode b;
    EXPECT_EQ(LoadFailure(b, extents), CArchiveException::endOfFile);
}

TEST(FileNodeArchiveTest, NestingIsCappedAndTheCapItselfLoads)
{
    const int nMax = CFileNode::kMaxArchiveDepth;
    // Builds nLevels folders inside one another: all but the innermost announce one child. Flags
    // are 0, so no extents follow the children and the records can simply be strung together;
    // chain(3) is two records with count 1 and one with count 0.
    const auto chain = [](int nLevels)
    {
        QByteArray out;
        for (int i = 1; i < nLevels; ++i)
            out += FolderRecord(1);
        return out + FolderRecord(0);
    };
    CFileNode tooDeep;
    EXPECT_EQ(LoadFailure(tooDeep, chain(nMax + 1)), CArchiveException::badFormat);

    CFileNode deepest;
    LoadNode(deepest, chain(nMax));
    // Starts at 1 for the outermost node, which the loop does not count; it adds one for each step
    // down to a first child.
    int nLevels = 1;
    for (CFileNode* p = &deepest; !Children(*p).empty(); p = Children(*p).front())
        ++nLevels;
    EXPECT_EQ(nLevels, nMax);

    // Storing refuses what loading would refuse.
    CFileNode* pLeaf = &deepest;
    while (!Children(*pLeaf).empty())
        pLeaf = Children(*pLeaf).front();
    // Puts one more level under the deepest allowed one, making nMax + 1 levels in memory.
    // Building such a tree is possible; it is Serialize that refuses it.
    Add(*pLeaf, Dir("one too many"));
    QByteArray bytes;
    CArchive ar(&bytes, CArchive::store);
    try
    {
        deepest.Serialize(ar);
        // Reached only if Serialize did not throw, which would mean an archive had been written
        // that the loader rejects.
        ADD_FAILURE() << "stored a tree that cannot be loaded";
    }
    catch (const CArchiveException& e)
    {
        EXPECT_EQ(e.m_cause, CArchiveException::badFormat);
    }
}

// ---- layout ----

#if defined(__x86_64__)
using fixture::SlotOf;

// Pins the position of each virtual function in the class's table. Adding, removing or reordering
// virtual functions in CFileNode or its bases would shift the slots, and binary code calling by
// position would then reach the wrong function.
TEST(FileNodeTest, VirtualSlotsComeInTheDiscLibrarysOrder)
{
    EXPECT_EQ(SlotOf(&CFileNode::GetRuntimeClass), 0);
    // Slots 1 and 2 are the destructor (complete and deleting).
    EXPECT_EQ(SlotOf(&CFileNode::Serialize), 3);
    EXPECT_EQ(SlotOf(&CFileNode::AssertValid), 4);
    EXPECT_EQ(SlotOf(&CFileNode::Dump), 5);
    EXPECT_EQ(SlotOf(&CFileNode::OnNodeCreated), 6);
    EXPECT_EQ(SlotOf(&CFileNode::OnNodeReserved), 7);
}
#endif

// The node reports the class record of CObject itself, compared by address as well as by name.
// Run-time class checks therefore cannot tell a CFileNode from a plain CObject.
TEST(FileNodeTest, RuntimeClassIsTheBaseClasses)
{
    const CFileNode node;
    EXPECT_EQ(node.GetRuntimeClass(), &CObject::classCObject);
    EXPECT_STREQ(node.GetRuntimeClass()->m_lpszClassName, "CObject");
}

} // namespace
