/*
 * Builds small compilation trees in memory and checks the functions that name, insert, measure,
 * mark, save and load their entries. The fixture owns the root, and its Album and File helpers
 * insert nodes below it and return plain pointers for the test to use. What runs through the tests
 * is whether an entry is new or already on the disc: that decides the size, whether there is
 * anything new, how folders are marked and what a save keeps. The saving tests write into a
 * temporary folder and also cover absent and damaged files.
 */
#include "media/CArchive.h"
#include "media/CFileNode.h"
#include "media/CompilationSave.h"
#include "media/CompilationTree.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace
{

// A compilation root with helpers to add entries the way the program does.
class CompilationTreeTest : public ::testing::Test
{
protected:
    CompilationTreeTest() : m_pRoot(std::make_unique<CFileNode>(0))
    {
        // The root has to be a folder before a test inserts into it; tests later reach its
        // contents through GetFolder(false).
        m_pRoot->m_dwAttributes = FILE_ATTRIBUTE_DIRECTORY;
        m_pRoot->GetFolder(true);
    }

    CFileNode* Album(CFileNode* pParent, const QString& strName)
    {
        std::unique_ptr<CFileNode> pNode = MakeAlbumNode(pParent, strName, FILETIME{});
        // Taken before the insertion, which on success moves the node out of pNode and into the
        // tree. From then on the tree owns it and the caller only borrows the pointer.
        CFileNode* p = pNode.get();
        EXPECT_TRUE(InsertCompilationNode(pParent, pNode));
        return p;
    }

    CFileNode* File(CFileNode* pParent, const QString& strName, ULONGLONG nSize, bool bOnDisc)
    {
        // No file is created: the size is simply stated and the source path made up. Only the low
        // half of the size is filled in, so sizes have to stay below 4 GiB.
        os::FindData fd;
        fd.dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
        fd.nFileSizeLow = static_cast<DWORD>(nSize);
        fd.cFileName = strName;
        auto pNode = std::make_unique<CFileNode>(1, fd, 0, QStringLiteral("/src/") + strName,
                                                 pParent, 2, bOnDisc);
        pNode->SetName(strName);
        CFileNode* p = pNode.get();
        EXPECT_TRUE(InsertCompilationNode(pParent, pNode));
        return p;
    }

    std::unique_ptr<CFileNode> m_pRoot;
};

TEST_F(CompilationTreeTest, TheThirdAlbumIsNumberedTwoAndOnlyFoldersCount)
{
    const QString strBase = QStringLiteral("New Album");
    EXPECT_EQ(NewAlbumName(m_pRoot.get(), strBase), strBase);
    Album(m_pRoot.get(), NewAlbumName(m_pRoot.get(), strBase));
    Album(m_pRoot.get(), NewAlbumName(m_pRoot.get(), strBase));
    // The first album has the bare name and takes no number, which is why the third gets 2.
    EXPECT_EQ(NewAlbumName(m_pRoot.get(), strBase), QStringLiteral("New Album2"));
    // Names compare without case; a file of the name does not take it, though the insertion
    // then refuses the album.
    CFileNode* pOther = Album(m_pRoot.get(), QStringLiteral("Other"));
    File(pOther, QStringLiteral("x"), 1, false);
    EXPECT_EQ(NewAlbumName(pOther, QStringLiteral("X")), QStringLiteral("X"));
    std::unique_ptr<CFileNode> pRefused = MakeAlbumNode(pOther, QStringLiteral("X"), FILETIME{});
    EXPECT_FALSE(InsertCompilationNode(pOther, pRefused));
    Album(pOther, QStringLiteral("x1"));
    Album(m_pRoot.get(), QStringLiteral("new album2"));
    // The lower-case "new album2" has taken number 2, so the next free one is 3.
    EXPECT_EQ(NewAlbumName(m_pRoot.get(), strBase), QStringLiteral("New Album3"));
}

TEST_F(CompilationTreeTest, AnAlbumIsAReadOnlyFolderOf72BytesAndDuplicatesAreRefused)
{
    CFileNode* pAlbum = Album(m_pRoot.get(), QStringLiteral("Holiday Pictures 2024"));
    EXPECT_EQ(pAlbum->m_dwAttributes, DWORD(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(pAlbum->GetSize(), 72u);
    // The 8.3 form: the first six characters in capitals, then ~1.
    EXPECT_EQ(pAlbum->m_strShortName, QStringLiteral("HOLIDA~1"));
    EXPECT_EQ(pAlbum->GetParent(), m_pRoot.get());
    std::unique_ptr<CFileNode> pSame =
        MakeAlbumNode(m_pRoot.get(), QStringLiteral("holiday pictures 2024"), FILETIME{});
    EXPECT_FALSE(InsertCompilationNode(m_pRoot.get(), pSame));
    // A refused node stays with the caller, who can still use or drop it.
    EXPECT_NE(pSame, nullptr);
}

TEST_F(CompilationTreeTest, TheSizeIs544PlusTheDiscWhenNothingIsNew)
{
    EXPECT_EQ(CompilationSize(m_pRoot.get(), 5, 0), 544u);
    // The third argument is added as it is: 544 + 1000.
    EXPECT_EQ(CompilationSize(m_pRoot.get(), 5, 1000), 1544u);
    CFileNode* pFile = File(m_pRoot.get(), QStringLiteral("a.jpg"), 5000, false);
    // Three data blocks and the UDF file entry.
    EXPECT_EQ(CompilationSize(m_pRoot.get(), 5, 0), 544u + 3 + 1);
    File(m_pRoot.get(), QStringLiteral("old.jpg"), 50000, true);
    // Still 548: the 50000 bytes of old.jpg are on the disc already and add neither data blocks
    // nor a file entry.
    EXPECT_EQ(CompilationSize(m_pRoot.get(), 5, 0), 544u + 3 + 1);
    EXPECT_TRUE(HasNewEntries(m_pRoot.get()));
    m_pRoot->GetFolder(false)->RemoveChild(pFile);
    // old.jpg is still in the tree, so the tree need not be empty to fall back to 544; it only has
    // to hold nothing new.
    EXPECT_EQ(CompilationSize(m_pRoot.get(), 5, 0), 544u);
    EXPECT_FALSE(HasNewEntries(m_pRoot.get()));
}

TEST_F(CompilationTreeTest, NewEntriesAreFoundBelowFoldersOnTheDisc)
{
    EXPECT_FALSE(HasNewEntries(nullptr));
    EXPECT_FALSE(HasNewEntries(m_pRoot.get()));
    CFileNode* pOnDisc = Album(m_pRoot.get(), QStringLiteral("2020"));
    pOnDisc->SetOnDisc(true, false);
    File(pOnDisc, QStringLiteral("old.jpg"), 10, true);
    EXPECT_FALSE(HasNewEntries(m_pRoot.get()));
    File(pOnDisc, QStringLiteral("new.jpg"), 10, false);
    // The search has to go down into a folder that is itself on the disc; stopping at its mark
    // would miss new.jpg.
    EXPECT_TRUE(HasNewEntries(m_pRoot.get()));
}

TEST_F(CompilationTreeTest, RemovingTheNewContentMarksItsFoldersOnDiscAgain)
{
    // Folders that came from the disc but count as new because of what was added: Album makes them
    // new, and the source path with the writer's name in front says where they came from.
    CFileNode* pYear = Album(m_pRoot.get(), QStringLiteral("2020"));
    pYear->SetSourcePath(QStringLiteral("sr0:/2020"));
    CFileNode* pMonth = Album(pYear, QStringLiteral("05"));
    pMonth->SetSourcePath(QStringLiteral("sr0:/2020/05"));
    File(pMonth, QStringLiteral("old.jpg"), 10, true);
    CFileNode* pNew = File(pMonth, QStringLiteral("new.jpg"), 10, false);
    CFileNode* pEmpty = Album(pYear, QStringLiteral("empty"));
    pEmpty->SetSourcePath(QStringLiteral("SR0:/2020/empty"));

    RemarkFoldersOnDisc(pMonth, QStringLiteral("sr0:"));
    // new.jpg is still inside, so the folder cannot count as burned yet.
    EXPECT_FALSE(pMonth->IsOnDisc());
    pMonth->GetFolder(false)->RemoveChild(pNew);
    // Without a writer nothing is marked.
    RemarkFoldersOnDisc(pMonth, QString());
    EXPECT_FALSE(pMonth->IsOnDisc());
    RemarkFoldersOnDisc(pMonth, QStringLiteral("sr0:"));
    EXPECT_TRUE(pMonth->IsOnDisc());
    // The year still holds a new (empty) album.
    EXPECT_FALSE(pYear->IsOnDisc());
    // This path spells the writer in capitals, and the call with the lower-case name leaves the
    // album unmarked.
    RemarkFoldersOnDisc(pEmpty, QStringLiteral("sr0:"));
    EXPECT_FALSE(pEmpty->IsOnDisc());
}

TEST_F(CompilationTreeTest, ASavedCompilationComesBackWithoutWhatWasOnTheDisc)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strPath = dir.filePath(QStringLiteral("compilation.dat"));
    // Without a file the answer is NONE, and no place for a tree is needed.
    EXPECT_EQ(LoadCompilation(strPath, nullptr), CompilationLoad::NONE);

    CFileNode* pAlbum = Album(m_pRoot.get(), QStringLiteral("Trip"));
    File(pAlbum, QStringLiteral("a.jpg"), 100, false);
    File(m_pRoot.get(), QStringLiteral("burned.jpg"), 100, true);
    Album(m_pRoot.get(), QStringLiteral("Empty"));
    ASSERT_TRUE(SaveCompilation(m_pRoot.get(), strPath));
    // Only the owner may read and write the file. Qt reports the rights of the current user as
    // well, hence the User flags beside the Owner ones.
    EXPECT_EQ(QFile::permissions(strPath), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadUser | QFileDevice::WriteUser);

    std::unique_ptr<CFileNode> pLoaded;
    ASSERT_EQ(LoadCompilation(strPath, &pLoaded), CompilationLoad::RESTORED);
    FolderContents* pContents = pLoaded->GetFolder(false);
    ASSERT_NE(pContents, nullptr);
    // Trip and Empty. The burned file is left out, while an album with nothing in it is kept.
    EXPECT_EQ(pContents->m_children.GetCount(), 2);
    EXPECT_EQ(pContents->FindChildByName(QStringLiteral("burned.jpg")), nullptr);
    ASSERT_NE(pContents->FindChildByName(QStringLiteral("Empty")), nullptr);
    CFileNode* pTrip = pContents->FindChildByName(QStringLiteral("Trip"));
    ASSERT_NE(pTrip, nullptr);
    CFileNode* pFile = pTrip->GetFolder(false)->FindChildByName(QStringLiteral("a.jpg"));
    ASSERT_NE(pFile, nullptr);
    EXPECT_EQ(pFile->GetSourcePath(), QStringLiteral("/src/a.jpg"));
    // Parent pointers have to be set up again on loading, to the new nodes and not the saved ones.
    EXPECT_EQ(pFile->GetParent(), pTrip);

    ClearCompilationSave(strPath);
    EXPECT_FALSE(QFile::exists(strPath));
}

TEST_F(CompilationTreeTest, ADamagedSaveIsSetAside)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strPath = dir.filePath(QStringLiteral("compilation.dat"));
    File(m_pRoot.get(), QStringLiteral("a.jpg"), 100, false);
    ASSERT_TRUE(SaveCompilation(m_pRoot.get(), strPath));
    QFile file(strPath);
    // Open for both, so that one handle can read the length and then cut the file.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray bytes = file.readAll();
    // Cut short in the middle of the tree.
    file.resize(bytes.size() / 2);
    file.close();
    std::unique_ptr<CFileNode> pLoaded;
    EXPECT_EQ(LoadCompilation(strPath, &pLoaded), CompilationLoad::DAMAGED);
    // The half that could be read is not handed out as a tree.
    EXPECT_EQ(pLoaded, nullptr);
    // Moved away rather than deleted: the next start finds no save, and the bytes are still there
    // under the other name.
    EXPECT_FALSE(QFile::exists(strPath));
    EXPECT_TRUE(QFile::exists(strPath + QStringLiteral(".damaged")));
    // Another file's bytes altogether.
    QFile other(strPath);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("not a compilation at all");
    other.close();
    // Here the very beginning is wrong instead of the end missing. The .damaged file of the first
    // round still exists, so this load also meets a name already in use.
    EXPECT_EQ(LoadCompilation(strPath, &pLoaded), CompilationLoad::DAMAGED);
}

} // namespace
