// The marking worker against a compilation the window changes while it runs: the worker reads
// the keys taken when it started, never the tree.

#include "SourceMarking.h"
#include "media/CFileNode.h"
#include "media/CompilationTree.h"
#include "media/ContentKey.h"
#include "media/ContentKeyCache.h"
#include "media/MediaItem.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <thread>

namespace
{

void WriteFile(const QString& strPath, const QByteArray& bytes)
{
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << strPath.toStdString();
    file.write(bytes);
}

// An entry with strKey as its key, of nSize bytes (entries match by size first).
CFileNode* AddFile(CFileNode* pParent, const QString& strName, const QString& strKey, bool bOnDisc,
                   DWORD nSize)
{
    os::FindData fd;
    fd.dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
    fd.nFileSizeLow = nSize;
    fd.cFileName = strName;
    auto pNode = std::make_unique<CFileNode>(1, fd, 0, QStringLiteral("/src/") + strName, pParent,
                                             2, bOnDisc);
    pNode->SetName(strName);
    pNode->SetOriginKey(strKey);
    CFileNode* p = pNode.get();
    EXPECT_TRUE(InsertCompilationNode(pParent, pNode));
    return p;
}

} // namespace

TEST(SourceMarkingTest, TheWorkerMarksByTheKeysTakenAtItsStartWhileTheTreeIsFreed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strBurned = dir.filePath(QStringLiteral("burned.jpg"));
    const QString strNew = dir.filePath(QStringLiteral("new.jpg"));
    const QString strOther = dir.filePath(QStringLiteral("other.jpg"));
    WriteFile(strBurned, "burned");
    WriteFile(strNew, "new");
    WriteFile(strOther, "other");
    // The first item holds the worker: opening a pipe waits for its writer.
    const QString strPipe = dir.filePath(QStringLiteral("pipe.jpg"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(strPipe).constData(), 0600), 0);

    // The burned content twice: on the disc inside Trip, and as a new entry at the root.
    auto pRoot = std::make_unique<CFileNode>(0);
    pRoot->m_dwAttributes = FILE_ATTRIBUTE_DIRECTORY;
    pRoot->GetFolder(true);
    std::unique_ptr<CFileNode> pTrip = MakeAlbumNode(pRoot.get(), QStringLiteral("Trip"), {});
    CFileNode* pTripNode = pTrip.get();
    ASSERT_TRUE(InsertCompilationNode(pRoot.get(), pTrip));
    AddFile(pTripNode, QStringLiteral("a.jpg"), ContentKey(strBurned), true, 6);
    AddFile(pRoot.get(), QStringLiteral("a.jpg"), ContentKey(strBurned), false, 6);
    AddFile(pRoot.get(), QStringLiteral("b.jpg"), ContentKey(strNew), false, 3);
    // An empty file of other content on the disc: the pipe's size, so that it is read.
    AddFile(pTripNode, QStringLiteral("empty.jpg"), QString(32, QLatin1Char('0')), true, 0);

    const std::vector<MARK_ITEM> items = {{0, strPipe, MEDIA_PHOTO, false},
                                          {1, strBurned, MEDIA_PHOTO, false},
                                          {2, strNew, MEDIA_PHOTO, true},
                                          {3, strOther, MEDIA_PHOTO, true}};
    ContentKeyCache keys;
    const std::atomic_bool bCancel{false};
    std::vector<MARK_ITEM> changed;
    std::thread worker(
        [&, compilation = CompilationKeys(pRoot.get())]
        {
            MarkSourceItems(items, compilation, MarkMode::Marking, keys, bCancel,
                            [&](const MARK_ITEM& item) { changed.push_back(item); });
        });
    // Remove frees the nodes while the worker waits on the pipe.
    pRoot.reset();
    const int fd = ::open(QFile::encodeName(strPipe).constData(), O_WRONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    if (fd >= 0)
        ::close(fd);
    worker.join();

    ASSERT_EQ(changed.size(), 3u);
    EXPECT_EQ(changed[0].nIndex, 1);
    EXPECT_TRUE(changed[0].bMarked);
    EXPECT_EQ(changed[1].nIndex, 2); // in the compilation, but not on the disc
    EXPECT_FALSE(changed[1].bMarked);
    EXPECT_EQ(changed[2].nIndex, 3);
    EXPECT_FALSE(changed[2].bMarked);
}

TEST(SourceMarkingTest, ClearingKeepsTheMarksOfKeysStillInTheCompilation)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strKept = dir.filePath(QStringLiteral("kept.jpg"));
    const QString strGone = dir.filePath(QStringLiteral("gone.jpg"));
    WriteFile(strKept, "kept");
    WriteFile(strGone, "gone");
    ContentKeyCache keys;
    // Clearing computes no key: only the known ones count.
    keys.Get(strKept);
    keys.Get(strGone);
    auto pRoot = std::make_unique<CFileNode>(0);
    pRoot->m_dwAttributes = FILE_ATTRIBUTE_DIRECTORY;
    pRoot->GetFolder(true);
    AddFile(pRoot.get(), QStringLiteral("kept.jpg"), keys.Peek(strKept), false, 4);

    const std::vector<MARK_ITEM> items = {{0, strKept, MEDIA_PHOTO, true},
                                          {1, strGone, MEDIA_PHOTO, true},
                                          {2, dir.path(), MEDIA_FOLDER, true}};
    const std::atomic_bool bCancel{false};
    std::vector<int> cleared;
    MarkSourceItems(items, CompilationKeys(pRoot.get()), MarkMode::Clearing, keys, bCancel,
                    [&](const MARK_ITEM& item)
                    {
                        EXPECT_FALSE(item.bMarked);
                        cleared.push_back(item.nIndex);
                    });
    EXPECT_EQ(cleared, (std::vector<int>{1, 2}));
}
