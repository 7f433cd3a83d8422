// The compilation kept between runs, as the disk sees it: bytes changed after the save, files of
// the earlier layout, and the temporary files of saves cut off by a kill.

#include "media/CArchive.h"
#include "media/CFileNode.h"
#include "media/CompilationSave.h"
#include "media/CompilationTree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace
{

class CompilationSaveTest : public ::testing::Test
{
protected:
    CompilationSaveTest() : m_pRoot(std::make_unique<CFileNode>(0))
    {
        m_pRoot->m_dwAttributes = FILE_ATTRIBUTE_DIRECTORY;
        m_pRoot->GetFolder(true);
        std::unique_ptr<CFileNode> pAlbum =
            MakeAlbumNode(m_pRoot.get(), QStringLiteral("Trip"), {});
        CFileNode* pTrip = pAlbum.get();
        EXPECT_TRUE(InsertCompilationNode(m_pRoot.get(), pAlbum));
        AddFile(pTrip, QStringLiteral("a.jpg"));
        AddFile(m_pRoot.get(), QStringLiteral("b.jpg"));
    }

    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    static void AddFile(CFileNode* pParent, const QString& strName)
    {
        os::FindData fd;
        fd.dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
        fd.nFileSizeLow = 1234;
        fd.cFileName = strName;
        auto pNode = std::make_unique<CFileNode>(1, fd, 0, QStringLiteral("/src/") + strName,
                                                 pParent, 2, false);
        pNode->SetName(strName);
        pNode->SetOriginKey(QStringLiteral("0123456789abcdef0123456789abcdef"));
        EXPECT_TRUE(InsertCompilationNode(pParent, pNode));
    }

    static QByteArray ReadAll(const QString& strPath)
    {
        QFile file(strPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static void WriteAll(const QString& strPath, const QByteArray& bytes)
    {
        QFile file(strPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QString SavePath() const { return m_dir.filePath(QStringLiteral("compilation.dat")); }

    std::unique_ptr<CFileNode> m_pRoot;
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(CompilationSaveTest, EveryChangedByteSetsTheSaveAside)
{
    ASSERT_TRUE(SaveCompilation(m_pRoot.get(), SavePath()));
    const QByteArray saved = ReadAll(SavePath());
    ASSERT_FALSE(saved.isEmpty());
    const QString strAside = SavePath() + QStringLiteral(".damaged");
    for (qsizetype i = 0; i < saved.size(); ++i)
    {
        for (const char cFlip : {'\x01', '\x80'})
        {
            QByteArray changed = saved;
            changed[i] = static_cast<char>(changed[i] ^ cFlip);
            WriteAll(SavePath(), changed);
            std::unique_ptr<CFileNode> pLoaded;
            ASSERT_EQ(LoadCompilation(SavePath(), &pLoaded), CompilationLoad::DAMAGED)
                << "byte " << i << " flipped by " << int(static_cast<unsigned char>(cFlip));
            EXPECT_EQ(pLoaded, nullptr);
            EXPECT_FALSE(QFile::exists(SavePath()));
            EXPECT_EQ(ReadAll(strAside), changed);
        }
    }
    // Cut short by any amount, or grown by one byte.
    for (const QByteArray& changed : {saved.first(saved.size() - 1), saved.first(40), saved + 'x'})
    {
        WriteAll(SavePath(), changed);
        std::unique_ptr<CFileNode> pLoaded;
        EXPECT_EQ(LoadCompilation(SavePath(), &pLoaded), CompilationLoad::DAMAGED)
            << changed.size() << " bytes";
    }

    // The save as written still loads.
    WriteAll(SavePath(), saved);
    std::unique_ptr<CFileNode> pLoaded;
    ASSERT_EQ(LoadCompilation(SavePath(), &pLoaded), CompilationLoad::RESTORED);
    ASSERT_NE(pLoaded->GetFolder(false)->FindChildByName(QStringLiteral("Trip")), nullptr);
}

// Saves of the earlier layout end with the tree: no digest to check, loaded as before.
TEST_F(CompilationSaveTest, ASaveWithoutDigestStillLoads)
{
    {
        QFile file(SavePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        CArchive ar(&file, CArchive::store);
        ar << QStringLiteral("LUMARCH-COMPILATION") << DWORD{1};
        m_pRoot->Serialize(ar);
        ar.Flush();
    }
    const QByteArray plain = ReadAll(SavePath());
    std::unique_ptr<CFileNode> pLoaded;
    ASSERT_EQ(LoadCompilation(SavePath(), &pLoaded), CompilationLoad::RESTORED);
    FolderContents* pContents = pLoaded->GetFolder(false);
    ASSERT_NE(pContents, nullptr);
    EXPECT_NE(pContents->FindChildByName(QStringLiteral("b.jpg")), nullptr);
    CFileNode* pTrip = pContents->FindChildByName(QStringLiteral("Trip"));
    ASSERT_NE(pTrip, nullptr);
    EXPECT_NE(pTrip->GetFolder(false)->FindChildByName(QStringLiteral("a.jpg")), nullptr);

    // Such a file that does not parse to its end is still set aside.
    WriteAll(SavePath(), plain + 'x');
    EXPECT_EQ(LoadCompilation(SavePath(), &pLoaded), CompilationLoad::DAMAGED);
    // A layout this program does not know.
    QByteArray later = plain;
    const qsizetype nVersionAt = plain.indexOf(QByteArrayView("\x01\x00\x00\x00", 4));
    ASSERT_GT(nVersionAt, 0);
    later[nVersionAt] = '\x03';
    WriteAll(SavePath(), later);
    EXPECT_EQ(LoadCompilation(SavePath(), &pLoaded), CompilationLoad::DAMAGED);
}

// Where the file system has no unnamed temporary files, a save writes "compilation.dat." and six
// letters beside the file, and a kill during the save leaves that behind.
TEST_F(CompilationSaveTest, TemporariesOfSavesCutOffAreRemovedAtTheNextLoad)
{
    ASSERT_TRUE(SaveCompilation(m_pRoot.get(), SavePath()));
    const QByteArray saved = ReadAll(SavePath());
    for (const char* pszName : {"compilation.dat.QxZrTb", "compilation.dat.abcdef"})
        WriteAll(m_dir.filePath(QString::fromLatin1(pszName)), QByteArray(100000, 'x'));
    // Files of similar names that no save made stay.
    const QStringList others = {
        QStringLiteral("compilation.dat.damaged"), QStringLiteral("compilation.dat.abcde"),
        QStringLiteral("other.dat.abcdef"), QStringLiteral("compilation.dat~"),
        QStringLiteral("xcompilation.dat.abcdef")};
    for (const QString& strName : others)
        WriteAll(m_dir.filePath(strName), "keep");

    std::unique_ptr<CFileNode> pLoaded;
    EXPECT_EQ(LoadCompilation(SavePath(), &pLoaded), CompilationLoad::RESTORED);
    QStringList expected = others;
    expected << QStringLiteral("compilation.dat");
    expected.sort();
    QStringList kept = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
    kept.sort();
    EXPECT_EQ(kept, expected);
    EXPECT_EQ(ReadAll(SavePath()), saved);

    // Also when there is no save to load.
    ASSERT_TRUE(QFile::remove(SavePath()));
    WriteAll(m_dir.filePath(QStringLiteral("compilation.dat.Abc123")), "cut off");
    EXPECT_EQ(LoadCompilation(SavePath(), &pLoaded), CompilationLoad::NONE);
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("compilation.dat.Abc123"))));
}
